// Clouds: a sky in perspective. Noise is stretched toward the horizon, cut at a
// threshold (Thickness) into cloud shapes and blended with a haze that brightens
// toward the bottom row.
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
            const double below = v + 0.1, drift = offset * v, haze3 = haze * haze * haze;
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                int i = 0;
#if defined(__SSE2__)
                // Two columns at a time; the divisions are the costly part.
                const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
                for (; i + 2 <= count; i += 2) {
                    const double c = start + i;
                    const __m128d u = _mm_div_pd(_mm_set_pd(c + 1, c), _mm_set1_pd(W));
                    const __m128d across =
                        symmetrical
                            ? _mm_and_pd(_mm_mul_pd(_mm_sub_pd(u, _mm_set1_pd(0.5)), _mm_set1_pd(scaleX)),
                                         magnitude)
                            : _mm_mul_pd(u, _mm_set1_pd(scaleX));
                    _mm_storeu_pd(chunk.x + i,
                                  _mm_add_pd(_mm_div_pd(across, _mm_set1_pd(below)), _mm_set1_pd(drift)));
                    _mm_storeu_pd(chunk.y + i, _mm_set1_pd(ny));
                }
#endif
                for (; i < count; ++i) {
                    const double u = (start + i) / W;
                    chunk.x[i] = symmetrical ? std::fabs((u - 0.5) * scaleX) / below + drift
                                             : u * scaleX / below + drift;
                    chunk.y[i] = ny;
                }
                chunk.Run(noise, octaves, count);
                double* t = chunk.value;  // the cut noise, in place
                i = 0;
#if defined(__SSE2__)
                for (; i + 2 <= count; i += 2) {
                    __m128d cut =
                        _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(t + i), _mm_set1_pd(thickness)), _mm_set1_pd(1.0));
                    cut = _mm_andnot_pd(_mm_cmplt_pd(cut, _mm_setzero_pd()), cut);  // below 0: 0
                    _mm_storeu_pd(t + i, _mm_div_pd(cut, _mm_set1_pd(thickness - 1)));
                }
#endif
                for (; i < count; ++i) {
                    double cut = t[i] * thickness - 1;
                    if (cut < 0) cut = 0;
                    t[i] = cut / (thickness - 1);
                }
                for (i = 0; i < count; ++i) {
                    double value = sky * t[i] + haze3;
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
