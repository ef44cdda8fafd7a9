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
            for (int c = 1; c <= width - 1; ++c) {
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
