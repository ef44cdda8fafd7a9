/*
 * Checks how the program saves its picture as an 8-bit BMP file and what a load does to image,
 * palette, settings and messages. Saved files are read back byte by byte at fixed offsets, while
 * files to load come from MakeBmp, which does not use the program's own writer, so an error common
 * to writer and reader cannot hide. The load tests that look for side effects first call Prepare,
 * then load, then compare against its known pixels and marked palette. A fixture object serves one
 * test only, but within a test the image, palette, settings and message list carry over from one
 * load to the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "program/image_buffers.h"
#include "program/program.h"
#include "program/bmp_file.h"
#include "imagefile/file_size_limit.h"
#include "program/program_palette.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Joins four bytes, lowest first, as BMP stores its numbers. The cast to uint8_t comes first
// because a plain char of 0x80 or more may be negative and would spread its sign over the upper
// bits. Nothing checks the range: at + 3 must lie inside s, so tests assert the file size before
// they call this.
uint32_t Get32(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint8_t Byte(const std::string& s, size_t at) { return static_cast<uint8_t>(s.at(at)); }

// Appends the lowest bytes of v, low byte first, and drops the rest: 40 in 4 bytes becomes 28 00
// 00 00 in hex.
void Put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A BMP file written by someone else. Colour entry i is blue i, green 255 - i, red 7i;
// pixel (x, file row y) is (x + 3y) modulo 2^bpp.
struct BmpShape {
    int32_t width = 16;
    // Negative means the rows are stored top to bottom. MakeBmp writes the sign into the header
    // but uses the absolute value as the row count.
    int32_t height = 16;
    uint16_t bpp = 8;
    // Must be at least 40: MakeBmp subtracts 40 from this unsigned number to find how many header
    // bytes to add. Tests that need a smaller size patch the finished bytes instead.
    uint32_t infoSize = 40;
    uint32_t compression = 0;
    uint32_t coloursUsed = 256;
    int tableEntries = -1;  // -1: coloursUsed, or 2^bpp when that is 0
    int gap = 0;            // bytes between colour table and pixels (named in the offset)
    int64_t offBits = -1;   // -1: where the pixels are
    int64_t cut = 0;        // bytes removed from the end
};

// Builds the file in order: 14-byte file header, info header, colour table, gap, rows. The header
// fields come from the shape even where they contradict the bytes that follow, which is how
// damaged files are made.
std::string MakeBmp(const BmpShape& b) {
    const int entries = b.tableEntries >= 0 ? b.tableEntries
                        : b.coloursUsed     ? static_cast<int>(b.coloursUsed)
                        : b.bpp <= 8        ? 1 << b.bpp
                                            : 0;
    // With the default shape this is 14 + 40 + 4 * 256 = 1078.
    const uint32_t pixelStart = 14 + b.infoSize + 4 * static_cast<uint32_t>(entries) + b.gap;
    // A height of -2^31 has no positive counterpart in 32 bits, so the test for it patches the
    // header bytes and does not pass through here.
    const int32_t rows = b.height < 0 ? -b.height : b.height;
    // Rounds the row's bits up to whole groups of 32: 35 pixels of 4 bits are 140 bits, (140 + 31)
    // / 32 = 5 groups, 20 bytes.
    const uint32_t rowBytes = ((static_cast<uint32_t>(b.width) * b.bpp + 31) / 32) * 4;
    std::string s = "BM";
    Put(s, pixelStart + rowBytes * rows, 4);
    Put(s, 0, 4);
    Put(s, b.offBits >= 0 ? static_cast<uint32_t>(b.offBits) : pixelStart, 4);
    Put(s, b.infoSize, 4);
    Put(s, static_cast<uint32_t>(b.width), 4);
    Put(s, static_cast<uint32_t>(b.height), 4);
    Put(s, 1, 2);
    Put(s, b.bpp, 2);
    Put(s, b.compression, 4);
    Put(s, rowBytes * rows, 4);
    Put(s, 2835, 4);
    Put(s, 2835, 4);
    Put(s, b.coloursUsed, 4);
    Put(s, 0, 4);
    // A 124-byte header gets 84 zero bytes here, which moves the colour table to offset 138.
    s.append(b.infoSize - 40, '\0');
    // Table entries are stored blue, green, red, zero. Values wrap at 256, so entry 231 has red 7
    // * 231 = 1617, stored as 81.
    for (int i = 0; i < entries; ++i) {
        s.push_back(static_cast<char>(i));
        s.push_back(static_cast<char>(255 - i));
        s.push_back(static_cast<char>(7 * i));
        s.push_back(0);
    }
    // The filler is not zero, so a reader that took the pixels from right after the table would
    // get wrong values, not a plausible blank start.
    s.append(static_cast<size_t>(b.gap), '\x77');
    for (int32_t y = 0; y < rows; ++y) {
        std::string row(rowBytes, '\0');
        // Rows of 16, 24 and 32 bits stay zero; the tests for those depths look only at size and
        // messages.
        if (b.bpp <= 8) {
            const int perByte = 8 / b.bpp;
            for (int32_t x = 0; x < b.width; ++x) {
                const int v = (x + 3 * y) & ((1 << b.bpp) - 1);
                // The leftmost pixel takes the highest bits of its byte: with 4 bits x = 0 shifts
                // by 4 and x = 1 by 0; with 1 bit x = 0 shifts by 7.
                const int shift = 8 - b.bpp * (x % perByte + 1);
                row[static_cast<size_t>(x / perByte)] |= static_cast<char>(v << shift);
            }
        }
        s += row;
    }
    // Cutting comes last, so the sizes in the headers still describe the whole file.
    s.resize(s.size() - static_cast<size_t>(b.cut));
    return s;
}

struct BmpTest : ::testing::Test {
    Program& p() { return t.p(); }
    PixelBuffer& image() { return p().images.image; }
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before a load follows. Binary mode keeps bytes that look like line ends as they are, and an
    // existing file is replaced.
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // For the 320-pixel-wide picture. Values stay below 232, and the i / 320 term adds one more
    // per row: row 0 starts with 0, row 1 with 2241 % 232 = 153, so swapped or shifted rows show
    // up.
    void FillImage() {
        for (size_t i = 0; i < image().pixels.size(); ++i)
            image().pixels[i] = static_cast<uint8_t>((i * 7 + i / 320) % 232);
    }
    // No entry made by MakeBmp is 9, 9, 9: where blue is 9, green is 246. An entry that still
    // holds the mark was therefore not loaded from such a file.
    void MarkPalette() {
        for (PaletteEntry& e : p().palette.table) e = {9, 9, 9, 1};
    }
    // Leaves the flags out; the round trip test checks those separately.
    bool PaletteMarked() {
        for (const PaletteEntry& e : p().palette.table)
            if (e.red != 9 || e.green != 9 || e.blue != 9) return false;
        return true;
    }
    // A program-written 40 x 25 image and a marked palette, to see what a load changes.
    void Prepare() {
        AllocateImage(p(), 40, 25);
        // 5 tells an untouched image from a blanked one, which holds 0.
        std::fill(image().pixels.begin(), image().pixels.end(), 5);
        MarkPalette();
        // Drops messages from earlier cases, so that a loop sees only those of its own load.
        t.host.messages.clear();
    }
    // Compares with the state Prepare sets up, plus a palette type of Gray. Prepare does not reset
    // that type, so this holds only if no earlier load in the same test has switched it to Custom.
    bool Unchanged() {
        return image().width == 40 && image().height == 25 && image().pixels.size() == 1000 &&
               std::all_of(image().pixels.begin(), image().pixels.end(), [](uint8_t v) { return v == 5; }) &&
               PaletteMarked() && p().settings.PaletteType == Setting(PaletteKind::Gray);
    }
    // Gives an empty text when there is no message, so that a comparison fails normally where
    // back() on an empty list would be undefined.
    std::string LastMessage() { return t.host.messages.empty() ? "" : t.host.messages.back().text; }
    TestProgram t{false};
};

TEST_F(BmpTest, SavedFileHasTheHeadersTableAndRows) {
    FillImage();
    p().ImagePath = t.Path("pic.bmp");
    SaveImageFile(p());
    EXPECT_EQ(p().ImagePath, t.Path("PIC.BMP"));
    const std::string s = t.ReadFile(p().ImagePath);
    // 14 + 40 + 1024 bytes before the pixels, then 320 * 200 = 64000. This stops the test on a
    // mismatch, since the reads below rely on the length.
    ASSERT_EQ(s.size(), 65078u);
    EXPECT_EQ(s.substr(0, 2), "BM");
    // Offset and 32-bit value. Offset 26 covers two 16-bit fields at once: 1 plane in the low half
    // and 8 bits per pixel in the high half.
    const std::vector<std::pair<size_t, uint32_t>> fields = {
        {2, 65078}, {6, 0},      {10, 1078}, {14, 40},   {18, 320}, {22, 200}, {26, 0x00080001},
        {30, 0},    {34, 64000}, {38, 1000}, {42, 1000}, {46, 256}, {50, 232}};
    for (auto [at, value] : fields) EXPECT_EQ(Get32(s, at), value) << "offset " << at;
    for (int i = 0; i < 256; ++i) {
        // The file has 256 entries but the program's table ends at 231, so the last 24 are
        // expected to be black.
        const PaletteEntry e = i < 232 ? p().palette.table[static_cast<size_t>(i)] : PaletteEntry{};
        // The top byte must be 0, so the entry's flags may not leak into the file.
        ASSERT_EQ(Get32(s, 54 + 4 * static_cast<size_t>(i)),
                  uint32_t(e.blue) | uint32_t(e.green) << 8 | uint32_t(e.red) << 16)
            << i;
    }
    EXPECT_EQ(Byte(s, 54 + 4 * 231 + 2), 253);
    // File rows follow the order of the image in memory, with no flip, and a row of 320 bytes
    // needs no padding.
    EXPECT_EQ(s.substr(1078), std::string(image().pixels.begin(), image().pixels.end()));
    EXPECT_TRUE(t.host.messages.empty());
    // The busy state was entered once and left again.
    EXPECT_EQ(t.host.busyDepth, 0);
    EXPECT_EQ(t.host.busyPushes, 1);
}

// A row of 322 bytes grows to 324, the next multiple of 4, which makes 324 * 20 = 6480 bytes of
// pixels.
TEST_F(BmpTest, RowsArePaddedToMultiplesOfFour) {
    ASSERT_TRUE(AllocateImage(p(), 322, 20));
    std::fill(image().pixels.begin(), image().pixels.end(), 0xAB);
    p().settings.ColorCount = 116;
    // The table takes its size from ColorCount, so it is allocated after the count changes and
    // before BuildPalette fills it.
    AllocatePaletteTable(p());
    BuildPalette(p());
    p().ImagePath = t.Path("wide");
    SaveImageFile(p());
    const std::string s = t.ReadFile(t.Path("WIDE.BMP"));
    ASSERT_EQ(s.size(), 1078u + 324 * 20);
    EXPECT_EQ(Get32(s, 2), 1078u + 324 * 20);
    EXPECT_EQ(Get32(s, 34), 6480u);
    for (size_t r = 0; r < 20; ++r) {
        const std::string row = s.substr(1078 + 324 * r, 324);
        // The fill value is not 0, so the two padding bytes can be told from pixels.
        ASSERT_EQ(row, std::string(322, '\xAB') + std::string(2, '\0')) << r;
    }
    // Only the colours in use are written; the rest of the table is black.
    EXPECT_NE(Get32(s, 54 + 4 * 115), 0u);
    EXPECT_EQ(Get32(s, 54 + 4 * 116), 0u);
    // This header field stays 232 although only 116 colours are in use.
    EXPECT_EQ(Get32(s, 50), 232u);
}

TEST_F(BmpTest, OnlyTheLastComponentOfTheNameIsUpperCased) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"picture", "PICTURE.BMP"},   {"old.bmp.txt", "OLD.BMP.TXT"},
        {"a.pcx", "A.PCX.BMP"},       {"out/frame", "out/FRAME.BMP"},
        {"my.bmp/x", "my.bmp/X.BMP"}, {"/tmp/Dir/shot.Bmp", "/tmp/Dir/SHOT.BMP"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(BitmapFileName(in), out) << in;

    std::filesystem::create_directories(t.Path("out"));
    p().ImagePath = t.Path("out/frame");
    SaveImageFile(p());
    EXPECT_EQ(p().ImagePath, t.Path("out/FRAME.BMP"));
    EXPECT_TRUE(std::filesystem::exists(t.Path("out/FRAME.BMP")));
}

TEST_F(BmpTest, ExistingFileIsReplacedOnlyWhenConfirmedOrScripted) {
    const std::string path = t.Path("OLD.BMP");
    Write(path, "old");
    p().ImagePath = path;
    // One prepared answer, used up by the first save.
    t.host.answers = {MessageAnswer::Cancel};
    SaveImageFile(p());
    ASSERT_EQ(t.host.messages.size(), 1u);
    const auto& q = t.host.messages[0];
    EXPECT_EQ(q.text, "The bitmap \"" + path + "\" already exists.\nOverwrite?");
    EXPECT_EQ(q.caption, "Query");
    EXPECT_EQ(q.buttons, MessageButtons::OkCancel);
    EXPECT_EQ(q.icon, MessageIcon::Question);
    EXPECT_EQ(t.ReadFile(path), "old");

    SaveImageFile(p());  // answered OK
    EXPECT_EQ(t.ReadFile(path).size(), 65078u);

    // Puts the short file back, so that the full size afterwards proves the scripted save wrote
    // it. The message count stays at 2 because a running script is not asked.
    Write(path, "old");
    p().script.ScriptRunning = true;
    SaveImageFile(p());
    EXPECT_EQ(t.host.messages.size(), 2u);
    EXPECT_EQ(t.ReadFile(path).size(), 65078u);
}

TEST_F(BmpTest, WriteFailuresAreReportedAndKeepTheOldFile) {
    p().ImagePath = t.Path("missing/pic");
    SaveImageFile(p());
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text, "Error opening file \"" + t.Path("missing/PIC.BMP") + "\" for output");
    EXPECT_EQ(t.host.messages[0].caption, "Error");
    EXPECT_EQ(t.host.messages[0].buttons, MessageButtons::Ok);
    // Saving must not create the directory it could not find.
    EXPECT_FALSE(std::filesystem::exists(t.Path("missing")));

    const std::string path = t.Path("KEEP.BMP");
    Write(path, "old contents");
    p().ImagePath = path;
    // Suppresses the overwrite question, so the next message is the write error itself.
    p().script.ScriptRunning = true;
    {
        // 4000 bytes lie beyond the 1078 of headers and table but far below the full 65078, so the
        // save cannot complete. The inner block ends the limit's life before the checks.
        FileSizeLimit limit(4000);
        SaveImageFile(p());
    }
    ASSERT_EQ(t.host.messages.size(), 2u);
    EXPECT_EQ(t.host.messages[1].text, "Error writing file \"" + path + "\"");
    EXPECT_EQ(t.host.messages[1].caption, "Error");
    EXPECT_EQ(t.ReadFile(path), "old contents");
    // The old file is the only entry in the directory, so the failed save left no partial or
    // temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir), {}), 1);
    EXPECT_EQ(t.host.busyDepth, 0);

    // Skipped for root, whom permission bits do not stop. The directory stays writable, so the
    // refusal has to come from the file's own mode.
    if (geteuid() != 0) {  // a read-only file may not be replaced
        std::filesystem::permissions(path, std::filesystem::perms::owner_read);
        SaveImageFile(p());
        EXPECT_EQ(t.host.messages.back().text, "Error opening file \"" + path + "\" for output");
        EXPECT_EQ(t.ReadFile(path), "old contents");
    }
}

TEST_F(BmpTest, SavingWithoutAnImageWritesNothing) {
    // 320 * 200 pixels exceed this limit, which leaves the program without an image.
    p().images.allocationLimit = 10;
    AllocateImage(p(), 320, 200);
    ASSERT_FALSE(image().present);
    p().ImagePath = t.Path("none");
    SaveImageFile(p());
    EXPECT_EQ(LastMessage(), "There is no image to save");
    EXPECT_FALSE(std::filesystem::exists(t.Path("NONE.BMP")));
}

TEST_F(BmpTest, RoundTripRestoresPixelsAndColours) {
    FillImage();
    for (size_t i = 0; i < p().palette.table.size(); ++i)
        p().palette.table[i] = {uint8_t(i), uint8_t(3 * i), uint8_t(255 - i), uint8_t(i % 2)};
    // Copies, taken before the image and palette are overwritten below.
    const std::vector<uint8_t> pixels = image().pixels;
    const std::vector<PaletteEntry> colours = p().palette.table;
    p().ImagePath = t.Path("trip");
    SaveImageFile(p());
    // Another size and marked colours make sure that what is compared later came from the file.
    AllocateImage(p(), 64, 64);
    MarkPalette();
    // Set after the allocation, so that it is the load that has to drop the undo picture.
    p().images.undo.valid = true;
    // Read just before the load, so that only its own updates are counted.
    const int opens = t.host.displayOpens, marks = t.host.checkMarkUpdates;

    LoadImageFile(p(), t.Path("TRIP.BMP"));
    EXPECT_EQ(image().width, 320);
    EXPECT_EQ(image().height, 200);
    EXPECT_EQ(p().settings.ImageWidth, 320);
    EXPECT_EQ(image().pixels, pixels);
    for (size_t i = 0; i < colours.size(); ++i) {
        const PaletteEntry& e = p().palette.table[i];
        ASSERT_TRUE(e.red == colours[i].red && e.green == colours[i].green && e.blue == colours[i].blue) << i;
        ASSERT_EQ(e.flags, 1) << i;  // flags as before the load
    }
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
    EXPECT_EQ(t.host.checkMarkUpdates, marks + 1);
    EXPECT_EQ(t.host.displayOpens, opens + 1);
    EXPECT_FALSE(p().images.undo.valid);
    EXPECT_EQ(t.host.busyDepth, 0);
    EXPECT_TRUE(t.host.messages.empty());
}

TEST_F(BmpTest, LoadTakes232ColoursAndKeepsEveryPixelValue) {
    for (uint32_t used : {256u, 0u}) {  // a count of 0 means 256 for 8 bits
        BmpShape b;
        b.width = 88;
        b.height = 24;
        b.coloursUsed = used;
        Write(t.Path("full.bmp"), MakeBmp(b));
        // Renews the mark on each pass, or the second file would be checked against colours left
        // by the first.
        MarkPalette();
        LoadImageFile(p(), t.Path("full.bmp"));
        ASSERT_EQ(image().width, 88) << used;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 88; ++x)
                ASSERT_EQ(image().at(x, y), (x + 3 * y) & 255) << used << " " << x << "," << y;
        EXPECT_EQ(p().palette.table[231].red, (7 * 231) & 255) << used;
        EXPECT_EQ(p().palette.table[231].green, 24) << used;
        EXPECT_EQ(p().palette.table[0].blue, 0) << used;
    }
    EXPECT_TRUE(t.host.messages.empty());
}

// The default shape is 16 x 16, below the 32 x 20 minimum: its pixels are not taken over, but its
// colours are, as red 7 * 10 = 70 in entry 10 shows.
TEST_F(BmpTest, SmallFileGivesABlankMinimumImageWithItsColours) {
    Write(t.Path("small.bmp"), MakeBmp(BmpShape{}));
    Prepare();
    LoadImageFile(p(), t.Path("small.bmp"));
    EXPECT_EQ(image().width, 32);
    EXPECT_EQ(image().height, 20);
    EXPECT_TRUE(std::all_of(image().pixels.begin(), image().pixels.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(p().palette.table[10].red, 70);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
}

TEST_F(BmpTest, FailedAllocationStillTakesTheColoursAndTheFileSize) {
    BmpShape b;
    b.width = 64;
    b.height = 40;
    Write(t.Path("big.bmp"), MakeBmp(b));
    Prepare();
    // Set after Prepare, so that it is the load's 64 * 40 = 2560 pixels that fail to fit.
    p().images.allocationLimit = 1000;
    LoadImageFile(p(), t.Path("big.bmp"));
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text, "Error allocating image buffer");
    EXPECT_EQ(t.host.messages[0].caption, "Status");
    EXPECT_FALSE(image().present);
    // The settings name the file's size although no buffer exists, so a size in the settings does
    // not imply an image.
    EXPECT_EQ(p().settings.ImageWidth, 64);
    EXPECT_EQ(p().settings.ImageHeight, 40);
    EXPECT_EQ(p().palette.table[10].red, 70);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
}

// The file offers 256 colours to a table of 58. Entries 0 to 57 are taken, and neither the table
// nor ColorCount grows.
TEST_F(BmpTest, SmallerColorCountTakesOnlyItsEntries) {
    p().settings.ColorCount = 58;
    AllocatePaletteTable(p());
    MarkPalette();
    BmpShape b;
    b.width = 32;
    b.height = 20;
    Write(t.Path("c.bmp"), MakeBmp(b));
    LoadImageFile(p(), t.Path("c.bmp"));
    ASSERT_EQ(p().palette.table.size(), 58u);
    EXPECT_EQ(p().palette.table[57].blue, 57);
    EXPECT_EQ(p().settings.ColorCount, 58);
}

TEST_F(BmpTest, UnreadableFilesChangeNothing) {
    Prepare();
    LoadImageFile(p(), t.Path("absent.bmp"));
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text, "Error opening " + t.Path("absent.bmp") + " for input");
    EXPECT_EQ(t.host.messages[0].caption, "Error");
    EXPECT_EQ(t.host.messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(Unchanged());
    EXPECT_EQ(t.host.busyDepth, 0);

    const std::string good = MakeBmp(BmpShape{});
    // Bytes of the good file with a few changed.
    auto patched = [&good](std::vector<std::pair<size_t, char>> changes, size_t keep = std::string::npos) {
        // Cuts first and changes afterwards, so each changed offset must lie within the bytes
        // kept.
        std::string s = good.substr(0, keep);
        for (auto [at, c] : changes) s[at] = c;
        return s;
    };
    // One byte short in the last row is enough for a refusal. The size is not below the minimum,
    // so the result cannot be confused with the blank image a small file gives.
    BmpShape shortRow;
    shortRow.width = 32;
    shortRow.height = 20;
    shortRow.cut = 1;
    BmpShape shortTable;
    // The header promises 60000 entries, 240000 bytes, where only 10 entries and the pixels
    // follow.
    shortTable.coloursUsed = 60000;
    shortTable.tableEntries = 10;
    BmpShape oddDepth;
    oddDepth.bpp = 3;

    // Patched offsets: 14 is the header size, 18 the width, 22 the height, each 4 bytes with the
    // lowest first, so 0x30, 0x75 is 0x7530 = 30000. That case keeps only the 54 header bytes, so
    // a huge size is claimed with no data behind it.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not BM", patched({{0, 'X'}})},
        {"empty", ""},
        {"one byte", "B"},
        {"BM only", "BM"},
        {"file header only", good.substr(0, 14)},
        {"headers cut short", good.substr(0, 40)},
        {"30000 x 30000, no rows", patched({{18, 0x30}, {19, 0x75}, {22, 0x30}, {23, 0x75}}, 54)},
        {"last row cut short", MakeBmp(shortRow)},
        {"colour table cut short", MakeBmp(shortTable)},
        {"header size beyond the file", patched({{14, '\xFF'}, {15, '\xFF'}, {16, '\xFF'}, {17, '\xFF'}})},
        {"header size 20", patched({{14, 20}})},
        {"3 bits per pixel", MakeBmp(oddDepth)},
        {"height -2^31", patched({{22, 0}, {23, 0}, {24, 0}, {25, '\x80'}})},
        {"negative width", patched({{21, '\xFF'}})},
    };
    for (const auto& [name, bytes] : cases) {
        Write(t.Path("bad.bmp"), bytes);
        // Restores the known state, so that one failing case does not make the following ones fail
        // too.
        Prepare();
        LoadImageFile(p(), t.Path("bad.bmp"));
        EXPECT_EQ(LastMessage(), "Invalid bitmap file") << name;
        EXPECT_EQ(t.host.messages.back().caption, "Error") << name;
        EXPECT_TRUE(Unchanged()) << name;
        EXPECT_EQ(t.host.busyDepth, 0) << name;
    }
}

// Unlike the refused files, these replace the image: it takes the file's size and is blanked.
// Palette, palette type and display stay as they were.
TEST_F(BmpTest, DirectColourFilesLeaveABlankImageOfTheirSize) {
    for (uint16_t bpp : {uint16_t{24}, uint16_t{16}, uint16_t{32}}) {
        BmpShape b;
        b.width = 50;
        b.height = 30;
        b.bpp = bpp;
        b.coloursUsed = 0;
        Write(t.Path("rgb.bmp"), MakeBmp(b));
        Prepare();
        // Read after Prepare, whose own allocation should not count.
        const int opens = t.host.displayOpens;
        LoadImageFile(p(), t.Path("rgb.bmp"));
        EXPECT_EQ(LastMessage(), "This version of Pixloom can't read " + std::to_string(bpp) + " bit images");
        EXPECT_EQ(t.host.messages.back().caption, "Error");
        EXPECT_EQ(image().width, 50);
        EXPECT_EQ(image().height, 30);
        EXPECT_TRUE(
            std::all_of(image().pixels.begin(), image().pixels.end(), [](uint8_t v) { return v == 0; }));
        EXPECT_TRUE(PaletteMarked());
        EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Gray));
        EXPECT_EQ(t.host.displayOpens, opens);
    }
}

TEST_F(BmpTest, OtherLayoutsAreReadAsTheirHeadersSay) {
    struct Case {
        const char* name;
        BmpShape shape;
        bool flipped;
        int bpp;
    };
    BmpShape topDown;
    topDown.width = 36;
    // The first row of this file is the top of the picture. Image row 0 is the bottom one, so file
    // row 0 is expected in row 21.
    topDown.height = -22;
    BmpShape gap;  // pixels where the offset says, not right after the table
    gap.width = 36;
    gap.height = 22;
    gap.gap = 6;
    BmpShape newerHeader;
    newerHeader.width = 36;
    newerHeader.height = 22;
    newerHeader.infoSize = 124;
    BmpShape fourBit;
    // An odd width leaves half of the last pixel byte unused: 35 pixels fill 17.5 bytes, padded to
    // 20. With a count of 0, 4 bits mean 16 colours.
    fourBit.width = 35;
    fourBit.height = 22;
    fourBit.bpp = 4;
    fourBit.coloursUsed = 0;
    BmpShape oneBit;
    // 33 pixels need one bit of a fifth byte, and the row is padded to 8 bytes.
    oneBit.width = 33;
    oneBit.height = 21;
    oneBit.bpp = 1;
    oneBit.coloursUsed = 2;
    const std::vector<Case> cases = {{"top-down", topDown, true, 8},
                                     {"gap before pixels", gap, false, 8},
                                     {"124-byte header", newerHeader, false, 8},
                                     {"4 bits", fourBit, false, 4},
                                     {"1 bit", oneBit, false, 1}};
    for (const Case& c : cases) {
        Write(t.Path("other.bmp"), MakeBmp(c.shape));
        Prepare();
        LoadImageFile(p(), t.Path("other.bmp"));
        EXPECT_TRUE(t.host.messages.empty()) << c.name << ": " << LastMessage();
        const int w = c.shape.width, h = c.shape.height < 0 ? -c.shape.height : c.shape.height;
        ASSERT_EQ(image().width, w) << c.name;
        ASSERT_EQ(image().height, h) << c.name;
        for (int fileRow = 0; fileRow < h; ++fileRow)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(image().at(x, c.flipped ? h - 1 - fileRow : fileRow),
                          (x + 3 * fileRow) & ((1 << c.bpp) - 1))
                    << c.name << " " << x << "," << fileRow;
        // For 8 bits the program's 232 entries are the limit, not the file's 256; for 4 and 1 bits
        // it is the file's own 16 and 2.
        const int colours = c.bpp == 8 ? 232 : 1 << c.bpp;
        EXPECT_EQ(p().palette.table[static_cast<size_t>(colours - 1)].blue, colours - 1) << c.name;
        // The entry after the file's last colour keeps its mark. With 8 bits the table is full and
        // has no such entry.
        if (c.bpp < 8) {
            EXPECT_EQ(p().palette.table[static_cast<size_t>(colours)].blue, 9) << c.name;
        }
    }
}

TEST_F(BmpTest, CompressedAndOldHeaderFilesAreRefused) {
    BmpShape rle;
    // Only the header field says compressed; the rows are plain, so the refusal has to rest on the
    // header.
    rle.compression = 1;
    std::string coreBytes = MakeBmp(BmpShape{});
    // Changes the size field alone. 12 is a known older header and gets its own message, while 20
    // in the test of unreadable files counts as invalid.
    coreBytes[14] = 12;
    const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
        {"compressed", MakeBmp(rle), "This version of Pixloom can't read compressed bitmaps"},
        {"12-byte header", coreBytes, "This version of Pixloom can't read this kind of bitmap"},
    };
    for (const auto& [name, bytes, message] : cases) {
        Write(t.Path("refused.bmp"), bytes);
        Prepare();
        LoadImageFile(p(), t.Path("refused.bmp"));
        EXPECT_EQ(LastMessage(), message) << name;
        EXPECT_TRUE(Unchanged()) << name;
    }
}

}  // namespace
}  // namespace pixloom::test
