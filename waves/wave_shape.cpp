#include "waves/wave_shape.h"

#include <cstdlib>

namespace pixloom {
namespace {

// Sets the midpoint of lo..hi from the average of its ends plus a random offset that
// shrinks with the range, then does the lower half before the upper half.
void Displace(NoizeTable& table, SharedRandom& random, int lo, int hi) {
    const int d = std::abs(hi - lo);
    if (d < 2) return;
    const double scale = static_cast<double>(d) / 1024.0 / 4.0;
    const int32_t avg = (table.entries[static_cast<size_t>(lo)] + table.entries[static_cast<size_t>(hi)]) / 2;
    const int r = random.Next() - 16384;
    const int32_t off = static_cast<int32_t>(static_cast<double>(r) * scale);
    const int mid = (lo + hi) / 2;
    table.entries[static_cast<size_t>(mid)] = avg + off;
    Displace(table, random, lo, mid);
    Displace(table, random, mid, hi);
}

}  // namespace

void BuildNoizeTable(NoizeTable& table, SharedRandom& random, int16_t seed) {
    random.Seed(seed);
    table.entries[0] = random.Next() % 32767;
    table.entries[1024] = table.entries[0];
    Displace(table, random, 0, 1024);
    int32_t largest = -32767;
    int32_t smallest = 32767;
    for (const int32_t e : table.entries) {
        if (e > largest) largest = e;
        if (e < smallest) smallest = e;
    }
    table.max = largest;
    table.min = smallest;
    table.range = largest - smallest;
}

}  // namespace pixloom
