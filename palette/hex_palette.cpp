// Hex lists: one colour a line as six hex digits RRGGBB (a leading # allowed), blank
// lines skipped.
#include <cstdio>

#include "palette/palette_formats.h"

namespace pixloom {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length test after the optional # keeps the indexes below within the text. "#FF8000" gives 15
// * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0. c is written only when all six digits are good.
bool HexColour(std::string_view s, PaletteColour& c) {
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6) return false;
    uint8_t v[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(s[static_cast<size_t>(2 * i)]),
                  lo = HexDigit(s[static_cast<size_t>(2 * i + 1)]);
        if (hi < 0 || lo < 0) return false;
        v[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    c = {v[0], v[1], v[2]};
    return true;
}

}  // namespace

// An empty or blank file succeeds with no colours, so a caller using this as a test for hex lists
// must also look at out.total, as DetectPaletteFormat does.
bool ReadHexPalette(std::string_view bytes, PaletteColours& out, std::string& problem) {
    bool ok = true;
    ForEachNumberedLine(bytes, [&](int number, std::string_view text) {
        if (text.empty()) return true;
        PaletteColour c;
        if (!HexColour(text, c)) {
            problem = "line " + std::to_string(number) + " is not a colour of six hex digits";
            ok = false;
            return false;
        }
        out.Add(c);
        return true;
    });
    return ok;
}

std::string WriteHexPalette(const std::vector<PaletteColour>& colours) {
    std::string s;
    // Exactly six digits, the line feed and the terminator; a byte never prints as more than two
    // hex digits.
    char line[8];
    for (const PaletteColour& c : colours) {
        std::snprintf(line, sizeof line, "%02x%02x%02x\n", c.red, c.green, c.blue);
        s += line;
    }
    return s;
}

}  // namespace pixloom
