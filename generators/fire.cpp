// Fire: noise warped by two further noise fields and faded toward the top, so the
// flames rise from the bottom row.
#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum FireField { kFlicker, kNoiseSeed, kOctaves, kNScaleX, kNScaleY, kOffset, kFieldCount };

// The keys are spelled as scripts have always sent them: "Noise_seed" (case does not
// matter anyway) and "ocatves"; "Octaves" sets nothing here.
constexpr FieldRow kFields[] = {
    {"Flicker", "Flicker", FieldKind::Real, 1.0, 18, 3},
    {"Noise Seed", "Noise_seed", FieldKind::Integer, 12, 18, 7, SharedSetting::NoiseSeed},
    {"Octaves", "ocatves", FieldKind::Integer, 4, 18, 11, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 3.0, 18, 15},
    {"NScale Y", "NScale_Y", FieldKind::Real, 3.0, 18, 19},
    {"Offset", "Offset", FieldKind::Real, 0.0, 18, 23},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

// Flicker and Offset are not stored.
constexpr RecordField kRecord[] = {RecField(kNScaleX),
                                   RecField(kNScaleY),
                                   {RecordSource::NoiseSeed},
                                   {RecordSource::Octaves},
                                   PIXLOOM_RECORD_TAIL};

constexpr ModuleTable kTable = {
    "fire", kFields, nullptr, {}, {"%2.5lf,%2.5lf,%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

class Fire final : public TableModule {
public:
    Fire() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        const double flicker = Real(kFlicker);
        const double scaleX = Real(kNScaleX);
        const double scaleY = Real(kNScaleY);
        const double offset = Real(kOffset);
        const double W = width, H = height;
        const NoiseTables& noise = p.noise;
        const GlobalSettings& g = p.settings;
        // The two warping fields use one octave fewer than the flame itself. The count
        // is handed to each call, so the shared Octaves setting is never touched. (At
        // -32768 one fewer would wrap round in 16 bits; the flame then has no octaves
        // and the warp cannot show, so the plain difference draws the same.)
        const int octaves = p.settings.Octaves;
        const int warpOctaves = octaves - 1;

        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
            const double v = r / H;
            const double ry = v * scaleY + 50;
            NoiseChunk a, b, n;
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                double rx[NoiseChunk::kSize];
                ColumnsOver(rx, start, count, W);
                for (int i = 0; i < count; ++i) {
                    rx[i] = rx[i] * scaleX;
                    a.x[i] = scaleX * 2 + rx[i];
                    a.y[i] = scaleY * 2 + ry - offset;
                    b.x[i] = scaleX * 3 + rx[i];
                    b.y[i] = scaleY * 5 + ry - offset;
                }
                a.Run(noise, warpOctaves, count);
                b.Run(noise, warpOctaves, count);
                for (int i = 0; i < count; ++i) {
                    n.x[i] = a.value[i] * flicker + rx[i];
                    n.y[i] = ry + b.value[i];
                }
                n.Run(noise, octaves, count);
                for (int i = 0; i < count; ++i) {
                    const double value = (1 - (n.value[i] * 0.5 + v * 0.5)) * (1 - v);
                    out[start + i] = ScaleToIndex(g, value);
                }
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeFire() { return std::make_unique<Fire>(); }

}  // namespace pixloom
