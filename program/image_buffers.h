// Allocating and freeing the image and the preview, and the one undo copy.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/buffers.h"

namespace pixloom {

struct Program;

// Neither allocation nor Undo touches a buffer while a generation runs (false, nothing
// done, no message). A large image is cleared with the abort check between its parts,
// under the hourglass: a stop (Esc) gives it up, without a message, and leaves
// AbortRequested set, as a stopped generation does.
bool AllocateImage(Program& p, int width, int height);
// As AllocateImage, but where the size is kept (not raised to the least size) the image
// takes pixels, width x height of them read from a file, in place of a new block.
bool AllocateImageFrom(Program& p, std::vector<uint8_t>& pixels, int width, int height);
bool AllocatePreview(Program& p, int width, int height);
void FreeImage(Program& p);
void FreePreview(Program& p);
// Takes the undo copy of a buffer about to be generated into; false if it could not.
bool SnapshotForUndo(Program& p, BufferId buffer, int32_t width, int32_t height);
void Undo(Program& p);
void DiscardUndo(Program& p);

}  // namespace pixloom
