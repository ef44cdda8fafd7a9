// The palette commands of the main window's menu and buttons, and the whole-table
// edits Reverse and Invert.
#pragma once

namespace pixloom {

struct Program;

// Command ids.
enum PaletteCommandId : int {
    kCmdGray = 301,
    kCmdBlue = 302,
    kCmdCyan = 303,
    kCmdGreen = 304,
    kCmdYellow = 305,
    kCmdRed = 306,
    kCmdMagenta = 307,
    kCmdFractal1 = 308,
    kCmdFractal2 = 309,
    kCmdFractal4 = 310,
    kCmdCustom = 311,
    kCmdReversePalette = 852,
    kCmdInvertPalette = 853,
    kCmdLoadPalette = 854,
    kCmdSavePalette = 855,
    kCmdFractalize = 1004,
    kCmdSeedUp = 1005,
    kCmdSeedDown = 1006,
};

// Carries out one of the commands above; false (and nothing done) for any other id.
// The palette editor's commands (899, 1053) are not handled here.
bool PaletteCommand(Program& p, int command);

// Exchange the colours of entries i and ColorCount - 1 - i / replace every colour
// value c by 255 - c; flags stay. Each then updates the check marks and hands the
// table to the views.
void ReversePalette(Program& p);
void InvertPalette(Program& p);

}  // namespace pixloom
