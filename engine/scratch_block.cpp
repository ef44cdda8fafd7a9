#include "engine/scratch_block.h"

#include <cstdint>
#include <mutex>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace pixloom {
namespace {

// A huge page on x86-64 and most 64-bit systems; a block smaller than one is taken
// from the heap as any other.
constexpr size_t kHugePage = size_t{2} << 20;
// A larger block is not kept for the next run: it would hold memory the image needs.
constexpr size_t kMostKept = size_t{64} << 20;
// The heap's bytes of its own at the start of a block it maps by itself, at most.
constexpr size_t kHeapHeader = 64;
#if defined(__linux__)
// Pages of a range made into huge pages at once (Linux 6.1 on; refused before).
#if defined(MADV_COLLAPSE)
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;
#endif
#endif

struct Spare {
    std::mutex mutex;
    uint8_t* data = nullptr;
    size_t size = 0;
};

Spare& TheSpare() {
    static Spare* spare = new Spare;  // never destroyed: runs may end during exit
    return *spare;
}

#if defined(__linux__)
// Maps bytes (a multiple of the page size) starting on a huge page's boundary; the whole
// huge pages in them are advised as such, the rest (a few bytes past the last, say) is
// left on small pages rather than a huge page cleared for them.
uint8_t* MapAligned(size_t bytes) {
    void* got = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (got == MAP_FAILED) return nullptr;
    auto* start = static_cast<uint8_t*>(got);
    const uintptr_t at = reinterpret_cast<uintptr_t>(start);
    const size_t head = (kHugePage - at % kHugePage) % kHugePage;
    if (head > 0) munmap(start, head);
    munmap(start + head + bytes, kHugePage - head);
    AdviseHugePages(start + head, bytes);
    return start + head;
}
#endif

}  // namespace

void AdviseHugePages(void* at, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const uintptr_t begin = reinterpret_cast<uintptr_t>(at);
    // Just past a boundary the bytes before the block are the heap's header of it, in
    // the same small page: the huge page there is the block's own.
    const bool headed = begin % kHugePage < kHeapHeader;
    const uintptr_t first =
        headed ? begin / kHugePage * kHugePage : (begin + kHugePage - 1) / kHugePage * kHugePage;
    const uintptr_t end = (begin + bytes) / kHugePage * kHugePage;
    if (end <= first) return;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    // The heap wrote its header before the advice, on a small page: the first huge page
    // would stay on small pages all through. It is made one huge page now (its bytes as
    // they are), where the kernel can.
    if (headed) madvise(reinterpret_cast<void*>(first), kHugePage, kCollapse);
#else
    (void)at;
    (void)bytes;
#endif
}

size_t HugePageRoom(size_t bytes) {
    if (bytes < kHugePage || bytes > SIZE_MAX - 2 * kHugePage) return bytes;
    return (bytes + kHeapHeader + kHugePage - 1) / kHugePage * kHugePage - kHeapHeader;
}

ScratchBlock::ScratchBlock(size_t bytes) {
#if defined(__linux__)
    if (bytes >= kHugePage) {
        Spare& spare = TheSpare();
        {
            std::lock_guard lock(spare.mutex);
            if (spare.data != nullptr && spare.size >= bytes) {
                data_ = spare.data;
                size_ = spare.size;
                mapped_ = true;
                spare.data = nullptr;
                spare.size = 0;
                return;
            }
        }
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t size = (bytes + page - 1) / page * page;
        data_ = MapAligned(size);
        if (data_ == nullptr) throw std::bad_alloc();
        size_ = size;
        mapped_ = true;
        return;
    }
#endif
    data_ = new uint8_t[bytes > 0 ? bytes : 1];
    size_ = bytes;
}

ScratchBlock::~ScratchBlock() {
    if (!mapped_) {
        delete[] data_;
        return;
    }
#if defined(__linux__)
    uint8_t* unused = data_;
    size_t unusedSize = size_;
    if (size_ <= kMostKept) {
        Spare& spare = TheSpare();
        std::lock_guard lock(spare.mutex);
        if (spare.size < size_) {
            unused = spare.data;
            unusedSize = spare.size;
            spare.data = data_;
            spare.size = size_;
        }
    }
    if (unused != nullptr) munmap(unused, unusedSize);
#endif
}

}  // namespace pixloom
