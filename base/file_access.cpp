#include "base/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pixloom {
namespace {

constexpr size_t kBufferSize = 64 * 1024;

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Open(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int reason = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd_);
        errno = reason;
        fd_ = -1;
        return false;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

size_t InputFile::ReadAt(uint64_t offset, void* into, size_t count) const {
    if (fd_ < 0) return 0;
    size_t done = 0;
    auto* out = static_cast<uint8_t*>(into);
    while (done < count) {
        const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool CanOpenForReading(const std::string& path) {
    InputFile f;
    return f.Open(path);
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        std::remove(temp_.c_str());
    }
}

bool ReplacingFile::Open(const std::string& path) {
    namespace fs = std::filesystem;
    Discard();
    failed_ = false;
    buffer_.clear();
    std::error_code ec;
    fs::path target(path);
    // A link is written through, so that it keeps pointing at the new file.
    if (fs::is_symlink(target, ec)) {
        const fs::path real = fs::weakly_canonical(target, ec);
        if (!ec) target = real;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;  // the reason a terminal gives after the message
        return false;
    }
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) return false;
    if (target.filename().empty()) return false;

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ".pixloom-XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; the new file gets the old one's mode or the
    // usual mode of a new file.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    fd_ = fd;
    target_ = target.string();
    temp_ = temp;
    buffer_.reserve(kBufferSize);
    return true;
}

bool ReplacingFile::Flush() {
    if (failed_ || fd_ < 0) return false;
    if (!WriteAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool ReplacingFile::Write(const void* bytes, size_t count) {
    if (failed_ || fd_ < 0) return false;
    const auto* in = static_cast<const uint8_t*>(bytes);
    if (buffer_.size() + count > kBufferSize) {
        if (!Flush()) return false;
        if (count >= kBufferSize) {
            if (!WriteAll(fd_, in, count)) failed_ = true;
            return !failed_;
        }
    }
    buffer_.insert(buffer_.end(), in, in + count);
    return true;
}

bool ReplacingFile::Commit() {
    if (fd_ < 0) return false;
    bool ok = Flush() && ::fsync(fd_) == 0;
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
    if (!ok) std::remove(temp_.c_str());
    return ok;
}

}  // namespace pixloom
