/*
 * Saves and loads palette files in the test program's folder and checks the bytes, the table and
 * the messages shown. The binary form is a two-byte count, low byte first, then red, green and
 * blue for each entry; flags are not stored, so a load must leave those of the table alone. Load
 * tests call Mark first and EntriesRead afterwards, which tells how many entries the file
 * replaced. The host records each message and hands out the queued answers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "program/program.h"
#include "imagefile/file_size_limit.h"
#include "program/palette_file.h"
#include "program/program_palette.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Colour bytes count up from 10 and never hold 9, the marker of an entry not read.
std::string PaletteBytes(int16_t count, int entries) {
    // The count and the number of entries are separate, so a header can promise more or less than
    // follows. A count of 300 (0x012C) gives the bytes 2C 01, and -1 gives FF FF.
    std::string s;
    s.push_back(static_cast<char>(count & 0xFF));
    s.push_back(static_cast<char>((count >> 8) & 0xFF));
    for (int i = 0; i < 3 * entries; ++i) s.push_back(static_cast<char>(10 + i % 200));
    return s;
}

struct PaletteFileTest : ::testing::Test {
    Program& p() { return t.p(); }
    void Write(const std::string& path, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // file before the next call reads them.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Every entry (9, 9, 9), flags alternating.
    void Mark() {
        for (size_t i = 0; i < p().palette.table.size(); ++i)
            p().palette.table[i] = {9, 9, 9, uint8_t(i % 2)};
    }
    // How many leading entries no longer hold (9, 9, 9); the rest must still hold it.
    int EntriesRead() {
        // Needs Mark beforehand. Returns -1 when an entry after the first unread one was changed,
        // and -2 when a flag differs from the pattern Mark set, so a plain count also vouches for
        // the rest of the table.
        int n = 0;
        while (n < static_cast<int>(p().palette.table.size()) &&
               p().palette.table[static_cast<size_t>(n)].red != 9)
            ++n;
        for (size_t i = static_cast<size_t>(n); i < p().palette.table.size(); ++i)
            if (p().palette.table[i].red != 9 || p().palette.table[i].blue != 9) return -1;
        for (size_t i = 0; i < p().palette.table.size(); ++i)
            if (p().palette.table[i].flags != i % 2) return -2;
        return n;
    }
    TestProgram t{false};
};

TEST_F(PaletteFileTest, SavedFileHoldsCountThenColours) {
    const std::string path = t.Path("gray.pal");
    ASSERT_TRUE(SavePaletteFile(p(), path));
    const std::string bytes = t.ReadFile(path);
    // 2 + 3 * 232 = 698. It is an ASSERT because the lines below index up to byte 697.
    ASSERT_EQ(bytes.size(), 698u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xE8);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0x00);
    // The gray ramp drops fractions: 255 * 116 / 232 = 127.5 is stored as 127, and entry 231 comes
    // to 253.
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 + 3 * 116]), 127);  // entry 116 red
    EXPECT_EQ(static_cast<uint8_t>(bytes[697]), 253);          // entry 231 blue
    EXPECT_TRUE(t.host.messages.empty());
}

TEST_F(PaletteFileTest, RoundTripRestoresColoursAndKeepsFlags) {
    for (size_t i = 0; i < p().palette.table.size(); ++i)
        p().palette.table[i] = {uint8_t(i), uint8_t(i * 5), uint8_t(255 - i), 1};
    const std::vector<PaletteEntry> saved = p().palette.table;
    const std::string path = t.Path("round.pal");
    ASSERT_TRUE(SavePaletteFile(p(), path));
    // The flags were all 1 when saved and alternate from here on, so finding them alternating
    // after the load proves they did not come from the file.
    Mark();
    const int changes = t.host.paletteChanges;
    ASSERT_TRUE(LoadPaletteFile(p(), path));
    EXPECT_EQ(t.host.paletteChanges, changes + 1);
    for (size_t i = 0; i < saved.size(); ++i) {
        const PaletteEntry& e = p().palette.table[i];
        ASSERT_TRUE(e.red == saved[i].red && e.green == saved[i].green && e.blue == saved[i].blue) << i;
        ASSERT_EQ(e.flags, i % 2) << i;
    }
}

TEST_F(PaletteFileTest, EntriesReadFollowCountLimitsAndFileLength) {
    struct Case {
        const char* name;
        std::string bytes;
        int colorCount;
        int read;
    };
    // The entries read are the least of the file's count, the table size and the whole entries
    // present, with a negative count taken as 0. In the row that ends after 10 entries two stray
    // bytes follow, too few for a colour, so entry 10 must keep its marker.
    const std::vector<Case> cases = {
        {"count 300", PaletteBytes(300, 300), 232, 232},
        {"count 300, 116 in use", PaletteBytes(300, 300), 116, 116},
        {"count 10", PaletteBytes(10, 10), 232, 10},
        {"count 0", PaletteBytes(0, 5), 232, 0},
        {"count -1", PaletteBytes(-1, 5), 232, 0},
        {"ends after 10 entries", PaletteBytes(232, 10) + "\x01\x02", 232, 10},
        {"count only", PaletteBytes(232, 0), 232, 0},
        {"one byte", std::string(1, '\x05'), 232, 0},
        {"empty", std::string(), 232, 0},
    };
    for (const Case& c : cases) {
        p().settings.ColorCount = static_cast<int16_t>(c.colorCount);
        // Resizes the table to the new ColorCount. Mark has to come after it, since a new table
        // starts out all zero.
        AllocatePaletteTable(p());
        Mark();
        const std::string path = t.Path("case.pal");
        Write(path, c.bytes);
        // A short or even empty file still counts as loaded, with no message.
        EXPECT_TRUE(LoadPaletteFile(p(), path)) << c.name;
        EXPECT_EQ(EntriesRead(), c.read) << c.name;
        // The count in the file does not alter the setting: a file of 10 leaves ColorCount at 232.
        EXPECT_EQ(p().settings.ColorCount, c.colorCount) << c.name;
    }
    EXPECT_TRUE(t.host.messages.empty());
}

TEST_F(PaletteFileTest, MissingFileIsReportedAndChangesNothing) {
    Mark();
    // The second path is the folder itself. On some systems a directory opens as a stream and
    // fails only when read, yet it must give the same message as an absent file.
    for (const std::string& path : {t.Path("absent.pal"), t.dir.string()}) {
        EXPECT_FALSE(LoadPaletteFile(p(), path));
        ASSERT_FALSE(t.host.messages.empty());
        const auto& m = t.host.messages.back();
        EXPECT_EQ(m.text, "Error opening file " + path + " for input");
        EXPECT_EQ(m.caption, "Error");
        EXPECT_EQ(m.icon, MessageIcon::Information);
    }
    EXPECT_EQ(EntriesRead(), 0);
}

TEST_F(PaletteFileTest, ExistingFileIsReplacedOnlyWhenConfirmedOrScripted) {
    const std::string path = t.Path("old.pal");
    Write(path, "old");
    // Queues one answer, so only the first save is cancelled.
    t.host.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(SavePaletteFile(p(), path));
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text, "The palette \"" + path + "\" already exists.\nOverwrite?");
    EXPECT_EQ(t.host.messages[0].caption, "Query");
    EXPECT_EQ(t.host.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(t.host.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(t.ReadFile(path), "old");

    EXPECT_TRUE(SavePaletteFile(p(), path));  // answered Okay
    EXPECT_EQ(t.ReadFile(path).size(), 698u);
    EXPECT_EQ(t.host.messages.size(), 2u);

    Write(path, "old");
    // A running script is not asked: the message count stays at 2 and the file is replaced.
    p().script.ScriptRunning = true;
    EXPECT_TRUE(SavePaletteFile(p(), path));
    EXPECT_EQ(t.host.messages.size(), 2u);
    EXPECT_EQ(t.ReadFile(path).size(), 698u);
}

TEST_F(PaletteFileTest, FailuresToWriteAreReportedAndKeepTheOldFile) {
    const std::string missing = t.Path("no/such/folder/x.pal");
    EXPECT_FALSE(SavePaletteFile(p(), missing));
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text, "Error opening file " + missing + " for output");
    EXPECT_EQ(t.host.messages[0].caption, "Error");
    EXPECT_EQ(t.host.messages[0].icon, MessageIcon::Information);
    // The save must not create the missing parent folders.
    EXPECT_FALSE(std::filesystem::exists(t.Path("no")));

    const std::string path = t.Path("keep.pal");
    Write(path, "old contents");
    // Skips the overwrite question, so the next message recorded is the write error at index 1.
    p().script.ScriptRunning = true;
    {
        // The palette needs 698 bytes, so the save gets past opening and fails while writing. The
        // inner scope lifts the limit again before the checks.
        FileSizeLimit limit(100);
        EXPECT_FALSE(SavePaletteFile(p(), path));
    }
    ASSERT_EQ(t.host.messages.size(), 2u);
    EXPECT_EQ(t.host.messages[1].text, "Error writing file \"" + path + "\"");
    EXPECT_EQ(t.host.messages[1].caption, "Error");
    // The old bytes survive only if the new ones go elsewhere first and take the file's place once
    // complete.
    EXPECT_EQ(t.ReadFile(path), "old contents");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(t.dir)) (void)e, ++files;
    EXPECT_EQ(files, 1);  // no temporary file left behind
}

}  // namespace
}  // namespace pixloom::test
