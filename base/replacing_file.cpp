#include "base/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/temporary_files.h"

namespace pixloom {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
// A large write goes in parts of this size, and the disk is asked to start on each
// part's bytes as soon as they are written: by the sync at the end most of the file
// is on its way, instead of all of it waiting for that sync.
constexpr size_t kWritePart = size_t{2} << 20;

WriteCall writeCall = nullptr;

// Every byte or false: a write that fails, or that writes nothing (which would otherwise
// be tried again for ever), ends it; an interrupted one is tried again.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = writeCall ? writeCall(fd, bytes, count) : ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool SyncFile(int fd) {
    int r;
    do r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// The rename is on disk once its folder is synced. The file itself is already there,
// so a folder that cannot be synced (some file systems refuse) is no failure.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SyncFile(fd);
    ::close(fd);
}

mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

void SetWriteCallForTesting(WriteCall call) { writeCall = call; }

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    ForgetTemporaryFile(slot_);
    slot_ = -1;
}

bool ReplacingFile::Open(const std::string& path, const ReplaceOptions& options) {
    namespace fs = std::filesystem;
    Abandon();
    failed_ = renameFailed_ = false;
    written_ = sent_ = 0;
    buffer_.clear();
    std::error_code ec;
    fs::path target(path);
    if (options.link == LinkedTarget::WriteThrough && fs::is_symlink(target, ec)) {
        const fs::path real = fs::weakly_canonical(target, ec);
        if (!ec) target = real;
    }
    if (target.filename().empty()) return false;
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        // A folder is never replaced; through a link, nothing but a plain file is.
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;  // the reason a terminal gives after its message
            return false;
        }
        if (options.link == LinkedTarget::WriteThrough && !S_ISREG(st.st_mode)) return false;
        if (options.refuseReadOnly && ::access(target.c_str(), W_OK) != 0) return false;
    }

    const std::string name =
        options.suffix.empty() ? options.prefix : target.filename().string() + options.suffix;
    std::string temp = (FolderOf(target) / (name + "XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    slot_ = RememberTemporaryFile(temp.c_str());
    // mkstemp makes the file private; the new file gets the mode asked for, the old
    // file's, or the usual mode of a new file.
    mode_t mode;
    if (options.mode >= 0)
        mode = static_cast<mode_t>(options.mode) & ~Umask();
    else if (exists)
        mode = st.st_mode & 07777;
    else
        mode = 0666 & ~Umask();
    ::fchmod(fd, mode);
    fd_ = fd;
    target_ = target.string();
    temp_ = temp;
    buffer_.reserve(kBufferSize);
    return true;
}

bool ReplacingFile::WriteOut(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t part = std::min(count, kWritePart);
        if (!WriteAll(fd_, bytes, part)) {
            failed_ = true;
            return false;
        }
        bytes += part;
        count -= part;
        written_ += part;
#if defined(__linux__)
        // Only a start: the sync in Commit still waits for every byte.
        if (written_ - sent_ >= kWritePart) {
            ::sync_file_range(fd_, static_cast<off_t>(sent_), static_cast<off_t>(written_ - sent_),
                              SYNC_FILE_RANGE_WRITE);
            sent_ = written_;
        }
#endif
    }
    return true;
}

bool ReplacingFile::Flush() {
    if (failed_ || fd_ < 0) return false;
    WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return !failed_;
}

bool ReplacingFile::Write(const void* bytes, size_t count) {
    if (failed_ || fd_ < 0) return false;
    const auto* in = static_cast<const uint8_t*>(bytes);
    if (buffer_.size() + count > kBufferSize) {
        if (!Flush()) return false;
        if (count >= kBufferSize) return WriteOut(in, count);
    }
    buffer_.insert(buffer_.end(), in, in + count);
    return true;
}

bool ReplacingFile::Rewrite(uint64_t offset, const void* bytes, size_t count) {
    if (!Flush()) return false;
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t n = ::pwrite(fd_, in, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        in += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = Flush() && SyncFile(fd_);
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) {
        renameFailed_ = true;
        ok = false;
    }
    if (ok)
        SyncFolder(FolderOf(target_));
    else
        ::unlink(temp_.c_str());
    // Forgotten only now: a handler that removes the name after the rename finds nothing.
    ForgetTemporaryFile(slot_);
    slot_ = -1;
    return ok;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
    ReplacingFile file;
    return file.Open(path, options) && file.Write(bytes) && file.Commit();
}

}  // namespace pixloom
