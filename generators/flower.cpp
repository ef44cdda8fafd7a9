// Flower: rings whose radius is modulated by a sine of the angle, giving petals,
// optionally twisted with the radius and roughened by noise. The centre of the image
// is the origin.
#include <cmath>

#include "program/program.h"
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
            for (int c = c0; c < c1; ++c) {
                const double u = static_cast<double>(c) / width;
                const double cx = u - 0.5;
                const double nx = (cx + 0.5) * nsy;
                const double z = noiseScale != 0 ? q.Noise(nx, ny) * noiseScale : 0.0;
                const double r = std::sqrt(cx * cx + cy * cy);
                const double s = r != 0 ? cy / r : 0.0;
                const double a = std::asin(s);
                const double t =
                    std::sin(r * kTwoPi * waveOffset) * waveScale * kTwoPi + (a * f2 + kQuarterTurn);
                const double m = std::sin(t) * amplitude + r * f1 + z;
                out[c] = ScaleToIndex(q.settings, std::fabs(q.Wave(m * kTwoPi)));
            }
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeFlower() { return std::make_unique<Flower>(); }

}  // namespace pixloom
