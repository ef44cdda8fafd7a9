// Meander: random walkers wander over the image, wrapping at its edges, and raise
// every pixel they step on by one, leaving bright trails.
#include <cstdint>
#include <new>
#include <vector>

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum Field { kSeed, kCount, kCellCount, kFieldCount };
enum Mode { kClearFirst = 0, kKeepImage = 1 };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 101, 18, 3},
    {"Count", "Count", FieldKind::Integer, 1000, 18, 7},            // steps
    {"Cell Count", "Cell_Count", FieldKind::Integer, 100, 18, 11},  // walkers
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr const char* kModeItems[] = {"Clear First", "Keep Image"};
constexpr const char* kModeNames[] = {"Clear_First", "Keep_Image"};
constexpr ModeBoxRow kModeBox = {"Mode", kModeItems, kModeNames, kKeepImage, 52, 27, 20, 8, "Mode", 51, 27};
// Cell Count and Mode are not stored.
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kCount), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kTable = {"meander", kFields, &kModeBox, {}, {"%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

class Meander final : public TableModule {
public:
    Meander() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);
        if (w <= 0 || h <= 0) return;
        const int cells = Int(p, kCellCount);
        std::vector<int16_t> xs, ys;
        if (cells > 0 && !Walkers(p, xs, ys, cells)) return;

        SharedRandom& random = p.random;
        random.Seed(Int(p, kSeed));
        for (int i = 0; i < cells; ++i) {
            xs[static_cast<size_t>(i)] = static_cast<int16_t>(random.Next() % w);
            ys[static_cast<size_t>(i)] = static_cast<int16_t>(random.Next() % h);
        }
        // Without an image nothing is cleared or drawn, but the walkers still take their
        // steps, so the shared generator and the abort checks go as they always do.
        if (Mode() == kClearFirst && buffer) {
            for (size_t i = 0, n = static_cast<size_t>(w) * static_cast<size_t>(h); i < n; ++i) buffer[i] = 0;
            if (surface) surface->FillRect(x0, y0, x0 + w, y0 + h, 0);
        }
        // Without walkers there is nothing to step.
        if (cells <= 0) return;

        const GlobalSettings& g = p.settings;
        // Watched, the screen finds the plotted pixels as the changes in the buffer it
        // shows, rather than one call each.
        const Watching watch{g.RealtimePlot && buffer && surface &&
                                     surface->Watch(Surface::WatchKind::Changes, buffer, x0, y0, w, h)
                                 ? surface
                                 : nullptr};
        const int steps = Int(p, kCount);
        for (int s = 0; s < steps; ++s) {
            for (size_t i = 0; i < static_cast<size_t>(cells); ++i) {
                int nx = xs[i] + random.Next() % 3 - 1;
                int ny = ys[i] + random.Next() % 3 - 1;
                if (nx < 0) nx = w - 1;
                if (ny < 0) ny = h - 1;
                if (nx > w - 1) nx = 0;
                if (ny > h - 1) ny = 0;
                xs[i] = static_cast<int16_t>(nx);
                ys[i] = static_cast<int16_t>(ny);
                if (buffer == nullptr) continue;
                const int old =
                    buffer[static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx)];
                const int16_t value = static_cast<int16_t>((old + 1) % 256);
                if (watch.surface == nullptr) {
                    PlotPixel(g, surface, buffer, x0, y0, nx, ny, h, w, value);
                } else if (const int v = CombinePixel(g, old, value); v >= 0) {
                    buffer[static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx)] =
                        static_cast<uint8_t>(v);
                }
            }
            ReportRows(p, 0, h - 1, static_cast<int>(static_cast<int64_t>(s + 1) * h / steps));
            if (AbortCheck(p)) break;
        }
    }

private:
    // The walkers' columns and rows; false (and a message) when they cannot be had.
    static bool Walkers(Program& p, std::vector<int16_t>& xs, std::vector<int16_t>& ys, int cells) {
        const size_t n = static_cast<size_t>(cells);
        bool ok = 2 * n * sizeof(int16_t) <= p.images.allocationLimit;
        if (ok) {
            try {
                xs.assign(n, 0);
                ys.assign(n, 0);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        if (!ok)
            p.host.ShowMessage("Memory allocation error", "Error", MessageButtons::Ok, MessageIcon::None);
        return ok;
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeMeander() { return std::make_unique<Meander>(); }

}  // namespace pixloom
