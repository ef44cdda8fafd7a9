// Bubbles: discs of one size dropped at random, each shaded as a cone that is brightest
// at its centre. Where discs overlap, the nearest centre wins, so neighbours meet along
// straight borders.
#include <algorithm>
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

enum Field { kSeed, kCount, kDiameter, kOverlap, kFieldCount };

constexpr FieldRow kFields[] = {
    {"Seed", "Seed", FieldKind::Integer, 213, 18, 3},
    {"Count", "Count", FieldKind::Integer, 20, 18, 7},
    {"Diameter", nullptr, FieldKind::Real, 0.25, 18, 11},
    {"Overlap", nullptr, FieldKind::Real, 0.1, 18, 15},
};
static_assert(std::size(kFields) == kFieldCount, "one table row per field");
// The record keeps Overlap before Diameter.
constexpr RecordField kRecord[] = {RecField(kSeed), RecField(kCount), RecField(kOverlap), RecField(kDiameter),
                                   PIXLOOM_RECORD_TAIL};
constexpr ModuleTable kTable = {
    "bubbles", kFields, nullptr, {}, {"%d,%d,%2.5lf,%2.5lf,%d,%d,%d,%d,%d,%d", kRecord}};

class Bubbles final : public TableModule {
public:
    Bubbles() : TableModule(kTable) {}

    void Generate(Program& p, Surface* surface, uint8_t* buffer, int x0, int y0, int w, int h) override {
        ReadPanel(p);
        // A Count below 1 still gets the first disc, which placement always makes.
        const int count = std::max<int>(Int(p, kCount), 1);
        Discs discs;
        if (!ReserveDiscs(p, discs, count)) return;
        // Without an image nothing is drawn, not even the outlines; the discs are placed
        // and the rows run all the same, so the shared generator and the abort checks go
        // as they always do.
        PlaceBubbles(p, {buffer ? surface : nullptr, x0, y0, w, h}, Int(p, kSeed), count, Real(kDiameter),
                     Real(kOverlap), discs);

        const GlobalSettings& g = p.settings;
        GenerateRows(p, surface, buffer, x0, y0, w, h, [&](int r, int c0, int c1, int16_t* out) {
            const double v = static_cast<double>(r) / h;
            std::vector<RowDisc> near;
            DiscsNearRow(discs, v, w, near);
            // Each pixel looks for its nearest covering disc among the discs in index
            // order; here each disc goes along the columns it may reach, in index
            // order, so every pixel meets its discs in that same order.
            const size_t n = static_cast<size_t>(c1 - c0);
            thread_local std::vector<double> u, best;
            thread_local std::vector<int64_t> nearest;
            u.resize(n);
            best.assign(n, 10.0);
            nearest.assign(n, -1);
            size_t i = 0;
#if defined(__SSE2__)
            for (; i + 2 <= n; i += 2) {
                const double c = c0 + static_cast<int>(i);
                _mm_storeu_pd(u.data() + i, _mm_div_pd(_mm_set_pd(c + 1, c), _mm_set1_pd(w)));
            }
#endif
            for (; i < n; ++i) u[i] = static_cast<double>(c0 + static_cast<int>(i)) / w;
            for (const RowDisc& d : near) {
                const int first = std::max(d.first, c0) - c0, last = std::min(d.last, c1 - 1) - c0;
                if (first <= last)
                    NearestAlongRow(discs, d.index, v, u.data(), first, last, best.data(), nearest.data());
            }
            for (i = 0; i < n; ++i) {
                const int64_t k = nearest[i];
                out[c0 + static_cast<int>(i)] =
                    k < 0 ? int16_t{0} : ScaleToIndex(g, 1.0 - best[i] / discs.r[static_cast<size_t>(k)]);
            }
        });
    }
};

}  // namespace

void PlaceBubbles(Program& p, const DiscCanvas& canvas, int16_t seed, int count, double diameter,
                  double overlap, Discs& discs) {
    SharedRandom& random = p.random;
    random.Seed(seed);
    for (int i = 0; i < 10; ++i) random.Next();
    const double x0 = random.Next() / 32767.0 / 2 + 0.5;
    const double y0 = random.Next() / 32767.0 / 2 + 0.5;
    discs.Add(x0, y0, diameter);  // the first disc shows no outline

    while (discs.Count() < count) {
        const double x = random.Next() / 32767.0;
        const double y = random.Next() / 32767.0;
        double gap = diameter;
        bool rejected = false;
        for (int j = 0; j < discs.Count(); ++j) {
            const double d = DiscDistance(discs, j, x, y);
            const double reach = discs.r[static_cast<size_t>(j)] * overlap;
            if (reach > d) {
                rejected = true;
                break;
            }
            gap = std::min(gap, d - reach);
        }
        if (!rejected && gap < overlap) rejected = true;
        if (!rejected) {
            discs.Add(x, y, diameter);
            DrawDiscOutline(p.settings, canvas, x, y, gap);
        }
        if (AbortCheck(p)) break;
    }
}

std::unique_ptr<FunctionModule> MakeBubbles() { return std::make_unique<Bubbles>(); }

}  // namespace pixloom
