#include "engine/buffers.h"

#include <new>

namespace pixloom {

bool AllocatePixels(const ImageStore& store, std::vector<uint8_t>& block, int32_t width, int32_t height) {
    if (width < 0 || height < 0) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bytes > store.allocationLimit) return false;
    try {
        std::vector<uint8_t>(bytes, 0).swap(block);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace pixloom
