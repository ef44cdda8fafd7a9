/*
 * Carries out palette commands by command id. Choosing a kind, changing the seed or loading a file
 * leads to a new table, while Reverse and Invert edit the present one in place. Where the kind
 * changes, PaletteType is set before UpdateCheckMarks runs, so the marks are updated from the new
 * kind.
 */
#include "program/palette_commands.h"

#include <utility>

#include "program/check_marks.h"
#include "program/program.h"
#include "program/palette_file.h"
#include "program/program_palette.h"

namespace pixloom {
namespace {

// The kind is the command's distance from kCmdGray: that id gives 0 and the id three above it
// gives 3. The command ids must therefore keep the order of the kinds.
void ChooseKind(Program& p, int command) { ChoosePaletteKind(p, static_cast<int16_t>(command - kCmdGray)); }

void AskFractalSeed(Program& p, int command) {
    const std::optional<int> seed = p.host.AskNumber("Fractal Palette Seed", "Value", p.settings.PaletteSeed);
    // A cancelled question leaves both the seed and the kind as they were.
    if (!seed) return;
    p.settings.PaletteSeed = static_cast<int16_t>(*seed);
    ChooseKind(p, command);
}

FileQuestion PaletteQuestion(const Program& p, const char* title) {
    return PaletteFileQuestion(title, p.PalettePath);
}

void LoadPaletteCommand(Program& p) {
    const std::optional<std::string> path = p.host.AskOpenFile(PaletteQuestion(p, "Load Palette"));
    if (!path) return;
    // Kept as the path PaletteQuestion offers the next time, for loading and saving alike.
    p.PalettePath = *path;
    p.settings.PaletteType = Setting(PaletteKind::Custom);
    LoadPaletteFile(p, p.PalettePath);
    UpdateCheckMarks(p);
}

void SavePaletteCommand(Program& p) {
    const std::optional<std::string> path = p.host.AskSaveFile(PaletteQuestion(p, "Save Palette"));
    if (!path) return;
    p.PalettePath = *path;
    p.settings.PaletteType = Setting(PaletteKind::Custom);
    SavePaletteFile(p, p.PalettePath);
    UpdateCheckMarks(p);
}

}  // namespace

void ChoosePaletteKind(Program& p, int16_t kind) {
    p.settings.PaletteType = kind;
    UpdateCheckMarks(p);
    BuildPalette(p);
}

void ReversePalette(Program& p) {
    // Stopping at n / 2 keeps pairs from being swapped back. With n = 5, entries 0 and 4 and then
    // 1 and 3 change places, and 2 stays.
    const int n = UsableEntries(p);
    for (int i = 0; i < n / 2; ++i) {
        PaletteEntry& a = p.palette.table[static_cast<size_t>(i)];
        PaletteEntry& b = p.palette.table[static_cast<size_t>(n - 1 - i)];
        std::swap(a.red, b.red);
        std::swap(a.green, b.green);
        std::swap(a.blue, b.blue);
    }
    UpdateCheckMarks(p);
    RefreshSystemPalette(p);
}

void InvertPalette(Program& p) {
    const int n = UsableEntries(p);
    for (int i = 0; i < n; ++i) {
        PaletteEntry& e = p.palette.table[static_cast<size_t>(i)];
        // 200 becomes 55, and a second inversion brings 200 back.
        e.red = static_cast<uint8_t>(255 - e.red);
        e.green = static_cast<uint8_t>(255 - e.green);
        e.blue = static_cast<uint8_t>(255 - e.blue);
    }
    UpdateCheckMarks(p);
    RefreshSystemPalette(p);
}

bool PaletteCommand(Program& p, int command) {
    GlobalSettings& g = p.settings;
    switch (command) {
    case kCmdGray:
    case kCmdBlue:
    case kCmdCyan:
    case kCmdGreen:
    case kCmdYellow:
    case kCmdRed:
    case kCmdMagenta:
    case kCmdCustom: ChooseKind(p, command); return true;
    case kCmdFractal1:
    case kCmdFractal2:
    case kCmdFractal4: AskFractalSeed(p, command); return true;
    case kCmdFractalize:
        // Only the seed changes here; PaletteType stays as chosen.
        g.PaletteSeed = static_cast<int16_t>(p.random.Next());
        BuildPalette(p);
        return true;
    case kCmdSeedUp:
        // The sum is made in int and then narrowed, so 32767 steps round to -32768.
        g.PaletteSeed = static_cast<int16_t>(g.PaletteSeed + 1);
        BuildPalette(p);
        return true;
    case kCmdSeedDown:
        g.PaletteSeed = static_cast<int16_t>(g.PaletteSeed - 1);
        BuildPalette(p);
        return true;
    case kCmdReversePalette:
        // ReversePalette leaves the type alone but updates the check marks, so Custom is set
        // first.
        g.PaletteType = Setting(PaletteKind::Custom);
        ReversePalette(p);
        return true;
    case kCmdInvertPalette:
        g.PaletteType = Setting(PaletteKind::Custom);
        InvertPalette(p);
        return true;
    case kCmdLoadPalette: LoadPaletteCommand(p); return true;
    case kCmdSavePalette: SavePaletteCommand(p); return true;
    default: return false;
    }
}

}  // namespace pixloom
