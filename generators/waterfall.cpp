// Waterfall: each row is the row below it averaged over neighbours and drifted by a
// fixed step, so values run down the picture like falling water.
#include <algorithm>
#include <vector>

#include "base/int16.h"
#include "program/program.h"
#include "program/table_module.h"
#include "generators/line_blocks.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum WaterfallField { kSeed, kGrain, kFade, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 2332, 15, 3},
    {"Grain", "Grain", FieldKind::Integer, 10, 15, 7},
    {"Fade", "Fade", FieldKind::Integer, 0, 15, 11},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kGrain), RecField(kFade), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kModule = {"water_fall", kFields, nullptr, {}, {"%d,%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

// Rows per block and strips per thread: a strip works out again the values of up to a
// block's rows of its neighbours' columns on either side.
constexpr int kBlockRows = 16;
constexpr int kStripsPerThread = 1;

// One step of Grain down or up; Fade tilts the chance upward. One draw. The threshold
// is compared in full (a Fade of -500 or less always steps down); the stepped value is
// 16-bit and wraps before it is clamped.
struct FixedDrift {
    int colors = 0, grain = 0, fade = 0;
    int16_t operator()(int v, SharedRandom& r) const {
        if (r.Next() % 1000 < 500 - fade)
            v = Wrap16(v - grain);
        else
            v = Wrap16(v + grain);
        return static_cast<int16_t>(std::clamp(v, 0, std::max(0, colors - 1)));
    }
};

class Waterfall final : public TableModule {
public:
    Waterfall() : TableModule(kModule) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.random.Seed(Int(p, kSeed));
        FixedDrift drift;
        drift.colors = p.settings.ColorCount;
        if (width < 1 || height < 1 || drift.colors < 1) return;
        drift.grain = Int(p, kGrain);
        drift.fade = Int(p, kFade);

        // Row 0 walks along the row from one first value: the row below the first block
        // (ends[0]) keeps each value, and the row shows it one drift step on.
        const size_t w = static_cast<size_t>(width);
        // The row below each block's first, by the block's number, two apart.
        std::vector<int16_t> ends[2] = {std::vector<int16_t>(w), std::vector<int16_t>(w)}, first(w);
        int v = p.random.Next() % drift.colors;
        for (size_t c = 0; c < w; ++c) {
            ends[0][c] = static_cast<int16_t>(v);
            v = drift(v, p.random);
            first[c] = static_cast<int16_t>(v);
        }
        // Every later row takes one draw per pixel, and each value depends on the three
        // below it only: a strip of n rows needs n more columns of the row below its
        // block on either side, which it works out again for itself.
        const SharedRandom start = p.random;  // at row 1, column 0
        LineJob job;
        job.lines = height;
        job.across = width;
        job.checkFirst = false;  // row 0 has no abort check
        job.maxBlock = kBlockRows;
        job.minStrip = 64;
        job.stripsPerThread = kStripsPerThread;
        job.neighbours = true;
        job.strip = [&](int block, int l0, int l1, int a0, int a1, LineSink& sink) {
            const std::vector<int16_t>& prev = ends[block % 2];
            std::vector<int16_t>& next = ends[(block + 1) % 2];
            if (l0 == 0) sink.Line(0, first.data() + a0);
            const int from = std::max(l0, 1), rows = l1 - from;
            int lo = std::max(0, a0 - rows), hi = std::min(width, a1 + rows);
            std::vector<int16_t> below(prev.begin() + lo, prev.begin() + hi), cur(below.size());
            const int lo0 = lo;  // `at` walks up the rows at this column
            SharedRandom at = start;
            at.Skip(static_cast<uint64_t>(from - 1) * w + static_cast<uint64_t>(lo));
            const SharedRandom::Jump toNext(w);
            for (int r = from; r < l1; ++r) {
                // The columns this row can still get right: all but the outermost of
                // the row below, except at the picture's edges.
                const int nlo = lo == 0 ? 0 : lo + 1, nhi = hi == width ? width : hi - 1;
                SharedRandom rr = at;
                at.Skip(toNext);
                rr.Skip(static_cast<uint64_t>(nlo - lo0));
                auto b = [&](int c) -> int { return below[static_cast<size_t>(c - lo)]; };
                for (int c = nlo; c < nhi; ++c) {
                    int base;
                    if (width == 1)
                        base = b(0);  // a single column has only the value below it
                    else if (c == 0)
                        base = Wrap16(b(0) + b(1)) / 2;
                    else if (c == width - 1)
                        base = Wrap16(b(c - 1) + b(c)) / 2;
                    else
                        base = Wrap16(b(c - 1) + b(c) + b(c + 1)) / 3;
                    cur[static_cast<size_t>(c - nlo)] = drift(base, rr);
                }
                sink.Line(r, cur.data() + (a0 - nlo));
                below.swap(cur);
                lo = nlo;
                hi = nhi;
            }
            std::copy(below.begin() + (a0 - lo), below.begin() + (a1 - lo), next.begin() + a0);
        };
        const int rows = RunLineJob(p, surface, buffer, x0, y0, job);
        p.random = start;
        p.random.Skip(static_cast<uint64_t>(rows - 1) * w);
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeWaterfall() { return std::make_unique<Waterfall>(); }

}  // namespace pixloom
