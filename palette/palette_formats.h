// Palette files in the formats other tools read and write, beside the program's own
// binary .pal: GIMP palettes (.gpl), hex lists (.hex, one RRGGBB a line), JASC-PAL
// text and Adobe swatch exchange files (.ase, RGB colours only).
//
// Each format is one reader and one writer over the bytes of a whole file; the
// readers trust nothing they read and say in words what is wrong with a file they
// refuse. program/palette_file.cpp picks the format: by content when reading, by the name
// when writing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixloom {

struct PaletteColour {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const PaletteColour&) const = default;
};

// What a reader took from a file: the first kKeptColours colours in order, and how
// many the file holds in all (more when it holds more than were kept).
struct PaletteColours {
    static constexpr size_t kKeptColours = 256;
    std::vector<PaletteColour> colours;
    size_t total = 0;
    void Add(PaletteColour c) {
        if (colours.size() < kKeptColours) colours.push_back(c);
        ++total;
    }
};

enum class PaletteFormat { Binary, Gimp, HexList, Jasc, Ase };

// Reads a file of that format; false with the reason in `problem` (a phrase such as
// "line 4 is not a colour") when the file is not one.
bool ReadGimpPalette(std::string_view bytes, PaletteColours& out, std::string& problem);
bool ReadHexPalette(std::string_view bytes, PaletteColours& out, std::string& problem);
bool ReadJascPalette(std::string_view bytes, PaletteColours& out, std::string& problem);
bool ReadAsePalette(std::string_view bytes, PaletteColours& out, std::string& problem);

// The whole file for these colours; reading it back gives them exactly.
std::string WriteGimpPalette(const std::vector<PaletteColour>& colours);
std::string WriteHexPalette(const std::vector<PaletteColour>& colours);
std::string WriteJascPalette(const std::vector<PaletteColour>& colours);
std::string WriteAsePalette(const std::vector<PaletteColour>& colours);

// The format of a file from its first bytes and its name. A header decides ("GIMP
// Palette", "JASC-PAL", or "ASEF" for a swatch exchange file); without one a file
// named .hex, or a file not named .pal whose every line is a hex colour, is a hex
// list, and a file named .gpl or .ase is still that format (whose reader then says
// what is missing). Everything else is the binary format.
PaletteFormat DetectPaletteFormat(std::string_view bytes, std::string_view path);

// The format to write: by the name's extension (.gpl, .hex, .ase; anything else is
// the binary format), except that a .pal file being replaced that is a JASC-PAL file
// stays one, so a palette loaded from another tool can be saved back to it.
PaletteFormat PaletteFormatForSaving(std::string_view path, std::string_view replacedHead);

// Splits text into lines at LF, CR LF or CR; the line passed has no line end.
template <typename F>
void ForEachLine(std::string_view text, F&& line) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        line(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

// Blanks and tabs at both ends removed.
std::string_view TrimBlanks(std::string_view s);

// Passes each line of text, numbered from 1 and with its blanks trimmed, to read until
// read returns false; returns how many lines were passed.
template <typename F>
int ForEachNumberedLine(std::string_view text, F&& read) {
    int number = 0;
    bool going = true;
    ForEachLine(text, [&](std::string_view line) {
        if (!going) return;
        ++number;
        going = read(number, TrimBlanks(line));
    });
    return number;
}

// Takes a decimal number 0..255 (after any blanks) from the front of s: false when
// there is none, it is larger, or a character other than a blank follows it.
bool TakeColourValue(std::string_view& s, uint8_t& value);

}  // namespace pixloom
