// The functions that spread their random fills, cuts and discs over several cores,
// against one-core loops written out as their steps read: the image, every pixel a
// watching surface is shown (in order), the abort checks and where the shared
// generator ends, for a table of sizes, plot modes and a stop at a chosen line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/int16.h"
#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/plot_pixel.h"
#include "program/generate_rows.h"
#include "program/table_module.h"
#include "generators/discs.h"
#include "support/shown_hash.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Every pixel shown, folded in order into a hash.
class HashingSurface final : public Surface {
public:
    void SetPixelIndex(int x, int y, uint8_t index) override {
        hash = FoldShown(hash, x, y, index);
        ++count;
    }
    uint64_t hash = kShownHashStart;
    size_t count = 0;
};

// The index of the first byte that differs, -1 when none does (and the sizes agree).
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return static_cast<long>(std::min(a.size(), b.size()));
    const auto m = std::mismatch(a.begin(), a.end(), b.begin());
    return m.first == a.end() ? -1 : m.first - a.begin();
}

struct Outcome {
    std::vector<uint8_t> px;
    uint64_t shown = 0;
    size_t shownCount = 0;
    size_t checks = 0;
    std::vector<std::array<int, 3>> rows;  // the rows reported, in order
    uint32_t state = 0;
    bool operator==(const Outcome&) const = default;
};

// The parameters the references read.
struct Params {
    int seed = 50, grain = 10, fade = 0, mode = 0;
};

// ------------------------------------------------ one-core loops, step by step

struct Reference {
    Program& p;
    Surface* s;
    uint8_t* px;
    int w, h;
    void Plot(int c, int r, int v) const {
        PlotPixel(p.settings, s, px, 3, 2, c, r, h, w, static_cast<int16_t>(v));
    }
    int Colors() const { return p.settings.ColorCount; }
    int Random() const { return p.random.Next(); }
    int Clamp(int v) const { return std::clamp(v, 0, std::max(0, Colors() - 1)); }
};

void StaticSteps(const Reference& f, const Params& k) {
    f.p.random.Seed(k.seed);
    for (int r = 0; r < f.h; ++r) {
        for (int c = 0; c < f.w; ++c) f.Plot(c, r, f.Random() % f.Colors());
        ReportRows(f.p, r, r);
        if (AbortCheck(f.p)) return;
    }
}

void StreaksSteps(const Reference& f, const Params& k) {
    f.p.random.Seed(k.seed);
    const int g = k.grain > 0 ? k.grain : 1;
    auto drift = [&](int v) {
        if (f.Random() % 1000 < 500 - k.fade)
            v = Wrap16(v - f.Random() % g);
        else
            v = Wrap16(v + f.Random() % g);
        return f.Clamp(v);
    };
    std::vector<int> line(static_cast<size_t>(std::max(f.w, f.h)));
    for (int i = 0; i < (k.mode == 1 ? f.h : f.w); ++i)
        line[static_cast<size_t>(i)] = f.Random() % f.Colors();
    int* v = line.data();
    const int w = f.w, h = f.h;
    if (k.mode == 1) {
        for (int c = 0; c < w; ++c) {
            for (int r = 0; r < h; ++r) {
                f.Plot(c, r, v[r]);
                v[r] = drift(v[r]);
            }
            ReportRows(f.p, 0, h - 1, (c + 1) * h / w);
            if (AbortCheck(f.p)) return;
        }
        return;
    }
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            f.Plot(c, r, v[c]);
            if (k.mode == 0) v[c] = drift(v[c]);
        }
        if (k.mode == 2) {
            for (int c = 1; c < w; ++c) v[c - 1] = drift(v[c]);
            v[w - 1] = f.Random() % f.Colors();
        } else if (k.mode == 3) {
            for (int c = w - 2; c >= 0; --c) v[c + 1] = drift(v[c]);
            v[0] = f.Random() % f.Colors();
        }
        ReportRows(f.p, r, r);
        if (AbortCheck(f.p)) return;
    }
}

void WaterfallSteps(const Reference& f, const Params& k) {
    f.p.random.Seed(k.seed);
    auto drift = [&](int v) {
        v = Wrap16(f.Random() % 1000 < 500 - k.fade ? v - k.grain : v + k.grain);
        return f.Clamp(v);
    };
    const int w = f.w;
    std::vector<int> prev(static_cast<size_t>(w)), cur(static_cast<size_t>(w));
    int v = f.Random() % f.Colors();
    for (int c = 0; c < w; ++c) {
        prev[static_cast<size_t>(c)] = v;
        v = drift(v);
        f.Plot(c, 0, v);
    }
    for (int r = 1; r < f.h; ++r) {
        for (int c = 0; c < w; ++c) {
            const size_t i = static_cast<size_t>(c);
            int base;
            if (w == 1)
                base = prev[0];
            else if (c == 0)
                base = Wrap16(prev[0] + prev[1]) / 2;
            else if (c == w - 1)
                base = Wrap16(prev[i - 1] + prev[i]) / 2;
            else
                base = Wrap16(prev[i - 1] + prev[i] + prev[i + 1]) / 3;
            cur[i] = drift(base);
            f.Plot(c, r, cur[i]);
        }
        prev = cur;
        ReportRows(f.p, r == 1 ? 0 : r, r);
        if (AbortCheck(f.p)) return;
    }
}

// Circles' placement as it reads: each candidate searched against every disc.
void PlaceCirclesPlainly(Program& p, const DiscCanvas& canvas, int16_t seed, int count, double maxDiam,
                         double minDiam, Discs& discs) {
    p.random.Seed(seed);
    for (int i = 0; i < 10; ++i) p.random.Next();
    const double x0 = p.random.Next() / 32767.0 / 2 + 0.5;
    const double y0 = p.random.Next() / 32767.0 / 2 + 0.5;
    discs.Add(x0, y0, p.random.Next() / 32767.0 * (minDiam + maxDiam) / 2);
    while (discs.Count() < count) {
        const double x = p.random.Next() / 32767.0;
        const double y = p.random.Next() / 32767.0;
        double gap = maxDiam;
        bool rejected = false;
        for (int j = 0; j < discs.Count() && !rejected; ++j) {
            const double d = DiscDistance(discs, j, x, y), rj = discs.r[static_cast<size_t>(j)];
            rejected = rj > d;
            gap = std::min(gap, d - rj);
        }
        if (!rejected && !(gap < minDiam)) {
            discs.Add(x, y, gap);
            DrawDiscOutline(p.settings, canvas, x, y, gap);
        }
        if (AbortCheck(p)) break;
    }
}

void CirclesSteps(const Reference& f, const Params& k, double maxDiam, double minDiam) {
    Discs d;
    d.x.reserve(static_cast<size_t>(k.grain));
    PlaceCirclesPlainly(f.p, {f.px ? f.s : nullptr, 3, 2, f.w, f.h}, static_cast<int16_t>(k.seed), k.grain,
                        maxDiam, minDiam, d);
    int remembered = -1;
    for (int r = 0; r < f.h; ++r) {
        const double v = static_cast<double>(r) / f.h;
        for (int c = 0; c < f.w; ++c) {
            const double u = static_cast<double>(c) / f.w;
            if (remembered >= 0 &&
                !(d.r[static_cast<size_t>(remembered)] > DiscDistance(d, remembered, u, v)))
                remembered = -1;
            for (int j = 0; remembered < 0 && j < d.Count(); ++j)
                if (d.r[static_cast<size_t>(j)] > DiscDistance(d, j, u, v)) remembered = j;
            f.Plot(c, r,
                   remembered < 0
                       ? 0
                       : ScaleToIndex(f.p.settings, 1.0 - DiscDistance(d, remembered, u, v) /
                                                              d.r[static_cast<size_t>(remembered)]));
        }
        ReportRows(f.p, r, r);
        if (AbortCheck(f.p)) return;
    }
}

// ------------------------------------------------ the comparison

struct ParallelTest : ::testing::Test {
    ~ParallelTest() override { SetParallelThreads(0); }
    Program& p() { return t.p(); }

    void Open(int function, const Params& k) {
        CloseFunction(p(), p().settings.CurrentFunction);
        OpenFunction(p(), function);
        FunctionModule& m = *p().Current();
        m.SetByKey(p(), "Seed", std::to_string(k.seed));
        m.SetByKey(p(), "Grain", std::to_string(k.grain));
        m.SetByKey(p(), "Fade", std::to_string(k.fade));
        static const char* const kModes[] = {"Vertical", "Horizontal", "Diagonal_1", "Diagonal_2"};
        m.SetByKey(p(), "Mode", kModes[k.mode]);
    }
    // The old pixels: a pattern, so that every plot mode has something to combine with.
    static std::vector<uint8_t> Old(int w, int h) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>((i * 37 + i / 7) % 251);
        return px;
    }
    // One run, either of the module or of the reference, stopped after `stopAfter`
    // idle checks (negative: never), watched or not.
    template <typename Run>
    Outcome Once(int w, int h, int stopAfter, bool watched, Run&& run) {
        t.host.input.clear();
        if (stopAfter >= 0) {
            for (int i = 0; i < stopAfter; ++i) t.host.input.push_back({});
            t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape, 0});
        }
        t.host.inputChecks.clear();
        t.host.events.clear();
        HashingSurface watching;
        NullSurface quiet;
        Outcome o;
        o.px = Old(w, h);
        p().random.Seed(4321);  // whatever came before
        run(watched ? static_cast<Surface*>(&watching) : &quiet, o.px.data());
        o.shown = watching.hash;
        o.shownCount = watching.count;
        o.checks = t.host.inputChecks.size();
        for (const auto& e : t.host.events)
            if (e.kind == 'R') o.rows.push_back({e.a, e.b, e.c});
        o.state = p().random.State();
        return o;
    }
    // The module on 1 and on 4 threads against its steps.
    template <typename Steps>
    void Compare(int function, const Params& k, int w, int h, int stopAfter, bool watched, Steps steps) {
        Open(function, k);
        const Outcome expected = Once(w, h, stopAfter, watched, [&](Surface* s, uint8_t* px) {
            steps(Reference{p(), s, px, w, h}, k);
        });
        for (int threads : {1, 4}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            SetParallelThreads(threads);
            const Outcome got = Once(w, h, stopAfter, watched, [&](Surface* s, uint8_t* px) {
                p().Current()->Generate(p(), s, px, 3, 2, w, h);
            });
            EXPECT_EQ(FirstDifference(got.px, expected.px), -1);
            EXPECT_EQ(got.shownCount, expected.shownCount);
            EXPECT_EQ(got.shown, expected.shown);
            EXPECT_EQ(got.checks, expected.checks);
            EXPECT_EQ(got.rows, expected.rows);
            EXPECT_EQ(got.state, expected.state);
        }
    }
    TestProgram t;
};

struct Size {
    int w, h;
};
// From one pixel to the longest and thinnest; the larger ones are split into strips.
const Size kSizes[] = {{1, 1},     {2, 3},     {7, 5},     {300, 130}, {1030, 300},
                       {1030, 40}, {32767, 2}, {4, 32767}, {2, 32767}};

std::string Name(Size s, int mode, int stop) {
    return std::to_string(s.w) + " x " + std::to_string(s.h) + ", plot mode " + std::to_string(mode) +
           ", stop " + std::to_string(stop);
}

// The sizes with plot mode 0, watched and not, run to the end; then stops at a chosen
// line in the other plot modes on the larger sizes.
template <typename Each>
void ForCases(Program& p, Each&& each) {
    for (const Size s : kSizes) {
        for (bool watched : {false, true}) {
            SCOPED_TRACE(Name(s, 0, -1) + (watched ? ", watched" : ""));
            p.settings.PlotMode = 0;
            each(s, -1, watched);
        }
        if (s.w * s.h < 1000) continue;
        for (int mode : {2, 4, 5, 6}) {
            const int stop = mode * 7 % 23;
            SCOPED_TRACE(Name(s, mode, stop));
            p.settings.PlotMode = static_cast<int16_t>(mode);
            each(s, stop, mode == 5);
        }
    }
    p.settings.PlotMode = 0;
}

TEST_F(ParallelTest, StaticMatchesItsSteps) {
    ForCases(p(), [&](Size s, int stop, bool watched) {
        Compare(kStatic, {.seed = -2}, s.w, s.h, stop, watched, StaticSteps);
    });
}

TEST_F(ParallelTest, StreaksMatchItsStepsInEveryMode) {
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE("Streaks mode " + std::to_string(mode));
        ForCases(p(), [&](Size s, int stop, bool watched) {
            Compare(kStreaks, {.seed = 50 + mode, .grain = 9, .fade = 20 * mode - 30, .mode = mode}, s.w, s.h,
                    stop, watched, StreaksSteps);
        });
    }
}

TEST_F(ParallelTest, WaterfallMatchesItsSteps) {
    ForCases(p(), [&](Size s, int stop, bool watched) {
        Compare(kWaterfall, {.seed = 2332, .grain = 10, .fade = -15}, s.w, s.h, stop, watched,
                WaterfallSteps);
    });
}

// Few colours and odd grains push the clamps and the wraps of the 16-bit sums.
TEST_F(ParallelTest, ClampsAndWrapsMatchOnEveryCore) {
    p().settings.ColorCount = 5;
    Compare(kWaterfall, {.seed = 7, .grain = 30000, .fade = 0}, 1030, 40, -1, false, WaterfallSteps);
    Compare(kStreaks, {.seed = 8, .grain = -3, .fade = 600, .mode = 2}, 1030, 40, -1, false, StreaksSteps);
    p().settings.ColorCount = 232;
    Compare(kWaterfall, {.seed = 9, .grain = 32767, .fade = -32768}, 1030, 40, 3, false, WaterfallSteps);
    Compare(kStreaks, {.seed = 10, .grain = 32767, .fade = 32767, .mode = 3}, 1030, 40, 3, false,
            StreaksSteps);
}

// Cuts where a surface watches goes cut by cut, showing each change (its steps are
// checked against the spelled-out loop elsewhere); where nothing watches it draws and
// checks a group of cuts, then applies them by strips of rows, sixteen cells at a time.
// The two agree for every palette top (below 0, within a byte, above it), from the
// smallest picture to the thinnest, stopped or not.
TEST_F(ParallelTest, CutsUnwatchedMatchCutsWatched) {
    struct Case {
        int w, h, count;
    };
    const Case cases[] = {{4, 4, 300},     {5, 9, 500},    {16, 12, 6000}, {61, 37, 900},
                          {1000, 700, 90}, {32767, 4, 40}, {4, 32767, 40}, {17, 2000, 300}};
    for (int colors : {232, 20, 256, 300, 0, -5}) {
        for (const Case& k : cases) {
            for (int stop : {-1, 11}) {
                SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h) + ", colours " +
                             std::to_string(colors) + ", stop " + std::to_string(stop));
                p().settings.ColorCount = static_cast<int16_t>(colors);
                Open(kCuts, {.seed = colors + k.w});
                p().Current()->SetByKey(p(), "Count", std::to_string(k.count));
                SetParallelThreads(1);
                const Outcome watched = Once(k.w, k.h, stop, true, [&](Surface* s, uint8_t* px) {
                    p().Current()->Generate(p(), s, px, 0, 0, k.w, k.h);
                });
                for (int threads : {1, 4}) {
                    SetParallelThreads(threads);
                    const Outcome quiet = Once(k.w, k.h, stop, false, [&](Surface* s, uint8_t* px) {
                        p().Current()->Generate(p(), s, px, 0, 0, k.w, k.h);
                    });
                    EXPECT_EQ(FirstDifference(quiet.px, watched.px), -1) << threads << " threads";
                    EXPECT_EQ(quiet.checks, watched.checks);
                    EXPECT_EQ(quiet.rows, watched.rows);
                    EXPECT_EQ(quiet.state, watched.state);
                }
            }
        }
    }
    p().settings.ColorCount = 232;
}

// Circles' rows, and pieces of rows, on every core: each starts from the disc a one-core
// walk would remember there. Count is passed as the grain of the parameters.
TEST_F(ParallelTest, CirclesMatchItsSteps) {
    const auto steps = [](const Reference& f, const Params& k) { CirclesSteps(f, k, 0.25, 0.1); };
    const Params k{.seed = 213, .grain = 13};
    ForCases(p(), [&](Size s, int stop, bool watched) {
        Open(kCircles, k);
        p().Current()->SetByKey(p(), "Count", "13");
        // Placement checks for a stop after every candidate: the stop is put after
        // `stop` rows of the rendering.
        const size_t placing = Once(s.w, s.h, -1, false,
                                    [&](Surface* sf, uint8_t* px) {
                                        steps(Reference{p(), sf, px, s.w, s.h}, k);
                                    })
                                   .checks -
                               static_cast<size_t>(s.h);
        Compare(kCircles, k, s.w, s.h, stop < 0 ? -1 : static_cast<int>(placing) + stop, watched, steps);
    });
}

// Placement passes over candidates that fall where nothing more can go: the discs, their
// outlines, the abort checks and the shared generator are those of the plain search, for
// crowded and sparse squares, Min Diam of zero, below zero, above Max Diam, vanishingly
// small or not a number, and radii that cover the whole square.
TEST(CirclesPlacementTest, MatchesThePlainSearch) {
    struct Case {
        int seed, count;
        double maxDiam, minDiam;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {213, 13, 0.25, 0.1},    {5, 300, 0.04, 0.005},   {5, 60, 0.5, -1},    {7, 40, 0.3, 0.3},
        {9, 20, 0.1, 0.2},       {11, 400, 0.02, 0},      {3, 50, 1000, 0},    {3, 5, -0.5, -1},
        {17, 30, 0.2, 1e-300},   {19, 25, 0.2, nan},      {23, 25, inf, 0.05}, {29, 25, 0.2, -inf},
        {-1, 1000, 0.01, 0.001}, {31, 3000, 0.03, 0.002}, {37, 5000, 0.02, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << k.seed << " count " << k.count << " max " << k.maxDiam
                                        << " min " << k.minDiam);
        struct Run {
            Discs discs;
            std::vector<RecordingSurface::Pixel> outlines;
            size_t checks;
            uint32_t state;
        };
        auto once = [&](auto place) {
            TestProgram t;
            t.host.input.assign(30000, InputEvent{});  // a stop where the square is full
            t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape, 0});
            t.p().generationMode = AbortMode::Display;
            RecordingSurface surface;
            Run run;
            place(t.p(), DiscCanvas{&surface, 3, 2, 96, 64}, static_cast<int16_t>(k.seed), k.count, k.maxDiam,
                  k.minDiam, run.discs);
            run.outlines = surface.pixels;
            run.checks = t.host.inputChecks.size();
            run.state = t.p().random.State();
            return run;
        };
        const Run plain = once(PlaceCirclesPlainly), got = once(PlaceCircles);
        auto bits = [](const std::vector<double>& v) {
            std::vector<uint64_t> b(v.size());
            std::memcpy(b.data(), v.data(), v.size() * sizeof(double));
            return b;
        };
        EXPECT_EQ(bits(got.discs.x), bits(plain.discs.x));
        EXPECT_EQ(bits(got.discs.y), bits(plain.discs.y));
        EXPECT_EQ(bits(got.discs.r), bits(plain.discs.r));
        ASSERT_EQ(got.outlines.size(), plain.outlines.size());
        for (size_t i = 0; i < got.outlines.size(); ++i) {
            const auto &a = got.outlines[i], &b = plain.outlines[i];
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.index == b.index && a.r == b.r) << i;
        }
        EXPECT_EQ(got.checks, plain.checks);
        EXPECT_EQ(got.state, plain.state);
    }
}

// Where discs overlap, which disc a pixel shows depends on the pixels before it: the
// walk started anywhere remembers what a walk from the first pixel remembers.
TEST(CirclesWalkTest, StartedAnywhereItRemembersWhatTheWholeWalkDoes) {
    Discs d;
    d.Add(0.3, 0.3, 0.25);
    d.Add(0.45, 0.35, 0.2);  // overlaps the first
    d.Add(0.4, 0.4, 0.05);   // inside both
    d.Add(0.8, 0.7, 0.3);
    d.Add(0.9, 0.9, 0.15);
    const int w = 37, h = 29;
    CirclesWalk whole(d, w, h);
    int remembered = -1;
    int overlapped = 0;
    for (int r = 0; r < h; ++r) {
        whole.Row(r);
        for (int c = 0; c < w; ++c) {
            CirclesWalk part(d, w, h);
            ASSERT_EQ(part.RememberedBefore(c, r), remembered) << c << ", " << r;
            int first;
            overlapped += whole.Covering(c, first) > 1;
            double dist;
            remembered = whole.Step(remembered, c, dist);
        }
    }
    EXPECT_GT(overlapped, 20);
}

}  // namespace
}  // namespace pixloom::test
