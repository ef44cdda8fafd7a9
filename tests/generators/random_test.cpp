// Bubbles, Circles, Cuts, Meander, Noiz and Noiz2: panels, keys, stored sets and the
// pictures they make on small images.
#include <gtest/gtest.h>

#include "base/profile.h"

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/discs.h"
#include "support/shown_hash.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

enum Function { kBubbles = 16, kCircles = 17, kCuts = 18, kMeander = 19, kNoiz = 20, kNoiz2 = 21 };

// A small image of its own with a recording surface, handed straight to Generate.
struct Canvas {
    Canvas(int width, int height, uint8_t fill = 0)
        : w(width), h(height), px(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}
    uint8_t At(int c, int r) const {
        return px[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)];
    }
    int Count(uint8_t value) const {
        int n = 0;
        for (uint8_t v : px) n += v == value;
        return n;
    }
    int RgbPixels() const {
        int n = 0;
        for (const auto& q : surface.pixels) n += q.index < 0;
        return n;
    }
    int w, h;
    std::vector<uint8_t> px;
    RecordingSurface surface;
};

class RandomTest : public ::testing::Test {
protected:
    Program& p() { return t.p(); }
    // Closes the function that is open and opens fn.
    TableModule& Open(int fn) {
        CloseFunction(p(), p().settings.CurrentFunction);
        OpenFunction(p(), fn);
        auto* m = dynamic_cast<TableModule*>(p().Current());
        EXPECT_NE(m, nullptr);
        return *m;
    }
    void Set(std::string_view key, std::string_view value) { p().Current()->SetByKey(p(), key, value); }
    void Type(int slot, std::string text) { p().panel.SetText(slot, std::move(text)); }
    void Run(Canvas& c, int x0 = 0, int y0 = 0) {
        p().Current()->Generate(p(), &c.surface, c.px.data(), x0, y0, c.w, c.h);
    }
    // A few idle abort checks, then Escape.
    void EscapeAfter(int idle) {
        for (int i = 0; i < idle; ++i) t.host.input.push_back({});
        t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape, 0});
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int i = 0; i < p().panel.FieldCount(); ++i) out.push_back(p().panel.Text(i));
        return out;
    }
    TestProgram t;
};

// ---------------------------------------------------------------- panels, keys, sets

struct ModuleCase {
    int fn;
    std::vector<const char*> keys;     // script key of each field slot, "" for none
    std::vector<const char*> refused;  // keys that must change nothing
    const char* record;                // the record of the defaults
};

const std::vector<ModuleCase> kModules = {
    {kBubbles,
     {"seed", "COUNT", "", ""},
     {"Diameter", "Overlap", "Mode"},
     "213,20,0.10000,0.25000,0,0,232,2292,20,0"},
    {kCircles,
     {"Seed", "count", "", ""},
     {"Max_Diam", "Min_Diam", "Max Diam"},
     "213,20,0.10000,0.25000,0,0,232,2292,20,0"},
    {kCuts, {"SEED", "Count"}, {"Cell_Count", "Mode"}, "101,1000,0,0,232,2292,20,0"},
    {kMeander, {"seed", "count", "cell_count"}, {"Cell Count", "Diameter"}, "101,1000,0,0,232,2292,20,0"},
    {kNoiz,
     {"noise_seed", "OCTAVES", "nscale_x", "NScale_Y", "static_scale"},
     {"Seed", "Static"},
     "12,4,5.00000,5.00000,0.00000,0,0,232,2292,20,0"},
    {kNoiz2,
     {"Noise_Seed", "octaves", "nscale_x", "nscale_y", "power_1", "POWER_2", "", ""},
     {"NScale_X1", "NScale_Y1", "Power1"},
     "107,4,5.50000,3.50000,1.00000,1.00000,0,0,232,2292,20,0,0.00000"},
};

TEST_F(RandomTest, ScriptKeysReachExactlyTheirFields) {
    for (const ModuleCase& mc : kModules) {
        SCOPED_TRACE(mc.fn);
        Open(mc.fn);
        ASSERT_EQ(p().panel.FieldCount(), static_cast<int>(mc.keys.size()) + (mc.fn == kMeander ? 1 : 0));
        for (size_t slot = 0; slot < mc.keys.size(); ++slot) {
            if (!*mc.keys[slot]) continue;
            std::vector<std::string> expected = Texts();
            const bool real = p().panel.Slot(static_cast<int>(slot)).kind == SlotKind::RealField;
            expected[slot] = real ? "3.0" : "3";
            Set(mc.keys[slot], "3");
            EXPECT_EQ(Texts(), expected) << mc.keys[slot];
        }
        const std::vector<std::string> before = Texts();
        for (const char* key : mc.refused) Set(key, "9");
        EXPECT_EQ(Texts(), before);
        CloseFunction(p(), mc.fn);
    }
    // Noiz's Noise Seed and Octaves are the shared settings themselves.
    Open(kNoiz);
    Set("Noise_Seed", "33");
    Set("Octaves", "6");
    EXPECT_EQ(p().settings.NoiseSeed, 33);
    EXPECT_EQ(p().settings.Octaves, 6);
    // Noiz2's are its own.
    Open(kNoiz2);
    Set("Noise_Seed", "44");
    EXPECT_EQ(p().settings.NoiseSeed, 33);
    EXPECT_EQ(p().panel.Text(0), "44");
}

TEST_F(RandomTest, MeanderModeBoxAndItsScriptNames) {
    TableModule& m = Open(kMeander);
    const PanelModeBox& box = p().panel.modeBox;
    ASSERT_TRUE(box.present);
    EXPECT_EQ(box.items, (std::vector<std::string>{"Clear First", "Keep Image"}));
    EXPECT_EQ(box.selected, 1);
    EXPECT_EQ(p().panel.Slot(3).label, "Mode");
    Set("mode", "clear_first");
    EXPECT_EQ(m.Mode(), 0);
    EXPECT_EQ(box.selected, 0);
    Set("Mode", "Keep Image");  // only the underscore form is a script name
    EXPECT_EQ(m.Mode(), 0);
    Set("MODE", "KEEP_IMAGE");
    EXPECT_EQ(m.Mode(), 1);
}

TEST_F(RandomTest, RecordsOfTheDefaults) {
    for (const ModuleCase& mc : kModules) {
        TableModule& m = Open(mc.fn);
        EXPECT_EQ(m.FormatRecord(p()), mc.record) << mc.fn;
        CloseFunction(p(), mc.fn);
    }
}

struct LoadCase {
    int fn;
    std::vector<const char*> saved, later;  // panel texts before saving, and typed afterwards
    std::vector<bool> stored;
};

TEST_F(RandomTest, LoadingASetRestoresWhatTheRecordHoldsAndLeavesTheRest) {
    const std::vector<LoadCase> cases = {
        {kBubbles, {"31", "5", "0.5", "0.75"}, {"7", "8", "0.3", "0.2"}, {true, true, true, true}},
        {kCircles, {"31", "5", "0.5", "0.75"}, {"7", "8", "0.3", "0.2"}, {true, true, true, true}},
        {kCuts, {"-31", "5"}, {"7", "8"}, {true, true}},
        {kMeander, {"31", "5", "9"}, {"7", "8", "6"}, {true, true, false}},
        {kNoiz,
         {"31", "5", "1.5", "2.5", "0.25"},
         {"7", "8", "9.0", "8.0", "0.5"},
         {true, true, true, true, true}},
        {kNoiz2,
         {"31", "5", "1.5", "2.5", "0.25", "3.0", "4.0", "5.0"},
         {"7", "8", "9.0", "8.0", "0.5", "0.75", "1.25", "2.25"},
         {true, true, true, true, true, true, false, false}},
    };
    for (const LoadCase& lc : cases) {
        SCOPED_TRACE(lc.fn);
        TableModule& m = Open(lc.fn);
        for (size_t i = 0; i < lc.saved.size(); ++i) Type(static_cast<int>(i), lc.saved[i]);
        if (lc.fn == kMeander) p().panel.modeBox.selected = 0;
        p().settings.WaveType = 3;
        p().settings.PlotMode = 2;
        p().settings.PaletteSeed = -17;
        m.SaveSet(p(), "mine");

        for (size_t i = 0; i < lc.later.size(); ++i) Type(static_cast<int>(i), lc.later[i]);
        if (lc.fn == kMeander) p().panel.modeBox.selected = 1;
        m.ReadPanel(p());
        p().settings.WaveType = 0;
        p().settings.PlotMode = 0;
        p().settings.PaletteSeed = 5;
        const int16_t noiseSeed = p().settings.NoiseSeed;

        m.LoadSet(p(), "mine");
        for (size_t i = 0; i < lc.saved.size(); ++i)
            EXPECT_EQ(p().panel.Text(static_cast<int>(i)), lc.stored[i] ? lc.saved[i] : lc.later[i]) << i;
        EXPECT_EQ(p().settings.WaveType, 3);
        EXPECT_EQ(p().settings.PlotMode, 2);
        EXPECT_EQ(p().settings.PaletteSeed, -17);
        if (lc.fn == kMeander) {
            EXPECT_EQ(m.Mode(), 1);
        }
        if (lc.fn == kNoiz) {
            EXPECT_EQ(p().settings.NoiseSeed, 31);
        }
        // Noiz2's own seed is loaded; the shared one waits for its next generation.
        if (lc.fn == kNoiz2) {
            EXPECT_EQ(p().settings.NoiseSeed, noiseSeed);
        }
        CloseFunction(p(), lc.fn);
    }
}

// Noiz2's last record field belongs to no parameter: a value read from a set is
// written back unchanged by the next save.
TEST_F(RandomTest, Noiz2KeepsItsReservedRealAcrossLoadAndSave) {
    TableModule& m = Open(kNoiz2);
    ProfileWrite(p().settingsPath, "noise2", {{"edited", "107,4,5.5,3.5,1.0,1.0,0,0,232,2292,20,0,3.25"}});
    m.LoadSet(p(), "edited");
    m.SaveSet(p(), "again");
    EXPECT_EQ(ProfileReadString(p().settingsPath, "noise2", "again"),
              "107,4,5.50000,3.50000,1.00000,1.00000,0,0,232,2292,20,0,3.25000");
}

// ---------------------------------------------------------------- Bubbles and Circles

// What rendering must give, searched over every disc without any shortcut.
std::vector<uint8_t> NearestCoveringCentre(const GlobalSettings& g, const Discs& d, int w, int h) {
    std::vector<uint8_t> out;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const double u = static_cast<double>(c) / w, v = static_cast<double>(r) / h;
            double best = 10.0;
            int k = -1;
            for (int j = 0; j < d.Count(); ++j) {
                const double dist = std::sqrt((u - d.x[j]) * (u - d.x[j]) + (v - d.y[j]) * (v - d.y[j]));
                if (d.r[j] > dist && dist < best) best = dist, k = j;
            }
            out.push_back(k < 0 ? 0 : static_cast<uint8_t>(ScaleToIndex(g, 1 - best / d.r[k])));
        }
    return out;
}

std::vector<uint8_t> FirstCoveringDisc(const GlobalSettings& g, const Discs& d, int w, int h) {
    std::vector<uint8_t> out;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const double u = static_cast<double>(c) / w, v = static_cast<double>(r) / h;
            uint8_t value = 0;
            for (int j = 0; j < d.Count(); ++j) {
                const double dist = std::sqrt((u - d.x[j]) * (u - d.x[j]) + (v - d.y[j]) * (v - d.y[j]));
                if (d.r[j] > dist) {
                    value = static_cast<uint8_t>(ScaleToIndex(g, 1 - dist / d.r[j]));
                    break;
                }
            }
            out.push_back(value);
        }
    return out;
}

struct DiscCase {
    int fn;
    const char* seed;
    const char* count;
    const char* big;    // Diameter / Max Diam
    const char* small;  // Overlap / Min Diam
};

// Many small discs on a wide image: the rendered picture is exactly the brute-force
// answer (nearest covering centre for Bubbles, so overlapping discs meet along straight
// borders; first covering disc for Circles), whatever the number of cores.
TEST_F(RandomTest, DiscRenderingMatchesAFullSearch) {
    const DiscCase cases[] = {
        {kBubbles, "213", "20", "0.25", "0.1"},
        {kBubbles, "77", "300", "0.03", "0.01"},
        {kCircles, "213", "13", "0.25", "0.1"},  // 13 is as many as these fit
        {kCircles, "5", "300", "0.04", "0.005"},
        {kBubbles, "3", "40", "1000", "0"},  // every disc covers the whole image
        {kBubbles, "3", "3", "-0.5", "-1"},  // discs that cover nothing
        {kCircles, "5", "60", "0.5", "-1"},
    };
    for (const DiscCase& dc : cases) {
        SCOPED_TRACE(std::to_string(dc.fn) + " count " + dc.count);
        TableModule& m = Open(dc.fn);
        EscapeAfter(100000);  // a guard: these counts fit long before
        Type(0, dc.seed);
        Type(1, dc.count);
        Type(2, dc.big);
        Type(3, dc.small);
        Canvas c(96, 64);
        Run(c);

        Discs d;
        const DiscCanvas none{nullptr, 0, 0, c.w, c.h};
        if (dc.fn == kBubbles)
            PlaceBubbles(p(), none, m.Int(p(), 0), m.Int(p(), 1), m.Real(2), m.Real(3), d);
        else
            PlaceCircles(p(), none, m.Int(p(), 0), m.Int(p(), 1), m.Real(2), m.Real(3), d);
        ASSERT_EQ(d.Count(), m.Int(p(), 1));
        EXPECT_EQ(c.px, dc.fn == kBubbles ? NearestCoveringCentre(p().settings, d, c.w, c.h)
                                          : FirstCoveringDisc(p().settings, d, c.w, c.h));
        // One outline per disc after the first, in red = ColorCount, never in the image.
        EXPECT_GT(c.RgbPixels(), 0);
        EXPECT_LE(c.RgbPixels(), 100 * (d.Count() - 1));
        for (const auto& q : c.surface.pixels)
            if (q.index < 0) {
                EXPECT_TRUE(q.r == 232 && q.g == 0 && q.b == 0);
            }

        SetParallelThreads(1);
        Canvas single(96, 64);
        Run(single);
        SetParallelThreads(0);
        EXPECT_EQ(single.px, c.px);
        CloseFunction(p(), dc.fn);
    }
}

// The per-row list that rendering searches never leaves out a disc that covers a pixel
// of the row, whatever the radius: huge, infinite, not a number, negative, zero, the
// smallest there are, or just above a pixel's distance; and it keeps index order.
TEST(DiscRowsTest, NoCoveringDiscIsLeftOut) {
    const double inf = std::numeric_limits<double>::infinity();
    const double centres[] = {0.0, 1.0, 0.5, 1.0 / 32767, 32766.0 / 32767, 0.3};
    const double radii[] = {1e300,  inf,   std::nan(""), -1.0, -0.0,  0.0,      5e-324,
                            1e-160, 1e-10, 0.25,         0.6,  1e154, 1.34e154, 1.797e308};
    Discs d;
    for (double x : centres)
        for (double y : centres)
            for (double r : radii) d.Add(x, y, r);
    for (auto [w, h] : {std::pair{1, 1}, {7, 5}, {64, 40}, {33, 200}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Discs edge = d;  // radii just above, and exactly at, some pixels' distances
        for (double x : centres)
            for (int k = 0; k < 6; ++k) {
                const double u = static_cast<double>((k * 5) % w) / w,
                             v = static_cast<double>((k * 3) % h) / h;
                const double dist = std::sqrt((u - x) * (u - x) + (v - x) * (v - x));
                edge.Add(x, x, std::nextafter(dist, inf));
                edge.Add(x, x, dist);
            }
        std::vector<RowDisc> near;
        for (int r = 0; r < h; ++r) {
            const double v = static_cast<double>(r) / h;
            DiscsNearRow(edge, v, w, near);
            for (size_t i = 1; i < near.size(); ++i) ASSERT_LT(near[i - 1].index, near[i].index);
            for (int c = 0; c < w; ++c) {
                const double u = static_cast<double>(c) / w;
                size_t at = 0;
                for (int j = 0; j < edge.Count(); ++j) {
                    while (at < near.size() && near[at].index < j) ++at;
                    if (!(edge.r[j] > DiscDistance(edge, j, u, v))) continue;
                    ASSERT_TRUE(at < near.size() && near[at].index == j && near[at].first <= c &&
                                c <= near[at].last)
                        << "disc " << j << " radius " << edge.r[j] << " at column " << c << ", row " << r;
                }
            }
        }
    }
}

TEST_F(RandomTest, BubblesPlacementKeepsItsDistances) {
    Discs d;
    PlaceBubbles(p(), {nullptr, 0, 0, 64, 64}, 213, 40, 0.25, 0.1, d);
    ASSERT_EQ(d.Count(), 40);
    for (int i = 0; i < d.Count(); ++i) {
        EXPECT_EQ(d.r[i], 0.25);
        double gap = 0.25;
        for (int j = 0; j < i; ++j) {
            const double dist = DiscDistance(d, j, d.x[i], d.y[i]);
            EXPECT_GE(dist, 0.25 * 0.1);
            gap = std::min(gap, dist - 0.025);
        }
        if (i > 0) {
            EXPECT_GE(gap, 0.1);
        }
    }
}

TEST_F(RandomTest, CirclesNeverOverlapAndKeepTheirRadii) {
    Discs d;
    PlaceCircles(p(), {nullptr, 0, 0, 64, 64}, 213, 60, 0.25, 0.02, d);
    ASSERT_EQ(d.Count(), 60);
    for (int i = 1; i < d.Count(); ++i) {
        EXPECT_GE(d.r[i], 0.02);
        EXPECT_LE(d.r[i], 0.25);
    }
    for (int i = 0; i < d.Count(); ++i)
        for (int j = 0; j < i; ++j) EXPECT_GE(DiscDistance(d, j, d.x[i], d.y[i]), d.r[i] + d.r[j] - 1e-12);
}

// The outlines are scaled by the width on both axes, so on a wide image they stay round
// (while the rendered discs become ellipses), and they sit where the image is shown.
TEST_F(RandomTest, OutlinesStayRoundOnAWideImage) {
    for (bool bubbles : {true, false}) {
        SCOPED_TRACE(bubbles ? "Bubbles" : "Circles");
        RecordingSurface s;
        Discs d;
        const DiscCanvas canvas{&s, 3, 4, 64, 32};
        if (bubbles)
            PlaceBubbles(p(), canvas, 213, 2, 0.25, 0.1, d);
        else
            PlaceCircles(p(), canvas, 213, 2, 0.25, 0.1, d);
        ASSERT_EQ(d.Count(), 2);
        double low = 1e9, high = 0;
        for (const auto& q : s.pixels) {
            ASSERT_EQ(q.index, -1);
            const int cx = q.x - 3, cy = 32 - 1 - (q.y - 4);
            ASSERT_TRUE(cx >= 0 && cx < 64 && cy >= 0 && cy < 32);
            if (cx == 0 || cy == 0) continue;  // truncation toward zero folds -1..0 in here
            const double dist = std::hypot(cx + 0.5 - 64 * d.x[1], cy + 0.5 - 64 * d.y[1]);  // pixel centres
            low = std::min(low, dist);
            high = std::max(high, dist);
        }
        ASSERT_FALSE(s.pixels.empty());
        EXPECT_LE(high - low, 1.5);
        if (!bubbles) {
            EXPECT_NEAR((low + high) / 2, 64 * d.r[1], 0.75);
        }
    }
}

// Without memory for its working arrays a function says so and leaves the image alone.
TEST_F(RandomTest, NoMemoryForTheArraysLeavesTheImage) {
    p().images.allocationLimit = 100;
    for (int fn : {kBubbles, kCircles, kMeander}) {
        SCOPED_TRACE(fn);
        Open(fn);
        t.host.messages.clear();
        Canvas c(16, 16, 9);
        Run(c);
        EXPECT_EQ(c.Count(9), 256);
        EXPECT_TRUE(c.surface.pixels.empty() && c.surface.rects.empty());
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].text, "Memory allocation error");
        EXPECT_EQ(t.host.messages[0].caption, "Error");
    }
}

// Count 1 (and anything below) renders the first disc alone, without an outline, its
// centre in the upper quarter of both axes.
TEST_F(RandomTest, ASingleDiscSitsInTheUpperQuarter) {
    for (int fn : {kBubbles, kCircles}) {
        std::vector<uint8_t> first;
        for (const char* count : {"1", "0", "-4"}) {
            SCOPED_TRACE(std::to_string(fn) + " count " + count);
            Open(fn);
            Type(0, "5");  // a seed whose first circle is wide enough to see
            Type(1, count);
            Canvas c(40, 40);
            Run(c);
            EXPECT_EQ(c.RgbPixels(), 0);
            if (first.empty()) first = c.px;
            EXPECT_EQ(c.px, first);
            // The brightest pixel is the one nearest the centre.
            int peak = 0;
            for (int i = 1; i < 40 * 40; ++i)
                if (c.px[i] > c.px[peak]) peak = i;
            EXPECT_GT(c.px[peak], 0);
            EXPECT_GE(peak % 40, 19);
            EXPECT_GE(peak / 40, 19);
            CloseFunction(p(), fn);
        }
    }
}

// Uncovered pixels are plotted with 0, so the plot mode still works on them.
TEST_F(RandomTest, UncoveredPixelsArePlottedWithZero) {
    for (int fn : {kBubbles, kCircles}) {
        SCOPED_TRACE(fn);
        Open(fn);
        Type(2, "0.1");
        Type(3, "0.05");
        Canvas plain(48, 32);
        Run(plain);
        p().settings.PlotMode = 2;  // Mix 50%
        Canvas mixed(48, 32, 100);
        Run(mixed);
        p().settings.PlotMode = 0;
        int uncovered = 0;
        for (size_t i = 0; i < plain.px.size(); ++i) {
            EXPECT_EQ(mixed.px[i], (100 + plain.px[i] + 1) / 2);
            uncovered += plain.px[i] == 0;
        }
        EXPECT_GT(uncovered, 0);
        CloseFunction(p(), fn);
    }
}

// A Count that can never be fitted (Diameter below Overlap rejects every candidate)
// keeps placing until the user stops it; then the discs so far are rendered.
TEST_F(RandomTest, UnfittableCountRunsUntilStopped) {
    Open(kBubbles);
    Type(2, "0.05");
    Type(3, "0.1");
    EscapeAfter(500);
    Canvas c(32, 32);
    Run(c);
    EXPECT_EQ(t.host.input.size(), 0u);
    EXPECT_EQ(t.host.inputChecks.size(), 501u + 32u);  // 501 candidates, then one per row
    EXPECT_EQ(c.RgbPixels(), 0);
    EXPECT_GT(32 * 32 - c.Count(0), 0);  // the first disc
}

// A stop during placement ends it and the discs so far are rendered to the last row;
// the generation as a whole still ends as stopped, though the rendering's checks found
// no key, so a script or loop around it ends too.
TEST_F(RandomTest, AStopInPlacementRendersAndTheGenerationEndsStopped) {
    for (int fn : {kBubbles, kCircles}) {
        Open(fn);
        if (fn == kBubbles) {  // Diameter below Overlap: no candidate fits
            Type(2, "0.05");
            Type(3, "0.1");
        }
        AllocateImage(p(), 32, 24);
        t.host.events.clear();
        EscapeAfter(3);
        GenerateRequest(p());
        EXPECT_TRUE(p().settings.AbortRequested) << fn;
        ASSERT_FALSE(t.host.events.empty());
        EXPECT_EQ(t.host.events.back().kind, 'E');
        EXPECT_EQ(t.host.events.back().a, 1) << fn;
        int lastRow = -1;
        for (const RecordingHost::Event& e : t.host.events)
            if (e.kind == 'R') lastRow = std::max(lastRow, e.b);
        EXPECT_EQ(lastRow, 23) << fn;
    }
}

// Without a buffer nothing is drawn, and without a surface PlotPixel stores nothing;
// either way every random number is drawn and every abort check made as in a full run,
// so what the shared generator gives next does not depend on it.
TEST_F(RandomTest, NoBufferOrNoSurfaceStillDrawsTheSameNumbers) {
    struct Case {
        int fn;
        std::vector<std::pair<const char*, const char*>> keys;
    };
    const Case cases[] = {
        {kBubbles, {{"Count", "12"}}},
        {kCircles, {{"Count", "9"}}},
        {kCuts, {{"Count", "30"}}},
        {kMeander, {{"Count", "25"}, {"Cell_Count", "4"}, {"Mode", "Clear_First"}}},
        {kNoiz, {{"Static_Scale", "0.5"}}},
        {kNoiz2, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fn);
        Open(k.fn);
        for (auto [key, value] : k.keys) Set(key, value);
        Canvas full(24, 16, 40);
        t.host.inputChecks.clear();
        Run(full);
        const uint32_t state = p().random.State();
        const size_t checks = t.host.inputChecks.size();

        Canvas blind(24, 16, 40);
        t.host.inputChecks.clear();
        p().random.Seed(999);
        p().Current()->Generate(p(), &blind.surface, nullptr, 0, 0, 24, 16);
        EXPECT_TRUE(blind.surface.pixels.empty() && blind.surface.rects.empty());
        EXPECT_EQ(p().random.State(), state);
        EXPECT_EQ(t.host.inputChecks.size(), checks);

        // Only the direct writes of Cuts and of Meander's clearing reach the image.
        Canvas unseen(24, 16, 40);
        t.host.inputChecks.clear();
        p().random.Seed(999);
        p().Current()->Generate(p(), nullptr, unseen.px.data(), 0, 0, 24, 16);
        EXPECT_EQ(p().random.State(), state);
        EXPECT_EQ(t.host.inputChecks.size(), checks);
        if (k.fn == kCuts) {
            EXPECT_EQ(unseen.px, full.px);
        } else {
            EXPECT_EQ(unseen.Count(k.fn == kMeander ? 0 : 40), 24 * 16);
        }
        CloseFunction(p(), k.fn);
    }
}

// ---------------------------------------------------------------- Cuts

TEST_F(RandomTest, CutsWithoutCutsIsFlatGrey) {
    Open(kCuts);
    Set("Count", "0");
    Canvas c(20, 12, 7);
    Run(c);
    EXPECT_EQ(c.Count(128), 20 * 12);
    EXPECT_TRUE(c.surface.pixels.empty());
}

TEST_F(RandomTest, CutsBelowFourByFourLeavesTheImage) {
    Open(kCuts);
    for (auto [w, h] : {std::pair{3, 10}, {10, 3}, {1, 1}}) {
        Canvas c(w, h, 9);
        Run(c);
        EXPECT_EQ(c.Count(9), w * h);
        EXPECT_TRUE(c.surface.pixels.empty());
    }
}

// Every change shows on the surface at once (offset and flipped as the image is shown),
// steps by 1..8 either way with an 8-bit wrap, and is then held to the palette's top.
// A small image with many cuts pushes pixels past 0, so the wrap is seen.
TEST_F(RandomTest, CutsStepsWrapAndStopAtThePaletteTop) {
    for (int colors : {232, 256}) {
        SCOPED_TRACE(colors);
        p().settings.ColorCount = static_cast<int16_t>(colors);
        Open(kCuts);
        Set("Count", "6000");
        Set("Seed", "9");
        Canvas c(16, 12);
        Run(c, 5, 3);
        std::map<std::pair<int, int>, int> shown;
        bool wrapped = false, threeMinusEight = false;
        for (const auto& q : c.surface.pixels) {
            const int column = q.x - 5, row = 3 + 12 - 1 - q.y;
            ASSERT_TRUE(column >= 0 && column < 16 && row >= 0 && row < 12);
            auto [it, fresh] = shown.try_emplace({column, row}, 128);
            const int old = it->second, now = q.index;
            bool reachable = false;
            for (int step = -8; step <= 8; ++step)
                if (step != 0) reachable |= std::min((old + step + 256) % 256, colors - 1) == now;
            EXPECT_TRUE(reachable) << old << " -> " << now;
            wrapped |= old < 8 && now == colors - 1 && colors == 232;
            threeMinusEight |= old == 3 && now == 251;
            it->second = now;
        }
        for (const auto& [place, value] : shown) EXPECT_EQ(c.At(place.first, place.second), value);
        EXPECT_TRUE(colors == 232 ? wrapped : threeMinusEight);
        // The image is written directly: the plot mode changes nothing. A surface that
        // shows nothing gets the same picture.
        p().settings.PlotMode = 4;
        Canvas xored(16, 12);
        NullSurface quiet;
        p().Current()->Generate(p(), &quiet, xored.px.data(), 0, 0, 16, 12);
        p().settings.PlotMode = 0;
        EXPECT_EQ(xored.px, c.px);
        CloseFunction(p(), kCuts);
    }
}

// Cuts as its steps read, one pixel after another: the image, every pixel shown in
// order (folded into a hash) and where the shared generator ends.
struct CutsResult {
    std::vector<uint8_t> px;
    uint64_t shown = kShownHashStart;
    size_t shownCount = 0;
    uint32_t state = 0;
};

void Fold(CutsResult& out, int x, int y, int index) {
    out.shown = FoldShown(out.shown, x, y, index);
    ++out.shownCount;
}

CutsResult ReferenceCuts(int seed, int count, int colors, int w, int h, int x0, int y0) {
    CutsResult out;
    out.px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 128);
    SharedRandom random;
    random.Seed(seed);
    for (int cut = 0; cut < count; ++cut) {
        const int sign = random.Next() % 1000 < 500 ? -1 : 1;
        const int amount = random.Next() % 8 + 1;
        const double flip = random.Next() % 1000 < 500 ? 1.0 : -1.0;
        const int freq = random.Next() % 3 + 1;
        const double amp = (random.Next() / 32767.0 + 0.5) * 10.0;
        auto change = [&](int column, int row) {
            uint8_t& cell =
                out.px[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)];
            int v = (cell + sign * amount) % 256;
            if (v < 0) v += 256;
            if (v > colors - 1) v = colors - 1;
            cell = static_cast<uint8_t>(v);
            Fold(out, x0 + column, y0 + h - 1 - row, cell);
        };
        const bool rows = random.Next() % 1000 < 500;
        const int n = rows ? w : h, across = rows ? h : w;
        const int a0 = (random.Next() % n) * 2;
        random.Next();
        const int width = random.Next() % (n / 4);
        const int base = a0 % (n - 1);
        for (int i = 0; i < across; ++i) {
            const int off =
                static_cast<int>(std::sin(static_cast<double>(i) / across * 6.283185307 * freq) * flip * amp);
            for (int j = base + off; j < base + off + width; ++j) {
                const int wrapped = ((j % n) + n) % n;
                if (rows)
                    change(wrapped, i);
                else
                    change(i, wrapped);
            }
        }
    }
    out.state = random.State();
    return out;
}

class HashingSurface final : public Surface {
public:
    void SetPixelIndex(int x, int y, uint8_t index) override { Fold(seen, x, y, index); }
    CutsResult seen;
};

// The image, the order in which a watching surface sees the changes, and the shared
// generator's state all follow the steps exactly, on a surface that shows nothing or
// none at all as well, from the smallest image up to the widest and tallest.
TEST_F(RandomTest, CutsFollowTheirStepsInEveryMode) {
    struct Case {
        int w, h, seed, count, colors;
    };
    const Case cases[] = {
        {4, 4, 101, 200, 232},     {5, 9, 7, 300, 232},    {16, 12, 9, 2000, 20},  {61, 37, -3, 400, 256},
        {640, 8, 31000, 150, 232}, {8, 300, 12, 150, 232}, {32767, 4, 5, 40, 232}, {4, 32767, 6, 40, 232},
    };
    Open(kCuts);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
        p().settings.ColorCount = static_cast<int16_t>(k.colors);
        Set("Seed", std::to_string(k.seed));
        Set("Count", std::to_string(k.count));
        const CutsResult expected = ReferenceCuts(k.seed, k.count, k.colors, k.w, k.h, 3, 2);
        const size_t size = static_cast<size_t>(k.w) * static_cast<size_t>(k.h);

        HashingSurface watching;
        std::vector<uint8_t> px(size, 77);
        t.host.inputChecks.clear();
        p().Current()->Generate(p(), &watching, px.data(), 3, 2, k.w, k.h);
        EXPECT_EQ(px, expected.px);
        EXPECT_EQ(watching.seen.shownCount, expected.shownCount);
        EXPECT_EQ(watching.seen.shown, expected.shown);
        EXPECT_EQ(p().random.State(), expected.state);
        EXPECT_EQ(t.host.inputChecks.size(), static_cast<size_t>(k.count));

        NullSurface quiet;
        for (Surface* s : {static_cast<Surface*>(&quiet), static_cast<Surface*>(nullptr)}) {
            std::vector<uint8_t> other(size, 77);
            p().Current()->Generate(p(), s, other.data(), 3, 2, k.w, k.h);
            EXPECT_EQ(other, expected.px);
            EXPECT_EQ(p().random.State(), expected.state);
        }
    }
    // An abort ends the cuts after the one in progress.
    p().settings.ColorCount = 232;
    Set("Seed", "44");
    Set("Count", "500");
    EscapeAfter(9);
    Canvas stopped(30, 20);
    Run(stopped);
    EXPECT_EQ(stopped.px, ReferenceCuts(44, 10, 232, 30, 20, 0, 0).px);
}

// ---------------------------------------------------------------- Meander

// A seed whose first walker starts where `start` wants and makes the first step `step`
// wants, on a w x h image.
int FindSeed(int w, int h, bool (*fits)(int x, int y, int dx, int dy, int w, int h)) {
    for (int seed = 0; seed < 65536; ++seed) {
        SharedRandom r;
        r.Seed(seed);
        const int x = r.Next() % w, y = r.Next() % h;
        const int dx = r.Next() % 3 - 1, dy = r.Next() % 3 - 1;
        if (fits(x, y, dx, dy, w, h)) return seed;
    }
    return -1;
}

TEST_F(RandomTest, MeanderSingleStepsWrapAroundTheEdges) {
    struct Case {
        bool (*fits)(int, int, int, int, int, int);
        int column, row;  // where the pixel lands; -1: the start plus the step
    };
    const Case cases[] = {
        {[](int x, int, int dx, int dy, int, int) { return x == 0 && dx == -1 && dy == 0; }, 19, -1},
        {[](int x, int, int dx, int dy, int w, int) { return x == w - 1 && dx == 1 && dy == 0; }, 0, -1},
        {[](int, int y, int dx, int dy, int, int) { return y == 0 && dy == -1 && dx == 0; }, -1, 9},
        {[](int, int y, int dx, int dy, int, int h) { return y == h - 1 && dy == 1 && dx == 0; }, -1, 0},
        {[](int x, int y, int dx, int dy, int w, int h) {
             return x > 0 && y > 0 && x < w - 1 && y < h - 1 && dx == 1 && dy == -1;
         },
         -1, -1},
    };
    Open(kMeander);
    Set("Cell_Count", "1");
    Set("Count", "1");
    for (const Case& k : cases) {
        const int seed = FindSeed(20, 10, k.fits);
        ASSERT_GE(seed, 0);
        SharedRandom r;
        r.Seed(seed);
        const int x = r.Next() % 20, y = r.Next() % 10;
        const int dx = r.Next() % 3 - 1, dy = r.Next() % 3 - 1;
        Set("Seed", std::to_string(seed));
        Canvas c(20, 10);
        Run(c);
        EXPECT_EQ(c.Count(1), 1) << seed;
        EXPECT_EQ(c.Count(0), 199) << seed;
        EXPECT_EQ(c.At(k.column >= 0 ? k.column : x + dx, k.row >= 0 ? k.row : y + dy), 1) << seed;
    }
}

// On a single pixel every visit lands on the same place: Normal mode holds the count at
// the palette's top, and only with 256 colours does it wrap from 255 to 0.
TEST_F(RandomTest, MeanderVisitsClampOrWrap) {
    struct Case {
        int colors, steps, expected;
    };
    const Case cases[] = {{232, 231, 231}, {232, 400, 231}, {256, 255, 255}, {256, 256, 0}, {256, 300, 44}};
    Open(kMeander);
    Set("Cell_Count", "1");
    for (const Case& k : cases) {
        p().settings.ColorCount = static_cast<int16_t>(k.colors);
        Set("Count", std::to_string(k.steps));
        Canvas c(1, 1);
        Run(c);
        EXPECT_EQ(c.px[0], k.expected) << k.colors << " " << k.steps;
    }
}

// Every visit raises a pixel by one, one abort check per step; Escape stops after the
// step in progress.
TEST_F(RandomTest, MeanderCountsItsVisitsAndStops) {
    Open(kMeander);
    Set("Cell_Count", "5");
    Set("Count", "40");
    Canvas all(32, 32);
    Run(all);
    int sum = 0;
    for (uint8_t v : all.px) sum += v;
    EXPECT_EQ(sum, 200);
    EXPECT_EQ(all.surface.pixels.size(), 200u);
    EXPECT_EQ(t.host.inputChecks.size(), 40u);

    EscapeAfter(2);
    Canvas stopped(32, 32);
    Run(stopped);
    sum = 0;
    for (uint8_t v : stopped.px) sum += v;
    EXPECT_EQ(sum, 15);
}

TEST_F(RandomTest, MeanderClearFirstAndKeepImage) {
    struct Case {
        const char* mode;
        const char* cells;
        bool cleared;
    };
    const Case cases[] = {{"Clear_First", "3", true},
                          {"Clear_First", "0", true},
                          {"Keep_Image", "3", false},
                          {"Keep_Image", "-2", false}};
    Open(kMeander);
    Set("Count", "0");
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + k.cells);
        Set("Mode", k.mode);
        Set("Cell_Count", k.cells);
        Canvas c(8, 6, 50);
        Run(c, 4, 2);
        EXPECT_EQ(c.Count(k.cleared ? 0 : 50), 48);
        ASSERT_EQ(c.surface.rects.size(), k.cleared ? 1u : 0u);
        if (k.cleared) {
            const auto& rect = c.surface.rects[0];
            EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom, rect.index}),
                      std::vector<int>({4, 2, 12, 8, 0}));
        }
    }
    // With no screen the image is still cleared.
    Set("Mode", "Clear_First");
    Canvas c(8, 6, 50);
    p().Current()->Generate(p(), nullptr, c.px.data(), 0, 0, 8, 6);
    EXPECT_EQ(c.Count(0), 48);
}

// ---------------------------------------------------------------- Noiz and Noiz2

uint32_t StateAfter(int seed, int draws) {
    SharedRandom r;
    r.Seed(seed);
    for (int i = 0; i < draws; ++i) r.Next();
    return r.State();
}

// Without static Noiz draws nothing beyond the noise's own shuffle, so other seeds do
// not matter; with it, one number per pixel moves each pixel toward the top.
TEST_F(RandomTest, NoizStaticIsTheOnlyRandomness) {
    Open(kNoiz);
    Set("Noise_Seed", "12");
    Canvas plain(24, 16);
    Run(plain);
    EXPECT_EQ(p().random.State(), StateAfter(12, 4096));
    p().random.Seed(999);
    Canvas again(24, 16);
    Run(again);
    EXPECT_EQ(again.px, plain.px);

    Set("Static_Scale", "1");
    Canvas sprinkled(24, 16);
    Run(sprinkled);
    EXPECT_EQ(p().random.State(), StateAfter(12, 4096 + 24 * 16));
    bool moved = false;
    for (size_t i = 0; i < plain.px.size(); ++i) {
        EXPECT_GE(sprinkled.px[i], plain.px[i]);
        EXPECT_LE(sprinkled.px[i], 231);
        moved |= sprinkled.px[i] > plain.px[i];
    }
    EXPECT_TRUE(moved);

    SetParallelThreads(1);
    Canvas single(24, 16);
    Run(single);
    SetParallelThreads(0);
    EXPECT_EQ(single.px, sprinkled.px);
}

// At (0, 0) every octave of the noise shares one corner hash: with NoiseSeed 12 and
// four octaves the noise there is 1.875 * |0.5 * C[106]|, about 0.45312, so Noiz shows
// trunc(231 * 0.45312) = 104 and Noiz2 without its second field trunc(231 * (0.5 +
// 0.54688 / 2)) = 178; both lie far from a rounding edge. The row pool changes nothing.
TEST_F(RandomTest, NoiseCornerValuesAndTheRowPool) {
    struct Case {
        int fn;
        std::vector<std::pair<const char*, const char*>> keys;
        int corner;
    };
    const Case cases[] = {
        {kNoiz, {{"Noise_Seed", "12"}, {"Octaves", "4"}}, 104},
        {kNoiz2, {{"Noise_Seed", "12"}, {"Octaves", "4"}, {"Power_2", "0"}}, 178},
        {kNoiz2, {}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fn);
        Open(k.fn);
        for (auto [key, value] : k.keys) Set(key, value);
        Canvas pooled(200, 150);
        Run(pooled);
        if (k.corner >= 0) {
            EXPECT_EQ(pooled.At(0, 0), k.corner);
        }
        EXPECT_GT(std::set<uint8_t>(pooled.px.begin(), pooled.px.end()).size(), 40u);
        SetParallelThreads(1);
        Canvas single(200, 150);
        Run(single);
        SetParallelThreads(0);
        EXPECT_EQ(single.px, pooled.px);
    }
}

TEST_F(RandomTest, Noiz2WithoutPowersIsFlatMidGrey) {
    Open(kNoiz2);
    for (auto [p1, p2] : {std::pair{"0", "0"}, {"-1.5", "0"}, {"0", "-3"}}) {
        Set("Power_1", p1);
        Set("Power_2", p2);
        GenerateRequest(p());
        const PixelBuffer& image = p().images.image;
        int flat = 0;
        for (uint8_t v : image.pixels) flat += v == 115;
        EXPECT_EQ(flat, 320 * 200) << p1 << " " << p2;
    }
}

// Noiz2 skips pow for its default powers of 1, which is sound only while the
// library's pow returns its base unchanged for an exponent of 1: every sign, zeros,
// subnormals, the largest values, infinities, and any bits at all; a NaN stays a NaN.
TEST(Noiz2Power, PowOfOneReturnsTheBaseItself) {
    volatile double one = 1.0;  // the exponent as a field hands it over, not folded
    const auto check = [&](double a) {
        const double p = std::pow(a, one);
        if (std::isnan(a)) return std::isnan(p);
        return std::bit_cast<uint64_t>(p) == std::bit_cast<uint64_t>(a);
    };
    using L = std::numeric_limits<double>;
    for (const double a : {0.0, -0.0, 1.0, -1.0, 0.5, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0),
                           L::min(), L::denorm_min(), -L::denorm_min(), L::max(), -L::max(), L::infinity(),
                           -L::infinity(), L::quiet_NaN(), -L::quiet_NaN()})
        EXPECT_TRUE(check(a)) << std::hexfloat << a;
    uint64_t state = 0x2545F4914F6CDD1Dull;
    int differing = 0;
    for (int i = 0; i < 1 << 20; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Any bits, then subnormals, then values in 0..1 as the noise leaves them.
        const double a = i % 3 == 0   ? std::bit_cast<double>(state)
                         : i % 3 == 1 ? std::bit_cast<double>(state & 0x800FFFFFFFFFFFFFull)
                                      : static_cast<double>(state >> 11) * 0x1p-53;
        if (!check(a) && ++differing <= 3) ADD_FAILURE() << std::hexfloat << a;
    }
    EXPECT_EQ(differing, 0);
}

// Every pixel is the formula on the two noise fields, with the default powers of 1
// as with others; an odd width leaves a last column on its own.
TEST_F(RandomTest, Noiz2PixelsFollowItsFormula) {
    Open(kNoiz2);
    for (auto [p1, p2] : {std::pair{1.0, 1.0}, {1.5, 0.7}, {1.0, 2.0}}) {
        Set("Power_1", std::to_string(p1));
        Set("Power_2", std::to_string(p2));
        Canvas c(37, 23);
        Run(c);
        int wrong = 0;
        for (int r = 0; r < c.h; ++r)
            for (int col = 0; col < c.w; ++col) {
                const double u = static_cast<double>(col) / c.w, v = static_cast<double>(r) / c.h;
                const double a = std::pow(1 - FractalNoise(p().noise, 4, u * 5.5, v * 3.5), p1);
                const double b =
                    std::pow(1 - FractalNoise(p().noise, 4, (v + 3.5) * 6.0, (u + 5.5) * 8.5), p2);
                const int16_t expected = ScaleToIndex(p().settings, 0.5 + a / 2 - b / 2);
                if (c.At(col, r) != static_cast<uint8_t>(expected) && ++wrong <= 3)
                    ADD_FAILURE() << p1 << " " << p2 << " at " << col << "," << r;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RandomTest, Noiz2HandsItsSeedToTheSharedNoise) {
    Open(kNoiz2);
    Set("Noise_Seed", "107");
    Set("Octaves", "3");
    EXPECT_EQ(p().settings.NoiseSeed, 12);
    Canvas c(8, 8);
    Run(c);
    EXPECT_EQ(p().settings.NoiseSeed, 107);
    EXPECT_EQ(p().settings.Octaves, 3);
    EXPECT_EQ(p().random.State(), StateAfter(107, 4096));
    // The Noiz panel now shows them.
    Open(kNoiz);
    EXPECT_EQ(p().panel.Text(0), "107");
    EXPECT_EQ(p().panel.Text(1), "3");
}

}  // namespace
}  // namespace pixloom::test
