// Script files as the interpreter reads them: only a plain file (or standard input,
// when asked for), one bounded line at a time.
#pragma once
#include <cstddef>
#include <functional>
#include <istream>
#include <string>

namespace pixloom {

constexpr size_t kScriptLineLimit = 1023;  // characters of one script line

// Why path is no script to read, or "": a pipe, a device, a socket or a folder would
// block or never end. A path that cannot be opened at all gives "" too: opening it
// reports that. isStdin: the script is standard input, asked for as such, which may be
// anything.
std::string ScriptFileProblem(const std::string& path, bool isStdin);

// Reads one line without its line end (LF or CR LF) and keeps at most kScriptLineLimit
// characters of it; cut tells whether the rest held anything but blanks. The rest of a
// longer line is passed over, never kept, and stop (when given) is asked every
// megabyte: when it says so, reading ends there. False at the end of the file or when
// stopped.
bool ReadScriptLine(std::istream& in, std::string& line, bool& cut, const std::function<bool()>& stop = {});

}  // namespace pixloom
