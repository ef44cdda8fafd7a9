/*
 * Scores each candidate name against the typed one with a one-row dynamic-programming table and
 * keeps the nearest within a limit that grows with the typed length.
 */
#include "base/closest_name.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace pixloom {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

size_t EditDistance(std::string_view a, std::string_view b) {
    // One row of the table at a time: row[j] is the distance of a's first i letters to
    // b's first j.
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t{0});
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            // Saved before the overwrite, because the next column needs the previous row's value
            // as its diagonal.
            const size_t above = row[j];
            const size_t change = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string ClosestName(std::string_view typed, std::span<const std::string_view> names) {
    // For 11 typed letters the limit is 11 / 4 = 2, so bestDistance starts at 3; the strict
    // comparison below keeps the earlier of two equally near names.
    const size_t allowed = std::max<size_t>(1, typed.size() / 4);
    std::string_view best;
    size_t bestDistance = allowed + 1;
    for (std::string_view name : names) {
        const size_t d = EditDistance(typed, name);
        if (d == 0) return {};
        if (d < bestDistance) {
            best = name;
            bestDistance = d;
        }
    }
    return std::string(best);
}

}  // namespace pixloom
