// Reading and replacing the picture and palette files.
//
// InputFile opens regular files only (a folder, a pipe or a device is "cannot be
// opened"), never blocks on opening and reads at given offsets, so a reader can check
// every size it is told against the file's real length.
//
// ReplacingFile writes a new file beside the target and renames it over the target
// only when every byte is on disk: a failure part-way leaves the old file as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();  // an uncommitted file is removed

    // False when the file cannot be created: its folder is missing or not writable,
    // or the target is a folder or a file that may not be written.
    bool Open(const std::string& path);
    // Buffered; false once any write has failed.
    bool Write(const void* bytes, size_t count);
    bool Write(const std::vector<uint8_t>& bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes, syncs and renames over the target; false (old file intact) on failure.
    bool Commit();

private:
    bool Flush();
    void Discard();

    int fd_ = -1;
    bool failed_ = false;
    std::string target_;
    std::string temp_;
    std::vector<uint8_t> buffer_;
};

}  // namespace pixloom
