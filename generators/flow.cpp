// Flow: noise bends a horizontal and a vertical wave, and the noise itself weights
// both, so the picture fades to the lowest index wherever the noise is small.
#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum Field { kFrequency, kNoiseScale, kNoiseSeed, kOctaves, kNScaleX, kNScaleY, kOffset, kFieldCount };

// Noise Scale and Noise Seed answer their labels, blank included, and the underscore
// keys of the other generators as well; Offset has no key.
constexpr FieldRow kFields[] = {
    {"Frequency", "Frequency", FieldKind::Real, 3.0, 18, 3},
    {"Noise Scale", "Noise_Scale", FieldKind::Real, 1.0, 18, 7},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 11, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 15, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 2.0, 18, 19},
    {"NScale Y", "NScale_Y", FieldKind::Real, 2.0, 18, 23},
    {"Offset", nullptr, FieldKind::Real, 0.0, 18, 27},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Frequency, Noise Scale, NScale X, NScale Y, NoiseSeed, Octaves, the shared tail,
// Offset.
constexpr RecordField kRecord[] = {
    RecField(kFrequency),      RecField(kNoiseScale),   RecField(kNScaleX),  RecField(kNScaleY),
    {RecordSource::NoiseSeed}, {RecordSource::Octaves}, PIXLOOM_RECORD_TAIL, RecField(kOffset),
};

constexpr ModuleTable kTable = {
    "flow", kFields, nullptr, {}, {"%2.5f,%2.5lf,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d,%d,%d,%2.5lf", kRecord},
};

class Flow final : public TableModule {
public:
    Flow() : TableModule(kTable) {}

    void SetByKey(Program& p, std::string_view key, std::string_view value) override {
        if (EqualsNoCase(key, "Noise Scale"))
            key = "Noise_Scale";
        else if (EqualsNoCase(key, "Noise Seed"))
            key = "Noise_Seed";
        TableModule::SetByKey(p, key, value);
    }

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        const double frequency = Real(kFrequency), noiseScale = Real(kNoiseScale);
        const double nsx = Real(kNScaleX), nsy = Real(kNScaleY);
        const double o = Real(kOffset) * kTwoPi;
        const Program& q = p;
        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
            const double v = static_cast<double>(r) / height;
            const int type = q.settings.WaveType;
            NoiseChunk n;
            double u[NoiseChunk::kSize], phase[NoiseChunk::kSize], a[NoiseChunk::kSize], b[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                ColumnsOver(u, start, count, width);
                for (int i = 0; i < count; ++i) {
                    n.x[i] = u[i] * nsx;
                    n.y[i] = v * nsy;
                }
                n.Run(q.noise, q.settings.Octaves, count);
                for (int i = 0; i < count; ++i)
                    phase[i] = u[i] * frequency * kTwoPi + n.value[i] * noiseScale + o;
                WaveShapeRow(type, q.noize, phase, a, count);
                for (int i = 0; i < count; ++i)
                    phase[i] = v * frequency * kTwoPi + n.value[i] * noiseScale - o;
                WaveShapeRow(type, q.noize, phase, b, count);
                for (int i = 0; i < count; ++i) {
                    const double nv = n.value[i];
                    // The weighted sum lies in 0..2; it is halved after the scaling.
                    out[start + i] = TruncToInt16((nv * std::fabs(a[i]) + nv * std::fabs(b[i])) *
                                                  q.settings.IndexScale / 2);
                }
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeFlow() { return std::make_unique<Flow>(); }

}  // namespace pixloom
