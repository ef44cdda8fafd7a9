// Names for the cases of parameterised tests, so that a failure (and ctest's list)
// says which case it was: "Modes/PlotPixelTable.CombinesOldAndNewByMode/Mix25_Old100_New200"
// rather than ".../2".
#pragma once
#include <cctype>
#include <string>
#include <string_view>

namespace pixloom::test {

// text as a test name: each run of characters other than letters and digits becomes one
// '_' ("Fade -32300: always" gives "Fade_32300_always"), none at either end.
inline std::string TestName(std::string_view text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && !name.empty()) name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "case" : name;
}

// A number in a test name: "Minus5" for -5.
inline std::string NumberName(long long v) {
    return v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v);
}

}  // namespace pixloom::test
