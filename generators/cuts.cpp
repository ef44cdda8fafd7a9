// Cuts: a flat mid-grey into which many wavy bands, across or along the image, each add
// or take away a small amount. It writes the image itself, so PlotMode does not apply.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "program/generation.h"
#include "program/program.h"
#include "program/generate_rows.h"
#include "engine/surface.h"
#include "program/table_module.h"
#include "generators/registry.h"
#include "waves/wave_shape.h"

namespace pixloom {
namespace {

enum Field { kSeed, kCount, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 101, 18, 3},
    {"Count", "Count", FieldKind::Integer, 1000, 18, 7},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kCount), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kTable = {"cuts", kFields, nullptr, {}, {"%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

// The quotient rounded toward minus infinity (n > 0).
inline int FloorDiv(int i, int n) { return i >= 0 ? i / n : -((-i + n - 1) / n); }

// Positions along a band wrap around the image: any integer into 0..n-1.
inline int Wrap(int i, int n) {
    // A band's start is never more than one image away: no division for those.
    if (i >= 0) return i < n ? i : (i - n < n ? i - n : i % n);
    if (i >= -n) return i + n;
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// A band of `width` places from `start` on, wrapping at n: at most two runs.
template <typename RunAt>
void Band(int start, int width, int n, RunAt&& runAt) {
    const int first = Wrap(start, n);
    const int head = width < n - first ? width : n - first;
    if (head > 0) runAt(first, head);
    if (width > head) runAt(0, width - head);
}

// sin(i / n * 2 pi * freq) for freq 1..3 and every place i: a band's offsets take
// only these values.
class SineTable {
public:
    // Long tables are worked out on every core, in pieces of kPiece places.
    SineTable(Program& p, int n) : n_(static_cast<size_t>(n)), values_(3 * n_) {
        const int pieces = (n + kPiece - 1) / kPiece;
        auto piece = [&](int j) {
            const int f = j / pieces + 1, i0 = j % pieces * kPiece, i1 = std::min(n, i0 + kPiece);
            for (int i = i0; i < i1; ++i)
                values_[static_cast<size_t>(f - 1) * n_ + static_cast<size_t>(i)] =
                    std::sin(static_cast<double>(i) / n * kTwoPi * f);
        };
        if (pieces > 1 && ParallelThreads() > 1)
            RunParallel(p, 3 * pieces, piece);
        else
            for (int j = 0; j < 3 * pieces; ++j) piece(j);
    }
    double At(int freq, int i) const {
        return values_[static_cast<size_t>(freq - 1) * n_ + static_cast<size_t>(i)];
    }

private:
    static constexpr int kPiece = 1024;
    size_t n_;
    std::vector<double> values_;
};

// One cut: its nine random numbers, in the order they are drawn, and what follows.
struct Cut {
    // What the cut makes of an old value: `step` added with an 8-bit wrap, then no more
    // than `cap`, the palette's top; a top below 0 makes every value `cap`.
    uint8_t step = 0, cap = 255;
    bool constant = false;
    uint8_t Changed(uint8_t old) const {
        const uint8_t v = static_cast<uint8_t>(old + step);
        return constant ? cap : (v < cap ? v : cap);
    }
    double flip = 1, amp = 0;
    int freq = 1;
    bool acrossRows = false;  // a band across the rows (else along the columns)
    int base = 0, width = 0;
    int Offset(const SineTable& sine, int i) const { return static_cast<int>(sine.At(freq, i) * flip * amp); }
};

Cut DrawCut(SharedRandom& random, int w, int h, int top) {
    Cut cut;
    const int sign = random.Next() % 1000 < 500 ? -1 : 1;
    const int amount = random.Next() % 8 + 1;
    cut.flip = random.Next() % 1000 < 500 ? 1.0 : -1.0;
    cut.freq = random.Next() % 3 + 1;
    cut.amp = (random.Next() / 32767.0 + 0.5) * 10.0;
    cut.step = static_cast<uint8_t>(sign * amount);
    cut.constant = top < 0;
    cut.cap = static_cast<uint8_t>(cut.constant ? top : std::min(top, 255));
    cut.acrossRows = random.Next() % 1000 < 500;
    const int n = cut.acrossRows ? w : h;
    const int a0 = (random.Next() % n) * 2;
    random.Next();  // drawn and not used
    cut.width = random.Next() % (n / 4);
    cut.base = a0 % (n - 1);
    return cut;
}

// A cut along the columns, placed: each column's offset from the base (within -15..15,
// as the amplitude is at most 15) and the least and greatest of them.
struct Placed {
    std::vector<int8_t> offsets;
    int low = 0, high = 0;
};

void Place(const Cut& cut, const SineTable& columnSine, int w, Placed& placed) {
    placed.offsets.resize(static_cast<size_t>(w));
    // Kept here, not in `placed`: its neighbours in the group are placed on other cores.
    int8_t* offsets = placed.offsets.data();
    int low = 0, high = 0;
    for (int x = 0; x < w; ++x) {
        const int off = cut.Offset(columnSine, x);
        offsets[x] = static_cast<int8_t>(off);
        low = std::min(low, off);
        high = std::max(high, off);
    }
    placed.low = low;
    placed.high = high;
}

// 16 cells at a time, as the compiler's vector extension (any target has it).
using Cells = uint8_t __attribute__((vector_size(16)));
using Offsets = int8_t __attribute__((vector_size(16)));

// What a cut does to 16 cells at once; `in` picks the cells it changes.
struct CutLanes {
    explicit CutLanes(const Cut& cut) {
        step = step - step + cut.step;
        cap = cap - cap + cut.cap;
        constant = cut.constant;
    }
    Cells Apply(Cells v) const {
        if (constant) return cap;
        const Cells moved = v + step;
        return moved < cap ? moved : cap;
    }
    Cells Apply(Cells v, Cells in) const { return (Apply(v) & in) | (v & ~in); }
    Cells step{}, cap{};
    bool constant = false;
};

inline Cells Load(const uint8_t* at) {
    Cells v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
inline void Store(uint8_t* at, Cells v) { std::memcpy(at, &v, sizeof v); }

// Lanes 0 .. n - 1 of 16.
inline Cells FirstLanes(int n) {
    const Cells lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Cells count = lanes - lanes + static_cast<uint8_t>(n);
    return lanes < count;
}

// The cut on cells x .. x + n - 1 of a row of w cells.
inline void ChangeRun(const Cut& cut, uint8_t* row, int x, int n, int w) {
    const CutLanes lanes(cut);
    uint8_t* cell = row + x;
    int i = 0;
    for (; i + 16 <= n; i += 16) Store(cell + i, lanes.Apply(Load(cell + i)));
    const int rest = n - i;
    if (rest == 0) return;
    if (x + i + 16 <= w) {  // the 16 cells from here, only the first `rest` changed
        Store(cell + i, lanes.Apply(Load(cell + i), FirstLanes(rest)));
    } else if (x + n >= 16) {  // the 16 cells ending with the run's last
        uint8_t* at = cell + n - 16;
        Store(at, lanes.Apply(Load(at), ~FirstLanes(16 - rest)));
    } else {
        for (; i < n; ++i) cell[i] = cut.Changed(cell[i]);
    }
}

// The cut on the cells of a row of w whose offset lies in (lo, hi]: the columns a band
// along the columns reaches in this row. lo and hi are first brought into -16..16,
// which keeps every answer for offsets of -15..15.
inline void ChangeMasked(const Cut& cut, const int8_t* offsets, uint8_t* row, int w, int lo, int hi) {
    const CutLanes lanes(cut);
    const int8_t l = static_cast<int8_t>(std::clamp(lo, -16, 16)),
                 h = static_cast<int8_t>(std::clamp(hi, -16, 16));
    Offsets low{}, high{};
    low = low - low + l;
    high = high - high + h;
    int i = 0;
    for (; i + 16 <= w; i += 16) {
        Offsets o;
        std::memcpy(&o, offsets + i, sizeof o);
        Store(row + i, lanes.Apply(Load(row + i), __builtin_convertvector((o > low) & (o <= high), Cells)));
    }
    for (; i < w; ++i)
        if (offsets[i] > l && offsets[i] <= h) row[i] = cut.Changed(row[i]);
}

// A cut across the rows on rows ya .. yb - 1 of a w-wide image.
void ApplyAcrossRows(const Cut& cut, const SineTable& rowSine, uint8_t* buffer, int w, int ya, int yb) {
    for (int y = ya; y < yb; ++y) {
        uint8_t* row = buffer + static_cast<size_t>(y) * static_cast<size_t>(w);
        Band(cut.base + cut.Offset(rowSine, y), cut.width, w,
             [&](int x, int k) { ChangeRun(cut, row, x, k, w); });
    }
}

// A placed cut along the columns on rows ya .. yb - 1 of a w x h image, row by row.
void ApplyAlongColumns(const Cut& cut, const Placed& at, uint8_t* buffer, int w, int h, int ya, int yb) {
    // Row base + t (wrapped) is reached in the columns whose offset o has o <= t < o +
    // width: every column where high <= t < low + width.
    const int first = cut.base + at.low, end = cut.base + at.high + cut.width;
    // The copies of these rows, h apart, that meet first .. end - 1.
    const int kFirst = FloorDiv(first - (yb - 1), h), kLast = FloorDiv(end - 1 - ya, h);
    for (int k = kFirst; k <= kLast; ++k) {
        const int from = std::max(first, ya + k * h), to = std::min(end, yb + k * h);
        for (int y = from; y < to; ++y) {
            uint8_t* row = buffer + static_cast<size_t>(y - k * h) * static_cast<size_t>(w);
            const int t = y - cut.base;
            if (t >= at.high && t < at.low + cut.width)
                ChangeRun(cut, row, 0, w, w);
            else
                ChangeMasked(cut, at.offsets.data(), row, w, t - cut.width, t);
        }
    }
}

// Work of more than this many pixel changes is shared out over the pool.
constexpr int64_t kSharedWork = int64_t{1} << 24;
// Cuts are applied in groups of about this many pixel changes per thread (a few
// milliseconds, sixteen cells at a time); the abort checks of a group's cuts come just
// before it is applied.
constexpr int64_t kGroupWorkPerThread = int64_t{1} << 26;

class Cuts final : public TableModule {
public:
    Cuts() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);
        // Bands are a quarter of the image at most; below 4 x 4 there is no room for one
        // and the picture is left as it was. Without a buffer nothing is changed or shown,
        // but every cut still takes its random numbers and its abort check.
        if (w < 4 || h < 4) return;
        // Every change is shown at once, whatever RealtimePlot is; a surface that shows
        // nothing need not be told.
        Surface* screen = surface && surface->ShowsPixels() ? surface : nullptr;
        p.random.Seed(Int(p, kSeed));
        const int top = p.settings.ColorCount - 1;
        const int count = Int(p, kCount);
        const SineTable rowSine(p, h), columnSine(p, w);
        if (buffer && !screen) {
            GenerateUnwatched(p, buffer, w, h, count, top, rowSine, columnSine);
        } else {
            if (buffer)
                std::fill(buffer, buffer + static_cast<size_t>(w) * static_cast<size_t>(h), uint8_t{128});
            GenerateWatched(p, screen, buffer, x0, y0, w, h, count, top, rowSine, columnSine);
        }
    }

private:
    // Cut after cut, each shown before its abort check: the runs along a row, or up a
    // column, each in one call once the cut is made (a cut changes a pixel at most once,
    // and nothing looks in between).
    static void GenerateWatched(Program& p, Surface* screen, uint8_t* buffer, int x0, int y0, int w, int h,
                                int count, int top, const SineTable& rowSine, const SineTable& columnSine) {
        const size_t stride = static_cast<size_t>(w);
        Placed placed;
        for (int n = 0; n < count; ++n) {
            const Cut cut = DrawCut(p.random, w, h, top);
            if (buffer && cut.acrossRows) {
                for (int y = 0; y < h; ++y) {
                    uint8_t* row = buffer + static_cast<size_t>(y) * stride;
                    Band(cut.base + cut.Offset(rowSine, y), cut.width, w, [&](int x, int k) {
                        ChangeRun(cut, row, x, k, w);
                        screen->SetRowIndices(x0 + x, y0 + h - 1 - y, row + x, k);
                    });
                }
            } else if (buffer) {
                // Made row by row, sixteen cells at a time, then shown column by column.
                Place(cut, columnSine, w, placed);
                ApplyAlongColumns(cut, placed, buffer, w, h, 0, h);
                for (int x = 0; x < w; ++x)
                    Band(cut.base + placed.offsets[static_cast<size_t>(x)], cut.width, h, [&](int y, int k) {
                        uint8_t* start = buffer + static_cast<size_t>(y) * stride + static_cast<size_t>(x);
                        screen->SetColumnIndices(x0 + x, y0 + h - 1 - y, start, w, k);
                    });
            }
            if (buffer) ReportRows(p, 0, h - 1, static_cast<int>(static_cast<int64_t>(n + 1) * h / count));
            if (AbortCheck(p)) break;
        }
    }

    // Nobody watches the order, and a cut changes each pixel at most once: the cuts
    // are drawn and checked for a stop group by group, then applied in their order by
    // strips of rows on every core.
    static void GenerateUnwatched(Program& p, uint8_t* buffer, int w, int h, int count, int top,
                                  const SineTable& rowSine, const SineTable& columnSine) {
        const size_t stride = static_cast<size_t>(w);
        bool filled = false;
        std::vector<Cut> group;
        std::vector<Placed> placed;  // by cut of the group (unused for cuts across the rows)
        const int threads = ParallelThreads();
        const int64_t groupWork = kGroupWorkPerThread * threads;
        for (int n = 0; n < count;) {
            group.clear();
            int64_t work = 0;
            bool stopped = false;
            // The last few cuts go with the group before them rather than make one of
            // their own, which would wait for every core again for little work.
            auto more = [&] { return work < groupWork || count - n < static_cast<int>(group.size()) / 2; };
            while (n < count && more() && !stopped) {
                group.push_back(DrawCut(p.random, w, h, top));
                const Cut& cut = group.back();
                work += cut.acrossRows ? int64_t{h} * (cut.width + 1) : int64_t{w} * (cut.width + 31);
                ++n;
                stopped = AbortCheck(p);
            }
            const bool shared = work >= kSharedWork || ParallelThreadsForced();
            // Strips of rows small enough to stay in a core's cache while every cut of
            // the group passes over them; on one thread a small picture is one strip.
            const int strips = shared ? std::min(h, std::max(1, threads * 4))
                                      : static_cast<int>(std::clamp<int64_t>(int64_t{w} * h >> 18, 1, h));
            auto run = [&](int jobs, const std::function<void(int)>& job) {
                if (shared)
                    RunParallel(p, jobs, job);
                else
                    for (int j = 0; j < jobs; ++j) job(j);
            };
            if (placed.size() < group.size()) placed.resize(group.size());
            // One run for both steps, so that the cores are woken once a group: the cuts
            // along the columns are placed first (the pool hands jobs out in index
            // order), and a strip waits for the last of them.
            const int cuts = static_cast<int>(group.size());
            std::atomic<int> placing{cuts};
            run(cuts + strips, [&](int j) {
                if (j < cuts) {
                    const Cut& cut = group[static_cast<size_t>(j)];
                    if (!cut.acrossRows) Place(cut, columnSine, w, placed[static_cast<size_t>(j)]);
                    if (placing.fetch_sub(1) == 1) placing.notify_all();
                    return;
                }
                for (int left = placing.load(); left > 0; left = placing.load()) placing.wait(left);
                // Rows ya .. yb - 1 through every cut of the group, in order; the first
                // group first sets them to 128.
                const int s = j - cuts;
                const int ya = static_cast<int>(int64_t{h} * s / strips);
                const int yb = static_cast<int>(int64_t{h} * (s + 1) / strips);
                if (!filled)
                    std::fill(buffer + static_cast<size_t>(ya) * stride,
                              buffer + static_cast<size_t>(yb) * stride, uint8_t{128});
                for (size_t i = 0; i < group.size(); ++i) {
                    const Cut& cut = group[i];
                    if (cut.acrossRows)
                        ApplyAcrossRows(cut, rowSine, buffer, w, ya, yb);
                    else
                        ApplyAlongColumns(cut, placed[i], buffer, w, h, ya, yb);
                }
            });
            filled = true;
            const int first = n - static_cast<int>(group.size());
            for (int k = first; k < n; ++k)
                ReportRows(p, 0, h - 1, static_cast<int>(static_cast<int64_t>(k + 1) * h / count));
            if (stopped) break;
        }
        if (!filled) std::fill(buffer, buffer + stride * static_cast<size_t>(h), uint8_t{128});  // no cuts
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeCuts() { return std::make_unique<Cuts>(); }

}  // namespace pixloom
