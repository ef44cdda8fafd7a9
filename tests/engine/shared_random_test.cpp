// The shared generator's jump ahead against drawing one number after another, over
// its whole period.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/shared_random.h"

namespace pixloom {
namespace {

// Every count up to 2^16 from two seeds, then one walk through the whole period of
// 2^32 draws compared at counts around each power of two and a few others; the walk
// ends where it began.
TEST(SharedRandomWalk, JumpsMatchSteppingOverTheWholePeriod) {
    for (int seed : {1, -1}) {
        SharedRandom start, stepped;
        start.Seed(seed);
        stepped.Seed(seed);
        for (uint64_t n = 0; n <= 65536; ++n) {
            ASSERT_EQ(SharedRandom::Advance(start.State(), n), stepped.State())
                << "seed " << seed << ", " << n;
            stepped.Next();
        }
    }

    std::vector<uint64_t> checks = {0x9E3779B9u, 0x12345678u, 3000000001u, 0xFFFFFFFEu};
    for (int k = 17; k <= 32; ++k)
        for (int d : {-1, 0, 1}) checks.push_back((uint64_t{1} << k) + static_cast<uint64_t>(d + 1) - 1);
    std::sort(checks.begin(), checks.end());
    SharedRandom walk;
    walk.Seed(12345);
    const uint32_t start = walk.State();
    size_t next = 0;
    for (uint64_t n = 0; next < checks.size(); ++n) {
        if (n == checks[next]) {
            EXPECT_EQ(SharedRandom::Advance(start, n), walk.State()) << n << " draws";
            ++next;
        }
        walk.Next();
    }
    SharedRandom once;
    once.SetState(start);
    once.Next();
    once.Next();
    EXPECT_EQ(walk.State(), once.State());  // 2^32 + 2 draws: two past the start
}

TEST(SharedRandomTest, DrawRemainderIsTheRemainderOfEveryDrawByEveryPaletteSize) {
    // Every draw against every colour count a palette can have, and the widest divisors
    // the remainder claims to take.
    std::vector<uint32_t> divisors;
    for (uint32_t d = 1; d <= 256; ++d) divisors.push_back(d);
    for (uint32_t d : {257u, 1000u, 4096u, 32767u, 32768u, 65535u}) divisors.push_back(d);
    for (uint32_t d : divisors) {
        const DrawRemainder remainder(d);
        for (uint32_t n = 0; n <= 0xFFFFu; ++n)
            if (remainder.Of(n) != n % d || remainder.OfIn32Bits(n) != n % d) {
                ADD_FAILURE() << n << " % " << d << " gave " << remainder.Of(n) << " and "
                              << remainder.OfIn32Bits(n) << " in 32 bits";
                break;
            }
    }
}

}  // namespace
}  // namespace pixloom
