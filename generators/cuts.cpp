// Cuts: a flat mid-grey into which many wavy bands, across or along the image, each add
// or take away a small amount. It writes the image itself, so PlotMode does not apply.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/generation.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/surface.h"
#include "engine/table_module.h"
#include "generators/registry.h"
#include "waves/wave_shape.h"

namespace pixloom {
namespace {

enum Field { kSeed, kCount };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 101, 18, 3},
    {"Count", "Count", FieldKind::Integer, 1000, 18, 7},
};
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kCount), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kTable = {"cuts", kFields, nullptr, {}, {"%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

// Positions along a band wrap around the image: any integer into 0..n-1.
inline int Wrap(int i, int n) {
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// i / n rounded down, for any sign of i (n > 0).
inline int FloorDiv(int i, int n) { return i >= 0 ? i / n : -((-i + n - 1) / n); }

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
    explicit SineTable(int n) : n_(static_cast<size_t>(n)), values_(3 * n_) {
        for (int f = 1; f <= 3; ++f)
            for (int i = 0; i < n; ++i)
                values_[static_cast<size_t>(f - 1) * n_ + static_cast<size_t>(i)] =
                    std::sin(static_cast<double>(i) / n * kTwoPi * f);
    }
    double At(int freq, int i) const {
        return values_[static_cast<size_t>(freq - 1) * n_ + static_cast<size_t>(i)];
    }

private:
    size_t n_;
    std::vector<double> values_;
};

// One cut: its nine random numbers, in the order they are drawn, and what follows.
struct Cut {
    std::array<uint8_t, 256> changed;  // what the cut makes of each old value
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
    // An 8-bit wrap first, then the palette's top.
    for (int old = 0; old < 256; ++old) {
        int v = static_cast<uint8_t>(old + sign * amount);
        if (v > top) v = top;
        cut.changed[static_cast<size_t>(old)] = static_cast<uint8_t>(v);
    }
    cut.acrossRows = random.Next() % 1000 < 500;
    const int n = cut.acrossRows ? w : h;
    const int a0 = (random.Next() % n) * 2;
    random.Next();  // drawn and not used
    cut.width = random.Next() % (n / 4);
    cut.base = a0 % (n - 1);
    return cut;
}

// A cut along the columns, placed: each column's first row and the rows reached.
struct Placed {
    std::vector<int> starts;
    int low = 0, high = 0;  // the least and the greatest start
};

Placed Place(const Cut& cut, const SineTable& columnSine, int w) {
    Placed placed;
    placed.starts.resize(static_cast<size_t>(w));
    placed.low = placed.high = cut.base;
    for (int x = 0; x < w; ++x) {
        const int start = cut.base + cut.Offset(columnSine, x);
        placed.starts[static_cast<size_t>(x)] = start;
        placed.low = std::min(placed.low, start);
        placed.high = std::max(placed.high, start);
    }
    return placed;
}

// Work of more than this many pixel changes (several milliseconds) is shared out
// over the pool; less costs more to share than it gains.
constexpr int64_t kSharedWork = int64_t{1} << 23;
// Cuts are applied in groups of about this many pixel changes per thread (a few
// milliseconds); the abort checks of a group's cuts come just before it is applied.
constexpr int64_t kGroupWorkPerThread = int64_t{1} << 22;

class Cuts final : public TableModule {
public:
    Cuts() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);
        // Bands are a quarter of the image at most; below 4 x 4 there is no room for one
        // and the picture is left as it was. Without a buffer nothing is changed or shown,
        // but every cut still takes its random numbers and its abort check.
        if (w < 4 || h < 4) return;
        const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
        if (buffer) std::fill(buffer, buffer + size, uint8_t{128});

        // Every change is shown at once, whatever RealtimePlot is; a surface that shows
        // nothing need not be told.
        Surface* screen = surface && surface->ShowsPixels() ? surface : nullptr;
        p.random.Seed(Int(p, kSeed));
        const int top = p.settings.ColorCount - 1;
        const int count = Int(p, kCount);
        const SineTable rowSine(h), columnSine(w);
        if (buffer && !screen)
            GenerateUnwatched(p, buffer, w, h, count, top, rowSine, columnSine);
        else
            GenerateWatched(p, screen, buffer, x0, y0, w, h, count, top, rowSine, columnSine);
    }

private:
    // Cut after cut, each pixel shown as it changes.
    static void GenerateWatched(Program& p, Surface* screen, uint8_t* buffer, int x0, int y0, int w, int h,
                                int count, int top, const SineTable& rowSine, const SineTable& columnSine) {
        for (int n = 0; n < count; ++n) {
            const Cut cut = DrawCut(p.random, w, h, top);
            // Changes k pixels from (column, row) on, along the row or up the column.
            auto change = [&](int column, int row, int k, bool alongRow) {
                const size_t stride = alongRow ? 1 : static_cast<size_t>(w);
                uint8_t* cell =
                    buffer + static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column);
                for (int i = 0; i < k; ++i, cell += stride) {
                    *cell = cut.changed[*cell];
                    screen->SetPixelIndex(x0 + column + (alongRow ? i : 0),
                                          y0 + h - 1 - (row + (alongRow ? 0 : i)), *cell);
                }
            };
            if (buffer && cut.acrossRows) {
                for (int y = 0; y < h; ++y)
                    Band(cut.base + cut.Offset(rowSine, y), cut.width, w,
                         [&](int x, int k) { change(x, y, k, true); });
            } else if (buffer) {
                for (int x = 0; x < w; ++x)
                    Band(cut.base + cut.Offset(columnSine, x), cut.width, h,
                         [&](int y, int k) { change(x, y, k, false); });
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
        std::vector<Cut> group;
        std::vector<Placed> placed;  // by cut of the group (empty for cuts across the rows)
        const int threads = ParallelThreads();
        const int strips = std::min(h, std::max(1, threads * 4));
        const int64_t groupWork = kGroupWorkPerThread * threads;
        for (int n = 0; n < count;) {
            group.clear();
            placed.clear();
            int64_t work = 0;
            bool stopped = false;
            while (n < count && work < groupWork && !stopped) {
                group.push_back(DrawCut(p.random, w, h, top));
                const Cut& cut = group.back();
                if (cut.acrossRows) {
                    placed.emplace_back();
                    work += int64_t{h} * cut.width + h;
                } else {
                    placed.push_back(Place(cut, columnSine, w));
                    work += int64_t{placed.back().high - placed.back().low + cut.width} * w + w;
                }
                ++n;
                stopped = AbortCheck(p);
            }

            // Rows ya .. yb - 1 through every cut of the group, in order.
            auto strip = [&](int s) {
                const int ya = static_cast<int>(int64_t{h} * s / strips);
                const int yb = static_cast<int>(int64_t{h} * (s + 1) / strips);
                for (size_t i = 0; i < group.size(); ++i) {
                    const Cut& cut = group[i];
                    if (cut.acrossRows) {
                        for (int y = ya; y < yb; ++y) {
                            uint8_t* row = buffer + static_cast<size_t>(y) * stride;
                            Band(cut.base + cut.Offset(rowSine, y), cut.width, w, [&](int x, int k) {
                                for (uint8_t *cell = row + x, *end = cell + k; cell != end; ++cell)
                                    *cell = cut.changed[*cell];
                            });
                        }
                        continue;
                    }
                    const Placed& at = placed[i];
                    const unsigned span = static_cast<unsigned>(cut.width);
                    // Rows low .. high + width - 1, wrapped: those that fall in the strip,
                    // one wrap (k images down) at a time.
                    const int end = at.high + cut.width;
                    for (int k = FloorDiv(at.low, h); k <= FloorDiv(end - 1, h); ++k) {
                        for (int y = std::max(at.low, ya + k * h); y < std::min(end, yb + k * h); ++y) {
                            uint8_t* cells = buffer + static_cast<size_t>(y - k * h) * stride;
                            for (int x = 0; x < w; ++x) {
                                if (static_cast<unsigned>(y - at.starts[static_cast<size_t>(x)]) < span)
                                    cells[x] = cut.changed[cells[x]];
                            }
                        }
                    }
                }
            };
            if (work < kSharedWork && !ParallelThreadsForced()) {
                for (int s = 0; s < strips; ++s) strip(s);
            } else {
                RunParallel(p, strips, strip);
            }
            const int first = n - static_cast<int>(group.size());
            for (int k = first; k < n; ++k)
                ReportRows(p, 0, h - 1, static_cast<int>(static_cast<int64_t>(k + 1) * h / count));
            if (stopped) break;
        }
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeCuts() { return std::make_unique<Cuts>(); }

}  // namespace pixloom
