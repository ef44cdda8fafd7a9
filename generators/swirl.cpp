// Swirl: a spiral. A wave of the angle around the image centre whose phase turns
// with the radius, brightening toward the edges.
#include <cmath>

#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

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
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Every parameter is stored, NoiseSeed and Octaves included.
constexpr RecordField kRecord[] = {RecField(kFrequency1), RecField(kTwist),          RecField(kOffset),
                                   RecField(kNoiseFreq),  {RecordSource::NoiseSeed}, {RecordSource::Octaves},
                                   RecField(kNoiseScale), RecField(kNScaleX),        RecField(kNScaleY),
                                   PIXLOOM_RECORD_TAIL};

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

        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int row, int c0, int c1, int16_t* out) {
            const double v = row / H;
            const double cy = v - 0.5;
            const double ny = (cy + 0.5) * scaleY;
            for (int c = c0; c < c1; ++c) {
                const double u = c / W;
                const double cx = u - 0.5;
                // The wobble of the angle samples the noise with NScale Y on both axes.
                const double nx = (cx + 0.5) * scaleY;
                const double f = noiseFreq != 0 ? FractalNoise(noise, octaves, nx, ny) * noiseFreq : 0.0;
                const double r = std::sqrt(cx * cx + cy * cy);
                const double s = r != 0 ? cx / r : 0.0;
                double a = std::asin(s);
                if (cy < 0) a = -a;
                const double gn =
                    noiseScale != 0
                        ? FractalNoise(noise, octaves, std::fabs(a) * scaleX, r * scaleY) * noiseScale
                        : 0.0;
                a = a - (offset * kTwoPi + gn + f);
                const double w = WaveShape(waveType, noize, a * frequency1 + r * twist);
                const double value = r / kCornerRadius * std::fabs(w);
                out[c] = ScaleToIndex(g, value);
            }
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeSwirl() { return std::make_unique<Swirl>(); }

}  // namespace pixloom
