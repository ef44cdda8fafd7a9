// Radial: a number of wave centres scattered at random from the module's own seed,
// and the circular waves spreading from them added up.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum Field {
    kWaves,
    kWaveSeed,
    kNoiseScale,
    kNoiseSeed,
    kOctaves,
    kNScaleX,
    kNScaleY,
    kFalloff,
    kFreqScale,
    kOffset,
    kFieldCount,
};

// Falloff is shown, stored and set by its key, but the drawing does not use it.
constexpr FieldRow kFields[] = {
    {"# Waves", "#_Waves", FieldKind::Integer, 3, 18, 3},
    {"Wave Seed", "Wave_Seed", FieldKind::Integer, 1232, 18, 7},
    {"Noise Scale", "Noise_Scale", FieldKind::Real, 0.0, 18, 11},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 15, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 19, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 3.0, 18, 23},
    {"NScale Y", "NScale_Y", FieldKind::Real, 3.0, 18, 27},
    {"Falloff", "Falloff", FieldKind::Real, 1.0, 40, 3},
    {"Freq. Scale", "Freq._Scale", FieldKind::Real, 4.0, 40, 7},
    {"Offset", "Offset", FieldKind::Real, 0.0, 40, 11},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

enum Mode { kAverage = 0, kModulus = 1 };

constexpr const char* kModeItems[] = {"Average", "Modulus"};
constexpr ModeBoxRow kModeBox = {"Mode", kModeItems, kModeItems, kAverage, 52, 27, 20, 8, "Mode", 51, 27};

// # Waves, Wave Seed, Noise Scale, NScale X, NScale Y, Falloff, Freq. Scale, Mode, the
// shared tail, Offset; no NoiseSeed or Octaves.
constexpr RecordField kRecord[] = {
    RecField(kWaves),   RecField(kWaveSeed),  RecField(kNoiseScale), RecField(kNScaleX),  RecField(kNScaleY),
    RecField(kFalloff), RecField(kFreqScale), {RecordSource::Mode},  PIXLOOM_RECORD_TAIL, RecField(kOffset),
};

constexpr ModuleTable kTable = {
    "radial",
    kFields,
    &kModeBox,
    {},
    {"%d,%d,%2.5f,%2.5f,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d,%d,%2.5lf", kRecord},
};

class Radial final : public TableModule {
public:
    Radial() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);

        // The centres come from Wave Seed, before the noise reseeds the generator.
        p.random.Seed(Int(p, kWaveSeed));
        for (int i = 0; i < 100; ++i) p.random.Next();
        const int waves = Int(p, kWaves);
        if (waves < 1) return;  // no waves: nothing to draw
        const size_t count = static_cast<size_t>(waves);
        std::unique_ptr<double[]> table;
        if (count * 2 * sizeof(double) <= p.images.allocationLimit)
            table.reset(new (std::nothrow) double[count * 2]);
        if (!table) {
            p.host.ShowMessage("Memory allocation error", "Error", MessageButtons::Ok, MessageIcon::None);
            return;
        }
        for (size_t j = 0; j < count; ++j) {
            table[2 * j] = p.random.Next() / 32767.0;
            table[2 * j + 1] = p.random.Next() / 32767.0;
            p.random.Next();  // drawn, not used
        }
        p.InitNoise();

        const double noiseScale = Real(kNoiseScale);
        const double nsx = Real(kNScaleX), nsy = Real(kNScaleY);
        const double freqScale = Real(kFreqScale);
        const double o = Real(kOffset) * kTwoPi;
        // Any mode but Modulus averages, also one from a hand-edited record.
        const bool modulus = Mode() == kModulus;
        const double* centres = table.get();
        const Program& q = p;
        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
            const double v = static_cast<double>(r) / height;
            // Each centre's wave in its own pass over a piece of the row, added to
            // each pixel's sum in the centres' order.
            const int type = q.settings.WaveType;
            NoiseChunk n;
            double u[NoiseChunk::kSize], phase[NoiseChunk::kSize], w[NoiseChunk::kSize],
                sum[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int pieces) {
                ColumnsOver(u, start, pieces, width);
                for (int i = 0; i < pieces; ++i) {
                    n.x[i] = u[i] * nsx;
                    n.y[i] = v * nsy;
                    sum[i] = 0;
                }
                if (noiseScale != 0)
                    n.Run(q.noise, q.settings.Octaves, pieces);
                else
                    std::fill(n.value, n.value + pieces, 0.0);
                for (size_t j = 0; j < count; ++j) {
                    for (int i = 0; i < pieces; ++i) {
                        const double dx = u[i] - centres[2 * j], dy = v - centres[2 * j + 1];
                        const double d = std::sqrt(dx * dx + dy * dy);
                        phase[i] = d * kTwoPi * freqScale + n.value[i] * noiseScale - o;
                    }
                    WaveShapeRow(type, q.noize, phase, w, pieces);
                    for (int i = 0; i < pieces; ++i) sum[i] = sum[i] + std::fabs(w[i]);
                }
                for (int i = 0; i < pieces; ++i) {
                    double value;
                    if (modulus) {
                        value = std::fmod(sum[i], 2.0);
                        if (value > 1) value = 2 - value;
                    } else {
                        value = sum[i] / waves;
                    }
                    out[start + i] = ScaleToIndex(q.settings, value);
                }
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeRadial() { return std::make_unique<Radial>(); }

}  // namespace pixloom
