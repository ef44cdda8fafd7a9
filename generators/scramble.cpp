// Scramble: a random jitter blended with the pixel itself. Each pixel is mixed with
// a random pixel of its 3 x 3 neighbourhood (itself included), Scale parts of its own
// value to 1 - Scale parts of the other. It works in place, so a neighbour already
// visited contributes its new value.
#include <memory>

#include "program/generation.h"
#include "base/number_text.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum ScrambleField { kSeed, kScale, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 2934, 20, 3},
    {"Scale", "Scale", FieldKind::Real, 0.5, 20, 7},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr RecordField kRecord[] = {RecField(kScale), RecField(kSeed, true)};
constexpr ModuleTable kTable = {"scramble", kFields, nullptr, {}, {"%2.5f,%d", kRecord}};

class Scramble : public TableModule {
public:
    Scramble() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        if (buffer == nullptr) return;
        p.random.Seed(Int(p, kSeed));
        const double s = Real(kScale);
        const size_t w = static_cast<size_t>(width);
        const GlobalSettings& g = p.settings;
        // Shown as it is made, in a plot mode that writes every pixel, a row reaches the
        // screen whole once it is plotted, rather than one call per pixel.
        const bool byRows = g.RealtimePlot && surface != nullptr && surface->ShowsPixels() &&
                            g.PlotMode >= 0 && g.PlotMode < kPlotKinds;
        const FinishedRows shown(byRows, surface, buffer, x0, y0, width, height);
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                const int dc = p.random.Next() % 3 - 1;  // the column's draw comes first
                const int dr = p.random.Next() % 3 - 1;
                const int sc = c + dc < 0 ? 0 : (c + dc > width - 1 ? width - 1 : c + dc);
                const int sr = r + dr < 0 ? 0 : (r + dr > height - 1 ? height - 1 : r + dr);
                const int own = buffer[static_cast<size_t>(r) * w + static_cast<size_t>(c)];
                const int other = buffer[static_cast<size_t>(sr) * w + static_cast<size_t>(sc)];
                const int16_t v = TruncToInt16(s * own + other * (1 - s));
                if (byRows)
                    buffer[static_cast<size_t>(r) * w + static_cast<size_t>(c)] =
                        static_cast<uint8_t>(CombinePixel(g, own, v));
                else
                    PlotPixel(g, surface, buffer, x0, y0, c, r, height, width, v);
            }
            shown.Show(r, 0, width);
            ReportRows(p, r, r);
            if (AbortCheck(p)) return;
        }
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeScramble() { return std::make_unique<Scramble>(); }

}  // namespace pixloom
