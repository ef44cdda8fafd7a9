// Harmony: two diagonal waves, each bent by noise taken from mirrored positions,
// combined by averaging or by folding their sum.
#include <algorithm>
#include <cmath>

#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

// Draws each pixel from two waves, one running along u + v and one along v - u, u and v being its
// column and row as fractions of the image. Generate takes the fields once, then fills each row
// piece by piece: noise at the point and at its mirror point, a phase and a wave for each
// diagonal, and last the shade that joins the two. The mode picks how shade joins them. InitNoise
// has to come before the rows, which read the noise tables.
enum Field {
    kFrequency1,
    kFrequency2,
    kNoiseScale,
    kNoiseSeed,
    kOctaves,
    kNScaleX,
    kNScaleY,
    kOffset,
    kFieldCount,
};

constexpr FieldRow kFields[] = {
    {"Frequency 1", "Frequency_1", FieldKind::Real, 1.0, 18, 3},
    {"Frequency 2", "Frequency_2", FieldKind::Real, 1.0, 18, 7},
    {"Noise Scale", "Noise_Scale", FieldKind::Real, 0.0, 18, 11},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 15, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 19, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 3.0, 18, 23},
    {"NScale Y", "NScale_Y", FieldKind::Real, 3.0, 18, 27},
    {"Offset", "Offset", FieldKind::Real, 0.0, 40, 3},
};
// Only the count is checked: Real(kOffset) and the like index the table, so two swapped rows would
// still compile and exchange their values.
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// These numbers also index kModeItems and go into the record, so renumbering them changes what a
// stored set means.
enum Mode { kAverage = 0, kModulus = 1 };

constexpr const char* kModeItems[] = {"Average", "Modulus"};
constexpr ModeBoxRow kModeBox = {"Mode", kModeItems, kModeItems, kAverage, 52, 27, 20, 8, "Mode", 51, 27};

// Frequency 1, Frequency 2, Noise Scale, NScale X, NScale Y, Mode, the shared tail,
// Offset. NoiseSeed and Octaves are not part of a Harmony set.
constexpr RecordField kRecord[] = {
    RecField(kFrequency1), RecField(kFrequency2), RecField(kNoiseScale), RecField(kNScaleX),
    RecField(kNScaleY),    {RecordSource::Mode},  PIXLOOM_RECORD_TAIL,   RecField(kOffset),
};

// The conversions pair with kRecord in order: five reals, one %d for the mode, six for the shared
// tail, then Offset.
constexpr ModuleTable kTable = {
    "harmony",
    kFields,
    &kModeBox,
    {},
    {"%2.4lf,%2.5f,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d,%d,%2.5lf", kRecord},
};

// Harmony's own half turn, a little shorter than kPi.
constexpr double kHalfTurn = 3.1415926535;

class Harmony final : public TableModule {
public:
    Harmony() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        const double f1 = Real(kFrequency1), f2 = Real(kFrequency2);
        const double noiseScale = Real(kNoiseScale);
        const double nsx = Real(kNScaleX), nsy = Real(kNScaleY);
        const double o = Real(kOffset) * kTwoPi;
        // Any mode but Modulus averages, also one from a hand-edited record.
        const bool modulus = Mode() == kModulus;
        const Program& q = p;
        // Waves of 0.8 and -0.7 sum to 1.5 in size: averaging gives 0.75, folding 2 - 1.5 = 0.5.
        // While each wave stays within -1..1, both results stay within 0..1.
        const auto shade = [modulus](double w1, double w2) {
            if (modulus) {
                const double s = std::fabs(w1) + std::fabs(w2);
                return s <= 1 ? s : 2 - s;
            }
            return (std::fabs(w1) + std::fabs(w2)) / 2;
        };
        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
            const double v = static_cast<double>(r) / height;
            const int type = q.settings.WaveType;
            NoiseChunk nA, nB;
            double phase[NoiseChunk::kSize], w1[NoiseChunk::kSize], w2[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                for (int i = 0; i < count; ++i) {
                    const double u = static_cast<double>(start + i) / width;
                    nA.x[i] = u * nsx;
                    nA.y[i] = v * nsy;
                    // With NScale X at 3, a pixel at u = 0.25 takes its first noise at 0.75 and
                    // its second at 2.25.
                    nB.x[i] = (1 - u) * nsx;
                    nB.y[i] = (1 - v) * nsy;
                }
                // The phase loops read the noise values at any scale, so they are zeroed when the
                // noise is skipped.
                if (noiseScale != 0) {
                    nA.Run(q.noise, q.settings.Octaves, count);
                    nB.Run(q.noise, q.settings.Octaves, count);
                } else {
                    std::fill(nA.value, nA.value + count, 0.0);
                    std::fill(nB.value, nB.value + count, 0.0);
                }
                for (int i = 0; i < count; ++i) {
                    const double u = static_cast<double>(start + i) / width;
                    // Offset and noise are added here but subtracted in the second phase, so
                    // raising Offset moves the two waves' phases in opposite directions: 0.25 is a
                    // quarter turn forward here and a quarter turn back there.
                    phase[i] = (u + v) * kTwoPi * f1 + nA.value[i] * noiseScale + kHalfTurn + o;
                }
                // This wave must be taken before the next loop, which reuses phase.
                WaveShapeRow(type, q.noize, phase, w1, count);
                for (int i = 0; i < count; ++i) {
                    const double u = static_cast<double>(start + i) / width;
                    phase[i] = (v - u) * kTwoPi * f2 - nB.value[i] * noiseScale - o;
                }
                WaveShapeRow(type, q.noize, phase, w2, count);
                for (int i = 0; i < count; ++i)
                    out[start + i] = ScaleToIndex(q.settings, shade(w1[i], w2[i]));
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeHarmony() { return std::make_unique<Harmony>(); }

}  // namespace pixloom
