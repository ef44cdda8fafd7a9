// Parkay: a parquet floor. The image is tiled with Block X by Block Y blocks, each a
// wood-grain ring pattern around a random centre; the grain runs one way in a block
// and the other way in its neighbours, and the two kinds of block use the lower and
// the upper half of the palette.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum ParkayField {
    kFrequency1, kFrequency2, kNoiseScale, kNoiseSeed, kOctaves, kNScaleX, kNScaleY, kBlockX, kBlockY
};

constexpr FieldSpec kFields[] = {
    {"Frequency 1", "Frequency_1", FieldKind::Real, 50.0, 18, 3},
    {"Frequency 2", "Frequency_2", FieldKind::Real, 2.0, 18, 7},
    {"Noise Scale", "Noise_Scale", FieldKind::Real, 4.0, 18, 11},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 15, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 19, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 3.0, 18, 23},
    {"NScale Y", "NScale_Y", FieldKind::Real, 3.0, 18, 27},
    {"Block X", "Block_X", FieldKind::Integer, 32, 40, 3},
    {"Block Y", "Block_Y", FieldKind::Integer, 32, 40, 7},
};

// Neither NoiseSeed nor Octaves is stored.
constexpr RecordField kRecord[] = {
    RecField(kFrequency1), RecField(kFrequency2), RecField(kNoiseScale), RecField(kNScaleX),
    RecField(kNScaleY), RecField(kBlockX), RecField(kBlockY), PIXLOOM_RECORD_TAIL};

constexpr ModuleSpec kSpec = {
    "parkay", kFields, nullptr, {},
    {"%2.4lf,%2.5f,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

inline int16_t Truncate(double t) {
    if (t > -32768.0 && t < 32768.0) return static_cast<int16_t>(static_cast<int>(t));
    return TruncToInt16(t);
}

class Parkay final : public TableModule {
public:
    Parkay() : TableModule(kSpec) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        const int bx = Int(p, kBlockX), by = Int(p, kBlockY);
        // The ring centres come from NoiseSeed afresh, whatever InitNoise drew.
        p.random.Seed(p.settings.NoiseSeed);
        // A block size of 0 or less forms no blocks: nothing is drawn.
        if (bx <= 0 || by <= 0 || width <= 0 || height <= 0) return;
        const int nbx = width / bx, nby = height / by;
        if (nbx <= 0 || nby <= 0) return;

        const double frequency1 = Real(kFrequency1);
        const double frequency2 = Real(kFrequency2);
        const double noiseScale = Real(kNoiseScale);
        const double scaleX = Real(kNScaleX);
        const double scaleY = Real(kNScaleY);
        const double W = width, H = height;
        const NoiseTables& noise = p.noise;
        const NoizeTable& noize = p.noize;
        const int octaves = p.settings.Octaves;
        const int waveType = p.settings.WaveType;
        const double scale = p.settings.IndexScale;

        // One column of blocks at a time. Its centres are drawn ahead on a copy of the
        // generator, so its rows can be computed on several cores; the real draws are
        // then taken block by block as the blocks are plotted, so an abort leaves the
        // generator exactly where drawing stopped.
        const int columnRows = nby * by;
        const int threads = ParallelThreads();
        const int batch = std::min(columnRows, std::max(threads * 4, (1 << 16) / bx));
        std::vector<double> ox(static_cast<size_t>(nby)), oy(static_cast<size_t>(nby));
        std::vector<int> parities(static_cast<size_t>(nby));
        std::vector<int16_t> rows(static_cast<size_t>(batch) * static_cast<size_t>(bx));

        // k counts the rows of a column in drawing order: block j = k / by from the
        // bottom up, row py = k % by of that block.
        auto computeRow = [&](int column, int k, int16_t* out) {
            const int j = k / by, py = k % by;
            const int parity = parities[static_cast<size_t>(j)];
            const double fy = parity == 1 ? frequency2 : frequency1;
            const double fx = parity == 1 ? frequency1 : frequency2;
            const int Y = j * by + py;
            const double v = Y / H;
            const double dy = v - oy[static_cast<size_t>(j)];
            for (int px = 0; px < bx; ++px) {
                const int X = column * bx + px;
                const double u = X / W;
                const double dx = u - ox[static_cast<size_t>(j)];
                const double n = FractalNoise(noise, octaves, u * scaleX, v * scaleY);
                const double s = std::sqrt(dy * dy * fy * kTwoPi + dx * dx * fx * kTwoPi + n * noiseScale);
                const double w = std::fabs(WaveShape(waveType, noize, s * kTwoPi));
                out[px] = parity == 1 ? Truncate(w * scale / 2) : Truncate(w * scale / 2 + scale / 2);
            }
        };

        int parity = 1;
        for (int i = 0; i < nbx; ++i) {
            const int start = parity;
            SharedRandom ahead = p.random;
            for (int j = 0; j < nby; ++j) {
                ox[static_cast<size_t>(j)] = ahead.Next() / 32767.0;
                oy[static_cast<size_t>(j)] = ahead.Next() / 32767.0;
                parities[static_cast<size_t>(j)] = parity;
                parity = 3 - parity;
            }
            for (int first = 0; first < columnRows; first += batch) {
                const int count = std::min(batch, columnRows - first);
                RunParallel(count, [&](int n) {
                    computeRow(i, first + n, rows.data() + static_cast<size_t>(n) * static_cast<size_t>(bx));
                });
                for (int n = 0; n < count; ++n) {
                    const int k = first + n;
                    if (k % by == 0) {
                        p.random.Next();
                        p.random.Next();
                    }
                    const int16_t* out = rows.data() + static_cast<size_t>(n) * static_cast<size_t>(bx);
                    const int Y = k;  // block j's row py is row j * by + py of the image
                    for (int px = 0; px < bx; ++px)
                        PlotPixel(p.settings, surface, buffer, x0, y0, i * bx + px, Y, height, width, out[px]);
                    if (AbortCheck(p)) return;
                }
            }
            // With an even number of blocks the column ended on its starting kind; the
            // next column starts with the other, so the blocks form a chessboard.
            if (parity == start) parity = 3 - parity;
        }
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeParkay() { return std::make_unique<Parkay>(); }

}  // namespace pixloom
