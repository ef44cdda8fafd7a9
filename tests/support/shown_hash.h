// Pixels shown, folded in order into one hash: two runs that show the same pixels in the
// same order give the same hash.
#pragma once
#include <cstdint>

namespace pixloom::test {

constexpr uint64_t kShownHashStart = 1469598103934665603ull;

inline uint64_t FoldShown(uint64_t hash, int x, int y, int index) {
    for (int v : {x, y, index}) hash = (hash ^ static_cast<uint32_t>(v)) * 1099511628211ull;
    return hash;
}

}  // namespace pixloom::test
