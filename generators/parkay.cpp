// Parkay: a parquet floor. The image is tiled with Block X by Block Y blocks, each a
// wood-grain ring pattern around a random centre; the grain runs one way in a block
// and the other way in its neighbours, and the two kinds of block use the lower and
// the upper half of the palette.
#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum ParkayField {
    kFrequency1,
    kFrequency2,
    kNoiseScale,
    kNoiseSeed,
    kOctaves,
    kNScaleX,
    kNScaleY,
    kBlockX,
    kBlockY,
    kFieldCount
};

constexpr FieldRow kFields[] = {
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
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Neither NoiseSeed nor Octaves is stored.
constexpr RecordField kRecord[] = {RecField(kFrequency1), RecField(kFrequency2), RecField(kNoiseScale),
                                   RecField(kNScaleX),    RecField(kNScaleY),    RecField(kBlockX),
                                   RecField(kBlockY),     PIXLOOM_RECORD_TAIL};

constexpr ModuleTable kTable = {
    "parkay", kFields, nullptr, {}, {"%2.4lf,%2.5f,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

class Parkay final : public TableModule {
public:
    Parkay() : TableModule(kTable) {}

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

        // The rows of all blocks in drawing order: block b = i * nby + j (column by column,
        // each from the bottom up), then row py of that block. Block b's ring centre is
        // draws 2b and 2b + 1 after the seeding, found anywhere by jumping ahead; its kind
        // alternates like the squares of a chessboard. The generator is set once at the end:
        // after the rows plotted, it is where a loop drawing at the first row of each block
        // would have left it.
        const uint32_t seeded = p.random.State();
        const int64_t totalRows = int64_t{nbx} * nby * by;  // at most width x height
        auto computeRow = [&](int64_t g, int c0, int c1, int16_t* out) {
            const int64_t b = g / by;
            const int i = static_cast<int>(b / nby), j = static_cast<int>(b % nby);
            SharedRandom centre;
            centre.SetState(SharedRandom::Advance(seeded, 2 * static_cast<uint64_t>(b)));
            const double ox = centre.Next() / 32767.0;
            const double oy = centre.Next() / 32767.0;
            const bool first = (i + j) % 2 == 0;  // the lower half of the palette
            const double fy = first ? frequency2 : frequency1;
            const double fx = first ? frequency1 : frequency2;
            const int Y = j * by + static_cast<int>(g % by);
            const double v = Y / H;
            const double dy = v - oy;
            // The noise of a piece of the row in one pass, the rings and waves after.
            NoiseChunk n;
            double phase[NoiseChunk::kSize], w[NoiseChunk::kSize];
            bool hasRing[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                for (int k = 0; k < count; ++k) {
                    const double u = (i * bx + start + k) / W;
                    n.x[k] = u * scaleX;
                    n.y[k] = v * scaleY;
                }
                n.Run(noise, octaves, count);
                for (int k = 0; k < count; ++k) {
                    const double dx = (i * bx + start + k) / W - ox;
                    const double ring =
                        dy * dy * fy * kTwoPi + dx * dx * fx * kTwoPi + n.value[k] * noiseScale;
                    // A negative frequency or noise scale can leave no ring to take the
                    // root of: such a pixel gets the value 0, whatever the wave shape
                    // (its phase here is only a stand-in).
                    hasRing[k] = ring >= 0.0;
                    phase[k] = hasRing[k] ? std::sqrt(ring) * kTwoPi : 0.0;
                }
                WaveShapeRow(waveType, noize, phase, w, count);
                for (int k = 0; k < count; ++k) {
                    const double a = std::fabs(w[k]);
                    out[start + k] = !hasRing[k] ? int16_t{0}
                                     : first     ? TruncToInt16(a * scale / 2)
                                                 : TruncToInt16(a * scale / 2 + scale / 2);
                }
            });
        };
        auto imageRow = [&](int64_t g) {
            return static_cast<int>(g / by % nby) * by + static_cast<int>(g % by);
        };
        // Rows are reported in drawing order, up each block, then up the next: counted
        // along rather than divided out, for the many narrow rows of small blocks.
        // (On a cache line of its own, away from what the computing threads read.)
        struct alignas(64) Place {
            int py = 0, j = 0;
        } at;
        auto report = [&](int64_t g) {
            const int Y = at.j * by + at.py;
            if (++at.py == by) {
                at.py = 0;
                if (++at.j == nby) at.j = 0;
            }
            ReportRows(p, Y, Y, static_cast<int>((g + 1) * height / totalRows));
        };

        int64_t rows = 0;
        const GlobalSettings& settings = p.settings;
        if (surface == nullptr || buffer == nullptr || settings.PlotMode < 0 ||
            settings.PlotMode >= kPlotKinds) {
            // Nothing is stored or shown: the rows are only reported and checked.
            while (rows < totalRows) {
                report(rows++);
                if (AbortCheck(p)) break;
            }
        } else {
            const size_t w = static_cast<size_t>(width);
            RowStream stream;
            stream.width = bx;
            stream.height = static_cast<int>(totalRows);
            stream.cells = [&](int r) {
                return buffer + static_cast<size_t>(imageRow(r)) * w + static_cast<size_t>(r / by / nby * bx);
            };
            stream.compute = [&](int r, int c0, int c1, uint8_t* row, int16_t* values) {
                computeRow(r, c0, c1, values);
                CombineRow(settings, row, values, c0, c1);
            };
            // A block's row is a part of an image row, shown once finished; the parts of
            // a row come in order from the left, one block column after the other.
            const FinishedRows shown(settings.RealtimePlot && surface->ShowsPixels(), surface, buffer, x0, y0,
                                     width, height);
            stream.plotted = [&](int r) {
                const int c0 = r / by / nby * bx;
                shown.Show(imageRow(r), c0, c0 + bx);
                report(r);
            };
            rows = StreamRows(p, stream);
        }
        // Two draws for each block begun.
        p.random.SetState(SharedRandom::Advance(seeded, 2 * static_cast<uint64_t>((rows + by - 1) / by)));
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeParkay() { return std::make_unique<Parkay>(); }

}  // namespace pixloom
