// Static: plain per-pixel noise, one random palette index per pixel.
#include "engine/generation.h"
#include "engine/plot_pixel.h"
#include "engine/program.h"
#include "engine/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum StaticField { kSeed };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 50, 18, 3},
};
constexpr RecordField kRecord[] = {RecField(kSeed), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kModule = {"static", kFields, nullptr, {}, {"%d,%d,%d,%d,%d,%d,%d", kRecord}};

class Static final : public TableModule {
public:
    Static() : TableModule(kModule) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.random.Seed(Int(p, kSeed));
        const int colors = p.settings.ColorCount;
        if (colors < 1) return;  // a set loaded with no colours: nothing to draw
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c)
                PlotPixel(p.settings, surface, buffer, x0, y0, c, r, height, width,
                          static_cast<int16_t>(p.random.Next() % colors));
            ReportRows(p, r, r);
            if (AbortCheck(p)) return;
        }
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeStatic() { return std::make_unique<Static>(); }

}  // namespace pixloom
