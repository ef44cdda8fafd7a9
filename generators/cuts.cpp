// Cuts: a flat mid-grey into which many wavy bands, across or along the image, each add
// or take away a small amount. It writes the image itself, so PlotMode does not apply.
#include <cmath>

#include "engine/generation.h"
#include "engine/program.h"
#include "engine/surface.h"
#include "engine/table_module.h"
#include "generators/registry.h"
#include "waves/wave_shape.h"

namespace pixloom {
namespace {

enum Field { kSeed, kCount };

constexpr FieldSpec kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 101, 18, 3},
    {"Count", "Count", FieldKind::Integer, 1000, 18, 7},
};
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kCount), PIXLOOM_RECORD_TAIL};
constexpr ModuleSpec kSpec = {"cuts", kFields, nullptr, {}, {"%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

// Positions along a band wrap around the image: any integer into 0..n-1.
inline int Wrap(int i, int n) {
    const int m = i % n;
    return m < 0 ? m + n : m;
}

class Cuts final : public TableModule {
public:
    Cuts() : TableModule(kSpec) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w,
                  int h) override {
        ReadPanel(p);
        // Bands are a quarter of the image at most; below 4 x 4 there is no room for one
        // and the picture is left as it was. Without a buffer there is nothing to change.
        if (buffer == nullptr || w < 4 || h < 4) return;
        const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
        for (size_t i = 0; i < size; ++i) buffer[i] = 128;

        SharedRandom& random = p.random;
        random.Seed(Int(p, kSeed));
        const int top = p.settings.ColorCount - 1;
        const int count = Int(p, kCount);
        for (int n = 0; n < count; ++n) {
            const int sign = random.Next() % 1000 < 500 ? -1 : 1;
            const int amount = random.Next() % 8 + 1;
            const double flip = random.Next() % 1000 < 500 ? 1.0 : -1.0;
            const int freq = random.Next() % 3 + 1;
            const double amp = (random.Next() / 32767.0 + 0.5) * 10.0;
            const int step = sign * amount;

            // Changes one pixel by the cut's step, 8-bit wrap first, then the palette's top.
            auto change = [&](int column, int row) {
                uint8_t& cell = buffer[static_cast<size_t>(row) * static_cast<size_t>(w) +
                                       static_cast<size_t>(column)];
                int v = static_cast<uint8_t>(cell + step);
                if (v > top) v = top;
                cell = static_cast<uint8_t>(v);
                if (surface) surface->SetPixelIndex(x0 + column, y0 + h - 1 - row, cell);
            };

            if (random.Next() % 1000 < 500) {  // a band across the rows
                const int a0 = (random.Next() % w) * 2;
                random.Next();  // drawn and not used
                const int width = random.Next() % (w / 4);
                const int base = a0 % (w - 1);
                for (int y = 0; y < h; ++y) {
                    const int off = static_cast<int>(
                        std::sin(static_cast<double>(y) / h * kTwoPi * freq) * flip * amp);
                    for (int x = base + off; x < base + off + width; ++x) change(Wrap(x, w), y);
                }
            } else {  // a band along the columns
                const int a0 = (random.Next() % h) * 2;
                random.Next();  // drawn and not used
                const int width = random.Next() % (h / 4);
                const int base = a0 % (h - 1);
                for (int x = 0; x < w; ++x) {
                    const int off = static_cast<int>(
                        std::sin(static_cast<double>(x) / w * kTwoPi * freq) * flip * amp);
                    for (int y = base + off; y < base + off + width; ++y) change(x, Wrap(y, h));
                }
            }
            if (AbortCheck(p)) break;
        }
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeCuts() { return std::make_unique<Cuts>(); }

}  // namespace pixloom
