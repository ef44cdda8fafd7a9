// Texts from outside on their way to a menu or a terminal. Names in old setup scripts
// are in the code page of the machines they were made on, not UTF-8, and any text from
// a disk or a script may hold control characters that a terminal would act on.
#pragma once
#include <string>
#include <string_view>

namespace pixloom {

// True when text is well-formed UTF-8 (no overlong forms, surrogates or code points
// beyond U+10FFFF).
bool IsUtf8(std::string_view text);

// Text that is valid UTF-8 as it is; any other text read as Windows-1252 and written
// as UTF-8 (the five bytes that code page leaves undefined become U+0081 and the like,
// as the system of those disks read them).
std::string LegacyToUtf8(std::string_view text);

// The text shown in a menu or a window: LegacyToUtf8, then every control character (C0,
// DEL and the C1 range) written visibly as "\xHH" (C0 and DEL) or "\u00HH" (C1). With
// keepLineBreaks a newline and a tab stay as they are.
std::string ShownText(std::string_view text, bool keepLineBreaks);
inline std::string MenuText(std::string_view text) { return ShownText(text, false); }

// Bytes for a terminal: valid UTF-8 stays as it is; a control character and a byte
// that is not part of valid UTF-8 are written as "\xHH" (a C1 code point as "\u00HH"),
// so nothing reaches the terminal that it would read as a command. With keepLineBreaks
// a newline and a tab go through as themselves.
std::string TerminalText(std::string_view text, bool keepLineBreaks);

}  // namespace pixloom
