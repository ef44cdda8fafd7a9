/*
 * Pins the first draws of SharedRandom and its reduction of seeds to 16 bits; tables built from a
 * stored seed depend on this exact sequence.
 */
#include <gtest/gtest.h>

#include "engine/shared_random.h"

namespace pixloom {
namespace {

TEST(SharedRandom, FirstDrawsFromSeedOne) {
    SharedRandom r;
    r.Seed(1);
    for (const int expected : {346, 130, 10982, 1090, 11656}) EXPECT_EQ(r.Next(), expected);
}

TEST(SharedRandom, SeedIsReadAsSixteenUnsignedBits) {
    SharedRandom a, b, c;
    a.Seed(-1);
    b.Seed(65535);
    // The sum is 131071, whose low 16 bits are 65535.
    c.Seed(65535 + 65536);
    EXPECT_EQ(a.State(), 65535u);
    for (int i = 0; i < 5; ++i) {
        const int v = a.Next();
        EXPECT_EQ(v, b.Next());
        EXPECT_EQ(v, c.Next());
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
}

}  // namespace
}  // namespace pixloom
