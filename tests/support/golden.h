// Pictures pinned by their hash, each with a small fixture image beside it, so that a
// failure says where the picture differs instead of only that it does.
//
// The fixture tests/fixtures/golden/NAME.pgm is a binary grey map of the pinned picture
// (rows from the top, as a viewer shows them; each grey level is a palette index). Run
// a test with PIXLOOM_WRITE_GOLDEN=1 to write the fixtures of the pictures that match
// their pinned hashes; a picture that does not is never written.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pixloom::test {

uint64_t Fnv1a(const std::vector<uint8_t>& bytes);

// Success when pixels (width x height, row 0 at the bottom) hash to hash; otherwise a
// failure naming how many pixels differ from the fixture NAME.pgm and the first of
// them (row counted from the bottom, as the buffer has it).
::testing::AssertionResult MatchesGolden(const std::vector<uint8_t>& pixels, int width, int height,
                                         const std::string& name, uint64_t hash);

}  // namespace pixloom::test
