// Path helpers of the setup program, and where its per-user directories live.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace install {

constexpr char kSeparator = '/';

// base, a separator unless base ends with one, dir followed by a separator unless dir is
// empty or ends with one, then name.
std::string JoinPath(std::string_view base, std::string_view dir, std::string_view name);

// True when path names an existing file or directory.
bool PathPresent(const std::string& path);

bool IsDirectory(const std::string& path);

// Creates path and any missing parents (mode 0700 for the ones created). True when the
// directory exists afterwards.
bool MakeDirectories(const std::string& path);

// The XDG base directories: an absolute $XDG_DATA_HOME / $XDG_CONFIG_HOME, otherwise
// ~/.local/share and ~/.config. Empty when there is no home either.
std::string DataHome();
std::string ConfigHome();

// The stand-in for the Windows directory: $XDG_DATA_HOME/install/windows.
std::string DefaultWindowsDirectory();

// The Windows directory's SYSTEM subdirectory.
std::string SystemDirectory(const std::string& windowsDir);

// The current directory, empty when it cannot be read.
std::string CurrentDirectory();

// path made absolute against the current directory (no other change).
std::string AbsolutePath(const std::string& path);

// A directory as a user types it: a leading "~" (alone or before a separator) is the
// home directory, "~name" the home of user name (left as it is when there is no such
// user), and a relative path lies in base.
std::string TypedDirectory(const std::string& base, const std::string& path);

// The path itself when it exists; otherwise the same path with each missing part
// replaced by the entry of its folder that matches it without regard to case (disks
// copied from old media often hold "install.ins" for INSTALL.INS and the like); the
// path itself when nothing matches.
std::string MatchCase(const std::string& path);

// A command line split at blanks and tabs (runs of them count as one).
std::vector<std::string> SplitWords(std::string_view text);

}  // namespace install
