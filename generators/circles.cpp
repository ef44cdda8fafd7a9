// Circles: discs of many sizes dropped at random, each new one growing until it touches
// its nearest neighbour (or reaches Max Diam), so they never overlap; each is shaded as
// a cone that is brightest at its centre.
#include <algorithm>
#include <vector>

#include "engine/generation.h"
#include "engine/plot_pixel.h"
#include "engine/program.h"
#include "engine/row_pool.h"
#include "engine/table_module.h"
#include "generators/discs.h"
#include "generators/registry.h"

namespace pixloom {
namespace {

enum Field { kSeed, kCount, kMaxDiam, kMinDiam, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 213, 18, 3},
    {"Count", "Count", FieldKind::Integer, 20, 18, 7},
    {"Max Diam", nullptr, FieldKind::Real, 0.25, 18, 11},
    {"Min Diam", nullptr, FieldKind::Real, 0.1, 18, 15},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
// The record keeps Min Diam before Max Diam.
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kCount), RecField(kMinDiam), RecField(kMaxDiam),
                                   PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kTable = {
    "circles", kFields, nullptr, {}, {"%d,%d,%2.5lf,%2.5lf,%d,%d,%d,%d,%d,%d", kRecord}};

class Circles final : public TableModule {
public:
    Circles() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);
        // A Count below 1 still gets the first disc, which placement always makes.
        const int count = std::max<int>(Int(p, kCount), 1);
        Discs discs;
        if (!ReserveDiscs(p, discs, count)) return;
        // Without an image nothing is drawn, not even the outlines; the discs are placed
        // and the rows run all the same, so the shared generator and the abort checks go
        // as they always do.
        PlaceCircles(p, {buffer ? surface : nullptr, x0, y0, w, h}, Int(p, kSeed), count, Real(kMaxDiam),
                     Real(kMinDiam), discs);

        // Each pixel first tries the disc that covered the pixel before it (across row
        // ends too), then the first covering disc in index order. Which disc is
        // remembered at a pixel is known from the pixels before it alone (see
        // RememberedBefore), so rows and pieces of rows are computed on every core.
        const GlobalSettings& g = p.settings;
        GenerateRows(p, surface, buffer, x0, y0, w, h, [&](int r, int c0, int c1, int16_t* out) {
            CirclesWalk walk(discs, w, h);
            int remembered = walk.RememberedBefore(c0, r);
            walk.Row(r);
            for (int c = c0; c < c1; ++c) {
                double d = 0;
                remembered = walk.Step(remembered, c, d);
                out[c] =
                    remembered >= 0 ? ScaleToIndex(g, 1.0 - d / discs.r[static_cast<size_t>(remembered)]) : 0;
            }
        });
    }
};

}  // namespace

void PlaceCircles(Program& p, const DiscCanvas& canvas, int16_t seed, int count, double maxDiam,
                  double minDiam, Discs& discs) {
    SharedRandom& random = p.random;
    random.Seed(seed);
    for (int i = 0; i < 10; ++i) random.Next();
    const double x0 = random.Next() / 32767.0 / 2 + 0.5;
    const double y0 = random.Next() / 32767.0 / 2 + 0.5;
    const double r0 = random.Next() / 32767.0 * (minDiam + maxDiam) / 2;
    discs.Add(x0, y0, r0);  // the first disc shows no outline

    while (discs.Count() < count) {
        const double x = random.Next() / 32767.0;
        const double y = random.Next() / 32767.0;
        double gap = maxDiam;
        bool rejected = false;
        for (int j = 0; j < discs.Count(); ++j) {
            const double d = DiscDistance(discs, j, x, y);
            const double rj = discs.r[static_cast<size_t>(j)];
            if (rj > d) {
                rejected = true;
                break;
            }
            gap = std::min(gap, d - rj);
        }
        if (!rejected && gap < minDiam) rejected = true;
        if (!rejected) {
            discs.Add(x, y, gap);  // it touches its nearest neighbour or has radius Max Diam
            DrawDiscOutline(p.settings, canvas, x, y, gap);
        }
        if (AbortCheck(p)) break;
    }
}

std::unique_ptr<FunctionModule> MakeCircles() { return std::make_unique<Circles>(); }

}  // namespace pixloom
