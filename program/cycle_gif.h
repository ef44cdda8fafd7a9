// Colour cycling as an animated GIF: the current image in every frame, the palette of
// each frame as one more cycling step leaves it.
#pragma once
#include <string>

namespace pixloom {

struct Program;

// Writes `frames` frames to path (replaced when complete), each shown for `delay`
// hundredths of a second, looping forever. The colours travel as a Tab without Shift
// makes them, with the same random draws; the palette table is left as the last frame
// left it (and PaletteType Custom, as cycling does). Reports a problem with a message
// and returns false.
bool SaveCycleGif(Program& p, const std::string& path, int frames, int delay);

}  // namespace pixloom
