// The name a user probably meant: the nearest of a list by edit distance, for the
// "did you mean" of a message about a name that matched nothing.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pixloom {

// Insertions, deletions and substitutions that turn a into b, compared without regard
// to case.
size_t EditDistance(std::string_view a, std::string_view b);

// The first of names nearest to typed, when it is close enough to be a slip of the
// fingers (a quarter of typed's letters, at least one); empty otherwise, and for a
// name typed exactly (without regard to case).
std::string ClosestName(std::string_view typed, std::span<const std::string_view> names);

}  // namespace pixloom
