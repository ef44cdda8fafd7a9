/*
 * Opens the file first and judges it afterwards through its descriptor, so the checks and the
 * later reads concern the same inode. A path that fails a check has its descriptor closed again
 * and yields -1.
 */
#include "install/core/source_file.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace install {
namespace {

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string out(real);
    std::free(real);
    return out;
}

// The opened file lies inside within: its real path starts there, and that path still
// names the file the descriptor holds.
bool OpenedInside(const std::string& path, const struct stat& opened, const std::string& within) {
    const std::string base = RealPath(within);
    const std::string real = RealPath(path);
    if (base.empty() || real.empty()) return false;
    // The closing slash keeps a base of /cd from matching /cdrom/a.
    const std::string prefix = base.back() == '/' ? base : base + '/';
    if (real.compare(0, prefix.size(), prefix) != 0) return false;
    struct stat st;
    return ::lstat(real.c_str(), &st) == 0 && st.st_dev == opened.st_dev && st.st_ino == opened.st_ino;
}

}  // namespace

int OpenSourceFile(const std::string& path, const std::string& within) {
    if (path.empty()) return -1;
    // O_NONBLOCK keeps a FIFO from blocking here before fstat can refuse it. O_NOFOLLOW covers
    // only the last path component; linked directories are left to OpenedInside.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (!within.empty() && !OpenedInside(path, st, within))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace install
