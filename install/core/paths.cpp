/*
 * Joins, tests, creates and resolves paths as plain strings, with an empty string standing for a
 * place that could not be found. Nothing is cached: the environment, the user database and the
 * file system are asked again when a function needs them. The per-user directories come from
 * XdgHome, which falls back on HomeDirectory. Most results are put together by JoinPath, which
 * adds a separator even after an empty base, so a caller whose base may be empty has to test it
 * first or the name ends up under the root.
 */
#include "install/core/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/number_text.h"

namespace install {
namespace {

bool EndsWithSeparator(std::string_view s) { return !s.empty() && s.back() == kSeparator; }

// HOME goes before the user database, and an empty HOME counts as unset. The result is empty when
// neither gives a directory.
std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgHome(const char* variable, const char* fallbackUnderHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const std::string home = HomeDirectory();
    if (home.empty()) return {};
    return JoinPath(home, "", fallbackUnderHome);
}

}  // namespace

std::string JoinPath(std::string_view base, std::string_view dir, std::string_view name) {
    std::string out(base);
    if (!EndsWithSeparator(out)) out += kSeparator;
    if (!dir.empty()) {
        out += dir;
        if (!EndsWithSeparator(dir)) out += kSeparator;
    }
    out += name;
    return out;
}

bool PathPresent(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (IsDirectory(path)) return true;
    // Starting at 1 keeps the leading separator of an absolute path from being taken as the end of
    // an empty name. For "a/b" this makes "a", then "a/b".
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != kSeparator) continue;
        const std::string part = path.substr(0, pos);
        // EEXIST is also what a plain file at this name gives; the mkdir below it or the closing
        // IsDirectory then fails.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(path);
}

std::string DataHome() { return XdgHome("XDG_DATA_HOME", ".local/share"); }
std::string ConfigHome() { return XdgHome("XDG_CONFIG_HOME", ".config"); }

std::string DefaultWindowsDirectory() {
    const std::string data = DataHome();
    if (data.empty()) return {};
    return JoinPath(data, "install", "windows");
}

std::string SystemDirectory(const std::string& windowsDir) { return JoinPath(windowsDir, "", "SYSTEM"); }

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return {};
    return buffer;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == kSeparator) return path;
    const std::string cwd = CurrentDirectory();
    // Without a current directory the relative path comes back unchanged, so the result is not
    // certain to be absolute.
    if (cwd.empty()) return path;
    return JoinPath(cwd, "", path);
}

std::string TypedDirectory(const std::string& base, const std::string& path) {
    std::string p = path;
    if (!p.empty() && p.front() == '~') {
        // With no separator the whole text is the name part. For "~user/x", end is 5, the name is
        // "user", and "/x" is put after the home directory.
        const size_t end = std::min(p.find(kSeparator), p.size());
        const std::string user = p.substr(1, end - 1);
        std::string home;
        if (user.empty()) {
            home = HomeDirectory();
        } else if (const passwd* pw = getpwnam(user.c_str()); pw && pw->pw_dir) {
            home = pw->pw_dir;
        }
        // When no home is found the "~" stays, and the text is joined to base below like any
        // relative name.
        if (!home.empty()) p = home + p.substr(end);
    }
    if (p.empty() || p.front() == kSeparator || base.empty()) return p;
    return JoinPath(base, "", p);
}

std::string MatchCase(const std::string& path) {
    if (path.empty() || PathPresent(path)) return path;
    std::string resolved;
    size_t start = 0;
    if (path[0] == kSeparator) {
        resolved = std::string(1, kSeparator);
        start = 1;
    }
    while (start <= path.size()) {
        size_t end = path.find(kSeparator, start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            std::string next = resolved + part;
            if (!PathPresent(next)) {
                // The folder's entries in name order, so the choice never depends on
                // the order the file system lists them in.
                std::vector<std::string> names;
                if (DIR* d = ::opendir(resolved.empty() ? "." : resolved.c_str())) {
                    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
                    ::closedir(d);
                }
                // Byte order puts capitals first: asked for "ReadMe", a folder with both "README"
                // and "readme" gives "README".
                std::sort(names.begin(), names.end());
                const auto match = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
                    return pixloom::EqualsNoCase(n, part);
                });
                // One part without a match, or a folder that cannot be opened, gives up the whole
                // search: the caller gets its own path back, not a half-resolved one.
                if (match == names.end()) return path;
                next = resolved + *match;
            }
            resolved = next;
        }
        // A path that ends in a separator comes round once more with an empty part and stops here,
        // its separator kept.
        if (end == path.size()) break;
        resolved += kSeparator;
        start = end + 1;
    }
    return resolved;
}

std::vector<std::string> SplitWords(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !blank(text[i])) ++i;
        // Blanks at the end leave i at start, so they add no empty word. Quotes have no special
        // meaning: a quoted name with a blank in it is split.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace install
