// Streaks: one line of random values carried across the image, each value drifting a
// little from one line to the next; the mode sets the direction the line travels.
#include <algorithm>
#include <vector>

#include "base/int16.h"
#include "program/program.h"
#include "program/table_module.h"
#include "generators/line_blocks.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum StreaksField { kSeed, kGrain, kFade, kFieldCount };
enum StreaksMode { kVertical, kHorizontal, kDiagonal1, kDiagonal2 };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 50, 18, 3},
    {"Grain", "Grain", FieldKind::Integer, 10, 18, 7},
    {"Fade", "Fade", FieldKind::Integer, 0, 18, 11},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr const char* kModeItems[] = {"Vertical", "Horizontal", "Diagonal 1", "Diagonal 2"};
constexpr const char* kModeNames[] = {"Vertical", "Horizontal", "Diagonal_1", "Diagonal_2"};
constexpr ModeBoxRow kModeBox = {"Mode", kModeItems, kModeNames, kVertical, 52, 27, 20, 12, "Mode", 51, 27};
// Only the seed is stored: Grain, Fade and Mode keep their values when a set is loaded.
constexpr RecordField kRecord[] = {RecField(kSeed), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kModule = {"streaks", kFields, &kModeBox, {}, {"%d,%d,%d,%d,%d,%d,%d", kRecord}};

// The drift of one value and the fresh values, with the module's Grain, Fade and the
// palette's size.
struct Drifts {
    int colors = 0, grain = 1, fade = 0;

    int16_t RandomIndex(SharedRandom& r) const { return static_cast<int16_t>(r.Next() % colors); }
    // A step of random size 0 .. Grain - 1, down or up; Fade tilts the chance upward.
    // Two draws: the direction first, then the size. The threshold is compared in full
    // (a Fade of -500 or less always steps down); the stepped value is 16-bit and wraps
    // before it is clamped.
    int16_t Drift(int v, SharedRandom& r) const {
        if (r.Next() % 1000 < 500 - fade)
            v = Wrap16(v - r.Next() % grain);
        else
            v = Wrap16(v + r.Next() % grain);
        return static_cast<int16_t>(std::clamp(v, 0, std::max(0, colors - 1)));
    }
};

class Streaks final : public TableModule {
public:
    Streaks() : TableModule(kModule) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.random.Seed(Int(p, kSeed));
        Drifts d;
        d.colors = p.settings.ColorCount;
        if (width < 1 || height < 1 || d.colors < 1) return;
        const int grain = Int(p, kGrain);
        d.grain = grain > 0 ? grain : 1;
        d.fade = Int(p, kFade);

        const int mode = Mode();
        if (mode < kVertical || mode > kDiagonal2) return;
        // The line is filled first, one draw per entry; then each line of the picture
        // takes a fixed number of draws, so every strip of it knows where its numbers
        // start.
        const int filled = mode == kHorizontal ? height : width;
        std::vector<int16_t> line(static_cast<size_t>(filled)), next;
        for (int16_t& v : line) v = d.RandomIndex(p.random);
        const SharedRandom start = p.random;

        LineJob job;
        job.columns = mode == kHorizontal;
        job.lines = job.columns ? width : height;
        job.across = filled;
        uint64_t perLine = 2 * static_cast<uint64_t>(filled);
        if (mode == kVertical || mode == kHorizontal) {
            // Each entry of the line drifts on its own: a strip carries its part of it.
            // The strip's part is carried in a copy of its own, which no other core
            // writes to, and handed back at the block's end.
            job.strip = [&](int, int l0, int l1, int a0, int a1, LineSink& sink) {
                SharedRandom at = start;
                at.Skip(perLine * static_cast<uint64_t>(l0) + 2 * static_cast<uint64_t>(a0));
                const SharedRandom::Jump toNext(perLine);
                std::vector<int16_t> part(line.begin() + a0, line.begin() + a1);
                for (int l = l0; l < l1; ++l, at.Skip(toNext)) {
                    sink.Line(l, part.data());
                    SharedRandom r = at;
                    for (int16_t& v : part) v = d.Drift(v, r);
                }
                std::copy(part.begin(), part.end(), line.begin() + a0);
            };
        } else {
            // Each value moves one column along with every row (left for Diagonal 1,
            // right for Diagonal 2) and a fresh one comes in at the far end. Along the
            // direction of travel, k (the column, or the columns counted from the right),
            // row l's value k comes from row l - 1's value k + 1.
            perLine = 2 * static_cast<uint64_t>(width) - 1;
            const bool mirrored = mode == kDiagonal2;
            if (mirrored) std::reverse(line.begin(), line.end());
            // What each block hands on, by the block's number, two apart.
            next = line;
            std::vector<int16_t>* ends[2] = {&line, &next};
            job.neighbours = true;
            job.strip = [&, mirrored, ends](int block, int l0, int l1, int a0, int a1, LineSink& sink) {
                const std::vector<int16_t>& from = *ends[block % 2];
                std::vector<int16_t>& to = *ends[(block + 1) % 2];
                const int k0 = mirrored ? width - a1 : a0, k1 = mirrored ? width - a0 : a1;
                // The values from k0 on that the block's last row still needs.
                int end = std::min(width, k1 + (l1 - l0));
                std::vector<int16_t> run(from.begin() + k0, from.begin() + end), shown;
                if (mirrored) shown.resize(static_cast<size_t>(k1 - k0));
                SharedRandom at = start;
                at.Skip(perLine * static_cast<uint64_t>(l0) + 2 * static_cast<uint64_t>(k0));
                const SharedRandom::Jump toNext(perLine);
                for (int l = l0; l < l1; ++l, at.Skip(toNext)) {
                    if (mirrored) {
                        std::reverse_copy(run.begin(), run.begin() + (k1 - k0), shown.begin());
                        sink.Line(l, shown.data());
                    } else {
                        sink.Line(l, run.data());
                    }
                    SharedRandom r = at;
                    const int n = end - k0;
                    for (int i = 0; i + 1 < n; ++i)
                        run[static_cast<size_t>(i)] = d.Drift(run[static_cast<size_t>(i) + 1], r);
                    if (end == width)
                        run[static_cast<size_t>(n - 1)] = d.RandomIndex(r);
                    else
                        --end;
                }
                std::copy(run.begin(), run.begin() + (k1 - k0), to.begin() + k0);
            };
        }
        const int lines = RunLineJob(p, surface, buffer, x0, y0, job);
        p.random = start;
        p.random.Skip(perLine * static_cast<uint64_t>(lines));
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeStreaks() { return std::make_unique<Streaks>(); }

}  // namespace pixloom
