// Reading a source file expanded: files in the SZDD compressed format are expanded
// (libmspack), any other file is read as it is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace install {

constexpr size_t kTransferBlock = 8192;

enum class ExpandStatus {
    Done,        // every expanded byte was handed over
    Stopped,     // the sink asked to stop
    ReadFailed,  // the source ended early, could not be read or expanded
};

class ExpandedSource {
public:
    ExpandedSource();
    ExpandedSource(const ExpandedSource&) = delete;
    ExpandedSource& operator=(const ExpandedSource&) = delete;
    ~ExpandedSource();

    // False when the file cannot be opened for reading, is not a regular file, is a
    // symbolic link, or starts like a compressed file whose header cannot be read.
    bool Open(const std::string& path);
    // The same for a file already open (read from its start); the descriptor is this
    // source's from now on, whatever the result. -1 gives false.
    bool Adopt(int fd);

    bool Compressed() const { return compressed_; }
    // The expanded size, known before any byte is read.
    int64_t Size() const { return size_; }
    // Permission bits of the source file.
    unsigned Mode() const { return mode_; }

    // Hands the expanded bytes to sink in blocks of kTransferBlock bytes (the last one
    // may be shorter); never more than Size() bytes in all.
    ExpandStatus Run(const std::function<bool(const uint8_t* data, size_t size)>& sink);

private:
    struct Decoder;  // the libmspack side of a compressed source
    void Close();

    int fd_ = -1;
    bool compressed_ = false;
    int64_t size_ = 0;
    unsigned mode_ = 0;
    std::unique_ptr<Decoder> decoder_;
};

// True when header (at least its first 8 bytes) is the signature of an SZDD file.
bool IsSzddSignature(const uint8_t* header, size_t size);

}  // namespace install
