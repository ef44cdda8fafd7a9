// Matrix 3: a free 3 x 3 integer kernel. Each inner pixel becomes the undivided
// 16-bit sum of its neighbourhood times the coefficients, clamped to the palette.
// The panel shows the kernel as a grid; "Rotate" turns its outer ring one place
// clockwise. The outermost rows and columns stay as they are.
#include <memory>

#include "program/table_module.h"
#include "generators/registry.h"
#include "generators/row_filter.h"

namespace pixloom {
namespace {

// The fields are created column by column of the grid; the first digit of a name is
// its grid row, the second its grid column.
enum Matrix3Field { kC11, kC21, kC31, kC12, kC22, kC32, kC13, kC23, kC33, kFieldCount };

constexpr FieldRow kFields[] = {
    {"C11", "C11", FieldKind::Integer, -1, 12, 3},  {"C21", "C21", FieldKind::Integer, -1, 12, 7},
    {"C31", "C31", FieldKind::Integer, -1, 12, 11}, {"C12", "C12", FieldKind::Integer, -1, 29, 3},
    {"C22", "C22", FieldKind::Integer, 9, 29, 7},   {"C32", "C32", FieldKind::Integer, -1, 29, 11},
    {"C13", "C13", FieldKind::Integer, -1, 46, 3},  {"C23", "C23", FieldKind::Integer, -1, 46, 7},
    {"C33", "C33", FieldKind::Integer, -1, 46, 11},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
constexpr int kRotate = 7001;
constexpr ButtonRow kButtons[] = {{kRotate, "Rotate", 21, 20, 16, 3}};
// Stored row by row.
constexpr RecordField kRecord[] = {
    RecField(kC11, true), RecField(kC12, true), RecField(kC13, true),
    RecField(kC21, true), RecField(kC22, true), RecField(kC23, true),
    RecField(kC31, true), RecField(kC32, true), RecField(kC33, true),
};
constexpr ModuleTable kTable = {
    "matrix3", kFields, nullptr, kButtons, {"%d,%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

class Matrix3 : public TableModule {
public:
    Matrix3() : TableModule(kTable) {}

    void ModuleCommand(Program& p, int id) override {
        if (id != kRotate) return;
        ReadPanel(p);
        // The outer ring, clockwise round the grid; each takes the value before it.
        constexpr Matrix3Field ring[] = {kC11, kC12, kC13, kC23, kC33, kC32, kC31, kC21};
        const int16_t last = Int(p, ring[7]);
        for (int i = 7; i > 0; --i) SetInt(p, ring[i], Int(p, ring[i - 1]));
        SetInt(p, ring[0], last);
        WritePanel(p);
    }

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        // The noise tables are rebuilt although the picture uses none: the reseeded
        // generator is where later draws continue from.
        p.InitNoise();
        if (buffer == nullptr) return;
        if (width < 3 || height < 3) return;
        // The grid faces the picture mirrored left to right: C11 weighs the pixel
        // above and to the right.
        const int k11 = Int(p, kC11), k12 = Int(p, kC12), k13 = Int(p, kC13);
        const int k21 = Int(p, kC21), k22 = Int(p, kC22), k23 = Int(p, kC23);
        const int k31 = Int(p, kC31), k32 = Int(p, kC32), k33 = Int(p, kC33);
        const int16_t colors = p.settings.ColorCount;
        auto compute = [=](int, const uint8_t* below, const uint8_t* row, const uint8_t* above,
                           int16_t* out) {
            int c = 1;
#if defined(__SSE2__)
            // Eight pixels at a time in 16-bit lanes: the sum is only kept to 16 bits,
            // and products and sums taken to 16 bits give its low 16 bits exactly.
            if (colors >= 1) {
                const auto weight = [](int k) { return _mm_set1_epi16(static_cast<int16_t>(k)); };
                const __m128i w11 = weight(k11), w12 = weight(k12), w13 = weight(k13);
                const __m128i w21 = weight(k21), w22 = weight(k22), w23 = weight(k23);
                const __m128i w31 = weight(k31), w32 = weight(k32), w33 = weight(k33);
                const __m128i top = _mm_set1_epi16(static_cast<int16_t>(colors - 1));
                const auto term = [](const uint8_t* at, __m128i k) {
                    return _mm_mullo_epi16(LoadBytes16(at), k);
                };
                for (; c + 8 <= width - 1; c += 8) {
                    __m128i sum = term(above + c - 1, w13);
                    sum = _mm_add_epi16(sum, term(above + c, w12));
                    sum = _mm_add_epi16(sum, term(above + c + 1, w11));
                    sum = _mm_add_epi16(sum, term(row + c - 1, w23));
                    sum = _mm_add_epi16(sum, term(row + c, w22));
                    sum = _mm_add_epi16(sum, term(row + c + 1, w21));
                    sum = _mm_add_epi16(sum, term(below + c - 1, w33));
                    sum = _mm_add_epi16(sum, term(below + c, w32));
                    sum = _mm_add_epi16(sum, term(below + c + 1, w31));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), ClampIndex(sum, top));
                }
            }
#endif
            for (; c <= width - 2; ++c) {
                const int sum = above[c - 1] * k13 + above[c] * k12 + above[c + 1] * k11 + row[c - 1] * k23 +
                                row[c] * k22 + row[c + 1] * k21 + below[c - 1] * k33 + below[c] * k32 +
                                below[c + 1] * k31;
                const int16_t m = static_cast<int16_t>(sum);  // the sum is 16-bit: it wraps
                out[c] = m < 0 ? int16_t{0} : (m > colors - 1 ? static_cast<int16_t>(colors - 1) : m);
            }
        };
        if (!FilterRows(p, surface, buffer, x0, y0, width, height, 1, height - 2, 1, width - 2, compute))
            ReportNoRowMemory(p);
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeMatrix3() { return std::make_unique<Matrix3>(); }

}  // namespace pixloom
