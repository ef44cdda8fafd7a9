#include "palette/palette_table.h"

#include "engine/program.h"

namespace pixloom {

bool AllocatePaletteTable(Program& p) {
    p.palette.table.assign(static_cast<size_t>(p.settings.ColorCount), PaletteEntry{});
    p.palette.present = true;
    return true;
}

void BuildPalette(Program& p) { RefreshSystemPalette(p); }

void RefreshSystemPalette(Program& p) { p.host.PaletteChanged(); }

void FillRamp(PaletteState&, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) {}

}  // namespace pixloom
