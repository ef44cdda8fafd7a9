#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "waves/wave_shape.h"

namespace pixloom {
namespace {

NoizeTable TableFor(int16_t seed) {
    NoizeTable t;
    SharedRandom r;
    BuildNoizeTable(t, r, seed);
    return t;
}

TEST(WaveShape, PhaseZero) {
    const NoizeTable noize = TableFor(20);
    for (int type = 0; type <= 10; ++type) {
        // The expected values of types 4 to 7 are one minus a power of the absolute sine, hence 1
        // where the sine is 0. Type 9 gives 0 here because entry 0 of seed 20, 6926, is also the
        // minimum of its profile; another seed may not have that.
        const bool oneMinus = type >= 4 && type <= 7;
        EXPECT_EQ(WaveShape(type, noize, 0.0), oneMinus ? 1.0 : 0.0) << "type " << type;
    }
}

// Values at phases where the sine, the triangle or the bump are known by hand.
TEST(WaveShape, KnownValues) {
    const NoizeTable noize = TableFor(20);
    struct Case {
        int type;
        double phase;
        double expected;
    };
    const double sixth = kPi / 6;  // sine 0.5 (to about 1e-10)
    // Types 0 to 3 are the sine to the powers 1 to 4. Type 8 climbs to 1 at a quarter period and
    // is back at 0 at half, so 3/16 gives 0.75. Type 10 peaks at two thirds of pi; pi / 2 is 0.75
    // of the way there, and 3 * 0.75^2 - 2 * 0.75^3 = 0.84375.
    const Case cases[] = {
        {0, kPi / 2, 1.0},          {0, -sixth, -0.5},          {1, sixth, 0.25},
        {2, -sixth, -0.125},        {3, -sixth, 0.0625},        {4, -sixth, 0.5},
        {5, sixth, 0.75},           {6, -sixth, 0.875},         {7, -sixth, 0.9375},
        {8, kTwoPi * 3 / 16, 0.75}, {8, kTwoPi * 5 / 16, 0.75}, {8, -kTwoPi * 7 / 16, 0.25},
        {8, kTwoPi / 2, 0.0},       {8, kTwoPi * 9 / 8, 0.5},   {10, kPi / 2, 0.84375},
        {10, -kPi / 3, 0.5},        {10, kPi * 1.5, 0.84375},   {10, kPi, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WaveShape(c.type, noize, c.phase), c.expected, 1e-9)
            << "type " << c.type << " phase " << c.phase;
    // The peaks the program's constants put exactly (or all but exactly) at 1.
    EXPECT_EQ(WaveShape(8, noize, kTwoPi / 4), 1.0);
    EXPECT_NEAR(WaveShape(10, noize, kPi * 2 / 3), 1.0, 1e-12);
}

TEST(WaveShape, OddAndEvenShapes) {
    const NoizeTable noize = TableFor(20);
    for (const double p : {0.1, 0.7, 1.9, 2.5, 3.3, 4.4, 5.9, 7.1, 13.37, 100.25}) {
        for (int type = 0; type <= 10; ++type) {
            const double v = WaveShape(type, noize, p);
            // The sine and its cube keep the sign of the phase; the other types are even.
            const double expected = (type == 0 || type == 2) ? -v : v;
            EXPECT_EQ(WaveShape(type, noize, -p), expected) << "type " << type << " phase " << p;
        }
    }
}

TEST(WaveShape, OtherTypesGiveZero) {
    const NoizeTable noize = TableFor(20);
    for (const int type : {-1, 11, 12, 255, 32767, -32768})
        for (const double p : {0.0, 0.5, -2.0, 1000.0}) EXPECT_EQ(WaveShape(type, noize, p), 0.0);
}

TEST(WaveShape, NoizeReadsTheProfileAsSteps) {
    const NoizeTable noize = TableFor(20);
    // Entry i covers the phases of [i, i + 1) / 1024 of a period, scaled by min and range.
    int top = 0;
    // Entry 1024 is left out because it repeats entry 0.
    for (int i = 0; i < 1024; ++i)
        if (noize.entries[i] > noize.entries[top]) top = i;
    // The half step aims at the middle of the entry, so rounding in the phase cannot slip into a
    // neighbour.
    const double atTop = kTwoPi * (top + 0.5) / 1024;
    // The largest entry scales to (max - min) / range, which is exactly 1.
    EXPECT_EQ(WaveShape(9, noize, atTop), 1.0);
    EXPECT_EQ(WaveShape(9, noize, -atTop), 1.0);
    EXPECT_EQ(WaveShape(9, noize, atTop + 3 * kTwoPi), 1.0);
    const double at100 = kTwoPi * 100.5 / 1024;
    EXPECT_EQ(WaveShape(9, noize, at100), static_cast<double>(noize.entries[100] - noize.min) / noize.range);
}

TEST(WaveShape, NoizeWithoutRangeOrFinitePhaseIsZero) {
    NoizeTable flat;
    flat.entries.fill(500);
    flat.min = flat.max = 500;
    // With a range of 0 the scaling would be 0 / 0, so the result must be 0 instead of NaN.
    flat.range = 0;
    for (const double p : {0.0, 1.0, -4.0}) EXPECT_EQ(WaveShape(9, flat, p), 0.0);

    const NoizeTable noize = TableFor(20);
    // These phases have no remainder within a period and so no table entry to read.
    for (const double p : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(WaveShape(9, noize, p), 0.0);
}

// The shapes take their remainders without the library call; they must agree with
// std::fmod to the bit over every magnitude.
TEST(WaveShape, RemainderMatchesFmod) {
    // Covers the edges: the largest double below 2, magnitudes from 2^52 up where doubles have no
    // fraction, values around 2^62 and 2^63, and the smallest subnormal and normal numbers.
    std::vector<double> values = {
        0.0,      1.0,        2.0,           3.0,    4.0,           0.5,   1.5,      1.9999999999999998,
        0x1p52,   0x1p53 + 2, 0x1p62 - 1024, 0x1p62, 0x1p63 + 4096, 1e300, 4.9e-324, 2.2250738585072014e-308,
        12345.678};
    // A fixed start makes the xorshift sequence, and so any failure, repeatable.
    uint64_t state = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Mantissa and exponent at random, from 2^-60 up to 2^70.
        const double mantissa = 1.0 + static_cast<double>(state >> 12) * 0x1p-52;
        values.push_back(std::ldexp(mantissa, static_cast<int>(state % 131) - 60));
    }
    for (const double a : values) {
        for (const double m : {1.0, 2.0}) {
            const double expected = std::fmod(a, m);
            const double got = wave_detail::Remainder(a, m);
            // Comparing bytes also catches a zero of the wrong sign, which == would accept.
            ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << std::hexfloat << a << " mod " << m;
        }
    }
}

// A row of shapes, written elsewhere or over its phases, is the shape at each phase,
// to the bit, for every type (an unknown one too) and a count that is not a multiple
// of any lane width.
TEST(WaveShapeRow, MatchesTheShapeAtEachPhase) {
    const NoizeTable noize = TableFor(20);
    std::vector<double> phase;
    for (int i = 0; i < 203; ++i) phase.push_back(static_cast<double>(i) * 0.731 - 60.0);
    phase[7] = 0.0;
    phase[8] = std::numeric_limits<double>::quiet_NaN();
    phase[9] = 1e300;
    phase[10] = -std::numeric_limits<double>::infinity();
    const int count = static_cast<int>(phase.size());
    for (int type = 0; type <= 11; ++type) {
        std::vector<double> out(phase.size());
        std::vector<double> inPlace = phase;
        WaveShapeRow(type, noize, phase.data(), out.data(), count);
        WaveShapeRow(type, noize, inPlace.data(), inPlace.data(), count);
        for (int i = 0; i < count; ++i) {
            const double want = WaveShape(type, noize, phase[static_cast<size_t>(i)]);
            EXPECT_EQ(std::memcmp(&out[static_cast<size_t>(i)], &want, 8), 0)
                << "type " << type << " at " << i;
            EXPECT_EQ(std::memcmp(&inPlace[static_cast<size_t>(i)], &want, 8), 0)
                << "type " << type << " at " << i;
        }
    }
}

struct ProfileCase {
    int16_t seed;
    int32_t first, min, max, range;
};

TEST(NoizeTable, KnownProfiles) {
    // 12345 lies wholly above 16383: sums of two entries must not wrap at 16 bits.
    // A first entry of -1 is not checked.
    const ProfileCase cases[] = {{20, 6926, 6926, 10189, 3263}, {12345, -1, 15301, 17977, 2676}};
    for (const ProfileCase& c : cases) {
        SharedRandom r, past;
        // An unrelated seed first, to show that BuildNoizeTable reseeds.
        r.Seed(999);
        NoizeTable t;
        BuildNoizeTable(t, r, c.seed);
        if (c.first >= 0) {
            EXPECT_EQ(t.entries[0], c.first);
        }
        // Equal ends let the profile join up from one period to the next.
        EXPECT_EQ(t.entries[1024], t.entries[0]);
        EXPECT_EQ(t.min, c.min) << c.seed;
        EXPECT_EQ(t.max, c.max) << c.seed;
        EXPECT_EQ(t.range, c.range) << c.seed;
        // The generator stands 1024 draws past the seed.
        past.Seed(c.seed);
        // One draw sets the first entry and one sets each of the 1023 midpoints.
        for (int i = 0; i < 1024; ++i) past.Next();
        EXPECT_EQ(r.State(), past.State()) << c.seed;
    }
}

// Midpoints are drawn depth first, the lower half of a range before its upper half:
// 512, 256, 128, 64, 32, 16, 8, 4, 2, 1, 3, 6, 5, 7, ...
TEST(NoizeTable, DrawOrder) {
    SharedRandom r, draws;
    NoizeTable t;
    BuildNoizeTable(t, r, 20);
    draws.Seed(20);
    int drawn[13];
    for (int& d : drawn) d = draws.Next();
    const auto off = [&](int draw, int span) {
        // This must scale and truncate exactly as Displace does. A draw of 0 over the full span
        // gives -16384 * 0.25 = -4096; over a span of 2 it gives only -8.
        return static_cast<int32_t>((drawn[draw] - 16384) * (span / 1024.0 / 4.0));
    };
    const int32_t* e = t.entries.data();
    EXPECT_EQ(e[0], drawn[0] % 32767);
    // Both ends are equal, so the average is e[0] itself.
    EXPECT_EQ(e[512], (e[0] + e[1024]) / 2 + off(1, 1024));
    EXPECT_EQ(e[256], (e[0] + e[512]) / 2 + off(2, 512));
    EXPECT_EQ(e[2], (e[0] + e[4]) / 2 + off(9, 4));
    EXPECT_EQ(e[1], (e[0] + e[2]) / 2 + off(10, 2));
    EXPECT_EQ(e[3], (e[2] + e[4]) / 2 + off(11, 2));
    // Entry 6 takes the draw after entry 3, because the whole range 0..4 is finished before 4..8
    // begins.
    EXPECT_EQ(e[6], (e[4] + e[8]) / 2 + off(12, 4));
}

TEST(NoizeTable, RebuildIsIndependentOfEarlierDraws) {
    SharedRandom r;
    NoizeTable a, b;
    BuildNoizeTable(a, r, 20);
    for (int i = 0; i < 777; ++i) r.Next();
    BuildNoizeTable(b, r, 12345);
    // Building over a filled table, with the generator left elsewhere, must leave no trace of
    // either.
    BuildNoizeTable(b, r, 20);
    EXPECT_EQ(a.entries, b.entries);
    EXPECT_EQ(a.range, b.range);
}

}  // namespace
}  // namespace pixloom
