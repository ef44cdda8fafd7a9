// Marble: a wave across the image bent by noise, giving veins.
#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

// Draws veins by adding fractal noise to the phase of a horizontal wave and mapping the shaped
// result to palette indices. Generate loads the panel, rebuilds the noise and copies the
// parameters into locals, then hands GenerateRows a callback that fills one span of a row. Within
// a span the work goes in chunks: coordinates, noise, phase, wave shape, index. The enumerators
// index kFields, and kRecord picks its fields through them, so the enum and the table must keep
// the same order.
enum MarbleField { kFrequency, kNoiseScale, kNoiseSeed, kOctaves, kNScaleX, kNScaleY, kOffset, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Frequency", "Frequency", FieldKind::Real, 1.0, 18, 3},
    {"Noise Scale", "Noise_Scale", FieldKind::Real, 2.0, 18, 7},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 11, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 15, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 4.0, 18, 19},
    {"NScale Y", "NScale_Y", FieldKind::Real, 4.0, 18, 23},
    {"Offset", "Offset", FieldKind::Real, 0.0, 40, 3},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Offset comes last, after the tail.
constexpr RecordField kRecord[] = {RecField(kFrequency), RecField(kNoiseScale),     RecField(kNScaleX),
                                   RecField(kNScaleY),   {RecordSource::NoiseSeed}, {RecordSource::Octaves},
                                   PIXLOOM_RECORD_TAIL,  RecField(kOffset)};

// The conversions follow kRecord in order: four reals, eight integers (seed, octaves and the six
// of the tail), then Offset.
constexpr ModuleTable kTable = {
    "marble", kFields, nullptr, {}, {"%2.5f,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d,%d,%d,%2.5lf", kRecord}};

class Marble final : public TableModule {
public:
    Marble() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        // Must precede InitNoise: the seed and octaves fields are bound to the shared settings the
        // noise uses.
        ReadPanel(p);
        p.InitNoise();
        const double frequency = Real(kFrequency);
        const double noiseScale = Real(kNoiseScale);
        const double scaleX = Real(kNScaleX);
        const double scaleY = Real(kNScaleY);
        const double offset = Real(kOffset);
        const double W = width, H = height;
        const NoiseTables& noise = p.noise;
        const NoizeTable& noize = p.noize;
        const int octaves = p.settings.Octaves;
        const int waveType = p.settings.WaveType;
        const GlobalSettings& g = p.settings;

        // Each span depends only on r and its columns, with its own scratch arrays, so spans share
        // no mutable state here.
        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
            // H is a double, so this doesn't truncate: row 50 of 200 gives 0.25.
            const double v = r / H;
            NoiseChunk chunk;
            double u[NoiseChunk::kSize], phase[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                ColumnsOver(u, start, count, W);
                for (int i = 0; i < count; ++i) {
                    chunk.x[i] = u[i] * scaleX;
                    chunk.y[i] = v * scaleY;
                }
                chunk.Run(noise, octaves, count);
                // Frequency and Offset count whole turns, while noise is added in radians. With
                // the defaults, u = 0.5 and noise 0.25 give 0.5 + pi, about 3.64.
                for (int i = 0; i < count; ++i)
                    phase[i] = chunk.value[i] * noiseScale + u[i] * frequency * kTwoPi + offset * kTwoPi;
                // No absolute value: shapes with negative values give negative indices,
                // which the plot mode resolves.
                WaveShapeRow(waveType, noize, phase, phase, count);
                for (int i = 0; i < count; ++i) out[start + i] = ScaleToIndex(g, phase[i]);
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeMarble() { return std::make_unique<Marble>(); }

}  // namespace pixloom
