// Replacing a file as one step: the new bytes go to a temporary file beside the target,
// which is synced and renamed over the target only when every byte is on disk, and the
// folder is synced after the rename. A failure at any point, or a file abandoned (or
// destroyed) before Commit, removes the temporary and leaves the old target as it was.
// While a file is open its temporary is remembered (base/temporary_files.h), so a
// program ended by a signal can remove it.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixloom {

// What happens to a target that is a symbolic link.
enum class LinkedTarget {
    WriteThrough,  // the file the link leads to is replaced; the link keeps pointing at it
    Replace,       // the link itself is replaced by the new file
};

struct ReplaceOptions {
    LinkedTarget link = LinkedTarget::WriteThrough;
    // An existing target the user may not write is refused (not replaced by a rename).
    bool refuseReadOnly = true;
    // The new file's mode, less the umask; -1: the old file's mode, or 0666 less the
    // umask for a new file.
    int mode = -1;
    // The temporary is named <folder>/<prefix>XXXXXX, or <folder>/<target name><suffix>XXXXXX
    // when suffix is given.
    std::string prefix = ".pixloom-";
    std::string suffix;
};

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();  // an uncommitted file is abandoned

    // False when the file cannot be created: its folder is missing or not writable, or
    // the target is a folder or a file that may not be written.
    bool Open(const std::string& path, const ReplaceOptions& options = {});
    // Buffered; false once any write has failed.
    bool Write(const void* bytes, size_t count);
    bool Write(const std::vector<uint8_t>& bytes) { return Write(bytes.data(), bytes.size()); }
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Writes bytes again at an offset already written (a count known only at the end,
    // in a header); what follows is untouched. False once any write has failed.
    bool Rewrite(uint64_t offset, const void* bytes, size_t count);
    // Flushes, syncs and renames over the target; false (old file intact) on failure.
    bool Commit();
    // Removes the temporary; the target stays as it was.
    void Abandon();
    bool IsOpen() const { return fd_ >= 0; }
    // After a failed Commit: every byte was on disk, only the rename failed.
    bool RenameFailed() const { return renameFailed_; }
    // The file the rename will replace (a link's destination when written through).
    const std::string& Target() const { return target_; }

private:
    bool Flush();
    // Appends bytes to the file, unbuffered; false (and failed) when a write fails.
    bool WriteOut(const uint8_t* bytes, size_t count);

    int fd_ = -1;
    int slot_ = -1;
    bool failed_ = false;
    bool renameFailed_ = false;
    std::string target_;
    std::string temp_;
    std::vector<uint8_t> buffer_;
    uint64_t written_ = 0;  // bytes appended so far
    uint64_t sent_ = 0;     // of those, the bytes the disk was asked to start on
};

// The whole of bytes, through a ReplacingFile.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});

// For tests: the write call every ReplacingFile makes (nullptr: ::write).
using WriteCall = ssize_t (*)(int fd, const void* bytes, size_t count);
void SetWriteCallForTesting(WriteCall call);

}  // namespace pixloom
