// The palette commands of the main window's menu and buttons, and the whole-table
// edits Reverse and Invert.
#pragma once
#include <cstdint>

#include "engine/command_ids.h"

namespace pixloom {

struct Program;

// Carries out one of the palette commands (301..311, 852..855, 1004..1006); false (and
// nothing done) for any other id.
// The palette editor's commands (899, 1053) are not handled here.
bool PaletteCommand(Program& p, int command);

// PaletteType = kind, the check marks, BuildPalette: what choosing a kind from the menu
// does once its questions are answered.
void ChoosePaletteKind(Program& p, int16_t kind);

// Exchange the colours of entries i and ColorCount - 1 - i / replace every colour
// value c by 255 - c; flags stay. Each then updates the check marks and hands the
// table to the views.
void ReversePalette(Program& p);
void InvertPalette(Program& p);

}  // namespace pixloom
