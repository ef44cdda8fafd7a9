// Streaks: one line of random values carried across the image, each value drifting a
// little from one line to the next; the mode sets the direction the line travels.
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

enum StreaksField { kSeed, kGrain, kFade };
enum StreaksMode { kVertical, kHorizontal, kDiagonal1, kDiagonal2 };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 50, 18, 3},
    {"Grain", "Grain", FieldKind::Integer, 10, 18, 7},
    {"Fade", "Fade", FieldKind::Integer, 0, 18, 11},
};
constexpr const char* kModeItems[] = {"Vertical", "Horizontal", "Diagonal 1", "Diagonal 2"};
constexpr const char* kModeNames[] = {"Vertical", "Horizontal", "Diagonal_1", "Diagonal_2"};
constexpr ModeBoxRow kModeBox = {"Mode", kModeItems, kModeNames, kVertical, 52, 27, 20, 12, "Mode", 51, 27};
// Only the seed is stored: Grain, Fade and Mode keep their values when a set is loaded.
constexpr RecordField kRecord[] = {RecField(kSeed), PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kModule = {"streaks", kFields, &kModeBox, {}, {"%d,%d,%d,%d,%d,%d,%d", kRecord}};

class Streaks final : public TableModule {
public:
    Streaks() : TableModule(kModule) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int width,
                  int height) override {
        ReadPanel(p);
        p.random.Seed(Int(p, kSeed));
        colors_ = p.settings.ColorCount;
        if (width < 1 || height < 1 || colors_ < 1) return;
        const int grain = Int(p, kGrain);
        grain_ = grain > 0 ? grain : 1;
        fade_ = Int(p, kFade);
        random_ = &p.random;

        std::vector<int16_t> line(static_cast<size_t>(std::max(width, height)));
        auto plot = [&](int c, int r, int v) {
            PlotPixel(p.settings, surface, buffer, x0, y0, c, r, height, width, static_cast<int16_t>(v));
        };
        const int mode = Mode();
        if (mode < kVertical || mode > kDiagonal2) return;
        const int filled = mode == kHorizontal ? height : width;
        for (int i = 0; i < filled; ++i) line[static_cast<size_t>(i)] = RandomIndex();
        int16_t* v = line.data();

        switch (mode) {
        case kVertical:
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < width; ++c) {
                    plot(c, r, v[c]);
                    v[c] = Drift(v[c]);
                }
                ReportRows(p, r, r);
                if (AbortCheck(p)) return;
            }
            break;
        case kHorizontal:
            for (int c = 0; c < width; ++c) {
                for (int r = 0; r < height; ++r) {
                    plot(c, r, v[r]);
                    v[r] = Drift(v[r]);
                }
                ReportRows(p, 0, height - 1, static_cast<int>(static_cast<int64_t>(c + 1) * height / width));
                if (AbortCheck(p)) return;
            }
            break;
        case kDiagonal1:
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < width; ++c) plot(c, r, v[c]);
                for (int c = 1; c < width; ++c) v[c - 1] = Drift(v[c]);
                v[width - 1] = RandomIndex();
                ReportRows(p, r, r);
                if (AbortCheck(p)) return;
            }
            break;
        case kDiagonal2:
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < width; ++c) plot(c, r, v[c]);
                for (int c = width - 2; c >= 0; --c) v[c + 1] = Drift(v[c]);
                v[0] = RandomIndex();
                ReportRows(p, r, r);
                if (AbortCheck(p)) return;
            }
            break;
        }
    }

private:
    int16_t RandomIndex() { return static_cast<int16_t>(random_->Next() % colors_); }

    // A step of random size 0 .. Grain - 1, down or up; Fade tilts the chance upward.
    // Two draws: the direction first, then the size. The threshold and the stepped
    // value are 16-bit and wrap before they are compared and clamped.
    int16_t Drift(int v) {
        if (random_->Next() % 1000 < Wrap16(500 - fade_))
            v = Wrap16(v - random_->Next() % grain_);
        else
            v = Wrap16(v + random_->Next() % grain_);
        return static_cast<int16_t>(std::clamp(v, 0, std::max(0, colors_ - 1)));
    }

    SharedRandom* random_ = nullptr;
    int colors_ = 0, grain_ = 1, fade_ = 0;
};

}  // namespace

std::unique_ptr<FunctionModule> MakeStreaks() { return std::make_unique<Streaks>(); }

}  // namespace pixloom
