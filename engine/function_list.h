// The rows of the function list: the group headers and the functions.
#pragma once
#include <array>
#include <string_view>

namespace pixloom {

// Row texts, exactly as the list shows them (headers start with one blank, functions
// with four). CurrentFunction = row + 1.
inline constexpr std::array FunctionList = std::to_array<std::string_view>({
    " Harmonic",      "    Cross Waves", "    Flow",   "    Harmony", "    Harmony-N", "    Radial",
    "    Flower",     " Natural",        "    Clouds", "    Fire",    "    Marble",    "    Parkay",
    "    Swirl",      "    Wood",        " Random",    "    Bubbles", "    Circles",   "    Cuts",
    "    Meander",    "    Noiz",        "    Noiz2",  "    Plasma",  "    Static",    "    Streaks",
    "    Waterfall",  " Process",        "    Blur",   "    Emboss",  "    Matrix 3",  "    Scramble",
    "    Trim Edges",
});

inline constexpr int kFunctionRows = static_cast<int>(FunctionList.size());

// CurrentFunction numbers of the functions.
enum FunctionNumber : int {
    kCrossWaves = 2,
    kFlow,
    kHarmony,
    kHarmonyN,
    kRadial,
    kFlower,
    kClouds = 9,
    kFire,
    kMarble,
    kParkay,
    kSwirl,
    kWood,
    kBubbles = 16,
    kCircles,
    kCuts,
    kMeander,
    kNoiz,
    kNoiz2,
    kPlasma,
    kStatic,
    kStreaks,
    kWaterfall,
    kBlur = 27,
    kEmboss,
    kMatrix3,
    kScramble,
    kTrimEdges,
};

// A header's text starts with one blank, a function's with four.
inline constexpr bool IsHeaderRow(int row) {
    return row >= 0 && row < kFunctionRows && FunctionList[static_cast<size_t>(row)].substr(0, 2) != "  ";
}
// A row's name without its indent: "Cross Waves" for CurrentFunction 2.
inline constexpr std::string_view FunctionName(int n) {
    if (n < 1 || n > kFunctionRows) return {};
    const std::string_view text = FunctionList[static_cast<size_t>(n - 1)];
    return text.substr(text.find_first_not_of(' '));
}
// True when CurrentFunction n names one of the functions.
inline constexpr bool IsFunction(int n) { return n >= 1 && n <= kFunctionRows && !IsHeaderRow(n - 1); }

}  // namespace pixloom
