// The eleven wave shapes and the random profile behind "Noize".
#pragma once
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/shared_random.h"

namespace pixloom {

inline constexpr double kTwoPi = 6.283185307;  // the program's 2 pi
inline constexpr double kPi = 3.141592654;     // the program's pi

struct NoizeTable {
    std::array<int32_t, 1025> entries{};
    int32_t min = 0;
    int32_t max = 0;
    int32_t range = 0;
};

// Reseeds the generator with seed and fills the table by midpoint displacement.
void BuildNoizeTable(NoizeTable& table, SharedRandom& random, int16_t seed);

// The shape chosen by waveType (0..10; any other value gives 0) at phase p.
double WaveShape(int waveType, const NoizeTable& noize, double p);

}  // namespace pixloom
