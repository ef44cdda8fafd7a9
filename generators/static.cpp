// Static: plain per-pixel noise, one random palette index per pixel.
#include <vector>

#include "program/program.h"
#include "engine/shared_random.h"
#include "program/table_module.h"
#include "generators/line_blocks.h"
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
        // One draw per pixel in pixel order: each strip of a row starts from the state a
        // one-core run has there, and the program's generator ends where that run would.
        const uint32_t start = p.random.State();
        const uint64_t w = static_cast<uint64_t>(width);
        LineJob job;
        job.lines = height;
        job.across = width;
        job.strip = [&](int, int l0, int l1, int a0, int a1, LineSink& sink) {
            const SharedRandom::Jump toNext(w);
            uint32_t at =
                SharedRandom::Advance(start, static_cast<uint64_t>(l0) * w + static_cast<uint64_t>(a0));
            std::vector<int16_t> values(static_cast<size_t>(a1 - a0));
            const DrawRemainder remainder(static_cast<uint32_t>(colors));
            for (int l = l0; l < l1; ++l, at = toNext.From(at)) {
                SharedRandom random;
                random.SetState(at);
                for (int16_t& v : values)
                    v = static_cast<int16_t>(remainder.Of(static_cast<uint32_t>(random.Next())));
                sink.Line(l, values.data());
            }
        };
        const int rows = RunLineJob(p, surface, buffer, x0, y0, job);
        p.random.SetState(SharedRandom::Advance(start, static_cast<uint64_t>(rows) * w));
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeStatic() { return std::make_unique<Static>(); }

}  // namespace pixloom
