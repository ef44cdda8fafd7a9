// Blur: a weighted 3 x 3 average. Each inner pixel becomes the sum of its eight
// neighbours and Center Weight times itself, divided by Center Weight + 8, all in
// 16-bit integers (a large weight wraps the sum). The outermost rows and columns
// stay as they are.
#include <memory>

#include "program/table_module.h"
#include "generators/registry.h"
#include "generators/row_filter.h"

namespace pixloom {
namespace {

enum BlurField { kCenterWeight, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Center Weight", "Center_Weight", FieldKind::Integer, 2, 20, 3},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr RecordField kRecord[] = {RecField(kCenterWeight, true)};
constexpr ModuleTable kTable = {"blur", kFields, nullptr, {}, {"%d", kRecord}};

class Blur : public TableModule {
public:
    Blur() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        // The noise tables are rebuilt although the picture uses none: the reseeded
        // generator is where later draws continue from.
        p.InitNoise();
        if (buffer == nullptr) return;
        const int16_t k = Int(p, kCenterWeight);
        const int16_t divisor = static_cast<int16_t>(k + 8);
        // A weight of -8 has no average to take: the picture stays as it is.
        if (divisor == 0) return;
        if (width < 3 || height < 3) return;
        auto compute = [k, divisor, width](int, const uint8_t* below, const uint8_t* row,
                                           const uint8_t* above, int16_t* out) {
            int c = 1;
#if defined(__SSE2__)
            // Eight pixels at a time: the sum in 16-bit lanes (it is kept to 16 bits),
            // the quotient of two 16-bit integers from their doubles, whose quotient
            // truncates to the integer one (it lies far from the next integer, if not
            // on one).
            const __m128i weight = _mm_set1_epi16(k);
            const __m128d by = _mm_set1_pd(divisor);
            const auto quotient = [by](__m128i s32) {  // four 32-bit lanes
                const __m128i lo = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(s32), by));
                const __m128i hi = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(_mm_srli_si128(s32, 8)), by));
                return _mm_unpacklo_epi64(lo, hi);
            };
            for (; c + 8 <= width - 1; c += 8) {
                __m128i s = _mm_add_epi16(LoadBytes16(below + c - 1), LoadBytes16(below + c));
                s = _mm_add_epi16(s, LoadBytes16(below + c + 1));
                s = _mm_add_epi16(s, LoadBytes16(row + c - 1));
                s = _mm_add_epi16(s, LoadBytes16(row + c + 1));
                s = _mm_add_epi16(s, LoadBytes16(above + c - 1));
                s = _mm_add_epi16(s, LoadBytes16(above + c));
                s = _mm_add_epi16(s, LoadBytes16(above + c + 1));
                s = _mm_add_epi16(s, _mm_mullo_epi16(LoadBytes16(row + c), weight));
                // Sign-extended to 32 bits, divided, and the quotients cut to 16 bits
                // (-32768 / -1 wraps round as the scalar cast does).
                const __m128i q0 = quotient(_mm_srai_epi32(_mm_unpacklo_epi16(s, s), 16));
                const __m128i q1 = quotient(_mm_srai_epi32(_mm_unpackhi_epi16(s, s), 16));
                const auto low16 = [](__m128i q) { return _mm_srai_epi32(_mm_slli_epi32(q, 16), 16); };
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_packs_epi32(low16(q0), low16(q1)));
            }
#endif
            for (; c <= width - 2; ++c) {
                const int s = below[c - 1] + below[c] + below[c + 1] + row[c - 1] + row[c + 1] +
                              above[c - 1] + above[c] + above[c + 1] + k * row[c];
                out[c] = static_cast<int16_t>(static_cast<int16_t>(s) / divisor);
            }
        };
        if (!FilterRows(p, surface, buffer, x0, y0, width, height, 1, height - 2, 1, width - 2, compute))
            ReportNoRowMemory(p);
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeBlur() { return std::make_unique<Blur>(); }

}  // namespace pixloom
