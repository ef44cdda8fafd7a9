// Plasma: midpoint displacement on the image itself. The image is cleared first; a
// pixel that still reads 0 is one not yet set, so every set point is at least 1.
#include <algorithm>
#include <cstdlib>

#include "base/int16.h"
#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum PlasmaField { kSeed, kScale, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 101, 18, 3},
    {"Scale", "Scale", FieldKind::Real, 1.0, 18, 7},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kScale), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kModule = {"plasma", kFields, nullptr, {}, {"%d,%2.5f,%d,%d,%d,%d,%d,%d", kRecord}};

class Plasma final : public TableModule {
public:
    Plasma() : TableModule(kModule) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.random.Seed(Int(p, kSeed));
        // The picture is built from what it has drawn so far: without an image there
        // is nothing to read it from.
        if (buffer == nullptr || width < 1 || height < 1 || p.settings.ColorCount < 1) return;
        Run run{p, surface, buffer, x0, y0, width, height, Real(kScale)};
        std::fill(buffer, buffer + static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        // Every pixel is plotted once, or again while it reads 0, so a screen that
        // watches the buffer shows what was plotted without a call per pixel.
        const Watching watch{
            p.settings.RealtimePlot && surface &&
                    surface->Watch(Surface::WatchKind::NonZero, buffer, x0, y0, width, height)
                ? surface
                : nullptr};
        run.watched = watch.surface != nullptr;
        const int w = width - 1, h = height - 1;
        run.Plot(0, 0, run.RandomIndex());
        run.Plot(w, 0, run.RandomIndex());
        run.Plot(w, h, run.RandomIndex());
        run.Plot(0, h, run.RandomIndex());
        run.Subdivide(0, 0, w, h);
    }

private:
    struct Run {
        Program& p;
        Surface* surface;
        uint8_t* buffer;
        int x0, y0, width, height;
        double scale;
        bool watched = false;  // the surface shows the buffer's bytes that are not 0

        int Read(int x, int y) const {
            return buffer[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        }
        // Whether every pixel of the cell is already set. Such a cell reads no 0 at any
        // depth, so running it would only set nothing and check for Esc.
        bool AllSet(int x1, int y1, int x2, int y2) const {
            for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
                for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
                    if (Read(x, y) == 0) return false;
            return true;
        }
        void Plot(int x, int y, int value) const {
            if (!watched) {
                PlotPixel(p.settings, surface, buffer, x0, y0, x, y, height, width,
                          static_cast<int16_t>(value));
                return;
            }
            uint8_t& cell =
                buffer[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            const int v = CombinePixel(p.settings, cell, static_cast<int16_t>(value));
            if (v < 0) return;
            cell = static_cast<uint8_t>(v);
            // A 0 looks unset to the watching screen: it comes as a call.
            if (v == 0) surface->StorePixelIndex(x0 + x, y0 + height - 1 - y, 0);
        }
        int RandomIndex() const { return p.random.Next() % p.settings.ColorCount; }

        // A point still unset (read as 0) gets its base plus a random displacement of
        // the given relative size, kept within 1 .. ColorCount - 1. The displacement and
        // the sum are 16-bit: both wrap before the clamp.
        void SetPoint(int x, int y, int read, int base, double size) const {
            if (read != 0) return;
            const int random = p.random.Next();
            const double d = (random / 32767.0 - 0.5) * size * scale;
            int v = Wrap16(base + TruncToInt16(d * p.settings.IndexScale));
            v = std::clamp(v, 1, std::max(1, p.settings.ColorCount - 1));
            Plot(x, y, v);
        }

        void Subdivide(int x1, int y1, int x2, int y2) {
            if (p.settings.AbortRequested) return;
            const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
            if (dx < 2 && dy < 2) return;
            // A cell one or two pixels thin has quarters that repeat it or each other, so
            // on a long thin image the same strips come back millions of times, all set
            // already. Those visits are passed over: the picture and the draws stay the
            // same, only the needless checks for Esc go.
            if ((dx < 2 || dy < 2) && AllSet(x1, y1, x2, y2)) return;
            const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
            const int c11 = Read(x1, y1), c21 = Read(x2, y1), c12 = Read(x1, y2), c22 = Read(x2, y2);
            const int top = Read(mx, y1), bottom = Read(mx, y2), left = Read(x1, my), right = Read(x2, my),
                      centre = Read(mx, my);
            const double sx = static_cast<double>(dx) / width, sy = static_cast<double>(dy) / height;
            SetPoint(mx, my, centre, (c11 + c21 + c12 + c22) / 4, sx);
            SetPoint(x2, my, right, (c21 + c22) / 2, sy);
            SetPoint(x1, my, left, (c11 + c12) / 2, sy);
            SetPoint(mx, y1, top, (c11 + c21) / 2, sx);
            SetPoint(mx, y2, bottom, (c12 + c22) / 2, sx);
            ReportRows(p, std::min(y1, y2), std::max(y1, y2), -1);
            if (AbortCheck(p)) return;
            Subdivide(x1, y1, mx, my);
            Subdivide(mx, y1, x2, my);
            Subdivide(mx, my, x2, y2);
            Subdivide(x1, my, mx, y2);
        }
    };
};

}  // namespace

std::unique_ptr<FunctionModule> MakePlasma() { return std::make_unique<Plasma>(); }

}  // namespace pixloom
