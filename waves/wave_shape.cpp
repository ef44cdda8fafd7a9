#include "waves/wave_shape.h"

namespace pixloom {

void BuildNoizeTable(NoizeTable& table, SharedRandom& random, int16_t seed) {
    random.Seed(seed);
    table = NoizeTable{};
}

double WaveShape(int waveType, const NoizeTable& noize, double p) {
    (void)noize;
    return waveType == 0 ? std::sin(p) : 0.0;
}

}  // namespace pixloom
