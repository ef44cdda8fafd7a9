// GIMP palettes: a "GIMP Palette" line, optional "Name:" and "Columns:" lines and
// comments (#), then one colour a line as three decimal numbers and an optional name.
#include <cstdio>

#include "palette/palette_formats.h"

namespace pixloom {

// Stops at the first bad line, leaving the colours before it in out. A file with a correct first
// line and no colours is accepted.
bool ReadGimpPalette(std::string_view bytes, PaletteColours& out, std::string& problem) {
    bool ok = true;
    const int lines = ForEachNumberedLine(bytes, [&](int number, std::string_view text) {
        if (number == 1) {
            if (text != "GIMP Palette") {
                problem = "it does not start with \"GIMP Palette\"";
                ok = false;
            }
            return ok;
        }
        // These lines are skipped wherever they stand after the first, not just at the top.
        if (text.empty() || text.front() == '#' || text.starts_with("Name:") || text.starts_with("Columns:"))
            return true;
        std::string_view rest = text;
        PaletteColour c;
        // What follows the third number is ignored, so "255 0 0 Red" is read as 255, 0, 0, while
        // "255 0 0Red" fails because a letter touches the number.
        if (!TakeColourValue(rest, c.red) || !TakeColourValue(rest, c.green) ||
            !TakeColourValue(rest, c.blue)) {
            problem = "line " + std::to_string(number) + " is not a colour of three numbers 0..255";
            ok = false;
            return false;
        }
        out.Add(c);
        return true;
    });
    // With no bytes the callback never runs, so the missing first line has to be caught here.
    if (ok && lines == 0) {
        problem = "it is empty";
        ok = false;
    }
    return ok;
}

std::string WriteGimpPalette(const std::vector<PaletteColour>& colours) {
    std::string s = "GIMP Palette\nName: Pixloom\nColumns: 29\n#\n";
    // Large enough for the longest line: 18 characters up to the index, 20 digits of a 64-bit
    // index, the line feed and the terminator make 40.
    char line[48];
    for (size_t i = 0; i < colours.size(); ++i) {
        const PaletteColour& c = colours[i];
        std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %zu\n", c.red, c.green, c.blue, i);
        s += line;
    }
    return s;
}

}  // namespace pixloom
