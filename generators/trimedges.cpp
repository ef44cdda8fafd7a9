// Trim Edges: repairs the outermost columns and rows by repeating their inner
// neighbours. Left, right, bottom, top, each when its flag is set; each step reads
// the pixels as the steps before left them, so the corners take copied values.
#include <memory>

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum TrimField { kTrimX0, kTrimY0, kTrimX1, kTrimY1, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Trim X0", "Trim_X0", FieldKind::Integer, 1, 20, 3},
    {"Trim Y0", "Trim_Y0", FieldKind::Integer, 1, 20, 7},
    {"Trim X1", "Trim_X1", FieldKind::Integer, 1, 20, 11},
    {"Trim Y1", "Trim_Y1", FieldKind::Integer, 1, 20, 15},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr RecordField kRecord[] = {RecField(kTrimX0), RecField(kTrimY0), RecField(kTrimX1),
                                   RecField(kTrimY1)};
constexpr ModuleTable kTable = {"trim", kFields, nullptr, {}, {"%d,%d,%d,%d", kRecord}};

class TrimEdges : public TableModule {
public:
    TrimEdges() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        if (buffer == nullptr) return;
        // An edge needs an inner neighbour to repeat.
        if (width < 2 || height < 2) return;
        const size_t w = static_cast<size_t>(width);
        auto pixel = [&](int c, int r) {
            return buffer[static_cast<size_t>(r) * w + static_cast<size_t>(c)];
        };
        auto plot = [&](int c, int r, int v) {
            PlotPixel(p.settings, surface, buffer, x0, y0, c, r, height, width, static_cast<int16_t>(v));
        };
        if (Int(p, kTrimX0) != 0)
            for (int r = 0; r < height; ++r) plot(0, r, pixel(1, r));
        if (Int(p, kTrimX1) != 0)
            for (int r = 0; r < height; ++r) plot(width - 1, r, pixel(width - 2, r));
        if (Int(p, kTrimY0) != 0)
            for (int c = 0; c < width; ++c) plot(c, 0, pixel(c, 1));
        if (Int(p, kTrimY1) != 0)
            for (int c = 0; c < width; ++c) plot(c, height - 1, pixel(c, height - 2));
        ReportRows(p, 0, height - 1);
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeTrimEdges() { return std::make_unique<TrimEdges>(); }

}  // namespace pixloom
