/*
 * Checks the fractal noise and its tables against pinned numbers, a plain reference sum and the
 * row versions of the same sum. TablesFor builds fresh tables from a seed, so the tests share no
 * state. ReferenceNoise works straight from those tables, and FractalNoise must match it bit for
 * bit; the row paths must in turn match FractalNoise at the points that NoisePoints makes. The
 * table tests fix the coefficients and the permutation on which the later numbers rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "waves/noise.h"

namespace pixloom {
namespace {

// The local generator needs no seeding here: InitNoise seeds it with seed itself, which
// PermutationAndDraws checks.
NoiseTables TablesFor(int16_t seed) {
    NoiseTables t;
    SharedRandom r;
    InitNoise(t, r, seed);
    return t;
}

// The octave noise written the plain way, straight from the permutation and the
// coefficients, with all sixteen weights.
double ReferenceNoise(const NoiseTables& t, int octaves, double x, double y) {
    // The last four weights are zero, so octaves after the twelfth add nothing to the sum.
    static const double weights[16] = {
        1,          0.5,         0.25,        0.125,       0.0625, 0.03125, 0.015625, 0.0078125,
        0.00390625, 0.001953125, 0.000976562, 0.000488281, 0,      0,       0,        0};
    const auto& perm = t.permutation;
    const auto& c = t.coefficients;
    double result = 0;
    for (int k = 0; k < octaves; ++k) {
        // The cast truncates toward zero, so a negative coordinate keeps a negative fraction: -0.3
        // gives ix 0, fx0 -0.3, fx1 -1.3 and sx = 0.09 * 3.6 = 0.324. Taking the floor instead
        // would give other values on the negative side. The doubled coordinate must still fit in
        // 64 bits at each cast: 3.0e15 doubled eleven times is about 6.1e18, below 2^63 (about
        // 9.2e18).
        const int64_t ix = static_cast<int64_t>(x);
        const int64_t iy = static_cast<int64_t>(y);
        const double fx0 = x - static_cast<double>(ix);
        const double fx1 = x - static_cast<double>(ix + 1);
        const double fy0 = y - static_cast<double>(iy);
        const double fy1 = y - static_cast<double>(iy + 1);
        const double sx = fx0 * fx0 * (3 - 2 * fx0);
        const double sy = fy0 * fy0 * (3 - 2 * fy0);
        // Masking wraps the lattice at 4096 and also keeps negative cells in range, as -1 & 4095
        // is 4095.
        const int p0 = perm[ix & 4095];
        const int p1 = perm[(ix + 1) & 4095];
        const int y0 = static_cast<int>(iy & 4095);
        const int y1 = static_cast<int>((iy + 1) & 4095);
        const auto corner = [&](int p, int yy, double dx, double dy) {
            // Both operands are below 4096, so the XOR is a valid index too. The hash h reaches
            // 255, so the three reads touch coefficients up to index 257.
            const int h = perm[p ^ yy] & 255;
            return 0.5 * c[h] + c[h + 1] * dx + c[h + 2] * dy;
        };
        const double q00 = corner(p0, y0, fx0, fy0);
        const double q10 = corner(p1, y0, fx1, fy0);
        const double q01 = corner(p0, y1, fx0, fy1);
        const double q11 = corner(p1, y1, fx1, fy1);
        const double w00 = (1 - sx) * (1 - sy);
        const double w10 = sx * (1 - sy);
        const double w01 = (1 - sx) * sy;
        const double w11 = sx * sy;
        // The order of these additions is part of the result: floating-point sums are not
        // associative, and the comparisons allow no difference in the last bit.
        const double sum = q00 * w00 + q10 * w10 + q01 * w01 + q11 * w11;
        result = result + std::fabs(sum) * (k < 16 ? weights[k] : 0.0);
        x = 2 * x;
        y = 2 * y;
    }
    // Truncation lets the blend weights leave 0 to 1 for negative coordinates (a fraction of -0.9
    // gives sx = 3.888), so the sum can pass 1 and needs this cap. The pinned case at (-5.25,
    // -3.75) ends at exactly 1.
    if (result > 1) result = 1;
    return result;
}

TEST(Crc16, CheckValueAndCoefficientSources) {
    const char* check = "123456789";
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>(check), 9), 0xBB3D);
    // The CRCs of i * 0.12345 with its eight bytes laid down twice. InitNoise.Coefficients expects
    // the same four numbers, scaled, as the first coefficients, so a failure here explains one
    // there.
    const uint16_t expected[] = {0, 31418, 37277, 64332};
    for (int i = 0; i < 4; ++i) {
        const double d = i * 0.12345;
        uint8_t bytes[16];
        std::memcpy(bytes, &d, 8);
        std::memcpy(bytes + 8, &d, 8);
        EXPECT_EQ(Crc16(bytes, 16), expected[i]) << i;
    }
}

TEST(InitNoise, Coefficients) {
    const NoiseTables t = TablesFor(12);
    EXPECT_EQ(t.coefficients[0], -1.0);
    // A CRC from 0 to 65535 is mapped linearly onto -1 to 1: 31418 gives 62836 / 65535 - 1, about
    // -0.0411841. The exact comparison also fixes the order of the scaling operations.
    EXPECT_EQ(t.coefficients[1], 31418 * (2.0 / 65535) - 1);
    EXPECT_EQ(t.coefficients[2], 37277 * (2.0 / 65535) - 1);
    EXPECT_EQ(t.coefficients[3], 64332 * (2.0 / 65535) - 1);
    EXPECT_NEAR(t.coefficients[1], -0.0411841, 1e-7);
    EXPECT_NEAR(t.coefficients[3], 0.9632868, 1e-7);
    for (const double c : t.coefficients) {
        EXPECT_GE(c, -1.0);
        EXPECT_LE(c, 1.0);
    }
    // The coefficients do not depend on the seed; only the permutation does.
    EXPECT_EQ(TablesFor(-7).coefficients, t.coefficients);
}

TEST(InitNoise, PermutationAndDraws) {
    SharedRandom r, past;
    NoiseTables t;
    // Seeding with 3 first shows that InitNoise discards the generator's earlier state. Afterwards
    // the shared generator must stand exactly 4096 draws past seed 12, since later users of it
    // continue from there.
    r.Seed(3);
    InitNoise(t, r, 12);
    EXPECT_EQ(t.permutation[0], 1531);
    EXPECT_EQ(t.permutation[1], 2304);
    EXPECT_EQ(t.permutation[2], 611);
    EXPECT_EQ(t.permutation[3], 1145);
    past.Seed(12);
    for (int i = 0; i < 4096; ++i) past.Next();
    EXPECT_EQ(r.State(), past.State());

    // Sorting must give 0 to 4095 with each value once. The noise uses entries as indices into the
    // same table, so a value outside that range would read past its end.
    auto sorted = t.permutation;
    std::sort(sorted.begin(), sorted.end());
    std::array<uint16_t, 4096> identity;
    std::iota(identity.begin(), identity.end(), uint16_t{0});
    EXPECT_EQ(sorted, identity);
}

TEST(FractalNoise, OriginWithSeed12) {
    const NoiseTables t = TablesFor(12);
    // Every octave at (0, 0) uses the same corner hash.
    ASSERT_EQ(t.permutation[t.permutation[0]] & 255, 106);
    // Doubling leaves (0, 0) in place and both fractions are zero, so only the first corner
    // counts, with half of coefficient 106. Four octaves weigh 1 + 0.5 + 0.25 + 0.125 = 1.875.
    const double v = FractalNoise(t, 4, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(v, 1.875 * std::fabs(0.5 * t.coefficients[106]));
    EXPECT_NEAR(v, 0.45312, 1e-5);
}

TEST(FractalNoise, OctaveCounts) {
    const NoiseTables t = TablesFor(12);
    const double points[][2] = {{0.3, 0.7}, {12.25, 3.5}, {-7.1, 0.4}, {1000.1, -0.2}};
    for (const auto& pt : points) {
        for (const int none : {0, -1, -32768}) EXPECT_EQ(FractalNoise(t, none, pt[0], pt[1]), 0.0);
        const double twelve = FractalNoise(t, 12, pt[0], pt[1]);
        // The twelfth octave still has a weight, so dropping it must show. The points have to stay
        // below the cap at 1, where both results would be equal.
        EXPECT_NE(twelve, FractalNoise(t, 11, pt[0], pt[1]));
        for (const int more : {13, 14, 15, 16, 17, 100, 32767})
            EXPECT_EQ(FractalNoise(t, more, pt[0], pt[1]), twelve) << more;
    }
}

TEST(FractalNoise, RepeatsEvery4096) {
    const NoiseTables t = TablesFor(12);
    // Dyadic fractions keep x and x + 4096 exact.
    const double points[][2] = {{0.375, 0.625}, {17.8125, 250.5}, {4095.5, 1.25}};
    // A shift by 4096 doubles with each octave and so stays a multiple of the period. The points
    // are non-negative because truncation breaks the period across zero: -0.3 lies in cell 0 with
    // fraction -0.3, but 4095.7 in cell 4095 with fraction 0.7.
    for (const auto& pt : points) {
        for (const int oct : {1, 4, 8}) {
            const double v = FractalNoise(t, oct, pt[0], pt[1]);
            EXPECT_EQ(FractalNoise(t, oct, pt[0] + 4096, pt[1]), v);
            EXPECT_EQ(FractalNoise(t, oct, pt[0], pt[1] + 4096), v);
            EXPECT_EQ(FractalNoise(t, oct, pt[0] + 8192, pt[1] + 40960), v);
        }
    }
    // The first coordinate is hashed first.
    EXPECT_NE(FractalNoise(t, 4, 0.375, 0.625), FractalNoise(t, 4, 0.625, 0.375));
}

TEST(FractalNoise, StaysWithinZeroAndOne) {
    const NoiseTables t = TablesFor(12);
    // The grid spans -14.8 to 14.8 by -21.2 to 21.2, so it includes the negative cells where the
    // uncapped sum can exceed 1.
    for (int i = -40; i <= 40; ++i) {
        for (int j = -40; j <= 40; ++j) {
            for (const int oct : {1, 4, 12}) {
                const double v = FractalNoise(t, oct, i * 0.37, j * 0.53);
                EXPECT_GE(v, 0.0);
                EXPECT_LE(v, 1.0);
            }
        }
    }
}

// Exact values: the fast form must agree with the plain one to the last bit, here
// and in the pinned numbers, for positive and negative coordinates, beyond 32768,
// and on the path for coordinates too large for 64-bit integers after doubling.
TEST(FractalNoise, ExactValues) {
    struct Case {
        int16_t seed;
        int octaves;
        double x, y;
        double expected;
    };
    // The expected values are hexadecimal so that each literal names one double, with no decimal
    // rounding.
    const Case cases[] = {
        {12, 4, 0.0, 0.0, 0x1.cfff0fff0fff2p-2},
        {12, 1, 0.3, 0.7, 0x1.49f3eccbf388ap-2},
        {12, 4, 0.3, 0.7, 0x1.75723e4a03985p-1},
        {12, 8, 123.456, 78.9, 0x1.5caeaea8791fp-2},
        {12, 2, -0.3, 0.7, 0x1.d9147447d674ep-1},
        {12, 3, -0.6, -0.2, 0x1.a2f7f3ee50d7cp-1},
        {12, 8, -2.5, 3.25, 0x1.85e70fe70fe6fp-1},
        {12, 4, -7.1, 0.4, 0x1.29185e2f46a91p-1},
        {12, 3, 0.2, -9.3, 0x1.9c15e04d12137p-1},
        {12, 3, -5.25, -3.75, 0x1p+0},
        {12, 12, -1234.567, -89.01, 0x1.3b7222aeac586p-1},
        {12, 6, 40000.125, 33000.5, 0x1.499f2e1f2e1f3p-2},
        {12, 16, 1e6 + 0.5, -2e5 - 0.25, 0x1.ec48e5e76c7adp-1},
        {12, 12, 524287.75, 3.5, 0x1.3ba19bc081118p-1},
        {12, 6, -524288.25, 0.5, 0x1.acf7fcf7fcf81p-1},
        {12, 12, 3.0e15 + 0.5, 1.5, 0x1.b481b79f8e5b5p-1},
        {12, 5, -3.0e15 - 0.5, 0.25, 0x1.2787278727872p-2},
        {-3, 4, 0.61, 1.83, 0x1.4e69a8c2256a4p-2},
        {1000, 7, 511.999, -0.001, 0x1.0f5a7b3a4330fp-1},
    };
    for (const Case& c : cases) {
        const NoiseTables t = TablesFor(c.seed);
        const double fast = FractalNoise(t, c.octaves, c.x, c.y);
        const double plain = ReferenceNoise(t, c.octaves, c.x, c.y);
        // Two checks in a chain: this one catches a fast form that drifts from the reference, the
        // next one catches a change that moves both together. Comparing bits also tells 0.0 from
        // -0.0.
        EXPECT_EQ(std::bit_cast<uint64_t>(fast), std::bit_cast<uint64_t>(plain))
            << c.x << ", " << c.y << " octaves " << c.octaves;
        EXPECT_EQ(std::bit_cast<uint64_t>(plain), std::bit_cast<uint64_t>(c.expected))
            << std::hexfloat << c.x << ", " << c.y << " octaves " << c.octaves << ": " << plain;
    }
    // A rounding change shows only at some points: sweep a grid across both signs.
    const NoiseTables t = TablesFor(12);
    // Differences are counted, not reported singly, as the sweep makes 48 * 48 * 4 = 9216
    // comparisons.
    int differing = 0;
    for (int i = 0; i < 48; ++i) {
        for (int j = 0; j < 48; ++j) {
            const double x = (i - 24) * 0.1371 + 0.01;
            const double y = (j - 24) * 0.2913 - 0.02;
            for (const int oct : {1, 4, 8, 12}) {
                const double fast = FractalNoise(t, oct, x, y);
                const double plain = ReferenceNoise(t, oct, x, y);
                if (std::bit_cast<uint64_t>(fast) != std::bit_cast<uint64_t>(plain)) ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(FractalNoise, BeyondTheIntegerRange) {
    const NoiseTables t = TablesFor(12);
    // 2^70 is a multiple of 4096: the integer part is taken in full, so it lies on
    // the lattice like 0.
    for (const double y : {0.0, 0.25, 17.5})
        EXPECT_EQ(FractalNoise(t, 4, 0x1p70, y), FractalNoise(t, 4, 0.0, y));
    // Doubled eleven times, 1e300 is about 2e303 and still finite, so the result must stay a
    // number within the bounds. The value itself is not pinned.
    const double v = FractalNoise(t, 12, -1e300, 1e300);
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
}

// Rows of points the way the generators hand them over, and the edges: lattice lines
// and the values either side, both signs and zeros, the bounds of the fast range,
// huge values, infinities and NaN, mixed within one group of lanes.
std::vector<double> NoisePoints(uint64_t seed, int count) {
    // The splitmix64 generator: the same seed gives the same points on each run, so a failure can
    // be repeated.
    uint64_t state = seed;
    const auto next = [&state] {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    const double edges[] = {0.0,
                            -0.0,
                            1.0,
                            -1.0,
                            std::nextafter(1.0, 0.0),
                            std::nextafter(-1.0, 0.0),
                            4095.0,
                            4096.0,
                            -4096.0,
                            std::nextafter(4096.0, 0.0),
                            0x1p19,
                            -0x1p19,
                            std::nextafter(0x1p19, 0.0),
                            std::nextafter(-0x1p19, 0.0),
                            0x1p51,
                            std::nextafter(0x1p51, 0.0),
                            3.0e15 + 0.5,
                            0x1p70,
                            -1e300,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> v(static_cast<size_t>(count));
    // The row starts between -100 and 99.99 and advances by 0.00001 to 0.01 per point, so many
    // neighbours fall in one cell.
    const double start = static_cast<double>(next() % 20000) * 0.01 - 100.0;
    const double step = static_cast<double>(next() % 1000 + 1) * 1e-5;
    for (int i = 0; i < count; ++i) {
        const uint64_t r = next();
        double value;
        // The low four bits pick the kind of point and higher bits its value. Twelve of the
        // sixteen outcomes continue the row, so special values land among ordinary ones at
        // changing lane positions.
        switch (r % 16) {
        case 0: value = edges[(r >> 8) % std::size(edges)]; break;
        case 1: value = static_cast<double>(static_cast<int64_t>(r >> 20) % 8192 - 4096); break;
        case 2: value = std::bit_cast<double>(r >> 1 | (r & 1) << 63); break;  // any bits
        // Half steps from -2^19 to 2^19 - 0.5, which cover the range that the plain-sum check in
        // RowPathsGiveTheSameBits accepts.
        case 3: value = static_cast<double>(static_cast<int64_t>(r >> 11) % (1 << 21)) * 0.5 - 0x1p19; break;
        default: value = start + step * i; break;  // a row: neighbours share cells
        }
        v[static_cast<size_t>(i)] = value;
    }
    return v;
}

// Every way through FractalNoiseRow gives the bits of FractalNoise at each point, and
// the plain arithmetic of processors without SSE2 gives them too.
TEST(FractalNoise, RowPathsGiveTheSameBits) {
    using noise_detail::RowPath;
    // The AVX2 path joins only where the processor has it; elsewhere the per-point path is tested
    // alone.
    std::vector<RowPath> paths = {RowPath::PerPoint};
    if (noise_detail::AvxAvailable()) paths.push_back(RowPath::Avx2);
    for (const int seed : {12, -3, 1000}) {
        const NoiseTables t = TablesFor(static_cast<int16_t>(seed));
        for (const int octaves : {-1, 0, 1, 2, 4, 5, 8, 11, 12, 13, 32767}) {
            const bool many = octaves == 1 || octaves == 4 || octaves == 8;
            // Both counts leave three points over after the groups of four, so the end of a row is
            // tested as well.
            const int count = many ? 200003 : 4099;  // not a multiple of four
            std::vector<double> x = NoisePoints(static_cast<uint64_t>(seed * 100 + octaves), count);
            std::vector<double> y = NoisePoints(static_cast<uint64_t>(seed * 100 + octaves + 7), count);
            // For a finite y[5] only its fraction is kept, which puts the whole row between 17 and
            // 18.
            if (octaves == 4)  // one row: y the same at every point
                std::fill(y.begin(), y.end(), y[5] - std::floor(y[5]) + 17.0);
            if (octaves == 8)  // one column: x the same at every point, below a lattice line
                std::fill(x.begin(), x.end(), -300.3);
            std::vector<double> expected(x.size()), got(x.size());
            for (size_t i = 0; i < x.size(); ++i) expected[i] = FractalNoise(t, octaves, x[i], y[i]);
            for (const RowPath path : paths) {
                // The noise is never negative, so -1 marks a point that the path failed to write
                // and clears the results of the path before.
                std::fill(got.begin(), got.end(), -1.0);
                noise_detail::FractalNoiseRowOn(path, t, octaves, x.data(), y.data(), got.data(), count);
                int differing = 0;
                for (size_t i = 0; i < x.size(); ++i)
                    if (std::bit_cast<uint64_t>(got[i]) != std::bit_cast<uint64_t>(expected[i]))
                        if (++differing <= 3)
                            ADD_FAILURE() << "path " << static_cast<int>(path) << " seed " << seed
                                          << " octaves " << octaves << std::hexfloat << " at " << x[i] << ", "
                                          << y[i] << ": " << got[i] << " for " << expected[i];
                EXPECT_EQ(differing, 0);
            }
            // With no octaves there is no sum to compare. The bounds also skip NaN and infinities,
            // as those comparisons are false for them. A coordinate below 2^19 doubled eleven
            // times stays below 2^30.
            if (octaves > 0)
                for (size_t i = 0; i < x.size(); ++i)
                    if (std::fabs(x[i]) < 0x1p19 && std::fabs(y[i]) < 0x1p19) {
                        // The limit of 12 octaves and the cap at 1 are applied here, around
                        // SmallSumPlain, to match what FractalNoise returns.
                        const double plain =
                            std::min(noise_detail::SmallSumPlain(t, std::min(octaves, 12), x[i], y[i]), 1.0);
                        ASSERT_EQ(std::bit_cast<uint64_t>(plain), std::bit_cast<uint64_t>(expected[i]))
                            << x[i] << ", " << y[i] << " octaves " << octaves;
                    }
        }
    }
}

}  // namespace
}  // namespace pixloom
