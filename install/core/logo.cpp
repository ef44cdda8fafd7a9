// Reading the logo bitmap: the file header, the block it announces, the bitmap header
// with its colour table, and the pixel rows after them.
#include "install/core/logo.h"

#include <algorithm>

#include "base/file_access.h"
#include "install/core/logo_rle.h"

namespace install {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kReadChunk = 32768;  // the most one read asks for
// The compression field of a header of 20 bytes or more.
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;

// Little-endian. The caller makes sure that at + 1 lies inside b; nothing is checked here.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }
// Sizes in 16-bit signed fields: only 1..32767 make a picture.
int PositiveInt16(uint32_t v) {
    // Only the low 16 bits count: 0x10005 gives 5, while -100 has a low half of 0xFF9C, above
    // 0x7FFF, and gives 0, which FromBlock turns down.
    const uint32_t low = v & 0xFFFF;
    return low >= 1 && low <= 0x7FFF ? static_cast<int>(low) : 0;
}

// The bitmap header, colour table and bits: the block that follows the file header.
std::optional<Logo> FromBlock(std::vector<uint8_t> block) {
    // Four bytes are needed before the header's own size can be read.
    if (block.size() < 4) return std::nullopt;
    const uint64_t headerSize = Le32(block, 0);
    // The sizes let through, 12 and 16 upwards, cover the fixed fields read below: a 12-byte
    // header has its bit count at 10 and 11, a longer one at 14 and 15. Fields further on are read
    // only when the header is long enough to hold them.
    if (headerSize <= 11 || (headerSize >= 13 && headerSize <= 15) || headerSize > block.size())
        return std::nullopt;

    Logo logo;
    uint32_t compression = 0;
    uint64_t colorCount = 0;
    size_t entrySize = 0;
    if (headerSize == 12) {
        logo.width = PositiveInt16(Le16(block, 4));
        logo.height = PositiveInt16(Le16(block, 6));
        logo.bitCount = static_cast<int>(Le16(block, 10));
        entrySize = 3;
    } else {
        logo.width = PositiveInt16(Le32(block, 4));
        logo.height = PositiveInt16(Le32(block, 8));
        logo.bitCount = static_cast<int>(Le16(block, 14));
        compression = headerSize >= 20 ? Le32(block, 16) : 0;
        colorCount = headerSize > 35 ? Le32(block, 32) : 0;
        entrySize = 4;
    }
    // A count of zero means a full table: 4 bits give 16 entries. The shift runs before the bit
    // count is checked, but with a count below 24 it stays well inside 64 bits.
    if (colorCount == 0 && logo.bitCount < 24) colorCount = uint64_t{1} << logo.bitCount;
    const int bits = logo.bitCount;
    if (logo.width == 0 || logo.height == 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return std::nullopt;

    // Rows run-length compressed: RLE8 for 8 bits, RLE4 for 4; nothing else.
    const bool rle = compression != kUncompressed;
    if (rle && !(compression == kRle8 && bits == 8) && !(compression == kRle4 && bits == 4))
        return std::nullopt;

    // Worked out in 64 bits, where a 32-bit colour count times 4 cannot wrap. The check after it
    // keeps the colour loop inside block and the subtractions of tableEnd from going below zero.
    const uint64_t tableEnd = headerSize + colorCount * entrySize;
    if (tableEnd > block.size()) return std::nullopt;
    // Rows are padded to whole 32-bit words: 10 pixels at 4 bits are 40 bits, (40 + 31) / 32 gives
    // 2 words, so 8 bytes.
    const uint64_t stride = (static_cast<uint64_t>(logo.width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
    // Plain rows must all be there. Compressed ones have no length that follows from the picture,
    // so DecodeRle checks them as it goes.
    if (!rle && stride * static_cast<uint64_t>(logo.height) > block.size() - tableEnd) return std::nullopt;
    std::optional<DecodedRows> decoded;
    if (rle) {
        decoded = DecodeRle(block.data() + tableEnd, block.size() - static_cast<size_t>(tableEnd), logo.width,
                            logo.height, bits, static_cast<size_t>(stride));
        if (!decoded) return std::nullopt;
    }

    logo.colors.reserve(static_cast<size_t>(colorCount));
    // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is skipped.
    for (uint64_t i = 0; i < colorCount; ++i) {
        const size_t at = static_cast<size_t>(headerSize + i * entrySize);
        logo.colors.push_back(static_cast<uint32_t>(block[at + 2]) << 16 |
                              static_cast<uint32_t>(block[at + 1]) << 8 | block[at]);
    }
    logo.stride = static_cast<size_t>(stride);
    if (decoded) {
        logo.block = std::move(decoded->rows);
        logo.drawn = std::move(decoded->drawn);
        logo.bitsOffset = 0;
    } else {
        // The colours have been copied out by now, so block can be moved away.
        logo.block = std::move(block);
        logo.bitsOffset = static_cast<size_t>(tableEnd);
    }
    return logo;
}

// The size field of a file header that starts "BM": how many bytes follow the header.
std::optional<uint64_t> BlockSize(const std::vector<uint8_t>& header) {
    if (header.size() < kFileHeaderSize || header[0] != 'B' || header[1] != 'M') return std::nullopt;
    const uint32_t fileSize = Le32(header, 2);
    if (fileSize < kFileHeaderSize) return std::nullopt;  // the block cannot be reserved
    return fileSize - kFileHeaderSize;
}

}  // namespace

// x and y must lie inside the picture; neither this method nor Pixel checks them. height - 1 - y
// turns a row counted from the top into a stored one: at height 100, row 0 is stored row 99.
bool Logo::Drawn(int x, int y) const {
    return drawn.empty() ||
           drawn[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

uint32_t Logo::Pixel(int x, int y) const {
    const size_t row = bitsOffset + static_cast<size_t>(height - 1 - y) * stride;
    const size_t column = static_cast<size_t>(x);
    if (bitCount == 24) {
        const size_t at = row + column * 3;
        return static_cast<uint32_t>(block[at + 2]) << 16 | static_cast<uint32_t>(block[at + 1]) << 8 |
               block[at];
    }
    // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 starts at bit 12,
    // which is byte 1 with a shift of 4 - 4 = 0, the low nibble; x = 2 gets a shift of 4, the high
    // one.
    const size_t bitPosition = column * static_cast<size_t>(bitCount);
    const unsigned byte = block[row + bitPosition / 8];
    const unsigned shift = static_cast<unsigned>(8 - bitCount) - static_cast<unsigned>(bitPosition % 8);
    const size_t index = (byte >> shift) & ((1u << bitCount) - 1);
    return index < colors.size() ? colors[index] : 0;
}

std::optional<Logo> ParseLogo(const std::vector<uint8_t>& file) {
    const std::optional<uint64_t> size = BlockSize(file);
    // BlockSize has already required 14 bytes, so the subtraction cannot wrap. Bytes after the
    // stated size are ignored.
    if (!size || *size > file.size() - kFileHeaderSize) return std::nullopt;
    return FromBlock(std::vector<uint8_t>(
        file.begin() + kFileHeaderSize, file.begin() + static_cast<std::ptrdiff_t>(kFileHeaderSize + *size)));
}

std::optional<Logo> LoadLogo(const std::string& path) {
    pixloom::InputFile file;
    if (!file.Open(path)) return std::nullopt;
    std::vector<uint8_t> header(kFileHeaderSize);
    if (file.ReadAt(0, header.data(), header.size()) != header.size()) return std::nullopt;
    const std::optional<uint64_t> size = BlockSize(header);
    // A size beyond the file would end in a short read: nothing is reserved for it.
    if (!size || *size > file.Size() - kFileHeaderSize) return std::nullopt;
    std::vector<uint8_t> block(static_cast<size_t>(*size));
    // A block of no bytes skips the loop and is then refused by FromBlock.
    for (size_t done = 0; done < block.size();) {
        const size_t want = std::min(kReadChunk, block.size() - done);
        const size_t got = file.ReadAt(kFileHeaderSize + done, block.data() + done, want);
        if (got != want) return std::nullopt;
        done += got;
    }
    return FromBlock(std::move(block));
}

}  // namespace install
