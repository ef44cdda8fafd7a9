/*
 * Finds and starts the README reader as a detached process, and guards against a second running
 * setup with a file lock. StartReader resolves the program through FindReaderProgram and builds
 * both argument lists before forking; the grandchild tries the reader first and xdg-open second.
 * InstanceLock keeps the locked descriptor open for its lifetime, so closing it is what gives the
 * lock up.
 */
#include "install/core/launch.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "install/core/paths.h"

namespace install {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    // Directories can pass the X_OK test too, hence the regular file check.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Only absolute PATH entries: an empty or relative one would mean wherever we happen to be.
std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string_view rest = path;
    // A PATH of /usr/bin::bin:/bin tries only /usr/bin and /bin.
    while (true) {
        const size_t colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        if (!dir.empty() && dir.front() == kSeparator) {
            const std::string candidate = JoinPath(dir, "", name);
            if (IsExecutableFile(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

// The pointers refer into words, which must outlive the result and stay unchanged until execv; the
// closing null is how execv finds the end.
std::vector<char*> ArgvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

std::string FindReaderProgram(const std::string& destRoot, const std::string& name) {
    if (name.empty()) return {};
    const std::string inDest = AbsolutePath(name.front() == kSeparator ? name : JoinPath(destRoot, "", name));
    if (IsExecutableFile(inDest)) return inDest;
    if (name.find(kSeparator) != std::string::npos) return {};
    return FindInPath(name);
}

bool StartReader(const std::string& destRoot, const std::string& reader, const std::string& readme) {
    // Everything the child needs is prepared here: after fork it only changes directory
    // and replaces itself.
    std::vector<std::string> words = SplitWords(reader);
    const std::string program = words.empty() ? std::string() : FindReaderProgram(destRoot, words[0]);
    if (!program.empty()) {
        words[0] = program;
        words.push_back(readme);
    } else {
        // Leaves argv with just its null, which sends the child straight to the opener.
        words.clear();
    }
    // The readme is made absolute because the child changes to destRoot, and a relative path would
    // then be resolved against it a second time.
    std::vector<std::string> opener = {FindInPath("xdg-open"), AbsolutePath(JoinPath(destRoot, "", readme))};
    if (words.empty() && opener[0].empty()) return false;
    std::vector<char*> argv = ArgvOf(words);
    std::vector<char*> openerArgv = ArgvOf(opener);
    const std::string dir = destRoot;

    // Two forks: the middle process ends at once and is reaped here, so the reader is
    // nobody's child and leaves no zombie behind.
    const pid_t middle = ::fork();
    if (middle < 0) return false;
    if (middle == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            if (::chdir(dir.c_str()) != 0) _exit(126);
            // execv returns only when it fails, so reaching the next line means the reader did not
            // start.
            if (argv[0]) ::execv(argv[0], argv.data());
            if (openerArgv[0][0]) ::execv(openerArgv[0], openerArgv.data());
            _exit(127);
        }
        _exit(child < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
    // Tells only that the second fork worked; a failed chdir or execv in the grandchild goes
    // unseen here.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string InstanceLock::PathFor(const std::string& windowsDir) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == kSeparator && IsDirectory(runtime))
        return JoinPath(runtime, "", "install.lock");
    if (windowsDir.empty()) return {};
    return JoinPath(windowsDir, "", "install.lock");
}

InstanceLock::State InstanceLock::Acquire(const std::string& windowsDir) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!(runtime && runtime[0] == kSeparator && IsDirectory(runtime)) && !windowsDir.empty())
        MakeDirectories(windowsDir);
    const std::string path = PathFor(windowsDir);
    if (path.empty()) return State::Unavailable;
    // O_CLOEXEC keeps a started reader from inheriting the descriptor and with it the lock. The
    // file itself is not removed afterwards; only the flock counts, so a leftover file blocks
    // nobody.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return State::Unavailable;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
        return busy ? State::AlreadyRunning : State::Unavailable;
    }
    return State::Acquired;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace install
