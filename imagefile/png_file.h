// PNG pictures: written as 8-bit palette PNGs holding exactly the image's indices and
// the palette table's colours; palette PNGs of 1, 2, 4 or 8 bits are read back as a BMP
// is. Any other kind is refused.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "palette/palette_table.h"

namespace pixloom {

class InputFile;
struct ImageStore;
struct PixelBuffer;

// The file's first bytes are a PNG signature.
bool LooksLikePng(const InputFile& file);

// Takes the next bytes of an encoded file; false when they cannot be written.
using PngWriter = std::function<bool(const uint8_t* bytes, size_t count)>;

// Encodes the image (rows bottom-up in memory, top-down in the file) with the first
// `colours` entries as its palette; `colours` is raised to cover every index used. The
// bytes go to write as they are made. Each pixel is written scale x scale times, one
// widened row at a time. False when encoding or a write fails.
bool EncodePalettePng(const PixelBuffer& image, const std::vector<PaletteEntry>& colours,
                      const PngWriter& write, int scale = 1);

struct DecodedPng {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height indices, row 0 at the bottom
    std::vector<PaletteEntry> colours;
};

// NoMemory: the pixels could not be had within the store's limit, or at all.
enum class PngVerdict { Ok, Invalid, NotPalette, TooLarge, NoMemory };

// Decodes a whole palette PNG; nothing is trusted until every row has been read. The
// size the file claims is checked against the largest picture and against the data
// the file can hold before the pixels are reserved, through the store's allocation.
// On failure `why` holds the reason (for Invalid).
PngVerdict DecodePalettePng(const InputFile& file, const ImageStore& store, DecodedPng& out,
                            std::string& why);

}  // namespace pixloom
