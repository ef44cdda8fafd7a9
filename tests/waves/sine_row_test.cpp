/*
 * Checks that the row sine returns exactly the bits of std::sin, whatever the argument, count or
 * rounding mode. Most tests force the AVX2 and FMA path through SineRowOn and belong to a fixture
 * that skips them where the processor lacks it; the last calls SineRow and runs everywhere.
 * ExpectLibraryBits does the comparison for the large argument sets, which come from hand-picked
 * edges or from the seeded generator Draw.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cfenv>
#include <cstdint>
#include <limits>
#include <vector>

#include "waves/sine_row.h"

namespace pixloom {
namespace {

using sine_detail::SinePath;

// Runs the vector path over xs (in place, so that aliasing is covered too) and reports
// the first argument whose sine differs from std::sin in any bit.
void ExpectLibraryBits(const std::vector<double>& xs, const char* what) {
    std::vector<double> out = xs;
    sine_detail::SineRowOn(SinePath::Avx2Fma, out.data(), out.data(), static_cast<int>(out.size()));
    size_t differing = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double want = std::sin(xs[i]);
        if (std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(want)) {
            if (differing++ == 0)
                ADD_FAILURE() << what << ": sin(" << std::hexfloat << xs[i] << ") gave " << out[i]
                              << ", library " << want;
        }
    }
    EXPECT_EQ(differing, 0u) << what;
}

double FromBits(uint64_t b) { return std::bit_cast<double>(b); }
// Moves n representable doubles away from zero, or toward it for negative n, where the unsigned
// addition wraps into a subtraction: StepUlps(1.0, -1) is 1 - 2^-53. x must be positive and n must
// not carry it past zero, so callers negate the result to get negative arguments.
double StepUlps(double x, int64_t n) {
    return FromBits(std::bit_cast<uint64_t>(x) + static_cast<uint64_t>(n));
}

// A small deterministic generator for the argument families.
struct Draw {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits fill a double's precision exactly, so the result runs from 0 to 1 - 2^-53
    // and never rounds up to 1.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
};

class SineRowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, which would otherwise execute
        // instructions the processor does not have.
        if (!sine_detail::FmaAvailable()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
    }
};

TEST_F(SineRowTest, EdgeArgumentsGiveTheLibrarysBits) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Bits are compared, so the sign of a zero and the exact NaN count as well.
    std::vector<double> xs = {
        0.0,       -0.0,     tiny,        -tiny, 0x1p-1022, -0x1p-1022, 0x1.8p-1040,
        0x1p-60,   -0x1p-31, inf,         -inf,  nan,       -nan,       std::numeric_limits<double>::max(),
        -0x1p1000, 0x1p60,   1e22,        1.0,   -1.0,      0.5,        M_PI,
        -M_PI,     M_PI / 2, 3 * M_PI / 2};
    // Both sides of the fast path's bounds.
    for (const double bound : {0x1p-30, 0x1p-28, 0x1p20})
        for (int64_t n = -3; n <= 3; ++n) {
            xs.push_back(StepUlps(bound, n));
            xs.push_back(-StepUlps(bound, n));
        }
    // Around multiples of pi/4, where the reduction changes quadrant, a sine crosses
    // zero or is nearest 1: the nearest doubles and their neighbours.
    for (int k = 1; k <= 2000; ++k)
        for (int64_t n = -4; n <= 4; ++n) {
            xs.push_back(StepUlps(k * (M_PI / 4), n));
            xs.push_back(-StepUlps(k * (M_PI / 4), n));
        }
    ExpectLibraryBits(xs, "edges");
}

TEST_F(SineRowTest, ArgumentFamiliesGiveTheLibrarysBits) {
    // The lambdas capture nothing, so they convert to plain function pointers. All of them draw
    // from one Draw in turn, so adding or reordering families changes the arguments of those after
    // it.
    struct Family {
        const char* name;
        double (*draw)(Draw&);
    };
    const Family families[] = {
        {"one turn", [](Draw& d) { return (d.Unit() * 2 - 1) * 2 * M_PI; }},
        {"phases to 1100", [](Draw& d) { return (d.Unit() * 2 - 1) * 1100; }},
        {"every scale 2^-36..2^22",
         [](Draw& d) {
             // A uniform exponent gives each power of two an equal share, and the range passes the
             // bounds at 2^-30 and 2^20 on both sides. Uniform values would fall almost wholly in
             // the top few powers.
             const double v = std::exp2(-36 + d.Unit() * 58);
             return (d.Next() & 1) ? v : -v;
         }},
        {"ulps around k pi/4",
         [](Draw& d) {
             // The + 1 keeps c above zero, as StepUlps needs. Near pi/2 two million steps reach
             // about 4.4e-10 to either side.
             const double c = static_cast<double>(d.Next() % 1400 + 1) * (M_PI / 4);
             return StepUlps(c, static_cast<int64_t>(d.Next() % 4000001) - 2000000);
         }},
        {"near k pi/2 by 2^-60..2^-8",
         [](Draw& d) {
             const double c = static_cast<double>(d.Next() % 700 + 1) * (M_PI / 2);
             // The offset is relative to c; the smallest ones vanish in rounding and leave c
             // itself.
             const double off = std::exp2(-60 + d.Unit() * 52);
             return c + ((d.Next() & 1) ? c * off : -c * off);
         }},
    };
    Draw d{27};
    for (const Family& f : families) {
        std::vector<double> xs(1000003);  // not a multiple of four lanes
        for (double& x : xs) x = f.draw(d);
        ExpectLibraryBits(xs, f.name);
    }
}

TEST_F(SineRowTest, EveryCountAndBothBuffers) {
    std::vector<double> x(13);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.37 * static_cast<double>(i) - 2.0;
    // Index 5 falls in the leftover points for counts 6 and 7 and in a full group of four from 8
    // on, so NaN meets both.
    x[5] = std::numeric_limits<double>::quiet_NaN();
    for (int count = 0; count <= 13; ++count) {
        // No sine is 42, and the extra element leaves at least one marker to check even at count
        // 13.
        std::vector<double> out(14, 42.0);
        sine_detail::SineRowOn(SinePath::Avx2Fma, x.data(), out.data(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::bit_cast<uint64_t>(out[i]), std::bit_cast<uint64_t>(std::sin(x[i])))
                << count << " " << i;
        for (int i = count; i < 14; ++i) EXPECT_EQ(out[i], 42.0) << "written past the count " << count;
    }
}

// The library's sine rounds to nearest whatever the mode; so must the row.
TEST_F(SineRowTest, OtherRoundingModesStillGiveTheLibrarysBits) {
    std::vector<double> xs(4001);
    for (size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i) * 0.0123 - 20.0;
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::vector<double> out(xs.size());
        ASSERT_EQ(std::fesetround(mode), 0);
        sine_detail::SineRowOn(SinePath::Avx2Fma, xs.data(), out.data(), static_cast<int>(xs.size()));
        // The library runs under the same mode as the row. Rounding to nearest is restored before
        // the checks, so that neither they nor later tests inherit the mode.
        std::vector<double> want(xs.size());
        for (size_t i = 0; i < xs.size(); ++i) want[i] = std::sin(xs[i]);
        std::fesetround(FE_TONEAREST);
        size_t differing = 0;
        for (size_t i = 0; i < xs.size(); ++i)
            differing += std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(want[i]);
        EXPECT_EQ(differing, 0u) << "mode " << mode;
    }
}

TEST(SineRow, ChosenPathGivesTheLibrarysBits) {
    // Nine values make two groups of four and one left over, and 1e7 lies above the 2^20 bound.
    const double xs[] = {-3.0, 0.0, 0.1, 1e-9, 1.5, 100.25, 1e7, 2.0, 7.5};
    double out[9];
    SineRow(xs, out, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(std::bit_cast<uint64_t>(out[i]), std::bit_cast<uint64_t>(std::sin(xs[i])));
}

}  // namespace
}  // namespace pixloom
