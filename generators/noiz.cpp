// Noiz: the shared fractal noise shown as it is, optionally sprinkled with static that
// moves each pixel a random share of the way toward the top of the palette.
#include <algorithm>
#include <vector>

#include "engine/generation.h"
#include "engine/plot_pixel.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/table_module.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum Field { kNoiseSeed, kOctaves, kScaleX, kScaleY, kStatic };

// Noise Seed and Octaves are the program-wide settings themselves.
constexpr FieldRow kFields[] = {
    {"Noise Seed", "Noise_Seed", FieldKind::Integer, 12, 18, 3, SharedSetting::NoiseSeed},
    {"Octaves", "Octaves", FieldKind::Integer, 4, 18, 7, SharedSetting::Octaves},
    {"NScale X", "NScale_X", FieldKind::Real, 5.0, 18, 11},
    {"NScale Y", "NScale_Y", FieldKind::Real, 5.0, 18, 15},
    {"Static Scale", "Static_Scale", FieldKind::Real, 0.0, 18, 23},
};
constexpr RecordField kRecord[] = {RecField(kNoiseSeed), RecField(kOctaves), RecField(kScaleX),
                                   RecField(kScaleY),    RecField(kStatic),  PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kTable = {
    "noise", kFields, nullptr, {}, {"%d,%d,%2.5f,%2.5f,%2.5f,%d,%d,%d,%d,%d,%d", kRecord}};

class Noiz final : public TableModule {
public:
    Noiz() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);  // this sets NoiseSeed and Octaves
        p.InitNoise();
        // Without a surface or a buffer PlotPixel stores nothing, but the rows still run:
        // the static takes its random numbers and the abort checks come as usual.
        if (w <= 0 || h <= 0) return;
        const double scaleX = Real(kScaleX), scaleY = Real(kScaleY), amount = Real(kStatic);
        const GlobalSettings& g = p.settings;
        auto noiseRow = [&](int r, auto&& put) {
            const double vy = scaleY * (static_cast<double>(r) / h);
            for (int c = 0; c < w; ++c) put(c, p.Noise(static_cast<double>(c) / w * scaleX, vy));
        };

        if (amount == 0.0) {  // no random numbers: every pixel depends on its place only
            GenerateRows(p, surface, buffer, x0, y0, w, h, [&](int r, int16_t* out) {
                noiseRow(r, [&](int c, double n) { out[c] = ScaleToIndex(g, n); });
            });
            return;
        }

        // The static takes one random number per pixel, in pixel order: the noise of a
        // few rows is computed at once on several cores, the static added in order.
        const int threads = ParallelThreads();
        const int batch = threads <= 1 ? 1 : threads * 4;
        const size_t width = static_cast<size_t>(w);
        std::vector<double> rows(width * static_cast<size_t>(batch));
        for (int first = 0; first < h; first += batch) {
            const int n = std::min(batch, h - first);
            auto fill = [&](int i) {
                double* out = rows.data() + width * static_cast<size_t>(i);
                noiseRow(first + i, [&](int c, double v) { out[c] = v; });
            };
            if (n == 1)
                fill(0);
            else
                RunParallel(p, n, fill);
            for (int i = 0; i < n; ++i) {
                const double* row = rows.data() + width * static_cast<size_t>(i);
                const int r = first + i;
                for (int c = 0; c < w; ++c) {
                    double v = row[c];
                    v = v + p.random.Next() / 32767.0 * amount * (1 - v);
                    PlotPixel(g, surface, buffer, x0, y0, c, r, h, w, ScaleToIndex(g, v));
                }
                ReportRows(p, r, r);
                if (AbortCheck(p)) return;
            }
        }
    }
};

}  // namespace

std::unique_ptr<FunctionModule> MakeNoiz() { return std::make_unique<Noiz>(); }

}  // namespace pixloom
