// JASC-PAL text palettes: "JASC-PAL", the version "0100", the number of colours, then
// one colour a line as three decimal numbers.
#include "palette/palette_formats.h"

namespace pixloom {
namespace {

// The colour count line: at most five digits, so no count can overflow.
bool CountOf(std::string_view s, size_t& count) {
    s = TrimBlanks(s);
    // The largest count accepted is therefore 99999.
    if (s.empty() || s.size() > 5) return false;
    count = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return false;
        count = count * 10 + static_cast<size_t>(ch - '0');
    }
    return true;
}

}  // namespace

// Both out and problem must come in empty: success is judged by problem staying empty, and
// out.total is compared with the declared count to tell how many colours are still due.
bool ReadJascPalette(std::string_view bytes, PaletteColours& out, std::string& problem) {
    size_t count = 0;
    bool ok = true;
    const int lines = ForEachNumberedLine(bytes, [&](int number, std::string_view text) {
        if (number == 1) {
            if (text != "JASC-PAL") problem = "it does not start with \"JASC-PAL\"";
        } else if (number == 2) {
            // Quotes at most 20 characters, so a long line cannot swell the message.
            if (text != "0100")
                problem = "its version \"" + std::string(text.substr(0, 20)) + "\" is not 0100";
        } else if (number == 3) {
            if (!CountOf(text, count)) problem = "line 3 is not a number of colours";
        } else if (out.total < count) {
            std::string_view rest = text;
            PaletteColour c;
            if (!TakeColourValue(rest, c.red) || !TakeColourValue(rest, c.green) ||
                !TakeColourValue(rest, c.blue) || !TrimBlanks(rest).empty())
                problem = "line " + std::to_string(number) + " is not a colour of three numbers 0..255";
            else
                out.Add(c);
        }
        // Returning false here ends the reading, so the first problem is the one reported.
        ok = problem.empty();
        return ok;
    });
    if (ok && lines < 3) {
        problem = "it ends before its number of colours";
        ok = false;
    }
    // Compares total, not the kept colours: a file declaring 300 and holding 300 passes although
    // 256 are kept. One declaring 3 and holding 2 is refused.
    if (ok && out.total < count) {
        problem =
            "it ends after " + std::to_string(out.total) + " of its " + std::to_string(count) + " colours";
        ok = false;
    }
    return ok;
}

std::string WriteJascPalette(const std::vector<PaletteColour>& colours) {
    // The CR LF line ends are read back by ForEachLine as single breaks, so no blank lines appear
    // between the colours.
    std::string s = "JASC-PAL\r\n0100\r\n" + std::to_string(colours.size()) + "\r\n";
    for (const PaletteColour& c : colours)
        s += std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + "\r\n";
    return s;
}

}  // namespace pixloom
