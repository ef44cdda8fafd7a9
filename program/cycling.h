// Colour cycling: the palette table rotated in place, one entry per frame, with the
// fresh entry wandering toward randomly drawn colours.
//
// A run is StartCycling, then one CycleStep per frame, then StopCycling. A window
// drives the frames from a timer (the wait per frame is CyclingDelay, which
// PointerMoved keeps up to date; Tab, Esc and Space reach KeyDown, which stops the
// run); without a timer CyclePalette runs the frames itself with the abort check and
// the busy wait between them. Both draw the same random numbers in the same order and
// leave the same table.
#pragma once

namespace pixloom {

struct Program;

// Begins a run as a Tab key-down does: PaletteType becomes Custom (check marks
// updated), the wait per frame is pointerX delay units, the colours travel toward the
// top index when shift is held (else toward index 0), the hourglass shows and the
// three starting targets are drawn. False, with nothing begun, while a generation or a
// run is under way, or when the table has no entries (the palette is then Custom).
bool StartCycling(Program& p, int pointerX, bool shift);

// One frame of the run: the table shifted by one entry, the fresh entry stepped toward
// its targets, the frame shown (Host::ShowCycleFrame). False, doing nothing, when no
// run is active (it was never begun, or a key has stopped it).
bool CycleStep(Program& p);

// Ends the run: CyclingActive off, the cursor restored. Does nothing without a run.
void StopCycling(Program& p);

// The frames of a run begun by StartCycling, each followed by the abort check and the
// wait, until Tab (or Esc or Space) stops it; then StopCycling.
void CyclePalette(Program& p);

}  // namespace pixloom
