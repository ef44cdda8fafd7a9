/*
 * Opens a regular file, records its length at that moment, and serves reads at explicit offsets.
 * The object owns one descriptor at a time, so reopening closes the previous one.
 */
#include "base/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pixloom {

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Open(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    // Without O_NONBLOCK, a pipe with no writer would block here, before the type check could
    // refuse it.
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
    // pread may return fewer bytes than asked; end of file or an error leaves a short count.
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

}  // namespace pixloom
