// Wood: elliptical growth rings around the image centre, roughened by noise.
#include <cmath>

#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

// These values index kFields, so their order must follow the table's rows. The assert below it
// checks only the number of rows, and two swapped rows would still compile.
enum WoodField {
    kFrequencyX,
    kFrequencyY,
    kNoiseScale,
    kNoiseSeed,
    kOctaves,
    kNScaleX,
    kNScaleY,
    kFieldCount
};

constexpr FieldRow kFields[] = {
    {"Frequency X", "Frequency_X", FieldKind::Real, 10.0, 18, 3},
    {"Frequency Y", "Frequency_Y", FieldKind::Real, 2.0, 18, 7},
    {"Noise Scale", "Noise_Scale", FieldKind::Real, 2.0, 18, 11},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 15, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 19, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 3.0, 18, 23},
    {"NScale Y", "NScale_Y", FieldKind::Real, 3.0, 18, 27},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Neither NoiseSeed nor Octaves is stored.
constexpr RecordField kRecord[] = {RecField(kFrequencyX), RecField(kFrequencyY), RecField(kNoiseScale),
                                   RecField(kNScaleX),    RecField(kNScaleY),    PIXLOOM_RECORD_TAIL};

// The format's five leading real conversions take the five RecField entries of kRecord in order,
// and the tail supplies the integers. A field added to one list needs its place in the other.
constexpr ModuleTable kTable = {
    "wood", kFields, nullptr, {}, {"%2.4lf,%2.5f,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d", kRecord}};

class Wood final : public TableModule {
public:
    Wood() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        const double frequencyX = Real(kFrequencyX);
        const double frequencyY = Real(kFrequencyY);
        const double noiseScale = Real(kNoiseScale);
        const double scaleX = Real(kNScaleX);
        const double scaleY = Real(kNScaleY);
        const double W = width, H = height;
        const NoiseTables& noise = p.noise;
        const NoizeTable& noize = p.noize;
        // Octaves is marked as a shared setting in kFields, so its value comes from the settings
        // and not through a field getter.
        const int octaves = p.settings.Octaves;
        const int waveType = p.settings.WaveType;
        const GlobalSettings& g = p.settings;

        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int row, int c0, int c1, int16_t* out) {
            const double v = row / H;
            const double cy = v - 0.5;
            // Adding the half back undoes the centring: noise is sampled from the image's corner,
            // while the rings are measured from its centre.
            const double ny = (cy + 0.5) * scaleY;
            const double ty = cy * 2;
            NoiseChunk chunk;
            // Scratch local to the row call, so rows share no buffer they write to.
            double u[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                ColumnsOver(u, start, count, W);
                for (int i = 0; i < count; ++i) {
                    const double cx = u[i] - 0.5;
                    chunk.x[i] = (cx + 0.5) * scaleX;
                    chunk.y[i] = ny;
                }
                chunk.Run(noise, octaves, count);
                // Runs after the noise of the whole chunk is ready. Until the last statement
                // overwrites it, u[i] still holds the column position.
                for (int i = 0; i < count; ++i) {
                    const double cx = u[i] - 0.5;
                    const double tx = cx * 2;
                    // Points with an equal weighted sum of squares lie on one ellipse. With the
                    // default Frequency X of 10, no noise, ty = 0 and tx = 0.5, the sum is 0.25 *
                    // 10 * 2 pi = 15.71, s is 3.96 and the phase 24.9. Noise is added under the
                    // root, so the same amount shifts inner rings more than outer ones.
                    const double s = std::sqrt(ty * ty * frequencyY * kTwoPi + tx * tx * frequencyX * kTwoPi +
                                               chunk.value[i] * noiseScale);
                    u[i] = s * kTwoPi;
                }
                WaveShapeRow(waveType, noize, u, u, count);
                // The absolute value folds the negative half of the wave onto the positive one.
                // The index into out is the column itself, not an offset from c0.
                for (int i = 0; i < count; ++i) out[start + i] = ScaleToIndex(g, std::fabs(u[i]));
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeWood() { return std::make_unique<Wood>(); }

}  // namespace pixloom
