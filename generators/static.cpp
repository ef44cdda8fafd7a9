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

// Independent runs of the generator a line is drawn in: lane j takes draws j,
// j + kLanes, j + 2 kLanes, ..., each a kLanes-draw step from its last, so the lanes
// go side by side (in vector registers) instead of each draw waiting for the one
// before. The draws, and so the values, are those of one generator run in order.
constexpr size_t kLanes = 16;

// out[i] = remainder of lane draw i for i < n (a multiple of kLanes): lanes hold the
// states of draws 1 .. kLanes and are left at those of the next kLanes.
[[gnu::always_inline]] inline void DrawLanes(uint32_t* lanes, const SharedRandom::Jump& jump,
                                             const DrawRemainder& reduce, int16_t* out, size_t n) {
    // Local copies: nothing the loop stores can change them, so it keeps them in registers.
    const SharedRandom::Jump step = jump;
    const DrawRemainder remainder = reduce;
    uint32_t lane[kLanes];
    for (size_t j = 0; j < kLanes; ++j) lane[j] = lanes[j];
    for (size_t i = 0; i < n; i += kLanes)
        for (size_t j = 0; j < kLanes; ++j) {
            out[i + j] = static_cast<int16_t>(remainder.OfIn32Bits((lane[j] >> 16) & 0x7FFFu));
            lane[j] = step.From(lane[j]);
        }
    for (size_t j = 0; j < kLanes; ++j) lanes[j] = lane[j];
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same integer steps, eight or sixteen lanes to an instruction.
[[gnu::target("avx2")]] void DrawLanesAvx2(uint32_t* lane, const SharedRandom::Jump& step,
                                           const DrawRemainder& remainder, int16_t* out, size_t n) {
    DrawLanes(lane, step, remainder, out, n);
}
#endif

void DrawLanesBaseline(uint32_t* lane, const SharedRandom::Jump& step, const DrawRemainder& remainder,
                       int16_t* out, size_t n) {
    DrawLanes(lane, step, remainder, out, n);
}

using DrawLanesCall = void (*)(uint32_t*, const SharedRandom::Jump&, const DrawRemainder&, int16_t*, size_t);

DrawLanesCall ChosenDrawLanes() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) return DrawLanesAvx2;
#endif
    return DrawLanesBaseline;
}

// The draws of lines of one width: what is worked out once for all of them.
class LineDraws {
public:
    LineDraws(size_t width, uint32_t colors)
        : width_(width),
          laned_(width / kLanes * kLanes),
          step_(kLanes),
          pastLanes_(laned_),
          remainder_(colors) {
        first_.reserve(kLanes);
        for (size_t j = 0; j < kLanes; ++j) first_.emplace_back(j + 1);
    }

    // values[i] = the (i + 1)-th draw after state, reduced by the remainder, for i < width.
    void Draw(uint32_t state, int16_t* values) const {
        static const DrawLanesCall drawLanes = ChosenDrawLanes();
        if (laned_ > 0) {
            uint32_t lane[kLanes];
            for (size_t j = 0; j < kLanes; ++j) lane[j] = first_[j].From(state);
            drawLanes(lane, step_, remainder_, values, laned_);
            state = pastLanes_.From(state);
        }
        SharedRandom random;
        random.SetState(state);
        for (size_t i = laned_; i < width_; ++i)
            values[i] = static_cast<int16_t>(remainder_.Of(static_cast<uint32_t>(random.Next())));
    }

private:
    size_t width_, laned_;
    std::vector<SharedRandom::Jump> first_;  // lane j's first draw: j + 1 draws on
    SharedRandom::Jump step_, pastLanes_;
    DrawRemainder remainder_;
};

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
            const LineDraws draws(values.size(), static_cast<uint32_t>(colors));
            for (int l = l0; l < l1; ++l, at = toNext.From(at)) {
                draws.Draw(at, values.data());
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
