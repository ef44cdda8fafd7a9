#include "engine/buffers.h"

#include <algorithm>
#include <new>

namespace pixloom {

bool AllocatePixels(const ImageStore& store, std::vector<uint8_t>& block, int32_t width, int32_t height,
                    const std::function<bool()>& stopped) {
    if (width < 0 || height < 0) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bytes > store.allocationLimit) return false;
    // Clearing a gigabyte takes about a second: a part takes a few milliseconds.
    constexpr size_t kPart = size_t{16} << 20;
    try {
        std::vector<uint8_t> fresh;
        fresh.reserve(bytes);
        while (fresh.size() < bytes) {
            if (fresh.size() > 0 && stopped && stopped()) return false;
            fresh.resize(std::min(bytes, fresh.size() + kPart));
        }
        fresh.swap(block);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace pixloom
