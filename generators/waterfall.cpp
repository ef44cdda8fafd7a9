// Waterfall: each row is the row below it averaged over neighbours and drifted by a
// fixed step, so values run down the picture like falling water.
#include <algorithm>
#include <vector>

#include "base/int16.h"
#include "engine/generation.h"
#include "engine/plot_pixel.h"
#include "engine/program.h"
#include "engine/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum WaterfallField { kSeed, kGrain, kFade };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 2332, 15, 3},
    {"Grain", "Grain", FieldKind::Integer, 10, 15, 7},
    {"Fade", "Fade", FieldKind::Integer, 0, 15, 11},
};
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kGrain), RecField(kFade), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kModule = {"water_fall", kFields, nullptr, {}, {"%d,%d,%d,%d,%d,%d,%d,%d,%d", kRecord}};

class Waterfall final : public TableModule {
public:
    Waterfall() : TableModule(kModule) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.random.Seed(Int(p, kSeed));
        colors_ = p.settings.ColorCount;
        if (width < 1 || height < 1 || colors_ < 1) return;
        grain_ = Int(p, kGrain);
        fade_ = Int(p, kFade);
        random_ = &p.random;
        auto plot = [&](int c, int r, int v) {
            PlotPixel(p.settings, surface, buffer, x0, y0, c, r, height, width, static_cast<int16_t>(v));
        };

        // Both lines span the whole width.
        std::vector<int16_t> prev(static_cast<size_t>(width)), cur(static_cast<size_t>(width));
        int v = random_->Next() % colors_;
        for (int c = 0; c < width; ++c) {
            prev[static_cast<size_t>(c)] = static_cast<int16_t>(v);
            v = Drift(v);
            plot(c, 0, v);
        }
        const int last = width - 1;
        for (int r = 1; r < height; ++r) {
            if (width == 1) {
                // A single column has only the value below it to average.
                cur[0] = Drift(prev[0]);
                plot(0, r, cur[0]);
            } else {
                cur[0] = Drift(Wrap16(prev[0] + prev[1]) / 2);
                plot(0, r, cur[0]);
                for (int c = 1; c < last; ++c) {
                    const size_t i = static_cast<size_t>(c);
                    cur[i] = Drift(Wrap16(prev[i - 1] + prev[i] + prev[i + 1]) / 3);
                    plot(c, r, cur[i]);
                }
                const size_t l = static_cast<size_t>(last);
                cur[l] = Drift(Wrap16(prev[l - 1] + prev[l]) / 2);
                plot(last, r, cur[l]);
            }
            prev.swap(cur);
            ReportRows(p, r == 1 ? 0 : r, r);  // the first report has row 0 too
            if (AbortCheck(p)) return;
        }
    }

private:
    // One step of Grain down or up; Fade tilts the chance upward. One draw. The
    // threshold and the stepped value are 16-bit and wrap before they are compared
    // and clamped.
    int16_t Drift(int v) {
        if (random_->Next() % 1000 < Wrap16(500 - fade_))
            v = Wrap16(v - grain_);
        else
            v = Wrap16(v + grain_);
        return static_cast<int16_t>(std::clamp(v, 0, std::max(0, colors_ - 1)));
    }

    SharedRandom* random_ = nullptr;
    int colors_ = 0, grain_ = 0, fade_ = 0;
};

}  // namespace

std::unique_ptr<FunctionModule> MakeWaterfall() { return std::make_unique<Waterfall>(); }

}  // namespace pixloom
