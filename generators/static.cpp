// Static: plain per-pixel noise, one random palette index per pixel.
#include "engine/generation.h"
#include "engine/plot_pixel.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum StaticField { kSeed, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 50, 18, 3},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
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
        // One draw per pixel in pixel order: each piece of a row starts from the state a
        // one-core run has there, and the program's generator ends where that run would.
        const uint32_t start = p.random.State();
        const uint64_t w = static_cast<uint64_t>(width);
        const int rows =
            GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
                SharedRandom random;
                random.SetState(
                    SharedRandom::Advance(start, static_cast<uint64_t>(r) * w + static_cast<uint64_t>(c0)));
                for (int c = c0; c < c1; ++c) out[c] = static_cast<int16_t>(random.Next() % colors);
            });
        p.random.SetState(SharedRandom::Advance(start, static_cast<uint64_t>(rows) * w));
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeStatic() { return std::make_unique<Static>(); }

}  // namespace pixloom
