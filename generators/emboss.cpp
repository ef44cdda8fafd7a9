// Emboss: a diagonal difference around mid-palette. Each pixel becomes the pixel of
// the row before in its column minus its left neighbour, scaled by Weight and
// shifted by half the palette. Column 0 stays as it is. Emboss stores no sets.
#include <memory>

#include "base/number_text.h"
#include "program/table_module.h"
#include "generators/registry.h"
#include "generators/row_filter.h"

namespace pixloom {
namespace {

enum EmbossField { kWeight, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Weight", "Weight", FieldKind::Real, 2.0, 18, 3},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr ModuleTable kTable = {nullptr, kFields, nullptr, {}, {nullptr, {}}};

class Emboss : public TableModule {
public:
    Emboss() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        if (buffer == nullptr) return;
        // Row 0 takes row 1 as its row before: a single row has none.
        if (width < 2 || height < 2) return;
        const double weight = Real(kWeight);
        const int16_t colors = p.settings.ColorCount;
        const int16_t half = static_cast<int16_t>(colors / 2);
        auto compute = [=](int r, const uint8_t* below, const uint8_t* row, const uint8_t* above,
                           int16_t* out) {
            const uint8_t* before = r == 0 ? above : below;
            int c = 1;
#if defined(__SSE2__)
            // Eight pixels at a time: the differences in 16-bit lanes, the scaling in
            // doubles as TruncToInt16 takes it while every product lies within its
            // short way (else these eight go the scalar way).
            if (colors >= 1) {
                const __m128d by = _mm_set1_pd(weight);
                const __m128d limit = _mm_set1_pd(32768.0);
                const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
                const __m128i offset = _mm_set1_epi16(half);
                const __m128i top = _mm_set1_epi16(static_cast<int16_t>(colors - 1));
                for (; c + 8 <= width; c += 8) {
                    __m128i m = _mm_sub_epi16(LoadBytes16(before + c), LoadBytes16(row + c - 1));
                    if (weight != 0) {
                        const __m128i lo32 = _mm_srai_epi32(_mm_unpacklo_epi16(m, m), 16);
                        const __m128i hi32 = _mm_srai_epi32(_mm_unpackhi_epi16(m, m), 16);
                        const __m128d p0 = _mm_mul_pd(_mm_cvtepi32_pd(lo32), by);
                        const __m128d p1 = _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(lo32, 8)), by);
                        const __m128d p2 = _mm_mul_pd(_mm_cvtepi32_pd(hi32), by);
                        const __m128d p3 = _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(hi32, 8)), by);
                        const auto within = [&](__m128d v) {
                            return _mm_cmplt_pd(_mm_and_pd(v, magnitude), limit);
                        };
                        const __m128d all = _mm_and_pd(_mm_and_pd(within(p0), within(p1)),
                                                       _mm_and_pd(within(p2), within(p3)));
                        if (_mm_movemask_pd(all) != 3) break;
                        const __m128i t0 = _mm_unpacklo_epi64(_mm_cvttpd_epi32(p0), _mm_cvttpd_epi32(p1));
                        const __m128i t1 = _mm_unpacklo_epi64(_mm_cvttpd_epi32(p2), _mm_cvttpd_epi32(p3));
                        m = _mm_packs_epi32(t0, t1);  // each within 16 bits already
                    }
                    m = _mm_add_epi16(m, offset);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), ClampIndex(m, top));
                }
            }
#endif
            for (; c <= width - 1; ++c) {
                int16_t m = static_cast<int16_t>(before[c] - row[c - 1]);
                // A weight of 0 leaves the difference unscaled, like 1.
                if (weight != 0) m = TruncToInt16(weight * m);
                m = static_cast<int16_t>(m + half);
                out[c] = m < 0 ? int16_t{0} : (m > colors - 1 ? static_cast<int16_t>(colors - 1) : m);
            }
        };
        if (!FilterRows(p, surface, buffer, x0, y0, width, height, 0, height - 1, 1, width - 1, compute))
            ReportNoRowMemory(p);
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeEmboss() { return std::make_unique<Emboss>(); }

}  // namespace pixloom
