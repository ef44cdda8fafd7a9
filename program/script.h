// The script interpreter: runs a .PXS file line by line, as a user would work the
// program, with animation loops that write numbered frames and a list of them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pixloom {

struct Program;
struct IgnoredLine;

// Runs the script at path ("-": standard input) to its end, to "!Exit" or until
// stopped. False when the file could not be opened (the user has been told). A UTF-8
// byte-order mark before the first line is skipped.
bool RunScript(Program& p, const std::string& path);

// How a terminal tells of an ignored line: "NAME:LINE: warning: ignored "TEXT": REASON;
// did you mean `NAME`?" ("error" in place of "warning" when it ended a strict run).
std::string DescribeIgnoredLine(std::string_view script, const IgnoredLine& line, bool error);
// After a script run in the window: every line it ignored, in one message.
void ShowIgnoredLines(Program& p);

// Acts on one line of a script (without its line end); false when the script ends
// there: "!Exit", the first ignored line of a strict run, a frame that could not be saved.
bool RunScriptLine(Program& p, std::string_view line);

// The first list row whose text holds name (at most 31 characters), compared in upper
// case; -1 when none. An empty name gives row 0.
int FindFunctionRow(std::string_view name);

// The command keywords ("!Generate", ...), in the order they are tried.
std::vector<std::string_view> ScriptKeywords();

// The words of a line: separated by blanks (not tabs), at most 63.
std::vector<std::string_view> SplitWords(std::string_view line);

// Hands key and value to the current function's key setter.
void ApplyParameter(Program& p, std::string_view key, std::string_view value);
// A bump step: the line "%s %lf" of key and value, split into words and applied.
void ApplyBump(Program& p, std::string_view key, double value);

// "%s%0*d.BMP" of a base and a frame number (".PNG" for PNG frames).
std::string FrameFileName(std::string_view base, int frame, int digits, std::string_view extension = ".BMP");

}  // namespace pixloom
