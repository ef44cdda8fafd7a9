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
// whole huge pages inside the range); nothing where it cannot.
void AdviseHugePages(void* at, size_t bytes);

}  // namespace pixloom
