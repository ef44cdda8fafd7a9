/*
 * Chooses a palette format for reading or saving, and supplies the text helpers that the
 * line-based readers share. Detection tries the headers first, then the extension, and as a last
 * resort runs the hex reader on the whole content. Saving goes by the extension first and looks at
 * the replaced file's head only when none matches.
 */
#include "palette/palette_formats.h"

#include <cctype>

namespace pixloom {
namespace {

// end must be given in lower case, since only the characters of s are lowered.
bool EndsWithNoCase(std::string_view s, std::string_view end) {
    if (s.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i]) return false;
    return true;
}

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

bool IsJascHead(std::string_view bytes) { return StartsWith(bytes, "JASC-PAL"); }

}  // namespace

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool TakeColourValue(std::string_view& s, uint8_t& value) {
    // When s is all blanks the search finds nothing, and the minimum turns that into an empty
    // rest.
    s = s.substr(std::min(s.find_first_not_of(" \t"), s.size()));
    int v = 0;
    size_t digits = 0;
    while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) {
        v = v * 10 + (s[digits] - '0');
        // Checking after each digit keeps v at 2559 or less, so a long run of digits cannot
        // overflow it.
        if (v > 255) return false;
        ++digits;
    }
    // On failure value is unchanged, but s has already lost its leading blanks. On success "12 40"
    // gives 12 and leaves " 40" for the next call.
    if (digits == 0 || (digits < s.size() && s[digits] != ' ' && s[digits] != '\t')) return false;
    value = static_cast<uint8_t>(v);
    s.remove_prefix(digits);
    return true;
}

PaletteFormat DetectPaletteFormat(std::string_view bytes, std::string_view path) {
    if (StartsWith(bytes, "GIMP Palette")) return PaletteFormat::Gimp;
    if (IsJascHead(bytes)) return PaletteFormat::Jasc;
    if (StartsWith(bytes, "ASEF")) return PaletteFormat::Ase;
    if (EndsWithNoCase(path, ".gpl")) return PaletteFormat::Gimp;
    if (EndsWithNoCase(path, ".ase")) return PaletteFormat::Ase;
    if (EndsWithNoCase(path, ".hex")) return PaletteFormat::HexList;
    if (!EndsWithNoCase(path, ".pal")) {
        PaletteColours colours;
        std::string problem;
        // The colours read here are thrown away. The total is checked because a blank file also
        // passes the hex reader.
        if (ReadHexPalette(bytes, colours, problem) && colours.total > 0) return PaletteFormat::HexList;
    }
    return PaletteFormat::Binary;
}

PaletteFormat PaletteFormatForSaving(std::string_view path, std::string_view replacedHead) {
    if (EndsWithNoCase(path, ".gpl")) return PaletteFormat::Gimp;
    if (EndsWithNoCase(path, ".hex")) return PaletteFormat::HexList;
    if (EndsWithNoCase(path, ".ase")) return PaletteFormat::Ase;
    if (IsJascHead(replacedHead)) return PaletteFormat::Jasc;
    return PaletteFormat::Binary;
}

}  // namespace pixloom
