// Every function that the pool runs gives, byte for byte, what a one-core run gives:
// the picture, what the surface was shown, the rows a stop leaves and the random
// state afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "engine/function_list.h"
#include "program/generation.h"
#include "engine/shared_random.h"
#include "engine/worker_pool.h"
#include "generators/registry.h"
#include "support/shown_hash.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

TEST(SharedRandomAdvance, EqualsSteppingOneDrawAtATime) {
    for (uint32_t seed : {0u, 1u, 50u, 65535u, 0x9e3779b9u}) {
        SharedRandom r;
        r.SetState(seed);
        uint64_t stepped = 0;
        for (uint64_t n : {0ull, 1ull, 2ull, 3ull, 17ull, 1000ull, 65536ull, 1000003ull}) {
            for (; stepped < n; ++stepped) r.Next();
            EXPECT_EQ(SharedRandom::Advance(seed, n), r.State()) << seed << " " << n;
        }
        // The period is 2^32: a whole period comes back to the start, and one draw less
        // is one draw short of it.
        EXPECT_EQ(SharedRandom::Advance(seed, 1ull << 32), seed);
        SharedRandom last;
        last.SetState(SharedRandom::Advance(seed, (1ull << 32) - 1));
        last.Next();
        EXPECT_EQ(last.State(), seed);
        // Jumps add up, whatever their size, and one worked out once repeats.
        const uint64_t a = 3000000019ull, b = 4123456789ull;
        EXPECT_EQ(SharedRandom::Advance(SharedRandom::Advance(seed, a), b),
                  SharedRandom::Advance(seed, a + b));
        const SharedRandom::Jump line(4099);
        uint32_t at = seed;
        for (int i = 0; i < 3; ++i) at = line.From(at);
        EXPECT_EQ(at, SharedRandom::Advance(seed, 3 * 4099));
    }
}

struct Outcome {
    std::vector<uint8_t> pixels;
    size_t shown = 0;        // pixels shown on the display
    uint64_t shownHash = 0;  // and what they were, in order
    uint32_t state = 0;
    bool operator==(const Outcome&) const = default;
};

struct Function {
    int number;
    std::vector<std::pair<const char*, const char*>> keys;
};

Outcome Generate(TestProgram& t, int width, int height, int16_t plotMode, int stopAfterRow, int threads) {
    SetParallelThreads(threads);
    Program& p = t.p();
    AllocateImage(p, width, height);
    // Something to mix with.
    for (size_t i = 0; i < p.images.image.pixels.size(); ++i)
        p.images.image.pixels[i] = static_cast<uint8_t>((i * 37 + i / 7) % 232);
    p.settings.PlotMode = plotMode;
    p.random.SetState(12345);
    t.host.display.pixels.clear();
    t.host.input.clear();
    if (stopAfterRow >= 0) {
        t.host.input.assign(static_cast<size_t>(stopAfterRow), InputEvent{});
        t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
    }
    GenerateRequest(p);
    SetParallelThreads(0);
    uint64_t hash = kShownHashStart;
    for (const RecordingSurface::Pixel& px : t.host.display.pixels)
        hash = FoldShown(hash, px.x, px.y, px.index);
    return {p.images.image.pixels, t.host.display.pixels.size(), hash, p.random.State()};
}

// Functions this test leaves out, and why; every other function of the registry runs
// with its defaults, and the variants below besides (or instead, for Parkay).
const int kLeftOut[] = {
    kMeander, kPlasma,    kScramble, kTrimEdges,  // one core only: nothing to compare
    kCircles,              // its default Count may never fit the thin pictures: ParallelTest compares it
    kCuts,                 // below, watched and unwatched
    kStreaks, kWaterfall,  // compared strip by strip with their steps in ParallelTest
};
struct Variant {
    Function run;
    bool insteadOfDefaults;
};
const Variant kVariants[] = {
    {{kNoiz, {{"Static_Scale", "0.5"}}}, false},
    // Blocks small enough for the thinnest pictures, odd across and even up.
    {{kParkay, {{"Block_X", "3"}, {"Block_Y", "2"}}}, true},
};

std::vector<Function> PoolFunctions() {
    std::vector<Function> functions;
    for (const RegisteredFunction& f : RegisteredFunctions()) {
        if (std::find(std::begin(kLeftOut), std::end(kLeftOut), f.number) != std::end(kLeftOut)) continue;
        bool defaults = true;
        for (const Variant& v : kVariants) {
            if (v.run.number != f.number) continue;
            functions.push_back(v.run);
            defaults = defaults && !v.insteadOfDefaults;
        }
        if (defaults) functions.push_back({f.number, {}});
    }
    return functions;
}

TEST(PoolEquality, EveryFunctionOfThePoolDrawsAsOneCoreDoes) {
    const std::vector<Function> functions = PoolFunctions();
    struct Size {
        int width, height;
    };
    // 1 x 1 is raised to the least image size.
    const Size sizes[] = {{1, 1}, {32767, 2}, {4, 32767}, {2500, 9}};
    for (const Function& f : functions) {
        TestProgram t;
        OpenFunction(t.p(), f.number);
        for (const auto& [key, value] : f.keys) t.p().Current()->SetByKey(t.p(), key, value);
        for (const Size& s : sizes) {
            for (int16_t mode : {int16_t{0}, int16_t{2}, int16_t{6}}) {
                // The tall image only in one mode: a million pixels a run.
                if (s.height > 10000 && mode != 0) continue;
                for (int stop : {-1, 1}) {
                    SCOPED_TRACE(testing::Message() << "function " << f.number << " " << s.width << "x"
                                                    << s.height << " plot mode " << mode << " stop " << stop);
                    const Outcome single = Generate(t, s.width, s.height, mode, stop, 1);
                    EXPECT_EQ(Generate(t, s.width, s.height, mode, stop, 4), single);
                }
            }
        }
    }
}

// Cuts works cut by cut where each change is shown, and by strips of rows on every
// core where nothing is: the two must agree, stopped or not.
TEST(PoolEquality, CutsDrawTheSameWhetherWatchedOrNot) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{4, 4}, {4, 32767}, {32767, 4}, {640, 480}, {37, 1000}};
    for (const Size& s : sizes) {
        for (int stop : {-1, 0, 57}) {
            SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " stop " << stop);
            std::vector<Outcome> outcomes;
            for (int watched : {1, 0}) {
                SetParallelThreads(watched ? 1 : 4);
                TestProgram t;
                Program& p = t.p();
                OpenFunction(p, kCuts);
                p.Current()->SetByKey(p, "Count", "150");
                t.host.input.clear();
                if (stop >= 0) {
                    t.host.input.assign(static_cast<size_t>(stop), InputEvent{});
                    t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape});
                }
                std::vector<uint8_t> pixels(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 7);
                NullSurface quiet;
                Surface* surface = watched ? static_cast<Surface*>(&t.host.display) : &quiet;
                p.Current()->Generate(p, surface, pixels.data(), 0, 0, s.width, s.height);
                size_t reports = 0;  // the rows reported, folded into one number
                for (const auto& e : t.host.events)
                    if (e.kind == 'R')
                        reports = reports * 31 + static_cast<size_t>(e.a + e.b * 7 + e.c * 13 + 1);
                outcomes.push_back({pixels, reports, 0, p.random.State()});
            }
            SetParallelThreads(0);
            EXPECT_EQ(outcomes[1], outcomes[0]);
        }
    }
}

}  // namespace
}  // namespace pixloom::test
