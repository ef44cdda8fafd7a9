// The menu text and the script name of each value of a setting chosen from a menu
// (wave type, plot mode, palette kind), and the lookups on them.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/number_text.h"

namespace pixloom {

struct ChoiceNames {
    std::string_view menu;    // the menu item's text, exactly as shown
    std::string_view script;  // the name scripts use; empty when scripts cannot name it
};

// The index of the choice whose script name is name (compared without regard to
// case), or -1 when none is. Choices without a script name never match.
inline int IndexOfScriptName(std::span<const ChoiceNames> choices, std::string_view name) {
    for (size_t i = 0; i < choices.size(); ++i)
        if (!choices[i].script.empty() && EqualsNoCase(choices[i].script, name)) return static_cast<int>(i);
    return -1;
}

// The 16-bit setting that holds an enumerator. The settings stay plain 16-bit numbers,
// since files and scripts can put any value there.
template <typename E>
requires std::is_enum_v<E>
constexpr int16_t Setting(E e) { return static_cast<int16_t>(e); }

}  // namespace pixloom
