// The seeded two-dimensional octave noise, values in 0..1.
//
// Every lattice corner carries a small linear function, a constant plus a gradient,
// picked by hashing the corner through a shuffled permutation. The four corners are
// blended with the smoothstep curve, each octave contributes the absolute value of
// its blend, and octaves of doubling frequency and halving weight are summed and
// clipped to 1. Stored seeds must give the same pictures everywhere, so the
// arithmetic below is fixed to the operation: no reordering, no fused multiply-add.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/shared_random.h"

namespace pixloom {

struct NoiseTables {
    // A permutation of 0..4095, shuffled from the seed.
    std::array<uint16_t, 4096> permutation{};
    // C[0..299], each in -1..1; they do not depend on the seed.
    std::array<double, 300> coefficients{};

    // The corner function of hash h (0..255), laid out for the inner loop:
    // 0.5 * C[h] (exact: a power-of-two scaling), C[h + 1] and C[h + 2].
    struct Corner {
        double constant;
        double gx;
        double gy;
        double unused;  // pads a corner to 32 bytes, one cache line holds two
    };
    std::array<Corner, 256> corners{};
};

// Reseeds the generator with seed, shuffles the permutation (4096 draws) and fills
// the coefficients and the corner table (no draws).
void InitNoise(NoiseTables& tables, SharedRandom& random, int16_t seed);

// The CRC-16 (reflected polynomial 0xA001, initial 0, no final XOR) of size bytes.
uint16_t Crc16(const uint8_t* bytes, int size);

namespace noise_detail {

// Weights of octaves 0..11; later octaves weigh nothing. 10 and 11 are the decimal
// values, a little below 2^-10 and 2^-11.
inline constexpr int kWeightedOctaves = 12;
inline constexpr double kOctaveWeights[kWeightedOctaves] = {
    1.0,       0.5,        0.25,        0.125,       0.0625,      0.03125,
    0.015625,  0.0078125,  0.00390625,  0.001953125, 0.000976562, 0.000488281};

// One octave at lattice cell (lx0, ly0) (low 12 bits of the integer parts) with the
// offsets from its four corners.
inline double Octave(const NoiseTables& t, int lx0, int ly0, double fx0, double fx1,
                     double fy0, double fy1) {
    const int lx1 = (lx0 + 1) & 4095;
    const int ly1 = (ly0 + 1) & 4095;
    const int p0 = t.permutation[static_cast<size_t>(lx0)];
    const int p1 = t.permutation[static_cast<size_t>(lx1)];
    const NoiseTables::Corner& c00 = t.corners[t.permutation[static_cast<size_t>(p0 ^ ly0)] & 255];
    const NoiseTables::Corner& c10 = t.corners[t.permutation[static_cast<size_t>(p1 ^ ly0)] & 255];
    const NoiseTables::Corner& c01 = t.corners[t.permutation[static_cast<size_t>(p0 ^ ly1)] & 255];
    const NoiseTables::Corner& c11 = t.corners[t.permutation[static_cast<size_t>(p1 ^ ly1)] & 255];

    const double sx = fx0 * fx0 * (3.0 - 2.0 * fx0);
    const double sy = fy0 * fy0 * (3.0 - 2.0 * fy0);
    const double q00 = c00.constant + c00.gx * fx0 + c00.gy * fy0;
    const double q10 = c10.constant + c10.gx * fx1 + c10.gy * fy0;
    const double q01 = c01.constant + c01.gx * fx0 + c01.gy * fy1;
    const double q11 = c11.constant + c11.gx * fx1 + c11.gy * fy1;
    const double w00 = (1.0 - sx) * (1.0 - sy);
    const double w10 = sx * (1.0 - sy);
    const double w01 = (1.0 - sx) * sy;
    const double w11 = sx * sy;
    return q00 * w00 + q10 * w10 + q01 * w01 + q11 * w11;
}

// Coordinates too large for the fast integer conversion at every octave.
double FractalNoiseWide(const NoiseTables& t, int octaves, double x, double y);

}  // namespace noise_detail

// The sum of `octaves` octaves at (x, y), clipped to 1; 0 for octaves <= 0. Octaves
// beyond the twelfth weigh nothing, so any count above 12 gives the result of 12.
// The first coordinate is hashed first: (x, y) and (y, x) differ.
inline double FractalNoise(const NoiseTables& tables, int octaves, double x, double y) {
    if (octaves <= 0) return 0.0;
    const int n = octaves < noise_detail::kWeightedOctaves ? octaves : noise_detail::kWeightedOctaves;
    // Below 2^51 a coordinate stays below 2^62 through eleven doublings, well inside
    // a 64-bit integer.
    if (!(std::fabs(x) < 0x1p51 && std::fabs(y) < 0x1p51))
        return noise_detail::FractalNoiseWide(tables, n, x, y);
    double result = 0.0;
    for (int k = 0; k < n; ++k) {
        const int64_t ix = static_cast<int64_t>(x);
        const int64_t iy = static_cast<int64_t>(y);
        const double fx0 = x - static_cast<double>(ix);
        const double fx1 = x - static_cast<double>(ix + 1);
        const double fy0 = y - static_cast<double>(iy);
        const double fy1 = y - static_cast<double>(iy + 1);
        const double sum = noise_detail::Octave(tables, static_cast<int>(ix & 4095),
                                                static_cast<int>(iy & 4095), fx0, fx1, fy0, fy1);
        result = result + std::fabs(sum) * noise_detail::kOctaveWeights[k];
        x = 2.0 * x;
        y = 2.0 * y;
    }
    if (result > 1.0) result = 1.0;
    return result;
}

}  // namespace pixloom
