// Colour cycling: the palette table rotated in place, one entry per frame, with the
// fresh entry wandering toward randomly drawn colours.
#pragma once

namespace pixloom {

struct Program;

// What a Tab key-down in the main window does: when neither a generation nor cycling
// runs, switch to the Custom palette, take the delay from PointerX and the direction
// from ShiftHeld, and cycle until Tab, Esc or Space.
void StartCycling(Program& p);

// Runs cycling frames until the abort check stops it; CyclingActive is off afterwards.
void CyclePalette(Program& p);

}  // namespace pixloom
