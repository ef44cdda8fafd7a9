/*
 * Gives a reason when a path that opens is not a regular file, and reads script text in bounded
 * lines. ScriptFileProblem closes the descriptor it inspects, so ReadScriptLine works on a
 * separately opened stream. That function takes characters straight from the stream buffer, which
 * leaves the stream's eof and fail flags untouched; its return value is what ends a loop.
 */
#include "program/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixloom {
namespace {

constexpr size_t kStopInterval = size_t{1} << 20;  // characters between two stop checks

std::string KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    return "not a plain file";
}

}  // namespace

std::string ScriptFileProblem(const std::string& path, bool isStdin) {
    if (isStdin) return {};
    // Opened without waiting: a pipe with no writer would otherwise hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!known) return {};
    if (S_ISREG(st.st_mode)) return {};
    return "it is " + KindOf(st.st_mode) + ", not a script file";
}

bool ReadScriptLine(std::istream& in, std::string& line, bool& cut, const std::function<bool()>& stop) {
    line.clear();
    cut = false;
    std::streambuf* buf = in.rdbuf();
    bool any = false;
    // A CR is held back until the next character: before LF or at the end of input it is dropped,
    // otherwise it is kept, so "a\r\r\n" yields "a\r".
    bool carriageReturn = false;  // a CR was read: the line end, or a character
    size_t passed = 0;            // characters beyond the limit
    for (int c = buf->sbumpc(); c != std::char_traits<char>::eof(); c = buf->sbumpc()) {
        any = true;
        if (c == '\n') break;
        if (carriageReturn) {
            if (line.size() < kScriptLineLimit)
                line.push_back('\r');
            else
                cut = true;
        }
        carriageReturn = c == '\r';
        if (carriageReturn) continue;
        if (line.size() < kScriptLineLimit) {
            line.push_back(static_cast<char>(c));
            continue;
        }
        if (c != ' ') cut = true;
        if (++passed % kStopInterval == 0 && stop && stop()) return false;
    }
    // True for an empty line too, and for a last line without LF.
    return any;
}

}  // namespace pixloom
