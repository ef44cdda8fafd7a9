// The program's palette: its table allocated and built for the program's settings, and
// handed to the views through its host.
#pragma once
#include "palette/palette_table.h"
#include "program/program.h"

namespace pixloom {

// AllocatePaletteTable over the program's table and ColorCount.
inline bool AllocatePaletteTable(Program& p) {
    return AllocatePaletteTable(p.palette, p.settings.ColorCount);
}
// Hands the table to the views (through the Host) without touching it.
inline void RefreshSystemPalette(Program& p) { p.host.PaletteChanged(); }
// Fills the table for the current PaletteType, then RefreshSystemPalette.
inline void BuildPalette(Program& p) {
    FillPalette(p.palette, p.settings, p.random);
    RefreshSystemPalette(p);
}
inline int UsableEntries(const Program& p) { return UsableEntries(p.palette, p.settings.ColorCount); }
inline PaletteEntry EntryOrBlack(const Program& p, int i) {
    return EntryOrBlack(p.palette, p.settings.ColorCount, i);
}

}  // namespace pixloom
