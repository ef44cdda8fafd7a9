// The palette table: the colour of each pixel value in use.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/choice_names.h"

namespace pixloom {

struct GlobalSettings;
class SharedRandom;

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;  // 1: reserved for animation
};

// One colour component of the fresh entry while cycling: where it is heading, and which
// way (negative: down; zero or positive: up).
struct CycleWalk {
    int target = 0;
    int sign = 0;
};

struct PaletteState {
    std::vector<PaletteEntry> table;  // ColorCount entries
    bool present = false;
    // Colour cycling.
    bool CyclingActive = false;
    int16_t CyclingDelay = 0;
    int PointerX = 0;
    bool ShiftHeld = false;
    // The direction of the cycling run under way: true when colours travel toward the
    // top index (Shift was held as cycling started).
    bool CyclingReverse = false;
    // The run under way: begun by StartCycling, ended by StopCycling (which restores
    // the cursor); the walks of red, green and blue.
    bool cyclingRun = false;
    std::array<CycleWalk, 3> cycleWalks{};
    // Largest table, in entries, that can be allocated; a test lowers it to see the
    // halving of ColorCount.
    int allocationLimit = 1 << 15;
};

// The palette kinds (PaletteType); menu command 301 + the value selects each.
enum class PaletteKind : int16_t {
    Gray,
    Blue,
    Cyan,
    Green,
    Yellow,
    Red,
    Magenta,
    Fractal1,
    Fractal2,
    Fractal4,
    Custom,
};
inline constexpr int kPaletteKinds = 11;

// Menu texts and script names ("!Palette"), by PaletteType.
inline constexpr std::array<ChoiceNames, kPaletteKinds> kPaletteKindNames = {{
    {"&Gray", "Gray"},
    {"&Blue", "Blue"},
    {"Cya&n", "Cyan"},
    {"&Green", "Green"},
    {"&Yellow", "Yellow"},
    {"&Red", "Red"},
    {"&Magenta", "Magenta"},
    {"Fractal &1...", "Fractal1"},
    {"Fractal &2...", "Fractal2"},
    {"Fractal &4...", "Fractal4"},
    {"&Custom...", "Custom"},
}};

// Frees the table and allocates a zero-filled one of count entries, halving count
// (never below 16) while that fails. When not even 16 entries can be had, count is 16,
// there is no table (every reader sees black) and false is returned.
bool AllocatePaletteTable(PaletteState& palette, int16_t& count);
// Fills the table for PaletteType and ColorCount (the fractal kinds draw from random,
// seeded with PaletteSeed); Custom and unknown kinds keep it as it is.
void FillPalette(PaletteState& palette, const GlobalSettings& g, SharedRandom& random);
// Writes entries start .. end-1 of the ramp; nothing when end <= start. Entries beyond
// the table are not written.
void FillRamp(PaletteState& palette, int16_t r0, int16_t r1, int16_t g0, int16_t g1, int16_t b0, int16_t b1,
              int16_t start, int16_t end);

// The number of entries that can be read and written: colorCount, or fewer when the
// table is smaller (or missing).
int UsableEntries(const PaletteState& palette, int colorCount);
// Entry i, or black when the table does not hold it.
PaletteEntry EntryOrBlack(const PaletteState& palette, int colorCount, int i);

}  // namespace pixloom
