// Where a streamed file's bytes go as they are made: the writers of animations and
// pictures put their bytes here in order, so that nothing larger than a frame is ever
// held in memory, and the file behind the sink is put in place only when complete.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/replacing_file.h"

namespace pixloom {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False once the bytes could not be taken; the file is then abandoned.
    virtual bool Put(const void* bytes, size_t count) = 0;
    // Puts bytes again at an offset already put; false where the sink cannot.
    virtual bool Rewrite(uint64_t offset, const void* bytes, size_t count) {
        (void)offset;
        (void)bytes;
        (void)count;
        return false;
    }
};

// A sink writing into a file that replaces its target when committed.
class ReplacingFileSink : public ByteSink {
public:
    explicit ReplacingFileSink(ReplacingFile& file) : file_(file) {}
    bool Put(const void* bytes, size_t count) override { return file_.Write(bytes, count); }
    bool Rewrite(uint64_t offset, const void* bytes, size_t count) override {
        return file_.Rewrite(offset, bytes, count);
    }

private:
    ReplacingFile& file_;
};

}  // namespace pixloom
