// Plasma, Static, Streaks and Waterfall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/table_module.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

using Pixels = std::vector<uint8_t>;
using Keys = std::vector<std::pair<const char*, std::string>>;

// All draws in a test share one program, so its settings, panel and random state carry over from
// one Draw to the next. The tests lean on this: after a Draw, p().random still holds where the
// module stopped, and comparing it with a generator stepped by hand shows how many numbers were
// taken.
struct RandomFillsTest : ::testing::Test {
    Program& p() { return t.p(); }

    // The cast is unchecked, so the function passed in must be one whose module is a TableModule.
    // The reference is to the program's current module, so fetch it again after another Open.
    TableModule& Open(int function) {
        CloseFunction(p(), p().settings.CurrentFunction);
        OpenFunction(p(), function);
        return *static_cast<TableModule*>(p().Current());
    }
    // Runs a function over a buffer of its own (any size, even below the image's
    // least), starting from `fill` in every pixel.
    Pixels Draw(int function, int width, int height, const Keys& keys = {}, uint8_t fill = 0) {
        TableModule& m = Open(function);
        for (const auto& [key, value] : keys) m.SetByKey(p(), key, value);
        Pixels pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
        NullSurface surface;
        // Cleared before each run so that a stop left by an earlier one cannot cut this picture
        // short.
        p().settings.AbortRequested = false;
        m.Generate(p(), &surface, pixels.data(), 0, 0, width, height);
        return pixels;
    }
    // The state SharedRandom reaches after `draws` draws from `seed`.
    static uint32_t StateAfter(int seed, long draws) {
        SharedRandom r;
        r.Seed(seed);
        // With draws at 0 the result is the state right after seeding, which lets a test show that
        // nothing was drawn.
        for (long i = 0; i < draws; ++i) r.Next();
        return r.State();
    }
    TestProgram t;
};

// Pixels lie row by row with row 0 first: in an image 13 wide, column 2 of row 1 is index 15.
// There is no bounds check, so callers keep c and r inside the image.
int At(const Pixels& px, int width, int c, int r) { return px[static_cast<size_t>(r * width + c)]; }

TEST_F(RandomFillsTest, PanelsAndKeys) {
    TableModule& streaks = Open(kStreaks);
    // A reference to the live panel, so the checks further down see what each later Open and
    // SetByKey leaves in it.
    const Panel& panel = p().panel;
    ASSERT_EQ(panel.FieldCount(), 4);  // Seed, Grain, Fade and the caption "Mode"
    EXPECT_EQ(panel.Slot(2).label, "Fade");
    EXPECT_EQ(panel.Slot(2).row, 11);
    EXPECT_EQ(panel.Slot(3).label, "Mode");
    EXPECT_EQ(panel.modeBox.items,
              (std::vector<std::string>{"Vertical", "Horizontal", "Diagonal 1", "Diagonal 2"}));
    EXPECT_EQ(panel.modeBox.left, 52 * panel.unitX);
    EXPECT_EQ(panel.modeBox.top, 27 * panel.unitY);
    EXPECT_EQ(panel.modeBox.width, 20 * panel.unitX);
    EXPECT_EQ(panel.modeBox.height, 12 * panel.unitY);
    // Case does not matter in keys or mode names: other tests pass "Mode" and "Diagonal_2". The
    // selection counts from 0, so 3 is the last of the four items.
    streaks.SetByKey(p(), "MODE", "diagonal_2");
    EXPECT_EQ(panel.modeBox.selected, 3);
    streaks.SetByKey(p(), "mode", "Diagonal 1");  // the shown text is not a script name
    EXPECT_EQ(panel.modeBox.selected, 3);
    // The fraction is cut off toward zero; rounding would have given -8.
    streaks.SetByKey(p(), "fade", "-7.9");
    EXPECT_EQ(panel.Text(2), "-7");

    Open(kWaterfall);
    EXPECT_EQ(panel.Slot(0).column, 15);
    EXPECT_EQ(panel.Text(0), "2332");
    Open(kPlasma);
    EXPECT_EQ(panel.Text(0), "101");
    EXPECT_EQ(panel.Text(1), "1.0");
    EXPECT_EQ(panel.Slot(1).row, 7);
    Open(kStatic);
    EXPECT_EQ(panel.Text(0), "50");
}

TEST_F(RandomFillsTest, ASeedGivesTheSamePictureEveryTime) {
    for (int function : {kPlasma, kStatic, kStreaks, kWaterfall}) {
        const Pixels first = Draw(function, 61, 37, {{"Seed", "77"}});
        p().random.Seed(9999);  // whatever ran in between
        Draw(kStatic, 5, 5, {{"Seed", "3"}});
        EXPECT_EQ(Draw(function, 61, 37, {{"Seed", "77"}}), first) << function;
        // Without this check a function that ignored its seed and drew a constant picture would
        // pass.
        EXPECT_NE(Draw(function, 61, 37, {{"Seed", "78"}}), first) << function;
    }
}

TEST_F(RandomFillsTest, StaticDrawsOneNumberPerPixelFromRowZero) {
    const int w = 13, h = 7;
    const Pixels px = Draw(kStatic, w, h, {{"Seed", "-2"}});
    SharedRandom r;
    r.Seed(-2);
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(px[static_cast<size_t>(i)], r.Next() % 232) << i;
    // Equal states mean exactly 13 * 7 = 91 numbers were taken, with none drawn before the first
    // pixel or after the last.
    EXPECT_EQ(p().random.State(), r.State());
}

TEST_F(RandomFillsTest, PlasmaOnTinyImagesPlotsOnlyTheCorners) {
    SharedRandom r;
    r.Seed(101);
    int corner[4];
    // All four corners take a number even when they fall on the same pixel, so the state has to be
    // four draws past the seed for the 1 x 1 image as well as for the 2 x 2 one.
    for (int& c : corner) c = r.Next() % 232;
    // One pixel: the last corner wins.
    EXPECT_EQ(Draw(kPlasma, 1, 1), Pixels{static_cast<uint8_t>(corner[3])});
    EXPECT_EQ(p().random.State(), r.State());
    // Two by two: (0,0), (1,0), (1,1), (0,1); row 0 first in the buffer.
    EXPECT_EQ(Draw(kPlasma, 2, 2),
              (Pixels{static_cast<uint8_t>(corner[0]), static_cast<uint8_t>(corner[1]),
                      static_cast<uint8_t>(corner[3]), static_cast<uint8_t>(corner[2])}));
    EXPECT_EQ(p().random.State(), r.State());
}

// A 3 x 3 image is one cell: the four corners, then centre, right, left, bottom and top
// edge midpoints, each drawing one number.
TEST_F(RandomFillsTest, PlasmaSetsTheMidpointsInOrder) {
    // Scale 0 leaves the plain averages but must still use up a number per point; a negative scale
    // turns each offset round.
    for (const char* scale : {"0", "1", "-2.5"}) {
        const double s = std::atof(scale);
        SharedRandom r;
        r.Seed(101);
        // The corners are drawn going round the image, so c22 comes before c12. Swapping them
        // would change the picture and everything derived from it.
        const int c11 = r.Next() % 232, c21 = r.Next() % 232, c22 = r.Next() % 232, c12 = r.Next() % 232;
        auto point = [&](int base) {
            // Here 2/3 is the cell's side (2) over the image's side (3). A draw of 0 at scale -2.5
            // gives d of about 0.833, times 231 is 192 after truncation; on a base of 100 that
            // makes 292, which is clamped to 231. The lower limit is 1 because a stored 0 counts
            // as not yet set.
            const double d = (r.Next() / 32767.0 - 0.5) * (2.0 / 3.0) * s;
            return std::clamp(base + static_cast<int>(d * 231.0), 1, 231);
        };
        // Each call to point takes the next random number, so these five statements must stay in
        // this order. The buffer below is laid out by position instead.
        const int centre = point((c11 + c21 + c12 + c22) / 4);
        const int right = point((c21 + c22) / 2);
        const int left = point((c11 + c12) / 2);
        const int bottom = point((c11 + c21) / 2);  // row 0
        const int top = point((c12 + c22) / 2);
        const Pixels expected = {
            static_cast<uint8_t>(c11),  static_cast<uint8_t>(bottom), static_cast<uint8_t>(c21),
            static_cast<uint8_t>(left), static_cast<uint8_t>(centre), static_cast<uint8_t>(right),
            static_cast<uint8_t>(c12),  static_cast<uint8_t>(top),    static_cast<uint8_t>(c22)};
        EXPECT_EQ(Draw(kPlasma, 3, 3, {{"Scale", scale}}), expected) << scale;
        EXPECT_EQ(p().random.State(), r.State()) << scale;
    }
}

TEST_F(RandomFillsTest, PlasmaWithScaleZeroAveragesTheCorners) {
    const int w = 64, h = 40;
    const Pixels px = Draw(kPlasma, w, h, {{"Scale", "0"}, {"Seed", "5"}});
    const int corners[] = {At(px, w, 0, 0), At(px, w, w - 1, 0), At(px, w, w - 1, h - 1),
                           At(px, w, 0, h - 1)};
    // A corner may be 0, but computed points are clamped to at least 1, so the lower bound cannot
    // go below 1. Integer averages otherwise stay between their inputs.
    const int low = std::max(1, *std::min_element(std::begin(corners), std::end(corners)));
    const int high = *std::max_element(std::begin(corners), std::end(corners));
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            if ((c == 0 || c == w - 1) && (r == 0 || r == h - 1)) continue;
            ASSERT_GE(At(px, w, c, r), low) << c << "," << r;
            ASSERT_LE(At(px, w, c, r), high) << c << "," << r;
        }
}

TEST_F(RandomFillsTest, PlasmaClearsTheImageWhateverThePlotMode) {
    for (int16_t mode : {int16_t{0}, int16_t{2}, int16_t{4}, int16_t{6}}) {
        p().settings.PlotMode = mode;
        // Two different fills must end in the same picture. If the old pixels were not cleared
        // first, a plot mode that mixes with what is already there would let the 200 show through.
        EXPECT_EQ(Draw(kPlasma, 40, 30, {}, 200), Draw(kPlasma, 40, 30, {}, 0)) << mode;
    }
}

TEST_F(RandomFillsTest, PlasmaStoppedKeepsTheClearedPixels) {
    Open(kPlasma);
    // The Esc is queued before drawing begins, so the first input check finds it.
    t.host.input = {InputEvent{InputEvent::Kind::KeyDown, InputEvent::Escape}};
    p().generationMode = AbortMode::Display;
    const Pixels px = Draw(kPlasma, 9, 9, {}, 99);
    // The corners and the first cell's five points are set; all else is cleared.
    const int set = static_cast<int>(std::count_if(px.begin(), px.end(), [](uint8_t v) { return v != 0; }));
    // Nine is the four corners plus the five points of the first cell. The lower limit is five
    // because a corner can be drawn as 0 and then looks like a cleared pixel, while the five
    // points are at least 1.
    EXPECT_LE(set, 9);
    EXPECT_GE(set, 5);
    EXPECT_EQ(std::count(px.begin(), px.end(), 99), 0);
    EXPECT_EQ(t.host.inputChecks.size(), 1u);
}

// The subdivision exactly as written down, cell by cell, with nothing passed over:
// the reference for the module's picture and for the draws it makes.
struct PlasmaReference {
    const GlobalSettings& g;
    SharedRandom random;
    int w, h;
    double scale;
    Pixels px;
    NullSurface surface;

    // The constructor does the whole run, so px and random are final once it returns. The image
    // starts at 0, meaning unset, and the corners must be plotted before Cell, which reads them
    // for its averages.
    PlasmaReference(const GlobalSettings& settings, int seed, int width, int height, double s)
        : g(settings), w(width), h(height), scale(s), px(static_cast<size_t>(width * height), 0) {
        random.Seed(seed);
        Plot(0, 0, random.Next() % g.ColorCount);
        Plot(w - 1, 0, random.Next() % g.ColorCount);
        Plot(w - 1, h - 1, random.Next() % g.ColorCount);
        Plot(0, h - 1, random.Next() % g.ColorCount);
        Cell(0, 0, w - 1, h - 1);
    }
    int Get(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
    void Plot(int x, int y, int v) {
        // PlotPixel takes the height before the width. What it stores depends on the plot mode in
        // g, so the pixel can differ from v.
        PlotPixel(g, &surface, px.data(), 0, 0, x, y, h, w, static_cast<int16_t>(v));
    }
    void Point(int x, int y, int read, int base, double size) {
        // A point that was already set is left alone and takes no random number. Drawing before
        // this test would shift every later value.
        if (read != 0) return;
        const double d = (random.Next() / 32767.0 - 0.5) * size * scale;
        Plot(x, y, std::clamp(base + static_cast<int>(d * g.IndexScale), 1, g.ColorCount - 1));
    }
    void Cell(int x1, int y1, int x2, int y2) {
        const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
        // Both sides must be short for a cell to end, so a cell long in one direction goes on
        // splitting. With corners (0,0) and (5,1) the middle is (2,0), and two of the four parts
        // are strips of zero height.
        if (dx < 2 && dy < 2) return;
        const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
        const int c11 = Get(x1, y1), c21 = Get(x2, y1), c12 = Get(x1, y2), c22 = Get(x2, y2);
        // All five points are read before any is plotted. In a strip of zero height the centre and
        // both horizontal edge midpoints are one pixel; read later, the second would find it set
        // and skip its draw, whereas here an unset pixel draws three times.
        const int e1 = Get(mx, y1), e2 = Get(mx, y2), e3 = Get(x1, my), e4 = Get(x2, my), m = Get(mx, my);
        // The offset shrinks with the cell: in an image 17 wide, dx / w is 16/17 for the first
        // cell and 8/17 for the next level. The left and right midpoints use the height instead.
        Point(mx, my, m, (c11 + c21 + c12 + c22) / 4, static_cast<double>(dx) / w);
        Point(x2, my, e4, (c21 + c22) / 2, static_cast<double>(dy) / h);
        Point(x1, my, e3, (c11 + c12) / 2, static_cast<double>(dy) / h);
        Point(mx, y1, e1, (c11 + c21) / 2, static_cast<double>(dx) / w);
        Point(mx, y2, e2, (c12 + c22) / 2, static_cast<double>(dx) / w);
        // Depth first and in this order: neighbouring cells share an edge, and a nonzero value set
        // there by the first cell is kept by the next.
        Cell(x1, y1, mx, my);
        Cell(mx, y1, x2, my);
        Cell(mx, my, x2, y2);
        Cell(x1, my, mx, y2);
    }
};

// Square, odd and long thin images, in every plot mode (Mix 25% and Mix 75% can leave a
// set point at 0, and a mode out of range stores nothing, so cells are set again).
TEST_F(RandomFillsTest, PlasmaFollowsTheSubdivisionCellByCell) {
    struct Size {
        int w, h;
    };
    for (const Size size : {Size{17, 17}, Size{37, 23}, Size{300, 3}, Size{2, 90}, Size{129, 2}})
        for (int16_t mode = 0; mode <= 7; ++mode) {
            p().settings.PlotMode = mode;
            // The fill of 55 has to vanish, since the reference starts from zeros.
            const Pixels px = Draw(kPlasma, size.w, size.h, {{"Seed", "913"}, {"Scale", "1.7"}}, 55);
            const PlasmaReference ref(p().settings, 913, size.w, size.h, 1.7);
            EXPECT_EQ(px, ref.px) << size.w << "x" << size.h << " mode " << mode;
            EXPECT_EQ(p().random.State(), ref.random.State()) << size.w << "x" << size.h << " mode " << mode;
        }
}

// The thin strips that come back again and again when set already are not run again:
// a long thin image checks for Esc a few hundred thousand times, not millions.
TEST_F(RandomFillsTest, PlasmaOnALongThinImageDoesNotRevisitItsStrips) {
    Open(kPlasma);
    // Drops earlier checks so that the count below covers just this picture.
    t.host.inputChecks.clear();
    const Pixels px = Draw(kPlasma, 4096, 20);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0), 0);
    // The image has 4096 * 20 = 81920 pixels, so the limit allows about two and a half checks per
    // pixel.
    EXPECT_LT(t.host.inputChecks.size(), 200000u);
    // Without an image there is nothing to build on: nothing is drawn from the seed.
    NullSurface surface;
    p().Current()->Generate(p(), &surface, nullptr, 0, 0, 32767, 20);
    // The previous picture left the generator far along, so this state shows that Generate seeds
    // it even without an image and then draws nothing.
    EXPECT_EQ(p().random.State(), StateAfter(101, 0));
}

// Where each value of the line travels from one step to the next, by mode.
struct Travel {
    const char* mode;
    int dc, dr;
};
constexpr Travel kTravels[] = {
    {"Vertical", 0, 1}, {"Horizontal", 1, 0}, {"Diagonal_1", -1, 1}, {"Diagonal_2", 1, 1}};

TEST_F(RandomFillsTest, StreaksDriftAlongTheirMode) {
    for (const Travel& travel : kTravels)
        for (const char* fade : {"-500", "0", "500"}) {
            // Taller than wide: the line holds max(W, H) values.
            const int w = 23, h = 41, grain = 4;
            const Pixels px = Draw(kStreaks, w, h, {{"Mode", travel.mode}, {"Grain", "4"}, {"Fade", fade}});
            const int f = std::atoi(fade);
            int ups = 0, downs = 0;
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    const int c2 = c + travel.dc, r2 = r + travel.dr;
                    // Pairs that leave the image are skipped. This also passes over the fresh
                    // values that diagonal modes bring in at one edge, which have no source pixel.
                    // Since dr is 0 or 1, r2 needs no check against 0.
                    if (c2 < 0 || c2 >= w || r2 >= h) continue;
                    const int step = At(px, w, c2, r2) - At(px, w, c, r);
                    // A step is a draw modulo the grain, 0 to 3 here, and clamping can only
                    // shorten it, so the difference stays below 4.
                    ASSERT_LT(std::abs(step), grain) << travel.mode << " " << c << "," << r;
                    ups += step > 0;
                    downs += step < 0;
                }
            // The drift goes down when a draw modulo 1000 is below 500 - fade. At 500 the limit is
            // 0 and this cannot happen; at -500 it is 1000 and it always does.
            if (f == 500) {
                EXPECT_EQ(downs, 0) << travel.mode;
            }
            if (f == -500) {
                EXPECT_EQ(ups, 0) << travel.mode;
            }
            if (f == 0) {
                EXPECT_TRUE(ups > 0 && downs > 0) << travel.mode;
            }
        }
}

// Every draw of Streaks and Waterfall in its place: the line first, then per step the
// direction, then (Streaks only) the size; Diagonal lines take a new value per row.
TEST_F(RandomFillsTest, StreaksAndWaterfallDrawInTheirOrder) {
    const int grain = 5, fade = 30;
    for (const int w : {9, 13}) {
        // Gives 9 x 13 and 13 x 9, so the modes run on a tall and on a wide image.
        const int h = 22 - w;
        SharedRandom r;
        auto clampC = [](int v) { return std::clamp(v, 0, 231); };
        // Takes two numbers, direction first and then size, in separate statements to fix their
        // order. With fade 30 the value falls when the first is below 470.
        auto randomDrift = [&](int v) {
            const bool down = r.Next() % 1000 < 500 - fade;
            const int step = r.Next() % grain;
            return clampC(down ? v - step : v + step);
        };
        // Takes a single number for the direction; the step is the full grain. From 2 with grain
        // 5, down gives 0 after clamping.
        auto fixedDrift = [&](int v) { return clampC(r.Next() % 1000 < 500 - fade ? v - grain : v + grain); };
        for (int mode = 0; mode < 4; ++mode) {
            r.Seed(50);
            Pixels expected(static_cast<size_t>(w * h));
            auto set = [&](int c, int row, int v) {
                expected[static_cast<size_t>(row * w + c)] = static_cast<uint8_t>(v);
            };
            // Horizontal streaks run along the rows, so their line has one value per row; in the
            // other modes it has one per column.
            std::vector<int> line(static_cast<size_t>(mode == 1 ? h : w));
            for (int& v : line) v = r.Next() % 232;
            if (mode == 1) {
                // The line drifts after the last column too. Those values are not shown, but their
                // draws count toward the final state.
                for (int c = 0; c < w; ++c)
                    for (int row = 0; row < h; ++row)
                        set(c, row, line[row]), line[row] = randomDrift(line[row]);
            } else {
                for (int row = 0; row < h; ++row) {
                    for (int c = 0; c < w; ++c) {
                        set(c, row, line[c]);
                        // Vertical mode drifts each value right after it is stored, while the
                        // diagonal modes wait for the end of the row.
                        if (mode == 0) line[c] = randomDrift(line[c]);
                    }
                    if (mode == 2) {
                        // Values move one place left. Going upward in c reads each source before
                        // it is overwritten; the opposite direction would carry one value along
                        // the whole line.
                        for (int c = 1; c < w; ++c) line[c - 1] = randomDrift(line[c]);
                        line[w - 1] = r.Next() % 232;
                    } else if (mode == 3) {
                        // The move to the right goes downward in c for the same reason, and the
                        // fresh value is drawn after the w - 1 drifts.
                        for (int c = w - 2; c >= 0; --c) line[c + 1] = randomDrift(line[c]);
                        line[0] = r.Next() % 232;
                    }
                }
            }
            const char* names[] = {"Vertical", "Horizontal", "Diagonal_1", "Diagonal_2"};
            EXPECT_EQ(Draw(kStreaks, w, h, {{"Mode", names[mode]}, {"Grain", "5"}, {"Fade", "30"}}), expected)
                << names[mode] << " " << w << "x" << h;
            EXPECT_EQ(p().random.State(), r.State()) << names[mode];
        }

        r.Seed(2332);
        Pixels expected(static_cast<size_t>(w * h));
        std::vector<int> prev(static_cast<size_t>(w)), cur(static_cast<size_t>(w));
        int v = r.Next() % 232;
        for (int c = 0; c < w; ++c) {
            // Stores the value before its drift, while the picture gets the one after. Row 1 is
            // therefore averaged from the starting value and row 0 without its last pixel.
            prev[c] = v;
            v = fixedDrift(v);
            expected[static_cast<size_t>(c)] = static_cast<uint8_t>(v);
        }
        for (int row = 1; row < h; ++row) {
            for (int c = 0; c < w; ++c) {
                // Edge columns average two values and inner ones three, with integer division.
                // This needs a width of at least 2.
                const int sum = c == 0       ? (prev[0] + prev[1]) / 2
                                : c == w - 1 ? (prev[w - 2] + prev[w - 1]) / 2
                                             : (prev[c - 1] + prev[c] + prev[c + 1]) / 3;
                cur[c] = fixedDrift(sum);
                expected[static_cast<size_t>(row * w + c)] = static_cast<uint8_t>(cur[c]);
            }
            prev = cur;
        }
        EXPECT_EQ(Draw(kWaterfall, w, h, {{"Grain", "5"}, {"Fade", "30"}}), expected) << w << "x" << h;
        EXPECT_EQ(p().random.State(), r.State());
    }
}

TEST_F(RandomFillsTest, StreaksWithoutGrainKeepEveryValueButStillDraw) {
    for (const char* grain : {"0", "-3"}) {
        const int w = 17, h = 9;
        const Pixels px = Draw(kStreaks, w, h, {{"Grain", grain}, {"Mode", "Vertical"}});
        for (int r = 1; r < h; ++r)
            for (int c = 0; c < w; ++c) ASSERT_EQ(At(px, w, c, r), At(px, w, c, 0)) << grain;
        // The line, then two numbers per pixel.
        EXPECT_EQ(p().random.State(), StateAfter(50, w + 2L * w * h)) << grain;
    }
}

// Every value is the drifted average of the values below it: the row below, or for
// row 1 the values row 0 was drifted from.
TEST_F(RandomFillsTest, WaterfallAveragesThenDrifts) {
    for (const char* fade : {"-500", "0", "500"})
        for (int w : {2, 7, 1100}) {  // wider than 1024 as well
            const int h = 12, grain = 3, f = std::atoi(fade);
            const Pixels px = Draw(kWaterfall, w, h, {{"Grain", "3"}, {"Fade", fade}});
            SharedRandom r;
            r.Seed(2332);
            std::vector<int> below(static_cast<size_t>(w));
            below[0] = r.Next() % 232;
            // Rebuilds the undrifted values from the picture: pixel c - 1 of row 0 is what column
            // c started from. Column 0 has no such pixel, so its value comes from the seed.
            for (int c = 1; c < w; ++c) below[static_cast<size_t>(c)] = At(px, w, c - 1, 0);
            auto check = [&](int value, int from, const char* where, int c, int row) {
                // The limits are part of the expected value: from 230 with grain 3, up is 231. A
                // failed ASSERT leaves just this lambda, so the loops go on to the remaining
                // pixels.
                const bool up = value == std::min(231, from + grain);
                const bool down = value == std::max(0, from - grain);
                ASSERT_TRUE(f == 500    ? up
                            : f == -500 ? down
                                        : up || down)
                    << where << " fade " << fade << " width " << w << " at " << c << "," << row;
            };
            for (int c = 0; c < w; ++c) check(At(px, w, c, 0), below[static_cast<size_t>(c)], "row 0", c, 0);
            for (int row = 1; row < h; ++row) {
                for (int c = 0; c < w; ++c) {
                    const size_t i = static_cast<size_t>(c);
                    int sum = below[i], n = 1;
                    if (c > 0) sum += below[i - 1], ++n;
                    if (c < w - 1) sum += below[i + 1], ++n;
                    check(At(px, w, c, row), sum / n, "row", c, row);
                }
                // Replaced after the whole row is checked; updating during the loop would mix two
                // rows in one average.
                for (int c = 0; c < w; ++c) below[static_cast<size_t>(c)] = At(px, w, c, row);
            }
        }
}

TEST_F(RandomFillsTest, WaterfallWithoutGrainIsItsFirstValue) {
    const int w = 31, h = 11;
    const Pixels px = Draw(kWaterfall, w, h, {{"Grain", "0"}});
    SharedRandom r;
    r.Seed(2332);
    const uint8_t first = static_cast<uint8_t>(r.Next() % 232);
    // With no grain a drift changes nothing and the average of equal values is that value, so the
    // first draw fills the picture.
    EXPECT_EQ(px, Pixels(px.size(), first));
    EXPECT_EQ(p().random.State(), StateAfter(2332, 1L + w * h));  // one draw per drift
}

TEST_F(RandomFillsTest, NoColoursDrawNothing) {
    // A hand-made set can leave ColorCount at 0; nothing may divide by it.
    for (int function : {kPlasma, kStatic, kStreaks, kWaterfall}) {
        p().settings.ColorCount = 0;
        // The fill of 7 must survive in Plasma too, so it has to give up before it clears the
        // image.
        EXPECT_EQ(Draw(function, 8, 8, {}, 7), Pixels(64, 7)) << function;
    }
}

}  // namespace
}  // namespace pixloom::test
