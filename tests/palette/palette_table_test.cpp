/*
 * Checks how the colour table is allocated, filled for each palette kind and edited. The settings
 * come first: AllocatePaletteTable sizes the table from ColorCount, which it may lower, and
 * BuildPalette then fills it by PaletteType and tells the host. The tests keep to that order and
 * read single entries back as plain numbers. An allocation limit in the palette makes allocations
 * fail on demand, down to a program with no table at all.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "program/program.h"
#include "program/palette_commands.h"
#include "program/palette_file.h"
#include "program/program_palette.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// Holds ints because a stream prints uint8_t as a character. The flags are left out, so tests that
// care about them read the entry itself.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// gtest uses this to print both colours when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb At(const Program& p, int i) {
    const PaletteEntry& e = p.palette.table.at(static_cast<size_t>(i));
    return {e.red, e.green, e.blue};
}

struct PaletteTest : ::testing::Test {
    Program& p() { return t.p(); }
    void Build(int type, int count = 232, int seed = 2292) {
        p().settings.PaletteType = static_cast<int16_t>(type);
        p().settings.ColorCount = static_cast<int16_t>(count);
        p().settings.PaletteSeed = static_cast<int16_t>(seed);
        // Must run after ColorCount is set and before the build, which fills the table at its new
        // size. A failure here leaves Build only; the calling test goes on.
        ASSERT_TRUE(AllocatePaletteTable(p()));
        BuildPalette(p());
    }
    TestProgram t{false};
};

TEST_F(PaletteTest, StartUpTableIsGrayWithAnimationFlags) {
    // The program allocates and builds its table on construction, so no call is needed first.
    ASSERT_EQ(p().palette.table.size(), 232u);
    EXPECT_TRUE(p().palette.present);
    for (const PaletteEntry& e : p().palette.table) EXPECT_EQ(e.flags, 1);
    EXPECT_GE(t.host.paletteChanges, 1);
}

TEST_F(PaletteTest, KnownEntriesOfBuiltInAndFractalPalettes) {
    struct Case {
        int type;
        int index;
        Rgb colour;
    };
    // The one-colour ramps have two halves of 116 entries. Blue reaches 255 * 115 / 116 = 252 at
    // entry 115 and full blue at 116, then adds 255 / 116 = 2 of red and green at 117. The fractal
    // colours hold for Build's default seed. Fractal4 splits into quarters of 58, so its entry 58
    // has the colour that Fractal2 has at 116.
    const std::vector<Case> cases = {
        {Setting(PaletteKind::Gray), 0, {0, 0, 0}},
        {Setting(PaletteKind::Gray), 116, {127, 127, 127}},
        {Setting(PaletteKind::Gray), 231, {253, 253, 253}},
        {Setting(PaletteKind::Blue), 115, {0, 0, 252}},
        {Setting(PaletteKind::Blue), 116, {0, 0, 255}},
        {Setting(PaletteKind::Blue), 117, {2, 2, 255}},
        {Setting(PaletteKind::Blue), 231, {252, 252, 255}},
        {Setting(PaletteKind::Fractal1), 0, {77, 251, 250}},
        {Setting(PaletteKind::Fractal1), 231, {70, 183, 161}},
        {Setting(PaletteKind::Fractal2), 0, {160, 250, 182}},
        {Setting(PaletteKind::Fractal2), 115, {250, 71, 78}},
        {Setting(PaletteKind::Fractal2), 116, {251, 69, 77}},
        {Setting(PaletteKind::Fractal2), 231, {38, 2, 37}},
        {Setting(PaletteKind::Fractal4), 0, {160, 250, 182}},
        {Setting(PaletteKind::Fractal4), 58, {251, 69, 77}},
        {Setting(PaletteKind::Fractal4), 116, {36, 1, 36}},
        {Setting(PaletteKind::Fractal4), 174, {197, 186, 166}},
        {Setting(PaletteKind::Fractal4), 231, {154, 148, 18}},
    };
    for (const Case& c : cases) {
        Build(c.type);
        EXPECT_EQ(At(p(), c.index), c.colour) << "type " << c.type << " entry " << c.index;
    }
}

TEST_F(PaletteTest, TwoPartRampsOfAnOddCountSplitAt115) {
    const Rgb colours[6] = {{0, 0, 255},   {0, 255, 255}, {0, 255, 0},
                            {255, 255, 0}, {255, 0, 0},   {255, 0, 255}};
    for (int type = Setting(PaletteKind::Blue); type <= Setting(PaletteKind::Magenta); ++type) {
        Build(type, 231);
        // Relies on the kinds from Blue to Magenta being numbered 1 to 6 in the order of the
        // colours above.
        const Rgb c = colours[type - 1];
        EXPECT_EQ(At(p(), 0), (Rgb{0, 0, 0})) << type;
        EXPECT_EQ(At(p(), 115), c) << type;
        // 114 lies one step short of the colour, 230 one step short of white.
        const Rgb below = At(p(), 114);
        // Channels that are 0 in the full colour are equal here, so each may match but not all
        // three. Blue gives 255 * 114 / 115 = 252 at entry 114.
        EXPECT_TRUE(below.r <= c.r && below.g <= c.g && below.b <= c.b && !(below == c)) << type;
        const Rgb top = At(p(), 230);
        EXPECT_TRUE(top.r < 255 || top.g < 255 || top.b < 255) << type;
    }
}

TEST_F(PaletteTest, NegativeSeedSeedsWithItsUnsignedBits) {
    Build(Setting(PaletteKind::Fractal1), 232, -1);
    SharedRandom r;
    // The seed -1 has the same 16 bits as 65535.
    r.Seed(65535);
    int c[7];
    for (int i = 1; i <= 6; ++i) c[i] = r.Next() % 255;
    // The start colour takes its red, green and blue from the sixth, fourth and second draws; c[0]
    // is not used.
    EXPECT_EQ(At(p(), 0), (Rgb{c[6], c[4], c[2]}));
    // Equal states show that the build drew six numbers, no more and no fewer, from the program's
    // shared generator. Another draw would shift whatever uses it next.
    EXPECT_EQ(p().random.State(), r.State());
}

TEST_F(PaletteTest, CustomAndUnknownKindsLeaveTheTableAlone) {
    for (int type : {10, 11, -1}) {
        for (size_t i = 0; i < p().palette.table.size(); ++i)
            p().palette.table[i] = {uint8_t(i), uint8_t(3 * i), uint8_t(7 * i), uint8_t(i & 1)};
        const std::vector<PaletteEntry> before = p().palette.table;
        const int changes = t.host.paletteChanges;
        p().settings.PaletteType = static_cast<int16_t>(type);
        BuildPalette(p());
        for (size_t i = 0; i < before.size(); ++i) {
            const PaletteEntry& e = p().palette.table[i];
            ASSERT_TRUE(e.red == before[i].red && e.green == before[i].green && e.blue == before[i].blue &&
                        e.flags == before[i].flags)
                << "type " << type << " entry " << i;
        }
        // The host is told of a change even though no entry was written.
        EXPECT_EQ(t.host.paletteChanges, changes + 1);
    }
}

TEST_F(PaletteTest, FillRampWritesOnlyItsRangeInsideTheTable) {
    p().palette.table.assign(232, PaletteEntry{});
    // An empty range and then a reversed one. FillRamp sets the flag of an entry it writes to 1,
    // so flags that are still 0 prove that neither call wrote anything.
    FillRamp(p().palette, 0, 255, 0, 255, 0, 255, 50, 50);
    FillRamp(p().palette, 0, 255, 0, 255, 0, 255, 60, 40);
    for (const PaletteEntry& e : p().palette.table) ASSERT_EQ(e.flags, 0);
    // A range reaching past the table writes the part inside it.
    FillRamp(p().palette, 100, 200, 100, 200, 100, 200, -10, 300);
    EXPECT_EQ(p().palette.table.size(), 232u);
    EXPECT_EQ(At(p(), 0), (Rgb{103, 103, 103}));  // t = 10 / 310
    EXPECT_EQ(p().palette.table[231].flags, 1);
}

TEST_F(PaletteTest, FailedAllocationHalvesColorCountDownTo16) {
    // Each limit lets the first count at or below it succeed.
    const std::vector<std::pair<int, int>> cases = {{232, 232}, {200, 116}, {116, 116}, {100, 58},
                                                    {40, 29},   {28, 16},   {16, 16}};
    // The counts tried are 232, 116, 58, 29 and then 16, since half of 29 is 14 and 16 is the
    // floor. A limit of 40 thus ends at 29, and a limit of 28 at 16.
    for (auto [limit, expected] : cases) {
        // Set again for each limit, because the round before may have lowered it.
        p().settings.ColorCount = 232;
        p().palette.allocationLimit = limit;
        EXPECT_TRUE(AllocatePaletteTable(p())) << limit;
        EXPECT_EQ(p().settings.ColorCount, expected) << limit;
        EXPECT_EQ(p().palette.table.size(), static_cast<size_t>(expected)) << limit;
        // None of the four values can be negative, so a sum of 0 means a black entry with no flag.
        for (const PaletteEntry& e : p().palette.table) ASSERT_EQ(e.red + e.green + e.blue + e.flags, 0);
    }
}

TEST_F(PaletteTest, CountsThatCannotBeAllocatedEndAt16) {
    for (int count : {0, -5}) {
        p().settings.ColorCount = static_cast<int16_t>(count);
        EXPECT_TRUE(AllocatePaletteTable(p())) << count;
        // Zero and negative counts go straight to the floor of 16 and still give a usable table.
        EXPECT_EQ(p().settings.ColorCount, 16) << count;
    }
}

TEST_F(PaletteTest, WithoutAnyTableEverythingSeesBlackAndNothingBreaks) {
    // Below the floor of 16, so even the last attempt fails.
    p().palette.allocationLimit = 8;
    EXPECT_FALSE(AllocatePaletteTable(p()));
    // The setting stays at 16 with no table behind it, so code that loops up to ColorCount has to
    // check the table as well.
    EXPECT_EQ(p().settings.ColorCount, 16);
    EXPECT_FALSE(p().palette.present);
    EXPECT_TRUE(p().palette.table.empty());
    for (int type = 0; type <= 10; ++type) {
        p().settings.PaletteType = static_cast<int16_t>(type);
        BuildPalette(p());
    }
    ReversePalette(p());
    InvertPalette(p());
    // Gives black where the table has no such entry, which spares callers a test of their own.
    EXPECT_EQ(EntryOrBlack(p(), 3).red, 0);
    // A palette file still holds 16 entries, all black.
    const std::string path = t.Path("none.pal");
    ASSERT_TRUE(SavePaletteFile(p(), path));
    // The count 16, low byte first, then 16 * 3 = 48 zero bytes. The explicit length 2 keeps the
    // zero byte of the count in the string.
    EXPECT_EQ(t.ReadFile(path), std::string("\x10\x00", 2) + std::string(48, '\0'));
    // Loading succeeds but must not create a table: it stays empty.
    EXPECT_TRUE(LoadPaletteFile(p(), path));
    EXPECT_TRUE(p().palette.table.empty());
}

}  // namespace
}  // namespace pixloom::test
