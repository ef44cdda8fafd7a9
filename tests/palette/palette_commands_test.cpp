/*
 * Runs palette menu commands through PaletteCommand against a Program whose host records what it
 * is asked and told. A test queues the answers to number or file questions on the host first,
 * issues the command, then compares the settings, the colour table and the host's records.
 * Commands that draw random numbers are checked against a separate SharedRandom given the same
 * seed, so the number and order of draws matter as much as the colours.
 */
#include <gtest/gtest.h>

#include <vector>

#include "program/program.h"
#include "program/palette_commands.h"
#include "program/program_palette.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// GoogleTest builds a new fixture for each test, so queued answers, counters and settings don't
// carry over from one test to the next.
struct PaletteCommandTest : ::testing::Test {
    Program& p() { return t.p(); }
    // Distinct colours and a mix of flags, so swaps and flag changes show.
    void Pattern() {
        // Red equals the index, while green and blue wrap at 256: entry 86 has blue 258 - 256 = 2.
        // Every third entry, from 0 on, has flag 1.
        for (size_t i = 0; i < p().palette.table.size(); ++i)
            p().palette.table[i] = {uint8_t(i), uint8_t(100 + i), uint8_t(3 * i), uint8_t(i % 3 == 0)};
    }
    TestProgram t{false};
};

TEST_F(PaletteCommandTest, KindCommandsSetTypeMarkAndBuild) {
    // The kind is the command less 301, so 307 gives kind 6. 308 and 309 are left out because they
    // ask for a seed first.
    for (int command : {301, 302, 307, 311}) {
        // The host's counters keep running across the loop, so each round compares with its own
        // starting values.
        const int marks = t.host.checkMarkUpdates, changes = t.host.paletteChanges;
        EXPECT_TRUE(PaletteCommand(p(), command));
        EXPECT_EQ(p().settings.PaletteType, command - 301);
        EXPECT_EQ(t.host.checkMarkUpdates, marks + 1);
        EXPECT_EQ(t.host.paletteChanges, changes + 1);
    }
    EXPECT_FALSE(PaletteCommand(p(), 899));  // the editor is not a table command
    EXPECT_FALSE(PaletteCommand(p(), 312));
}

TEST_F(PaletteCommandTest, FractalCommandsAskForTheSeed) {
    // Answers are taken in order: 309 gets the empty one, which cancels it, and 308 gets 2292.
    t.host.numberAnswers = {std::nullopt, 2292};
    p().settings.PaletteSeed = 5;
    PaletteCommand(p(), 309);  // cancelled: nothing changes
    EXPECT_EQ(p().settings.PaletteSeed, 5);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Gray));
    EXPECT_EQ(p().palette.table[0].green, 0);
    PaletteCommand(p(), 308);
    // The cancelled question is counted too.
    ASSERT_EQ(t.host.numberQuestions.size(), 2u);
    EXPECT_EQ(t.host.numberQuestions[0], "Fractal Palette Seed: Value");
    EXPECT_EQ(p().settings.PaletteSeed, 2292);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Fractal1));
    EXPECT_EQ(p().palette.table[0].green, 251);
}

TEST_F(PaletteCommandTest, FractalizeTakesTheDrawAfterThePaletteJustBuilt) {
    p().settings.PaletteType = Setting(PaletteKind::Fractal1);
    p().settings.PaletteSeed = 2292;
    BuildPalette(p());
    SharedRandom r;
    r.Seed(2292);
    // Building this palette uses six draws, so the command's new seed must be the seventh. An
    // extra draw during the build would shift it.
    for (int i = 0; i < 6; ++i) r.Next();
    const int expected = r.Next();
    PaletteCommand(p(), kCmdFractalize);
    EXPECT_EQ(p().settings.PaletteSeed, expected);
    // The rebuilt palette comes from the new seed.
    r.Seed(expected);
    // Slot 0 stays unused so that c[6] is the sixth draw, reduced to 0..254, which becomes the red
    // of entry 0.
    int c[7];
    for (int i = 1; i <= 6; ++i) c[i] = r.Next() % 255;
    EXPECT_EQ(p().palette.table[0].red, c[6]);
}

TEST_F(PaletteCommandTest, SeedStepsWrapAround16Bits) {
    p().settings.PaletteSeed = 32767;
    PaletteCommand(p(), kCmdSeedUp);
    EXPECT_EQ(p().settings.PaletteSeed, -32768);
    PaletteCommand(p(), kCmdSeedDown);
    EXPECT_EQ(p().settings.PaletteSeed, 32767);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Gray));  // the kind stays
}

TEST_F(PaletteCommandTest, ReverseExchangesColoursAndKeepsFlags) {
    // An even and an odd count: with 231 entries the middle one, 115, is its own partner and must
    // keep its colour.
    for (int count : {232, 231}) {
        p().settings.ColorCount = static_cast<int16_t>(count);
        AllocatePaletteTable(p());
        Pattern();
        const std::vector<PaletteEntry> before = p().palette.table;
        const int changes = t.host.paletteChanges;
        PaletteCommand(p(), kCmdReversePalette);
        EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
        EXPECT_EQ(t.host.paletteChanges, changes + 1);
        for (int i = 0; i < count; ++i) {
            const PaletteEntry& e = p().palette.table[static_cast<size_t>(i)];
            const PaletteEntry& from = before[static_cast<size_t>(count - 1 - i)];
            ASSERT_TRUE(e.red == from.red && e.green == from.green && e.blue == from.blue)
                << count << " entry " << i;
            // Flags stay at their index. With 231 entries, entry 0 has flag 1 and its partner 230
            // has flag 0, so a flag that moved with its colour would show.
            ASSERT_EQ(e.flags, before[static_cast<size_t>(i)].flags) << count << " entry " << i;
        }
    }
}

TEST_F(PaletteCommandTest, InvertTwiceRestoresTheTable) {
    Pattern();
    const std::vector<PaletteEntry> before = p().palette.table;
    PaletteCommand(p(), kCmdInvertPalette);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
    // Each component becomes 255 minus itself: red 255 - 1 = 254, green 255 - 101 = 154. Flags are
    // left alone.
    EXPECT_EQ(p().palette.table[1].red, 254);
    EXPECT_EQ(p().palette.table[1].green, 154);
    EXPECT_EQ(p().palette.table[0].flags, 1);
    EXPECT_EQ(p().palette.table[1].flags, 0);
    PaletteCommand(p(), kCmdInvertPalette);
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(p().palette.table[i].blue, before[i].blue) << i;
}

TEST_F(PaletteCommandTest, LoadAndSaveAskForAFileAndRememberIt) {
    p().PalettePath = "start.pal";
    PaletteCommand(p(), kCmdSavePalette);  // cancelled
    ASSERT_EQ(t.host.fileQuestions.size(), 1u);
    // This refers into the host's own list, so it is read only before the next command adds a
    // question.
    const FileQuestion& q = t.host.fileQuestions[0];
    EXPECT_EQ(q.title, "Save Palette");
    const std::vector<std::string> filters = {"Palette Files", "GIMP Palettes", "Hex Colour Lists",
                                              "Swatch Exchange Files"};
    EXPECT_EQ(q.filters, filters);
    EXPECT_EQ(q.patterns, (std::vector<std::string>{"*.pal", "*.gpl", "*.hex", "*.ase"}));
    EXPECT_EQ(q.start, "start.pal");
    EXPECT_EQ(p().PalettePath, "start.pal");
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Gray));

    const std::string path = t.Path("mine.pal");
    // One answer for the save and one for the load.
    t.host.fileAnswers = {path, path};
    PaletteCommand(p(), kCmdSavePalette);
    EXPECT_EQ(p().PalettePath, path);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
    EXPECT_EQ(t.ReadFile(path).size(), 698u);

    // Overwrites the gray just saved, so only a real load can bring it back: entry 116 has red 116
    // here and 127 in the file.
    Pattern();
    const int marks = t.host.checkMarkUpdates;
    PaletteCommand(p(), kCmdLoadPalette);
    EXPECT_EQ(t.host.fileQuestions.back().title, "Load Palette");
    EXPECT_EQ(t.host.fileQuestions.back().start, path);
    EXPECT_EQ(t.host.checkMarkUpdates, marks + 1);
    EXPECT_EQ(p().palette.table[116].red, 127);  // the gray saved before
    EXPECT_TRUE(t.host.messages.empty());
}

// The Custom submenu's Save and Load with other tools' names: the format follows the
// name, and the colours come back exactly.
TEST_F(PaletteCommandTest, LoadAndSaveTakeOtherToolsFormats) {
    for (const char* name : {"mine.gpl", "mine.hex", "mine.ase"}) {
        Pattern();
        const std::vector<PaletteEntry> saved = p().palette.table;
        const std::string path = t.Path(name);
        t.host.fileAnswers = {path, path};
        PaletteCommand(p(), kCmdSavePalette);
        // No byte equals 255 minus itself, so this changes every component and the load has to
        // restore them all.
        PaletteCommand(p(), kCmdInvertPalette);
        PaletteCommand(p(), kCmdLoadPalette);
        for (size_t i = 0; i < saved.size(); ++i)
            ASSERT_TRUE(p().palette.table[i].red == saved[i].red &&
                        p().palette.table[i].green == saved[i].green &&
                        p().palette.table[i].blue == saved[i].blue)
                << name << " entry " << i;
    }
    // The round trip alone would also pass if every name gave the same format; the leading bytes
    // show that the name chose it.
    EXPECT_EQ(t.ReadFile(t.Path("mine.gpl")).substr(0, 13), "GIMP Palette\n");
    EXPECT_EQ(t.ReadFile(t.Path("mine.ase")).substr(0, 4), "ASEF");
    EXPECT_TRUE(t.host.messages.empty());
}

}  // namespace
}  // namespace pixloom::test
