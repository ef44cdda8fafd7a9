// Clouds: a sky in perspective. Noise is stretched toward the horizon, cut at a
// threshold (Thickness) into cloud shapes and blended with a haze that brightens
// toward the bottom row.
#include <cmath>

#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum CloudsField { kThickness, kNoiseSeed, kOctaves, kNScaleX, kNScaleY, kOffset, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Thickness", "Thickness", FieldKind::Real, 3.0, 18, 3},
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 7, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 11, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 1.0, 18, 15},
    {"NScale Y", "NScale_Y", FieldKind::Real, 2.0, 18, 19},
    {"Offset", "Offset", FieldKind::Real, 0.0, 40, 3},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");

enum CloudsMode { kNormal = 0, kSymmetrical = 1 };
constexpr const char* kModeItems[] = {"Normal", "Symetrical"};
// Mode has no script key: it is chosen in the panel only.
constexpr ModeBoxRow kModeBox = {nullptr, kModeItems, kModeItems, kNormal, 52, 27, 20, 8, "Mode", 51, 27};

// Neither Mode nor NoiseSeed nor Octaves is stored.
constexpr RecordField kRecord[] = {RecField(kThickness), RecField(kNScaleX), RecField(kNScaleY),
                                   RecField(kOffset), PIXLOOM_RECORD_TAIL};

constexpr ModuleTable kTable = {
    "clouds", kFields, &kModeBox, {}, {"%2.5lf,%2.5lf,%2.5lf,%2.5lf,%d,%d,%d,%d,%d,%d", kRecord}};

class Clouds final : public TableModule {
public:
    Clouds() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.InitNoise();
        // A threshold of 1 or less would divide by zero below; the parameter itself
        // takes the smallest usable value. Its field shows it at once (the next set is
        // stored from the panel); the other fields keep their text as typed.
        if (Real(kThickness) <= 1) {
            SetReal(kThickness, 1.01);
            if (PanelIsOurs(p)) p.panel.SetRealField(kThickness, Real(kThickness));
        }
        const double thickness = Real(kThickness);
        const double scaleX = Real(kNScaleX);
        const double scaleY = Real(kNScaleY);
        const double offset = Real(kOffset);
        const bool symmetrical = Mode() == kSymmetrical;  // any other mode draws as Normal
        const double W = width, H = height;
        const NoiseTables& noise = p.noise;
        const int octaves = p.settings.Octaves;
        const GlobalSettings& g = p.settings;

        GenerateRows(p, surface, buffer, x0, y0, width, height, [&](int r, int c0, int c1, int16_t* out) {
            const double v = r / H;
            // The divisor is v + 0.09: ny is largest at the bottom and falls toward the top.
            const double ny = (1 - v) * scaleY / (1.1 - ((1 - v) + 0.01));
            const double haze = 1 - v;
            const double sky = std::pow(v, 0.8);
            NoiseChunk chunk;
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                for (int i = 0; i < count; ++i) {
                    const double u = (start + i) / W;
                    chunk.x[i] = symmetrical ? std::fabs((u - 0.5) * scaleX) / (v + 0.1) + offset * v
                                             : u * scaleX / (v + 0.1) + offset * v;
                    chunk.y[i] = ny;
                }
                chunk.Run(noise, octaves, count);
                for (int i = 0; i < count; ++i) {
                    double t = chunk.value[i] * thickness - 1;
                    if (t < 0) t = 0;
                    t = t / (thickness - 1);
                    double value = sky * t + haze * haze * haze;
                    if (value < 0) value = 0;
                    if (value > 1) value = 1;
                    out[start + i] = ScaleToIndex(g, value);
                }
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeClouds() { return std::make_unique<Clouds>(); }

}  // namespace pixloom
