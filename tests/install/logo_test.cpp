// The logo bitmap: valid headers of every kind with their colours, and files that lie.
#include <sys/stat.h>

#include "install/core/logo.h"
#include "setup_fixtures.h"

using namespace setup_test;

namespace {

// Stores the low 16 bits of v, low byte first as bitmap files have them, and drops the rest. A
// string that ends before the field is filled up with zeros first.
void Put16(std::string& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2, '\0');
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// The recipe of a bitmap file. What the header claims and how much data follows are separate
// fields, so a case can make them disagree by changing one. The defaults agree: a row of 2 pixels
// at 8 bits is padded from 2 bytes to 4, so two rows take the 8 bytes of bitsBytes.
struct Bitmap {
    uint32_t headerSize = 40;
    uint32_t width = 2, height = 2;
    uint32_t bitCount = 8;
    uint32_t colorCount = 0;  // the field at 32 (headers over 35 bytes)
    uint32_t compression = 0;
    size_t tableEntries = 256;                             // how many entries are actually written
    size_t bitsBytes = 8;                                  // how many bytes of rows are actually written
    // When set, bitsBytes has no effect and the string goes into the file unchanged, which the
    // run-length streams need.
    std::optional<std::string> rows = std::nullopt;        // in place of bitsBytes made-up bytes
    std::optional<uint32_t> fileSizeField = std::nullopt;  // default: the true size
    std::string magic = "BM";

    // Joins the 14-byte file header, the bitmap header, the colour table and the rows. The file
    // header gets just its magic and size; the offset of the rows at byte 10 stays zero, so a
    // loader has to work out from the header and the table where the rows begin.
    std::string Bytes() const {
        std::string header(headerSize, '\0');
        Put32(header, 0, headerSize);
        // The core header has 16-bit width and height, the longer ones 32-bit, so the fields
        // behind them move. Sizes 11, 13 and 15 match neither branch and hold the size field and
        // zeros.
        if (headerSize == 12) {
            Put16(header, 4, width);
            Put16(header, 6, height);
            Put16(header, 8, 1);
            Put16(header, 10, bitCount);
        } else if (headerSize >= 16) {
            Put32(header, 4, width);
            Put32(header, 8, height);
            Put16(header, 12, 1);
            Put16(header, 14, bitCount);
            if (headerSize >= 20) Put32(header, 16, compression);
            if (headerSize > 35) Put32(header, 32, colorCount);
        }
        header.resize(headerSize);
        const size_t entry = headerSize == 12 ? 3 : 4;
        std::string table;
        for (size_t i = 0; i < tableEntries; ++i) {  // entry i: blue i, green 2i, red 3i
            table += static_cast<char>(i);
            table += static_cast<char>(2 * i);
            table += static_cast<char>(3 * i);
            if (entry == 4) table += '\0';
        }
        std::string bits(bitsBytes, '\0');
        for (size_t i = 0; i < bitsBytes; ++i) bits[i] = static_cast<char>(i + 1);
        if (rows) bits = *rows;
        std::string file = magic;
        file.resize(14, '\0');
        const std::string body = header + table + bits;
        Put32(file, 2, fileSizeField.value_or(static_cast<uint32_t>(14 + body.size())));
        return file + body;
    }
};

// The colour that Bytes stores in table entry i, as 0xRRGGBB, with the same cut to one byte: entry
// 100 has blue 100, green 200 and red 300 - 256 = 44, so 0x2CC864.
uint32_t Entry(uint32_t i) { return (3 * i & 0xFF) << 16 | (2 * i & 0xFF) << 8 | (i & 0xFF); }

struct Valid {
    const char* name;
    Bitmap bitmap;
    int colors;
    // Pixels (x, y from the top) and their colours.
    std::vector<std::tuple<int, int, uint32_t>> pixels;
};

}  // namespace

// In the first case bytes 1 2 3 4 are the bottom row, y 1, of which 3 and 4 are padding, and 5 6 7
// 8 are the top one. At 4 bits, byte 5 holds the nibbles 0 and 5. At 24 bits, bytes 1 2 3 are
// blue, green and red, so 0x030201. At 1 bit, byte 1 has just its last bit set, so x 7 takes entry
// 1.
TEST(LogoTest, ValidHeadersGiveTheirSizeColoursAndPixels) {
    // Rows are stored bottom row first; the row bytes are 1, 2, 3 ... in file order.
    const Valid cases[] = {
        {"40-byte, 8 bits, colour count 0: 256 entries of 4 bytes",
         {},
         256,
         {{0, 1, Entry(1)}, {1, 1, Entry(2)}, {0, 0, Entry(5)}, {1, 0, Entry(6)}}},
        {"12-byte core header, 4 bits: 16 entries of 3 bytes",
         {.headerSize = 12, .bitCount = 4, .tableEntries = 16},
         16,
         {{0, 1, Entry(0)}, {1, 1, Entry(1)}, {0, 0, Entry(0)}, {1, 0, Entry(5)}}},
        {"24 bits: no colour table",
         {.width = 1, .height = 2, .bitCount = 24, .tableEntries = 0},
         0,
         {{0, 1, 0x030201}, {0, 0, 0x070605}}},
        {"24 bits with a colour count: the rows follow the table",
         {.width = 1, .height = 1, .bitCount = 24, .colorCount = 2, .tableEntries = 2, .bitsBytes = 4},
         2,
         {{0, 0, 0x030201}}},
        {"1 bit, two colours, most significant bit first",
         {.width = 8, .height = 1, .bitCount = 1, .colorCount = 2, .tableEntries = 2, .bitsBytes = 4},
         2,
         {{6, 0, Entry(0)}, {7, 0, Entry(1)}}},
        {"8 bits with 2 colours: a pixel beyond the table is black",
         {.width = 2, .height = 1, .colorCount = 2, .tableEntries = 2, .bitsBytes = 4},
         2,
         {{0, 0, Entry(1)}, {1, 0, 0}}},
        {"16-byte header: no colour count field",
         {.headerSize = 16, .bitCount = 1, .tableEntries = 2},
         2,
         {{0, 1, Entry(0)}}},
    };
    TempDir dir;
    for (const Valid& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "logo.bmp", c.bitmap.Bytes());
        const std::optional<install::Logo> logo = install::LoadLogo(dir / "logo.bmp");
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->width, static_cast<int>(c.bitmap.width));
        EXPECT_EQ(logo->height, static_cast<int>(c.bitmap.height));
        EXPECT_EQ(logo->colors.size(), static_cast<size_t>(c.colors));
        for (const auto& [x, y, rgb] : c.pixels) EXPECT_EQ(logo->Pixel(x, y), rgb) << x << "," << y;
    }
}

// Some numbers are chosen for what they do to arithmetic. A colour count of 0x40000001 times 4 is
// 0x100000004, which cut to 32 bits is 4, exactly the one entry written. Rows of 32767 pixels at
// 24 bits are padded to 98304 bytes, and 32767 of them need 3221127168, more than a signed 32-bit
// number holds.
TEST(LogoTest, FilesThatLieAreNotLoaded) {
    const std::pair<const char*, Bitmap> cases[] = {
        {"not BM", {.magic = "MB"}},
        {"size field beyond the file", {.fileSizeField = 100000}},
        {"size field under the file header", {.fileSizeField = 10}},
        {"size field of 4 GB", {.fileSizeField = 0xFFFFFFFF}},
        {"header size 11", {.headerSize = 11, .tableEntries = 0}},
        {"header size 13", {.headerSize = 13, .tableEntries = 0}},
        {"header size 15", {.headerSize = 15, .tableEntries = 0}},
        {"header size beyond the block", {.headerSize = 400, .tableEntries = 0, .bitsBytes = 0}},
        {"colour count beyond the block", {.colorCount = 257}},
        {"colour count that overflows 32 bits times 4", {.colorCount = 0x40000001, .tableEntries = 1}},
        {"rows beyond the block (truncated)", {.bitsBytes = 7}},
        {"width 0", {.width = 0}},
        {"negative width in 16 bits", {.width = 0x8002}},
        {"negative height (rows top down)", {.height = 0xFFFFFFFE}},
        {"rows that overflow 32 bits", {.width = 32767, .height = 32767, .bitCount = 24, .tableEntries = 0}},
        {"16 bits: 65536 colour entries", {.bitCount = 16, .tableEntries = 0}},
        {"32 bits", {.bitCount = 32, .tableEntries = 0, .bitsBytes = 16}},
        {"0 bits", {.bitCount = 0, .tableEntries = 1}},
        {"compressed with bit fields", {.compression = 3}},
    };
    TempDir dir;
    for (const auto& [name, bitmap] : cases) {
        SCOPED_TRACE(name);
        WriteFile(dir / "logo.bmp", bitmap.Bytes());
        EXPECT_FALSE(install::LoadLogo(dir / "logo.bmp"));
    }
    const std::string good = Bitmap{}.Bytes();
    // The size field keeps the 1086 bytes of the full file. The cuts leave nothing, two parts of
    // the 14-byte file header, that header alone, and a file that lacks just its last row byte.
    for (size_t cut : {size_t{0}, size_t{5}, size_t{13}, size_t{14}, good.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        WriteFile(dir / "logo.bmp", good.substr(0, cut));
        EXPECT_FALSE(install::LoadLogo(dir / "logo.bmp"));
    }
    EXPECT_FALSE(install::LoadLogo(dir / "missing.bmp"));
    EXPECT_FALSE(install::LoadLogo(dir.path()));
    // Opening a pipe for reading normally blocks until a writer opens it, so a plain open would
    // hang here. The pipe must really exist, because a missing file is refused too and would prove
    // nothing.
    ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
    EXPECT_FALSE(install::LoadLogo(dir / "pipe.bmp"));  // and does not wait for a writer
}

namespace {

// The bytes of a literal, zeros included.
template <size_t N>
std::string Raw(const char (&s)[N]) {
    // N counts the closing zero of the literal, hence N - 1. Built from the pointer alone, the
    // string for a literal that starts with \x00 would be empty.
    return std::string(s, N - 1);
}

// A compressed bitmap of the given stream: 8 bits and RLE8, or 4 bits and RLE4.
Bitmap Rle(int bits, uint32_t width, uint32_t height, std::string stream) {
    // Leaves colorCount at 0 and writes the full table for the bit count. A value of bits other
    // than 8 is marked as RLE4, so pass 4 or 8.
    return {.width = width,
            .height = height,
            .bitCount = static_cast<uint32_t>(bits),
            .compression = bits == 8 ? 1u : 2u,
            .tableEntries = bits == 8 ? 256u : 16u,
            .rows = std::move(stream)};
}

constexpr int kUndrawn = -1;

}  // namespace

// In the first stream 02 05 draws two 5s in the bottom row, 00 02 01 00 moves one pixel right and
// none up, 01 09 draws a 9, 00 00 goes up a row and 00 04 copies four bytes. In the RLE4 one, 03
// 12 gives 1 2 1, and 00 05 takes five nibbles from 34 56 70, with a zero byte to fill the 16-bit
// word.
TEST(LogoTest, RunLengthRowsAreDecoded) {
    struct Case {
        const char* name;
        Bitmap bitmap;
        std::vector<std::vector<int>> pixels;  // colour entries by row from the top; kUndrawn: passed over
    };
    const int u = kUndrawn;
    const Case cases[] = {
        {"RLE8: runs, a delta, the end of a line, an absolute run, the end",
         Rle(8, 4, 2, Raw("\x02\x05\x00\x02\x01\x00\x01\x09\x00\x00\x00\x04\x0A\x0B\x0C\x0D\x00\x01")),
         {{10, 11, 12, 13}, {5, 5, u, 9}}},
        {"RLE8: an odd absolute run is padded to a word",
         Rle(8, 4, 1, Raw("\x00\x03\x07\x08\x09\x00\x01\x03\x00\x01")),
         {{7, 8, 9, 3}}},
        {"RLE4: a run takes its two nibbles by turns, absolute runs are packed and padded",
         Rle(4, 8, 1, Raw("\x03\x12\x00\x05\x34\x56\x70\x00\x00\x01")),
         {{1, 2, 1, 3, 4, 5, 6, 7}}},
        {"a delta up skips rows; the end of the bitmap leaves the rest undrawn",
         Rle(8, 2, 3, Raw("\x00\x02\x01\x02\x01\x04\x00\x01")),
         {{u, 4}, {u, u}, {u, u}}},
        {"a stream that ends without its end-of-bitmap", Rle(8, 1, 1, Raw("\x01\x07")), {{7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.bitmap.Bytes();
        const std::optional<install::Logo> logo =
            install::ParseLogo(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_TRUE(logo);
        for (size_t y = 0; y < c.pixels.size(); ++y)
            for (size_t x = 0; x < c.pixels[y].size(); ++x) {
                const int want = c.pixels[y][x];
                const int xi = static_cast<int>(x), yi = static_cast<int>(y);
                EXPECT_EQ(logo->Drawn(xi, yi), want != kUndrawn) << x << "," << y;
                if (want != kUndrawn) {
                    EXPECT_EQ(logo->Pixel(xi, yi), Entry(static_cast<uint32_t>(want))) << x << "," << y;
                }
            }
    }
}

// Streams that would write outside the bitmap or read outside their data are refused
// whole, and a tiny file cannot make the setup reserve a huge picture.
TEST(LogoTest, HostileRunLengthStreamsAreRefused) {
    // The second case draws 2 pixels and asks for 3 more in a width of 4. At height 1 a single 00
    // 00 already leaves the last row, so a run or another 00 00 after it is refused. The RLE4 run
    // promises 7 nibbles, which need 4 bytes, and has 2. The last case claims 1073676289 pixels in
    // a file of 1080 bytes.
    const std::pair<const char*, Bitmap> cases[] = {
        {"a run past the end of the row", Rle(8, 4, 1, Raw("\x05\x01"))},
        {"a run after two short ones past the row", Rle(8, 4, 1, Raw("\x02\x01\x03\x01"))},
        {"a run above the top row", Rle(8, 4, 1, Raw("\x00\x00\x01\x01"))},
        {"the end of a line above the top row", Rle(8, 4, 1, Raw("\x00\x00\x00\x00"))},
        {"an absolute run past the end of the row", Rle(8, 4, 1, Raw("\x00\x05\x01\x02\x03\x04\x05\x00"))},
        {"an absolute run past the end of the data", Rle(8, 8, 1, Raw("\x00\x06\x01\x02"))},
        {"an RLE4 absolute run past the end of the data", Rle(4, 8, 1, Raw("\x00\x07\x12\x34"))},
        {"an RLE4 run past the end of the row", Rle(4, 3, 1, Raw("\x04\x12"))},
        {"a delta past the right edge", Rle(8, 4, 2, Raw("\x00\x02\x05\x00\x01\x01"))},
        {"a delta above the top", Rle(8, 4, 2, Raw("\x00\x02\x00\x03"))},
        {"a delta cut short", Rle(8, 4, 2, Raw("\x00\x02\x01"))},
        {"half an instruction at the end", Rle(8, 4, 2, Raw("\x01"))},
        {"RLE8 at 4 bits", {.bitCount = 4, .compression = 1, .tableEntries = 16, .rows = Raw("\x00\x01")}},
        {"RLE4 at 8 bits", {.compression = 2, .rows = Raw("\x00\x01")}},
        {"32767 x 32767 in a few bytes", Rle(8, 32767, 32767, Raw("\x00\x01"))},
    };
    for (const auto& [name, bitmap] : cases) {
        SCOPED_TRACE(name);
        const std::string bytes = bitmap.Bytes();
        EXPECT_FALSE(install::ParseLogo(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    }
}
