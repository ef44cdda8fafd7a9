#include "waves/noise.h"

namespace pixloom {

void InitNoise(NoiseTables& tables, SharedRandom& random, int16_t seed) {
    random.Seed(seed);
    tables = NoiseTables{};
}

double FractalNoise(const NoiseTables& tables, int octaves, double x, double y) {
    (void)tables; (void)octaves; (void)x; (void)y;
    return 0.0;
}

}  // namespace pixloom
