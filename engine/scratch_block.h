#pragma once

#include <cstddef>
#include <cstdint>

namespace pixloom {

// Working room for one run of a generation (the rings that keep the cells a run
// replaces). The process keeps the last block given back and hands it to the next run
// that fits in it, so its pages are faulted in once per process, not once per run; a
// large block is mapped on whole huge pages and advised to the kernel as such, where
// the kernel offers them. Its bytes start as zeros or as a previous run left them.
class ScratchBlock {
public:
    explicit ScratchBlock(size_t bytes);
    ~ScratchBlock();
    ScratchBlock(const ScratchBlock&) = delete;
    ScratchBlock& operator=(const ScratchBlock&) = delete;

    uint8_t* get() const { return data_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;  // the bytes mapped (or allocated), at least those asked for
    bool mapped_ = false;
};

// Asks the kernel to back bytes [at, at + bytes) with huge pages where it can (the
// whole huge pages inside the range, and the one it starts on when only the heap's own
// few bytes lie before it there); nothing where it cannot.
void AdviseHugePages(void* at, size_t bytes);

// The room to ask the heap for to hold bytes on whole huge pages: a large request that,
// with the heap's few bytes of its own, fills whole huge pages is given a mapping of its
// own, which the kernel starts on a huge page's boundary, so no part of the block lies
// on small pages before its first huge page. bytes itself for a small block. Only the
// bytes used are ever faulted in: the rest of the room costs address space alone.
size_t HugePageRoom(size_t bytes);

}  // namespace pixloom
