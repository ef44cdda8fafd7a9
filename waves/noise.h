// The seeded two-dimensional octave noise, values in 0..1.
#pragma once
#include <array>
#include <cstdint>

#include "engine/shared_random.h"

namespace pixloom {

struct NoiseTables {
    std::array<uint16_t, 4096> permutation{};
    std::array<double, 300> coefficients{};
};

// Reseeds the generator with seed, shuffles the permutation (4096 draws) and fills
// the coefficients (no draws).
void InitNoise(NoiseTables& tables, SharedRandom& random, int16_t seed);

// The sum of `octaves` octaves at (x, y), clipped to 1; 0 for octaves <= 0.
double FractalNoise(const NoiseTables& tables, int octaves, double x, double y);

}  // namespace pixloom
