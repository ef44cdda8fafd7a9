// Parkay: a parquet floor. The image is tiled with Block X by Block Y blocks, each a
// wood-grain ring pattern around a random centre; the grain runs one way in a block
// and the other way in its neighbours, and the two kinds of block use the lower and
// the upper half of the palette.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/number_text.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/table_module.h"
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
        // each from the bottom up), then row py of that block. They are computed in
        // batches on several cores: each batch's ring centres are drawn ahead on a copy of
        // the generator, and the real draws are taken block by block as the blocks are
        // plotted, so an abort leaves the generator exactly where drawing stopped.
        struct Block {
            double ox, oy;
            int parity;
        };
        std::vector<Block> blocks;  // blocks[b - firstBlock]: those the batch touches
        int64_t firstBlock = 0, drawnAhead = 0;
        SharedRandom ahead = p.random;
        int parity = 1, start = 1;
        auto drawAhead = [&](int64_t upTo) {
            for (; drawnAhead < upTo; ++drawnAhead) {
                const int64_t j = drawnAhead % nby;
                if (j == 0) start = parity;
                Block block;
                block.ox = ahead.Next() / 32767.0;
                block.oy = ahead.Next() / 32767.0;
                block.parity = parity;
                blocks.push_back(block);
                parity = 3 - parity;
                // With an even number of blocks a column ends on its starting kind; the
                // next column starts with the other, so the blocks form a chessboard.
                if (j == nby - 1 && parity == start) parity = 3 - parity;
            }
        };

        auto computeRow = [&](int64_t g, int16_t* out) {
            const int64_t b = g / by;
            const Block& block = blocks[static_cast<size_t>(b - firstBlock)];
            const int i = static_cast<int>(b / nby), j = static_cast<int>(b % nby);
            const int py = static_cast<int>(g % by);
            const double fy = block.parity == 1 ? frequency2 : frequency1;
            const double fx = block.parity == 1 ? frequency1 : frequency2;
            const int Y = j * by + py;
            const double v = Y / H;
            const double dy = v - block.oy;
            for (int px = 0; px < bx; ++px) {
                const int X = i * bx + px;
                const double u = X / W;
                const double dx = u - block.ox;
                const double n = FractalNoise(noise, octaves, u * scaleX, v * scaleY);
                const double ring = dy * dy * fy * kTwoPi + dx * dx * fx * kTwoPi + n * noiseScale;
                // A negative frequency or noise scale can leave no ring to take the root
                // of: such a pixel gets the value 0, whatever the wave shape.
                if (!(ring >= 0.0)) {
                    out[px] = 0;
                    continue;
                }
                const double s = std::sqrt(ring);
                const double w = std::fabs(WaveShape(waveType, noize, s * kTwoPi));
                out[px] =
                    block.parity == 1 ? TruncToInt16(w * scale / 2) : TruncToInt16(w * scale / 2 + scale / 2);
            }
        };

        const int64_t totalRows = static_cast<int64_t>(nbx) * nby * by;
        // A job is a run of rows of about a thousand pixels; a batch about a quarter of a
        // million pixels, and at least a few jobs per thread.
        const int jobRows = std::max(1, 1024 / bx);
        const int64_t batchRows = std::max<int64_t>(static_cast<int64_t>(jobRows) * ParallelThreads() * 4,
                                                    std::max(1, (1 << 18) / bx));
        std::vector<int16_t> rows(static_cast<size_t>(std::min(batchRows, totalRows)) *
                                  static_cast<size_t>(bx));
        for (int64_t g0 = 0; g0 < totalRows; g0 += batchRows) {
            const int64_t g1 = std::min(totalRows, g0 + batchRows);
            const int64_t b0 = g0 / by;
            blocks.erase(blocks.begin(), blocks.begin() + static_cast<ptrdiff_t>(b0 - firstBlock));
            firstBlock = b0;
            drawAhead((g1 - 1) / by + 1);
            const int count = static_cast<int>(g1 - g0);
            RunParallel(p, (count + jobRows - 1) / jobRows, [&](int job) {
                const int end = std::min(count, (job + 1) * jobRows);
                for (int n = job * jobRows; n < end; ++n)
                    computeRow(g0 + n, rows.data() + static_cast<size_t>(n) * static_cast<size_t>(bx));
            });
            for (int n = 0; n < count; ++n) {
                const int64_t g = g0 + n, b = g / by;
                const int py = static_cast<int>(g % by);
                if (py == 0) {  // the block's centre: ox, then oy
                    p.random.Next();
                    p.random.Next();
                }
                const int i = static_cast<int>(b / nby), j = static_cast<int>(b % nby);
                const int16_t* out = rows.data() + static_cast<size_t>(n) * static_cast<size_t>(bx);
                for (int px = 0; px < bx; ++px)
                    PlotPixel(p.settings, surface, buffer, x0, y0, i * bx + px, j * by + py, height, width,
                              out[px]);
                ReportRows(p, j * by + py, j * by + py, static_cast<int>((g + 1) * height / totalRows));
                if (AbortCheck(p)) return;
            }
        }
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeParkay() { return std::make_unique<Parkay>(); }

}  // namespace pixloom
