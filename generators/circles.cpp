// Circles: discs of many sizes dropped at random, each new one growing until it touches
// its nearest neighbour (or reaches Max Diam), so they never overlap; each is shaded as
// a cone that is brightest at its centre.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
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

// The cells of a grid over the unit square where no candidate can be accepted any more:
// every point of the cell lies, with a margin far above rounding, inside a placed disc
// or less than Min Diam from its rim. A candidate that falls in one is rejected without
// the search over the discs, which gives the same answer there.
class SettledCells {
public:
    explicit SettledCells(double minDiam) : reach_(std::max(minDiam, 0.0)), usable_(std::isfinite(minDiam)) {}

    bool Settled(double x, double y) const { return usable_ && settled_[Index(Cell(x), Cell(y))]; }
    // Marks the cells the disc settles.
    void Add(double cx, double cy, double r) {
        if (!usable_ || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r)) return;
        const double reach = r + reach_;
        // Candidates closer than this to the centre are rejected whatever the rounding.
        const double sure = reach - 1e-9 * (std::abs(r) + reach_ + 1.0);
        if (!(sure > 0.0)) return;
        const int c0 = Cell(cx - sure), c1 = Cell(cx + sure), r0 = Cell(cy - sure), r1 = Cell(cy + sure);
        for (int j = r0; j <= r1; ++j) {
            // The farther edge of the row of cells, then of each cell.
            const double dy = std::max(std::abs(j * kStep - cy), std::abs((j + 1) * kStep - cy));
            for (int i = c0; i <= c1; ++i) {
                const double dx = std::max(std::abs(i * kStep - cx), std::abs((i + 1) * kStep - cx));
                if (dx * dx + dy * dy < sure * sure) settled_[Index(i, j)] = true;
            }
        }
    }

private:
    static constexpr int kCells = 64;  // a power of two: cell edges are exact
    static constexpr double kStep = 1.0 / kCells;
    // The cell of a coordinate in 0 .. 1 (1 in the last), clamped to the grid.
    static int Cell(double t) {
        if (!(t > 0.0)) return 0;
        if (!(t < 1.0)) return kCells - 1;
        return static_cast<int>(t * kCells);
    }
    static size_t Index(int i, int j) { return static_cast<size_t>(j) * kCells + static_cast<size_t>(i); }

    double reach_;
    bool usable_;
    std::array<bool, kCells * kCells> settled_{};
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
    SettledCells settled(minDiam);
    settled.Add(x0, y0, r0);

    while (discs.Count() < count) {
        const double x = random.Next() / 32767.0;
        const double y = random.Next() / 32767.0;
        double gap = maxDiam;
        bool rejected = settled.Settled(x, y);
        for (int j = 0; j < discs.Count() && !rejected; ++j) {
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
            settled.Add(x, y, gap);
            DrawDiscOutline(p.settings, canvas, x, y, gap);
        }
        if (AbortCheck(p)) break;
    }
}

std::unique_ptr<FunctionModule> MakeCircles() { return std::make_unique<Circles>(); }

}  // namespace pixloom
