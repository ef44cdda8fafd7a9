// Noiz: the shared fractal noise shown as it is, optionally sprinkled with static that
// moves each pixel a random share of the way toward the top of the palette.
#include <algorithm>
#include <vector>

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum Field { kNoiseSeed, kOctaves, kScaleX, kScaleY, kStatic, kFieldCount };

// Noise Seed and Octaves are the program-wide settings themselves.
constexpr FieldRow kFields[] = {
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 3, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 7, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 5.0, 18, 11},
    {"NScale Y", "NScale_Y", FieldKind::Real, 5.0, 18, 15},
    {"Static Scale", "Static_Scale", FieldKind::Real, 0.0, 18, 23},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr RecordField kRecord[] = {RecField(kNoiseSeed), RecField(kOctaves), RecField(kScaleX),
                                   RecField(kScaleY),    RecField(kStatic),  PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kTable = {
    "noise", kFields, nullptr, {}, {"%d,%d,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d", kRecord}};

class Noiz final : public TableModule {
public:
    Noiz() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);  // this sets NoiseSeed and Octaves
        p.InitNoise();
        // Without a surface or a buffer PlotPixel stores nothing, but the rows still run:
        // the static takes its random numbers and the abort checks come as usual.
        if (w <= 0 || h <= 0) return;
        const double scaleX = Real(kScaleX), scaleY = Real(kScaleY), amount = Real(kStatic);
        const GlobalSettings& g = p.settings;
        const NoiseTables& noise = p.noise;
        const int octaves = g.Octaves;
        auto rowY = [&](int r) { return scaleY * (static_cast<double>(r) / h); };
        // The noise of columns start.. of a row at vy into chunk.value.
        auto noiseAt = [&](NoiseChunk& chunk, int start, int count, double vy) {
            ColumnsOver(chunk.x, start, count, w);
            for (int i = 0; i < count; ++i) {
                chunk.x[i] = chunk.x[i] * scaleX;
                chunk.y[i] = vy;
            }
            chunk.Run(noise, octaves, count);
        };

        if (amount == 0.0) {  // no random numbers: every pixel depends on its place only
            GenerateRows(p, surface, buffer, x0, y0, w, h, [&](int r, int c0, int c1, int16_t* out) {
                const double vy = rowY(r);
                NoiseChunk chunk;
                ForNoiseChunks(c0, c1, [&](int start, int count) {
                    noiseAt(chunk, start, count, vy);
                    for (int i = 0; i < count; ++i) out[start + i] = ScaleToIndex(g, chunk.value[i]);
                });
            });
            return;
        }

        // The static takes one random number per pixel, in pixel order: each piece of a
        // row starts from the state a one-core run has there, and the program's generator
        // ends where that run would.
        const uint32_t start = p.random.State();
        const uint64_t width = static_cast<uint64_t>(w);
        const int rows =
            GenerateRows(p, surface, buffer, x0, y0, w, h, [&](int r, int c0, int c1, int16_t* out) {
                SharedRandom random;
                random.SetState(SharedRandom::Advance(
                    start, static_cast<uint64_t>(r) * width + static_cast<uint64_t>(c0)));
                const double vy = rowY(r);
                NoiseChunk chunk;
                ForNoiseChunks(c0, c1, [&](int first, int count) {
                    noiseAt(chunk, first, count, vy);
                    for (int i = 0; i < count; ++i) {
                        double v = chunk.value[i];
                        v = v + random.Next() / 32767.0 * amount * (1 - v);
                        out[first + i] = ScaleToIndex(g, v);
                    }
                });
            });
        p.random.SetState(SharedRandom::Advance(start, static_cast<uint64_t>(rows) * width));
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeNoiz() { return std::make_unique<Noiz>(); }

}  // namespace pixloom
