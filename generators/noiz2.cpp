// Noiz2: two differently scaled and shaped noise fields, one raised and one lowered
// around the middle of the palette. It keeps a Noise Seed and Octaves of its own and
// hands them to the shared noise only when it generates.
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum Field { kNoiseSeed, kOctaves, kScaleX, kScaleY, kPower1, kPower2, kScaleX1, kScaleY1, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 107, 18, 3},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 7},
    {"NScale X", "NScale_X", FieldKind::Real, 5.5, 18, 11},
    {"NScale Y", "NScale_Y", FieldKind::Real, 3.5, 18, 15},
    {"Power 1", "Power_1", FieldKind::Real, 1.0, 18, 19},
    {"Power 2", "Power_2", FieldKind::Real, 1.0, 18, 23},
    {"NScale X1", nullptr, FieldKind::Real, 8.5, 40, 11},
    {"NScale Y1", nullptr, FieldKind::Real, 6.0, 40, 15},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
// NScale X1 and NScale Y1 are not stored; the record ends with a reserved real.
constexpr RecordField kRecord[] = {RecField(kNoiseSeed), RecField(kOctaves),      RecField(kScaleX),
                                   RecField(kScaleY),    RecField(kPower1),       RecField(kPower2),
                                   PIXLOOM_RECORD_TAIL,  {RecordSource::Reserved}};
constexpr ModuleTable kTable = {
    "noise2", kFields, nullptr, {}, {"%d,%d,%2.5f,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d,%2.5lf", kRecord}};

// a to the power p. The library's pow rounds to within about half an ulp, and a^1 is
// a itself, exactly representable, so pow(a, 1) returns a for every a (a NaN stays a
// NaN); the default powers of 1 skip the call.
inline double PowerOf(double a, double p) { return p == 1.0 ? a : std::pow(a, p); }

class Noiz2 final : public TableModule {
public:
    Noiz2() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);
        p.settings.NoiseSeed = Int(p, kNoiseSeed);
        p.settings.Octaves = Int(p, kOctaves);
        p.InitNoise();
        const double scaleX = Real(kScaleX), scaleY = Real(kScaleY);
        const double scaleX1 = Real(kScaleX1), scaleY1 = Real(kScaleY1);
        const double power1 = Real(kPower1), power2 = Real(kPower2);
        const GlobalSettings& g = p.settings;
        const int octaves = g.Octaves;
        GenerateRows(p, surface, buffer, x0, y0, w, h, [&](int r, int c0, int c1, int16_t* out) {
            const double v = static_cast<double>(r) / h;
            const double vy = v * scaleY;
            const double vy1 = (v + scaleY) * scaleY1;
            NoiseChunk na, nb;
            double u[NoiseChunk::kSize];
            ForNoiseChunks(c0, c1, [&](int start, int count) {
                ColumnsOver(u, start, count, w);
                int i = 0;
#if defined(__SSE2__)
                for (; i + 2 <= count; i += 2) {
                    const __m128d ui = _mm_loadu_pd(u + i);
                    _mm_storeu_pd(na.x + i, _mm_mul_pd(ui, _mm_set1_pd(scaleX)));
                    _mm_storeu_pd(na.y + i, _mm_set1_pd(vy));
                    _mm_storeu_pd(nb.x + i, _mm_set1_pd(vy1));
                    _mm_storeu_pd(nb.y + i,
                                  _mm_mul_pd(_mm_add_pd(ui, _mm_set1_pd(scaleX)), _mm_set1_pd(scaleX1)));
                }
#endif
                for (; i < count; ++i) {
                    na.x[i] = u[i] * scaleX;
                    na.y[i] = vy;
                    nb.x[i] = vy1;  // the row term comes first
                    nb.y[i] = (u[i] + scaleX) * scaleX1;
                }
                na.Run(p.noise, octaves, count);
                nb.Run(p.noise, octaves, count);
                for (int j = 0; j < count; ++j) {
                    double a = 1 - na.value[j];
                    double b = 1 - nb.value[j];
                    a = power1 > 0 ? PowerOf(a, power1) : 0.0;
                    b = power2 > 0 ? PowerOf(b, power2) : 0.0;
                    u[j] = 0.5 + a / 2 - b / 2;
                }
                ScaleRowToIndex(g, u, out + start, count);
            });
        });
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeNoiz2() { return std::make_unique<Noiz2>(); }

}  // namespace pixloom
