// Cuts: a flat mid-grey into which many wavy bands, across or along the image, each add
// or take away a small amount. It writes the image itself, so PlotMode does not apply.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/generation.h"
#include "engine/program.h"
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
        SharedRandom& random = p.random;
        random.Seed(Int(p, kSeed));
        const int top = p.settings.ColorCount - 1;
        std::vector<int> starts(screen ? 0 : static_cast<size_t>(w));  // a column band's first rows
        const int count = Int(p, kCount);
        for (int cut = 0; cut < count; ++cut) {
            const int sign = random.Next() % 1000 < 500 ? -1 : 1;
            const int amount = random.Next() % 8 + 1;
            const double flip = random.Next() % 1000 < 500 ? 1.0 : -1.0;
            const int freq = random.Next() % 3 + 1;
            const double amp = (random.Next() / 32767.0 + 0.5) * 10.0;
            // What the cut makes of each old value: an 8-bit wrap first, then the
            // palette's top.
            std::array<uint8_t, 256> changed;
            for (int old = 0; old < 256; ++old) {
                int v = static_cast<uint8_t>(old + sign * amount);
                if (v > top) v = top;
                changed[static_cast<size_t>(old)] = static_cast<uint8_t>(v);
            }

            // Changes n pixels from (column, row) on, along the row or up the column.
            auto change = [&](int column, int row, int n, bool alongRow) {
                const size_t stride = alongRow ? 1 : static_cast<size_t>(w);
                uint8_t* cell =
                    buffer + static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column);
                if (screen == nullptr) {
                    for (int i = 0; i < n; ++i, cell += stride) *cell = changed[*cell];
                    return;
                }
                for (int i = 0; i < n; ++i, cell += stride) {
                    *cell = changed[*cell];
                    screen->SetPixelIndex(x0 + column + (alongRow ? i : 0),
                                          y0 + h - 1 - (row + (alongRow ? 0 : i)), *cell);
                }
            };
            // A band of `width` places from `start` on, wrapping at n: at most two runs.
            auto band = [&](int start, int width, int n, auto&& runAt) {
                const int first = Wrap(start, n);
                const int head = width < n - first ? width : n - first;
                if (head > 0) runAt(first, head);
                if (width > head) runAt(0, width - head);
            };

            if (random.Next() % 1000 < 500) {  // a band across the rows
                const int a0 = (random.Next() % w) * 2;
                random.Next();  // drawn and not used
                const int width = random.Next() % (w / 4);
                const int base = a0 % (w - 1);
                for (int y = 0; buffer && y < h; ++y) {
                    const int off =
                        static_cast<int>(std::sin(static_cast<double>(y) / h * kTwoPi * freq) * flip * amp);
                    band(base + off, width, w, [&](int x, int n) { change(x, y, n, true); });
                }
            } else {  // a band along the columns
                const int a0 = (random.Next() % h) * 2;
                random.Next();  // drawn and not used
                const int width = random.Next() % (h / 4);
                const int base = a0 % (h - 1);
                if (buffer && screen) {
                    for (int x = 0; x < w; ++x) {
                        const int off = static_cast<int>(
                            std::sin(static_cast<double>(x) / w * kTwoPi * freq) * flip * amp);
                        band(base + off, width, h, [&](int y, int n) { change(x, y, n, false); });
                    }
                } else if (buffer) {
                    // Nobody watches the order, and a cut changes each pixel at most once:
                    // the same changes row by row, over the few rows the band can reach.
                    int low = base, high = base;
                    for (int x = 0; x < w; ++x) {
                        const int off = static_cast<int>(
                            std::sin(static_cast<double>(x) / w * kTwoPi * freq) * flip * amp);
                        starts[static_cast<size_t>(x)] = base + off;
                        low = std::min(low, base + off);
                        high = std::max(high, base + off);
                    }
                    const unsigned span = static_cast<unsigned>(width);
                    for (int y = low; y < high + width; ++y) {
                        uint8_t* row = buffer + static_cast<size_t>(Wrap(y, h)) * static_cast<size_t>(w);
                        for (int x = 0; x < w; ++x) {
                            if (static_cast<unsigned>(y - starts[static_cast<size_t>(x)]) < span)
                                row[x] = changed[row[x]];
                        }
                    }
                }
            }
            if (buffer) ReportRows(p, 0, h - 1, static_cast<int>(static_cast<int64_t>(cut + 1) * h / count));
            if (AbortCheck(p)) break;
        }
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeCuts() { return std::make_unique<Cuts>(); }

}  // namespace pixloom
