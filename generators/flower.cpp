// Flower: rings whose radius is modulated by a sine of the angle, giving petals,
// optionally twisted with the radius and roughened by noise. The centre of the image
// is the origin.
#include <algorithm>
#include <cmath>

#include "program/program.h"
#include "waves/sine_row.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum Field {
    kFrequency1,
    kFrequency2,
    kAmplitude,
    kNoiseScale,
    kNoiseSeed,
    kOctaves,
    kNScaleX,
    kNScaleY,
    kWaveScale,
    kWaveOffset,
    kFieldCount,
};

// NScale X is shown, stored and set by its key, but both noise coordinates are
// scaled by NScale Y.
constexpr FieldRow kFields[] = {
    {"Frequency 1", "Frequency_1", FieldKind::Real, 2.0, 18, 3},
    {"Frequency 2", "Frequency_2", FieldKind::Real, 8.0, 18, 7},
    {"Amplitude", "Amplitude", FieldKind::Real, 0.3, 18, 11},
    {"Noise Scale", "Noise_Scale", FieldKind::Real, 0.0, 18, 15},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 40, 3, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 40, 7, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 2.0, 40, 11},
    {"NScale Y", "NScale_Y", FieldKind::Real, 2.0, 40, 15},
    {"Wave Scale", "Wave_Scale", FieldKind::Real, 0.0, 18, 19},
    {"Wave Offset", "Wave_Offset", FieldKind::Real, 1.0, 18, 23},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Frequency 1, Frequency 2, Amplitude, Wave Scale, Wave Offset, Noise Scale, NScale X,
// NScale Y, the shared tail; no NoiseSeed or Octaves.
constexpr RecordField kRecord[] = {
    RecField(kFrequency1), RecField(kFrequency2), RecField(kAmplitude),
    RecField(kWaveScale),  RecField(kWaveOffset), RecField(kNoiseScale),
    RecField(kNScaleX),    RecField(kNScaleY),    PIXLOOM_RECORD_TAIL,
};

constexpr ModuleTable kTable = {
    "flower",
    kFields,
    nullptr,
    {},
    {"%2.5lf,%2.5lf,%2.5lf,%2.5lf,%2.5lf,%2.5lf,%2.5lf,%2.5lf,%d,%d,%d,%d,%d,%d", kRecord},
};

// A quarter turn, the angle at which the petals start.
constexpr double kQuarterTurn = 1.57079632675;

class Flower final : public TableModule {
public:
    Flower() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        const double f1 = Real(kFrequency1), f2 = Real(kFrequency2);
        const double amplitude = Real(kAmplitude), noiseScale = Real(kNoiseScale);
        const double nsy = Real(kNScaleY);
        const double waveScale = Real(kWaveScale), waveOffset = Real(kWaveOffset);
        const Program& q = p;
        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int row, int c0, int c1, int16_t* out) {
            const double v = static_cast<double>(row) / height;
            const double cy = v - 0.5;
            const double ny = (cy + 0.5) * nsy;
            // The noise, the two sines and the wave each in its own pass over a piece
            // of the row.
            const int type = q.settings.WaveType;
            NoiseChunk z;
            double r[NoiseChunk::kSize], a[NoiseChunk::kSize], t[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                for (int i = 0; i < count; ++i) {
                    const double cx = static_cast<double>(start + i) / width - 0.5;
                    z.x[i] = (cx + 0.5) * nsy;
                    z.y[i] = ny;
                    r[i] = std::sqrt(cx * cx + cy * cy);
                    const double s = r[i] != 0 ? cy / r[i] : 0.0;
                    a[i] = std::asin(s);
                }
                if (noiseScale != 0) {
                    z.Run(q.noise, q.settings.Octaves, count);
                    for (int i = 0; i < count; ++i) z.value[i] = z.value[i] * noiseScale;
                } else {
                    std::fill(z.value, z.value + count, 0.0);
                }
                for (int i = 0; i < count; ++i) t[i] = r[i] * kTwoPi * waveOffset;
                SineRow(t, t, count);
                for (int i = 0; i < count; ++i) t[i] = t[i] * waveScale * kTwoPi + (a[i] * f2 + kQuarterTurn);
                SineRow(t, t, count);
                for (int i = 0; i < count; ++i) t[i] = (t[i] * amplitude + r[i] * f1 + z.value[i]) * kTwoPi;
                WaveShapeRow(type, q.noize, t, t, count);
                for (int i = 0; i < count; ++i) out[start + i] = ScaleToIndex(q.settings, std::fabs(t[i]));
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeFlower() { return std::make_unique<Flower>(); }

}  // namespace pixloom
