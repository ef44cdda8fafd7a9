// Colour cycling as an animated GIF: the current image in every frame, frame k with
// the palette that k cycling steps give.
#pragma once
#include <cstdint>
#include <string>

#include "imagefile/gif_stream.h"

namespace pixloom {

struct Program;

// The palette table as a frame's 256 colours; entries beyond it are black.
GifColours FrameColours(const Program& p);

// The bounds of what a GIF can hold: frames 1..32767, delays 0..65535 hundredths.
constexpr int64_t kMostCycleFrames = 32767, kMostGifDelay = 65535;

// Writes `frames` frames to path, each shown for `delay` hundredths of a second,
// looping forever, each pixel scale x scale times. The first frame shows the colours
// as they are; each later one a cycling step on, the colours travelling as a Tab
// without Shift makes them, with the same random draws. The frames are streamed into
// a file beside the target, which replaces it when complete. The palette table is
// left as the last frame left it (and PaletteType Custom, as cycling does). A stop
// asked for (Ctrl-C) ends the file after the frames made so far. Reports a problem
// with a message and returns false.
bool SaveCycleGif(Program& p, const std::string& path, int64_t frames, int64_t delay, int scale = 1);

}  // namespace pixloom
