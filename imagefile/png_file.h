// PNG pictures: written as 8-bit palette PNGs holding exactly the image's indices and
// the palette table's colours; palette PNGs of 1, 2, 4 or 8 bits are read back as a BMP
// is. Any other kind is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "palette/palette_table.h"

namespace pixloom {

class ByteSink;
class InputFile;
struct PixelBuffer;

// The file's first bytes are a PNG signature.
bool LooksLikePng(const InputFile& file);

// Encodes the image (rows bottom-up in memory, top-down in the file) with the first
// `colours` entries as its palette; `colours` is raised to cover every index used.
// False (and out unspecified) when encoding fails.
bool EncodePalettePng(const PixelBuffer& image, const std::vector<PaletteEntry>& colours,
                      std::vector<uint8_t>& out);
// The same with each pixel scale x scale times, streamed into out.
bool EncodePalettePng(const PixelBuffer& image, const std::vector<PaletteEntry>& colours, int scale,
                      ByteSink& out);

struct DecodedPng {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height indices, row 0 at the bottom
    std::vector<PaletteEntry> colours;
};

enum class PngVerdict { Ok, Invalid, NotPalette, TooLarge };

// Decodes a whole palette PNG; nothing is trusted until every row has been read.
// On failure `why` holds libpng's reason (for Invalid).
PngVerdict DecodePalettePng(const InputFile& file, DecodedPng& out, std::string& why);

}  // namespace pixloom
