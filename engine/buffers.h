// The image, the preview and the one undo copy: what they hold.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/memory_available.h"

namespace pixloom {

// width x height palette indices, row-major without gaps, row 0 at the bottom.
struct PixelBuffer {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    bool present = false;

    uint8_t* data() { return present ? pixels.data() : nullptr; }
    const uint8_t* data() const { return present ? pixels.data() : nullptr; }
    uint8_t& at(int32_t column, int32_t row) {
        return pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    }
};

enum class BufferId { Image, Preview };

struct UndoCopy {
    bool valid = false;  // UndoValid
    BufferId source = BufferId::Image;
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

struct ImageStore {
    PixelBuffer image;
    PixelBuffer preview;
    UndoCopy undo;
    // Largest buffer this process will try to allocate, in bytes; a test can lower it
    // to see the failure paths.
    size_t allocationLimit = size_t(1) << 34;
    // What the system can still give, in bytes (nothing: it does not say); a test sets
    // a figure of its own.
    std::function<std::optional<uint64_t>()> memoryAvailable = [] { return MemoryAvailable(); };
    // Bytes a window keeps on the screen for each pixel of the image (its copies of
    // the picture); 0 where nothing is shown.
    int screenBytesPerPixel = 0;

    PixelBuffer& buffer(BufferId id) { return id == BufferId::Image ? image : preview; }
};

// A zero-filled block of width x height bytes for a picture, within the store's
// allocation limit; false (block unchanged) when it cannot be had. Every block of
// pixels is taken through here: a failure is an answer, never an exception. A large
// block is cleared a part at a time, and stopped is asked between the parts: when it
// says true the block is given up (false).
// True when an image of width x height fits in the memory the system can give, with
// its undo copy (withUndo) and the screen's copies: counting what the image held now
// gives back when it is replaced, and not counting the new image's own bytes when they
// are held already (a picture read from a file). Always true when the system does not say.
bool ImageFitsMemory(const ImageStore& store, int32_t width, int32_t height, bool withUndo,
                     bool pixelsHeld = false);

bool AllocatePixels(const ImageStore& store, std::vector<uint8_t>& block, int32_t width, int32_t height,
                    const std::function<bool()>& stopped = {});

// An empty block with room for bytes, a large one on huge pages where the system has
// them (fewer faults as it is filled). Throws std::bad_alloc when no room can be had.
void ReservePixels(std::vector<uint8_t>& block, size_t bytes);

}  // namespace pixloom
