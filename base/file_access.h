// Reading the picture and palette files (base/replacing_file.h writes them).
//
// InputFile opens regular files only (a folder, a pipe or a device is "cannot be
// opened"), never blocks on opening and reads at given offsets, so a reader can check
// every size it is told against the file's real length.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pixloom {

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    bool Open(const std::string& path);
    uint64_t Size() const { return size_; }
    // Reads up to count bytes at offset; returns how many were read.
    size_t ReadAt(uint64_t offset, void* into, size_t count) const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// True when path names a regular file that can be opened for reading.
bool CanOpenForReading(const std::string& path);

}  // namespace pixloom
