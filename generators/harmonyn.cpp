// Harmony-N: the noise value n is taken to the point (n, sqrt(1 - n*n)) of the unit
// circle and a wave of each coordinate is multiplied; the picture depends on the noise
// alone and is banded like contour lines.
#include <algorithm>
#include <cmath>

#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

// Samples noise once per pixel and turns that one value into two phases, whose waves are
// multiplied into the palette index. Position enters through the noise coordinates alone, so
// within one picture pixels with equal noise get equal indices. Each row is worked in pieces, and
// the noise values must stay unchanged until both phases have been made from them.
enum Field { kScale1, kScale2, kNoiseSeed, kOctaves, kNScaleX, kNScaleY, kOffset, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Scale 1", "Scale_1", FieldKind::Real, 1.0, 18, 3},
    {"Scale 2", "Scale_2", FieldKind::Real, 1.0, 18, 7},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 11, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 15, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 2.0, 18, 19},
    {"NScale Y", "NScale_Y", FieldKind::Real, 2.0, 18, 23},
    {"Offset", "Offset", FieldKind::Real, 0.0, 18, 27},
};
// A matching count does not prove matching order: the rows must also follow Field, whose names
// index them.
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Scale 1, Scale 2, NScale X, NScale Y, the shared tail, Offset; no NoiseSeed or
// Octaves.
constexpr RecordField kRecord[] = {
    RecField(kScale1),  RecField(kScale2),   RecField(kNScaleX),
    RecField(kNScaleY), PIXLOOM_RECORD_TAIL, RecField(kOffset),
};

// Four reals, six %d for the shared tail and a closing real for Offset: the format must change
// together with kRecord.
constexpr ModuleTable kTable = {
    "harmonyn", kFields, nullptr, {}, {"%2.5f,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d,%2.5lf", kRecord},
};

class HarmonyN final : public TableModule {
public:
    HarmonyN() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        const double s1 = Real(kScale1), s2 = Real(kScale2);
        const double nsx = Real(kNScaleX), nsy = Real(kNScaleY);
        const double o = Real(kOffset) * kTwoPi;
        const Program& q = p;
        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
            const double v = static_cast<double>(r) / height;
            const int type = q.settings.WaveType;
            NoiseChunk n;
            double phase[NoiseChunk::kSize], w1[NoiseChunk::kSize], w2[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                // The column positions are scaled in place, since nothing later needs them
                // unscaled.
                ColumnsOver(n.x, start, count, width);
                for (int i = 0; i < count; ++i) {
                    n.x[i] = n.x[i] * nsx;
                    n.y[i] = v * nsy;
                }
                // Runs unconditionally, as there is no noise scale here that could switch it off.
                n.Run(q.noise, q.settings.Octaves, count);
                // With Scale 1 at 1 and Offset at 0, noise of 0.25 gives a quarter turn.
                for (int i = 0; i < count; ++i) phase[i] = kTwoPi * s1 * n.value[i] + o;
                WaveShapeRow(type, q.noize, phase, w1, count);
                for (int i = 0; i < count; ++i) {
                    // Noise of 0.6 and of -0.6 both give 0.8, so only the first wave can tell the
                    // sign. The noise has to lie within -1..1, as the root of a negative number is
                    // NaN.
                    const double k = std::sqrt(1 - n.value[i] * n.value[i]);
                    phase[i] = kTwoPi * s2 * k - o;
                }
                WaveShapeRow(type, q.noize, phase, w2, count);
                // Being a product, the shade is 0 wherever either wave crosses zero; waves of 0.8
                // and -0.5 give 0.4.
                for (int i = 0; i < count; ++i)
                    out[start + i] = ScaleToIndex(q.settings, std::fabs(w1[i] * w2[i]));
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeHarmonyN() { return std::make_unique<HarmonyN>(); }

}  // namespace pixloom
