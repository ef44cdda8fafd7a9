#include "engine/buffers.h"

#include <algorithm>
#include <new>

#include "engine/scratch_block.h"

namespace pixloom {

bool ImageFitsMemory(const ImageStore& store, int32_t width, int32_t height, bool withUndo, bool pixelsHeld) {
    if (width < 0 || height < 0) return false;
    const std::optional<uint64_t> available = store.memoryAvailable ? store.memoryAvailable() : std::nullopt;
    if (!available) return true;
    const uint64_t copies =
        (withUndo ? 2 : 1) + static_cast<uint64_t>(std::max(store.screenBytesPerPixel, 0));
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t needed = pixels * (pixelsHeld ? copies - 1 : copies);
    // The image there now goes, and its undo copy with it.
    const PixelBuffer& old = store.image;
    const uint64_t oldPixels = old.present ? static_cast<uint64_t>(old.pixels.size()) : 0;
    const uint64_t undo = store.undo.source == BufferId::Image ? store.undo.pixels.size() : 0;
    const uint64_t held =
        oldPixels * (1 + static_cast<uint64_t>(std::max(store.screenBytesPerPixel, 0))) + undo;
    return needed <= *available + held;
}

void ReservePixels(std::vector<uint8_t>& block, size_t bytes) {
    std::vector<uint8_t> room;
    try {
        room.reserve(HugePageRoom(bytes));
    } catch (const std::bad_alloc&) {
        room.reserve(bytes);  // no room to spare: the bytes alone
    }
    // On huge pages a few hundred times fewer faults.
    AdviseHugePages(room.data(), bytes);
    room.swap(block);
}

bool AllocatePixels(const ImageStore& store, std::vector<uint8_t>& block, int32_t width, int32_t height,
                    const std::function<bool()>& stopped) {
    if (width < 0 || height < 0) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (bytes > store.allocationLimit) return false;
    // Clearing a gigabyte takes about a second: a part takes a few milliseconds.
    constexpr size_t kPart = size_t{16} << 20;
    try {
        std::vector<uint8_t> fresh;
        // Faulted in by the clearing below.
        ReservePixels(fresh, bytes);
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
