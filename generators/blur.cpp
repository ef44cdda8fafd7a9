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
            for (int c = 1; c <= width - 2; ++c) {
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
