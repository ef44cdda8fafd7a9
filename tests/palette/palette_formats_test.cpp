// Palettes in other tools' formats: round trips through each, and one table of files
// read, the hostile ones among them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "program/program.h"
#include "program/palette_file.h"
#include "palette/palette_formats.h"
#include "program/program_palette.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Works on a new program for each test, with the table at its start-up size until a test changes
// ColorCount and allocates again.
struct PaletteFormatsTest : ::testing::Test {
    Program& p() { return t.p(); }
    void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Every colour value 0..255 somewhere in the table, neighbours different.
    void Pattern() {
        // Red runs up from 0 and green down from 255, so together they cover 0..255 even with 200
        // entries (0..199 and 56..255). Blue wraps: entry 1 gets 37 + 24 = 61 and entry 7 gets 283
        // - 256 = 27.
        for (size_t i = 0; i < p().palette.table.size(); ++i)
            p().palette.table[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 37 + 24), uint8_t(i % 2)};
    }
    void Mark() {
        for (PaletteEntry& e : p().palette.table) e = {9, 9, 9, e.flags};
    }
    // Counts the leading entries whose red is no longer the marker 9, so a test file must not use
    // 9 as a red value. Returns -1 when an entry beyond that run was changed, as a load has to
    // fill the table from the front without gaps.
    int EntriesRead() {
        int n = 0;
        while (n < static_cast<int>(p().palette.table.size()) && p().palette.table[size_t(n)].red != 9) ++n;
        for (size_t i = size_t(n); i < p().palette.table.size(); ++i)
            if (p().palette.table[i].red != 9) return -1;
        return n;
    }
    TestProgram t{false};
};

TEST_F(PaletteFormatsTest, EveryFormatRoundTripsExactly) {
    // The JASC-PAL file is a .pal replaced by a save: it stays JASC-PAL text.
    const std::string jasc = t.Path("jasc.pal");
    // A valid file of no colours. Its content, not the .pal ending, makes the later saves write
    // text; a.pal has no such file before it and becomes binary.
    Write(jasc, "JASC-PAL\r\n0100\r\n0\r\n");
    for (const std::string& path :
         {t.Path("a.pal"), t.Path("a.gpl"), t.Path("a.hex"), t.Path("a.ase"), jasc}) {
        // The second pass saves a shorter palette over the longer one, so leftovers of the 232
        // entries would show up in the comparison.
        for (int count : {232, 200}) {
            p().settings.ColorCount = static_cast<int16_t>(count);
            AllocatePaletteTable(p());
            Pattern();
            const std::vector<PaletteEntry> saved = p().palette.table;
            // From the second save on the file exists, and a running script replaces it without
            // the question that would otherwise be recorded as a message.
            p().script.ScriptRunning = true;
            ASSERT_TRUE(SavePaletteFile(p(), path)) << path;
            const std::string bytes = t.ReadFile(path);
            // Wipes the colours, so a match below can only come from the file.
            Mark();
            ASSERT_TRUE(LoadPaletteFile(p(), path)) << path;
            for (size_t i = 0; i < saved.size(); ++i) {
                const PaletteEntry& e = p().palette.table[i];
                ASSERT_TRUE(e.red == saved[i].red && e.green == saved[i].green && e.blue == saved[i].blue)
                    << path << " entry " << i;
                ASSERT_EQ(e.flags, saved[i].flags);
            }
            // Saving what was just loaded must give the same bytes, so repeated saves do not
            // drift.
            ASSERT_TRUE(SavePaletteFile(p(), path));
            EXPECT_EQ(t.ReadFile(path), bytes) << path;
        }
    }
    EXPECT_EQ(t.ReadFile(jasc).substr(0, 15), "JASC-PAL\r\n0100\r");
    EXPECT_EQ(t.ReadFile(t.Path("a.gpl")).substr(0, 13), "GIMP Palette\n");
    EXPECT_EQ(t.ReadFile(t.Path("a.ase")).substr(0, 4), "ASEF");
    // Entry 0 of the pattern is (0, 255, 24), written as 00, ff and 18.
    EXPECT_EQ(t.ReadFile(t.Path("a.hex")).substr(0, 7), "00ff18\n");
    EXPECT_EQ(t.ReadFile(t.Path("a.pal")).size(), 2u + 3 * 200);
    EXPECT_TRUE(t.host.messages.empty());
}

// Builds samples with the program's own writer; the damaged files below start from its output and
// change only a few bytes.
std::string Ase(const std::vector<PaletteColour>& colours) { return WriteAsePalette(colours); }

// An .ase file whose one colour block has its model and first value replaced.
std::string AseWith(const char model[5], uint32_t firstValueBits) {
    // Finds the model name by its text, which needs no knowledge of the block layout. The model
    // must be exactly four characters, hence "LAB " with a blank, so that the values after it keep
    // their place.
    std::string s = Ase({{1, 2, 3}});
    const size_t at = s.find("RGB ");
    s.replace(at, 4, model);
    // Stores the bits high byte first, as ASE does: 0x7FC00000, a NaN, becomes 7F C0 00 00. Only
    // the first of the three values is replaced.
    for (int i = 0; i < 4; ++i) s[at + 4 + size_t(i)] = char(firstValueBits >> (24 - 8 * i));
    return s;
}

std::string Lines(int n, const std::string& line) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

TEST_F(PaletteFormatsTest, FilesAreReadByContentOrRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        int read;             // entries read; -1: refused, nothing changed
        std::string message;  // part of the message shown, empty for none
        PaletteColour first = {};
    };
    // Each line has 29 bytes, so 70000 of them make about 2 MB, well over the limit, though every
    // line is a valid colour.
    std::string big = "GIMP Palette\n" + Lines(70000, "  1   2   3\tsome colour name\n");
    std::string cutAse = Ase({{1, 2, 3}, {4, 5, 6}});
    // Cuts into the second block and leaves the first whole, hence one of two blocks in the
    // message.
    cutAse.resize(cutAse.size() - 5);
    std::string hugeBlock = Ase({});
    hugeBlock[11] = 1;  // one block claimed
    // A block type and a length of 0xFFFFFFF0 with nothing after them. Added to the offset 18 in
    // 32 bits, that length would wrap round to 2 and seem to fit. The explicit size 6 keeps the
    // leading zero byte from ending the string.
    hugeBlock += std::string("\x00\x01\xFF\xFF\xFF\xF0", 6);
    // The .gpl, .hex and .ase endings demand their format, while other names go by content. Hex
    // text named .pal is read as binary: '0' and 'a' form the count 0x6130, and the five bytes
    // left hold one whole colour, '0', 'b', '0'. The count 4294967297 is 2^32 + 1 and would pass
    // for 1 in 32 bits, matching the single colour that follows. The 300 colours are the one case
    // that both loads and shows a message.
    const std::vector<Case> cases = {
        {"GIMP",
         "a.gpl",
         "GIMP Palette\nName: x\nColumns: 4\n#\n255 0 7\tRed\n  0 128 255\n",
         2,
         "",
         {255, 0, 7}},
        {"GIMP, CR LF, other name", "a.txt", "GIMP Palette\r\n# c\r\n\r\n1 2 3\r\n", 1, "", {1, 2, 3}},
        {"GIMP, value 256", "a.gpl", "GIMP Palette\n1 2 3\n256 0 0\n", -1, "line 3 is not a colour"},
        {"GIMP, two values", "a.gpl", "GIMP Palette\n1 2\n", -1, "line 2 is not a colour"},
        {"GIMP, minus", "a.gpl", "GIMP Palette\n-1 2 3\n", -1, "line 2 is not a colour"},
        {"GIMP name, no header", "a.gpl", "1 2 3\n", -1, "does not start with \"GIMP Palette\""},
        {"GIMP name, binary junk", "a.gpl", std::string("\xE8\x00\x01\x02\x03", 5), -1, "GIMP Palette"},
        {"GIMP, too large", "a.gpl", big, -1, "over 1 MB"},
        {"hex", "a.hex", "ff0000\n#00FF7f\n\n", 2, "", {255, 0, 0}},
        {"hex by content", "colours.txt", "0a0b0c\r\n", 1, "", {10, 11, 12}},
        {"hex, bad digit", "a.hex", "ff0000\nff00g0\n", -1, "line 2 is not a colour of six hex digits"},
        {"hex, seven digits", "a.hex", "ff00001\n", -1, "line 1"},
        {"hex text named .pal is binary", "a.pal", "0a0b0c\n", 1, "", {'0', 'b', '0'}},
        {"hex, 300 colours",
         "a.hex",
         Lines(300, "102030\n"),
         232,
         "holds 300 colours; the first 232",
         {16, 32, 48}},
        {"JASC", "a.pal", "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n", 2, "", {1, 2, 3}},
        {"JASC, LF", "a.txt", "JASC-PAL\n0100\n1\n7 8 9\n\n", 1, "", {7, 8, 9}},
        {"JASC, huge count", "a.pal", "JASC-PAL\n0100\n99999\n1 2 3\n", -1,
         "ends after 1 of its 99999 colours"},
        {"JASC, count overflow", "a.pal", "JASC-PAL\n0100\n4294967297\n1 2 3\n", -1,
         "not a number of colours"},
        {"JASC, version", "a.pal", "JASC-PAL\n0200\n1\n1 2 3\n", -1, "version \"0200\" is not 0100"},
        {"JASC, extra value", "a.pal", "JASC-PAL\n0100\n1\n1 2 3 4\n", -1, "line 4 is not a colour"},
        {"JASC, no count", "a.pal", "JASC-PAL\n0100\n", -1, "ends before its number of colours"},
        {"ASE", "a.ase", Ase({{1, 2, 3}, {0, 128, 255}}), 2, "", {1, 2, 3}},
        {"ASE by content", "a.bin", Ase({{250, 2, 3}}), 1, "", {250, 2, 3}},
        {"ASE, CMYK", "a.ase", AseWith("CMYK", 0), -1,
         "colour 1 is a CMYK colour; only RGB colours can be read"},
        {"ASE, LAB", "a.ase", AseWith("LAB ", 0), -1, "LAB colour"},
        {"ASE, unknown model", "a.ase", AseWith("XYZ ", 0), -1, "unknown colour model"},
        {"ASE, NaN", "a.ase", AseWith("RGB ", 0x7FC00000), -1, "value outside 0..1"},
        {"ASE, 2.0", "a.ase", AseWith("RGB ", 0x40000000), -1, "value outside 0..1"},
        {"ASE, cut short", "a.ase", cutAse, -1, "ends after 1 of its 2 blocks"},
        {"ASE, block longer than file", "a.ase", hugeBlock, -1, "ends after 0 of its 1 blocks"},
        {"ASE, 4 billion blocks", "a.ase", std::string("ASEF\x00\x01\x00\x00\xFF\xFF\xFF\xFF", 12), -1,
         "ends after 0 of its 4294967295 blocks"},
        {"ASE, version 2", "a.ase", std::string("ASEF\x00\x02\x00\x00\x00\x00\x00\x00", 12), -1,
         "version 2.0"},
        {"ASE name, empty", "a.ase", "", -1, "does not start with \"ASEF\""},
    };
    for (const Case& c : cases) {
        // Undoes the colours of the previous case, so the count below belongs to this file alone.
        Mark();
        t.host.messages.clear();
        const std::string path = t.Path(c.file);
        Write(path, c.bytes);
        const bool ok = LoadPaletteFile(p(), path);
        EXPECT_EQ(ok, c.read >= 0) << c.name;
        EXPECT_EQ(EntriesRead(), std::max(c.read, 0)) << c.name;
        if (c.read > 0) {
            EXPECT_EQ(p().palette.table[0].red, c.first.red) << c.name;
            EXPECT_EQ(p().palette.table[0].green, c.first.green) << c.name;
            EXPECT_EQ(p().palette.table[0].blue, c.first.blue) << c.name;
        }
        if (c.message.empty()) {
            // The text after << is evaluated only when the check fails, so messages[0] is not read
            // from an empty list.
            EXPECT_TRUE(t.host.messages.empty()) << c.name << ": " << t.host.messages[0].text;
        } else {
            // Has to stop the test on a wrong count, since the lines below read messages[0].
            ASSERT_EQ(t.host.messages.size(), 1u) << c.name;
            EXPECT_NE(t.host.messages[0].text.find(c.message), std::string::npos)
                << c.name << ": " << t.host.messages[0].text;
            // A refusal is captioned as an error, a palette cut to the table size as a status.
            EXPECT_EQ(t.host.messages[0].caption, c.read < 0 ? "Error" : "Status") << c.name;
            if (c.read < 0) {
                // Position 0 means that the text begins with the file's full path, ahead of the
                // reason.
                EXPECT_EQ(t.host.messages[0].text.find("The palette file " + path), 0u) << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace pixloom::test
