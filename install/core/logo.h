// The setup window's logo: a bitmap file read whole into memory at start-up, and the
// colour of each of its pixels. Reading checks every size and count the file gives
// against what it holds; a file that lies is simply not loaded.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace install {

struct Logo {
    int width = 0;                 // w, 1..32767
    int height = 0;                // h, 1..32767; the rows are stored bottom row first
    int bitCount = 0;              // 1, 4, 8 or 24
    std::vector<uint32_t> colors;  // the colour table as 0xRRGGBB, in file order
    // The file after its 14-byte header, the rows at bitsOffset (right after the header
    // and the colour table); for compressed rows, the rows decoded, at 0.
    std::vector<uint8_t> block;
    size_t bitsOffset = 0;
    size_t stride = 0;  // bytes per row, a multiple of 4
    // Compressed rows: which pixels the stream drew, one per pixel, row by row from the
    // bottom. Empty: every pixel is drawn.
    std::vector<bool> drawn;

    // The colour of column x of row y counted from the top, as 0xRRGGBB. An index
    // beyond the colour table is black.
    uint32_t Pixel(int x, int y) const;
    // False for a pixel that compressed rows pass over: what lies behind it shows.
    bool Drawn(int x, int y) const;
};

// Reads the bitmap file at path: the 14-byte file header starting "BM", then as many
// bytes as its size field says, which hold the bitmap header (a 12-byte core header or
// one of 16 bytes or more), the colour table and the pixel rows, plain or run-length
// compressed (RLE8 at 8 bits, RLE4 at 4). Nothing for a file that is missing, short, or
// not a bitmap of 1, 4, 8 or 24 bits per pixel that this block holds whole.
std::optional<Logo> LoadLogo(const std::string& path);

// The same from the bytes of a file.
std::optional<Logo> ParseLogo(const std::vector<uint8_t>& file);

}  // namespace install
