// Swirl: a spiral. A wave of the angle around the image centre whose phase turns
// with the radius, brightening toward the edges.
#include <cmath>

#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

// Turns each pixel's position into an angle and a radius about the centre, combines them into a
// phase, and maps the shaped wave to a palette index. Generate reads the panel and prepares the
// noise first, then hands GenerateRows a callback that works through a span of one row in chunks.
// Within a chunk the same two arrays are reused from stage to stage, so the order of the loops
// matters.
enum SwirlField {
    kFrequency1,
    kTwist,
    kNoiseScale,
    kNoiseSeed,
    kOctaves,
    kNScaleX,
    kNScaleY,
    kOffset,
    kNoiseFreq,
    kFieldCount
};

constexpr FieldRow kFields[] = {
    {"Frequency 1", "Frequency_1", FieldKind::Real, 1.0, 18, 3},
    {"Twist", "Twist", FieldKind::Real, 5.0, 18, 7},
    {"Noise Scale", "Noise_Scale", FieldKind::Real, 0.0, 18, 11},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 40, 3, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 40, 7, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 3.0, 40, 11},
    {"NScale Y", "NScale_Y", FieldKind::Real, 3.0, 40, 15},
    {"Offset", "Offset", FieldKind::Real, 0.0, 18, 15},
    {"Noise Freq", "Noise_Freq", FieldKind::Real, 0.0, 18, 19},
};
// Checks the count only: two rows swapped against the enum would still compile.
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Every parameter is stored, NoiseSeed and Octaves included.
constexpr RecordField kRecord[] = {RecField(kFrequency1), RecField(kTwist),          RecField(kOffset),
                                   RecField(kNoiseFreq),  {RecordSource::NoiseSeed}, {RecordSource::Octaves},
                                   RecField(kNoiseScale), RecField(kNScaleX),        RecField(kNScaleY),
                                   PIXLOOM_RECORD_TAIL};

// The conversions follow kRecord's order, not the panel's: four reals, the two integers for seed
// and octaves, three reals, then the tail's integers.
constexpr ModuleTable kTable = {
    "swirl",
    kFields,
    nullptr,
    {},
    {"%2.5lf,%2.5lf,%2.5lf,%2.5lf,%d,%d,%2.5lf,%2.5lf,%2.5lf,%d,%d,%d,%d,%d,%d", kRecord}};

// Slightly more than half the diagonal of the unit square, so the corners stay just
// below the top of the palette.
constexpr double kCornerRadius = 0.70716781;

class Swirl final : public TableModule {
public:
    Swirl() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        const double frequency1 = Real(kFrequency1);
        const double twist = Real(kTwist);
        const double noiseScale = Real(kNoiseScale);
        const double scaleX = Real(kNScaleX);
        const double scaleY = Real(kNScaleY);
        const double offset = Real(kOffset);
        const double noiseFreq = Real(kNoiseFreq);
        const double W = width, H = height;
        const NoiseTables& noise = p.noise;
        const NoizeTable& noize = p.noize;
        const int octaves = p.settings.Octaves;
        const int waveType = p.settings.WaveType;
        const GlobalSettings& g = p.settings;

        // The work arrays and noise chunks are local to the callback, so one call leaves nothing
        // behind for another.
        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int row, int c0, int c1, int16_t* out) {
            const double v = row / H;
            const double cy = v - 0.5;
            const double ny = (cy + 0.5) * scaleY;
            // The wobble of the angle samples the noise with NScale Y on both axes (f),
            // the grain the angle and the radius (gn).
            NoiseChunk f, gn;
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                double rs[NoiseChunk::kSize], as[NoiseChunk::kSize];
                ColumnsOver(rs, start, count, W);
                for (int i = 0; i < count; ++i) {
                    const double cx = rs[i] - 0.5;
                    f.x[i] = (cx + 0.5) * scaleY;
                    f.y[i] = ny;
                    const double r = std::sqrt(cx * cx + cy * cy);
                    // At the exact centre r is 0, and dividing would give NaN.
                    const double s = r != 0 ? cx / r : 0.0;
                    double a = std::asin(s);
                    // Opposite points get the same angle: (0.3, 0.4) and (-0.3, -0.4) both give
                    // asin(0.6), about 0.644.
                    if (cy < 0) a = -a;
                    // Replaces the column fraction, which cx has already taken.
                    rs[i] = r;
                    as[i] = a;
                    // The absolute value hides the sign change across the middle row, so the grain
                    // has no seam there.
                    gn.x[i] = std::fabs(a) * scaleX;
                    gn.y[i] = r * scaleY;
                }
                // Skipped at zero strength; the loop below tests the same condition before it
                // reads the values.
                if (noiseFreq != 0) f.Run(noise, octaves, count);
                if (noiseScale != 0) gn.Run(noise, octaves, count);
                for (int i = 0; i < count; ++i) {
                    const double fi = noiseFreq != 0 ? f.value[i] * noiseFreq : 0.0;
                    const double gi = noiseScale != 0 ? gn.value[i] * noiseScale : 0.0;
                    const double a = as[i] - (offset * kTwoPi + gi + fi);
                    // Offset counts in turns but is scaled by Frequency 1 too: 0.25 at frequency 2
                    // shifts the phase by half a turn. With Twist 5, a radius of 0.5 adds 2.5
                    // radians.
                    as[i] = a * frequency1 + rs[i] * twist;
                }
                WaveShapeRow(waveType, noize, as, as, count);
                for (int i = 0; i < count; ++i) {
                    // Negative wave values fold upward, and the radius factor makes the centre 0
                    // whatever the wave.
                    const double value = rs[i] / kCornerRadius * std::fabs(as[i]);
                    out[start + i] = ScaleToIndex(g, value);
                }
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeSwirl() { return std::make_unique<Swirl>(); }

}  // namespace pixloom
