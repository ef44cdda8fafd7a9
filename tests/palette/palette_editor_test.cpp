/*
 * Drives the palette editor through ClickSwatch, ArmPaletteOp, MoveSlider and AdjustContrast, and
 * compares the program's colour table with a copy taken beforehand. The editor state holds the
 * selected entry, the armed operation and the three slider values, while the colours themselves
 * stay in the program's table. An operation on two entries needs a fixed order: click the source,
 * arm the operation, click the target. The recording host counts palette changes, which shows
 * whether an edit was passed on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "program/program.h"
#include "program/palette_editor.h"
#include "program/program_palette.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

struct PaletteEditorTest : ::testing::Test {
    Program& p() { return t.p(); }
    // at() throws for an index outside the table; a negative i becomes a huge size_t and throws as
    // well.
    PaletteEntry& At(int i) { return p().palette.table.at(static_cast<size_t>(i)); }
    // Distinct colours and mixed flags, with the Custom palette so BuildPalette keeps them.
    void Pattern() {
        p().settings.PaletteType = Setting(PaletteKind::Custom);
        // Blue wraps modulo 256 while red stays distinct: entry 40 becomes (40, 180, 24) with flag
        // 0, since 7 * 40 = 280 and 280 - 256 = 24.
        for (size_t i = 0; i < p().palette.table.size(); ++i)
            p().palette.table[i] = {uint8_t(i), uint8_t(200 - i / 2), uint8_t(7 * i), uint8_t(i % 2)};
    }
    // Selects source, arms op and clicks target.
    SwatchClick Run(PaletteOp op, int source, int target) {
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value. Run must start with nothing armed, or this click could carry out the
        // old operation.
        EXPECT_EQ(ClickSwatch(p(), editor, source), SwatchClick::Selected);
        EXPECT_TRUE(ArmPaletteOp(editor, op));
        return ClickSwatch(p(), editor, target);
    }
    TestProgram t{false};
    PaletteEditorState editor;
};

TEST(PaletteContrast, SamplePointsForBothFactors) {
    // Up moves values away from the middle (64 to 59, 191 to 195) and down moves them towards it
    // (64 to 68, 191 to 186); 0 and 255 stay put. The two do not undo each other: 128 goes down to
    // 127, and 127 goes up to 126.
    const int in[8] = {0, 1, 64, 127, 128, 191, 254, 255};
    const int up[8] = {0, 0, 59, 126, 128, 195, 254, 255};
    const int down[8] = {0, 1, 68, 127, 127, 186, 253, 255};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ContrastComponent(uint8_t(in[i]), kContrastUp), up[i]) << in[i];
        EXPECT_EQ(ContrastComponent(uint8_t(in[i]), kContrastDown), down[i]) << in[i];
    }
}

TEST_F(PaletteEditorTest, ContrastRewritesEveryColourKeepsFlagsAndChoosesCustom) {
    Pattern();
    const std::vector<PaletteEntry> before = p().palette.table;
    const int marks = t.host.checkMarkUpdates, changes = t.host.paletteChanges;
    // Set after Pattern and without a rebuild, so the table still holds the pattern.
    // AdjustContrast has to choose Custom before any build, or the red ramp would replace the
    // adjusted colours.
    p().settings.PaletteType = Setting(PaletteKind::Red);
    AdjustContrast(p(), kContrastUp);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
    EXPECT_EQ(t.host.checkMarkUpdates, marks + 1);
    EXPECT_EQ(t.host.paletteChanges, changes + 1);
    for (size_t i = 0; i < before.size(); ++i) {
        const PaletteEntry& e = p().palette.table[i];
        ASSERT_EQ(e.red, ContrastComponent(before[i].red, kContrastUp)) << i;
        ASSERT_EQ(e.green, ContrastComponent(before[i].green, kContrastUp)) << i;
        ASSERT_EQ(e.blue, ContrastComponent(before[i].blue, kContrastUp)) << i;
        ASSERT_EQ(e.flags, before[i].flags) << i;
    }
}

TEST_F(PaletteEditorTest, SpreadRampsFromTheLowerEntryAndLeavesTheHigherOne) {
    // Both click orders must give the same ramp. The editor carries over between the passes: the
    // first leaves entry 20 selected and nothing armed, so the second can start by clicking 20
    // again.
    for (const auto& [source, target] : {std::pair{10, 20}, std::pair{20, 10}}) {
        Pattern();
        const std::vector<PaletteEntry> before = p().palette.table;
        const int changes = t.host.paletteChanges;
        EXPECT_EQ(Run(PaletteOp::Spread, source, target), SwatchClick::Applied);
        EXPECT_EQ(t.host.paletteChanges, changes + 1);  // BuildPalette followed
        const PaletteEntry lo = before[10], hi = before[20];
        // The cast drops the fraction towards zero, also for a falling channel. Entry 15 has s =
        // 0.5, and green runs from 195 to 190, so it becomes 195 + int(-2.5) = 193.
        for (int i = 10; i < 20; ++i) {
            const double s = (i - 10) / 10.0;
            const PaletteEntry& e = At(i);
            ASSERT_EQ(e.red, lo.red + int((hi.red - lo.red) * s)) << i;
            ASSERT_EQ(e.green, lo.green + int((hi.green - lo.green) * s)) << i;
            ASSERT_EQ(e.blue, lo.blue + int((hi.blue - lo.blue) * s)) << i;
            // Pattern gives even entries flag 0, so a 1 there shows that Spread wrote the entry.
            ASSERT_EQ(e.flags, 1) << i;
        }
        // Entry 20 ends the ramp but is not written: its flag stays 0.
        for (int i : {9, 20, 21}) {
            EXPECT_EQ(At(i).red, before[size_t(i)].red) << i;
            EXPECT_EQ(At(i).flags, before[size_t(i)].flags) << i;
        }
        EXPECT_EQ(editor.SelectedEntry, target);
        EXPECT_EQ(editor.PendingPaletteOp, PaletteOp::None);
    }
}

TEST_F(PaletteEditorTest, CopyAndSwapMoveColoursOnly) {
    Pattern();
    // Copies by value, so they outlast the edits: a is (3, 199, 21) with flag 1 and b is (40, 180,
    // 24) with flag 0. The differing flags show that only colours move.
    const PaletteEntry a = At(3), b = At(40);
    Run(PaletteOp::Copy, 3, 40);
    EXPECT_EQ(At(40).red, a.red);
    EXPECT_EQ(At(40).blue, a.blue);
    EXPECT_EQ(At(40).flags, b.flags);
    EXPECT_EQ(At(3).green, a.green);

    Pattern();
    Run(PaletteOp::Swap, 3, 40);
    EXPECT_EQ(At(3).red, b.red);
    EXPECT_EQ(At(3).green, b.green);
    EXPECT_EQ(At(40).blue, a.blue);
    EXPECT_EQ(At(3).flags, a.flags);
    EXPECT_EQ(At(40).flags, b.flags);
    // The sliders take the clicked entry's colour.
    EXPECT_EQ(editor.SliderRGB, (std::array<int, 3>{a.red, a.green, a.blue}));
}

TEST_F(PaletteEditorTest, ArmedClicksThatCarryNothingOut) {
    Pattern();
    const std::vector<PaletteEntry> before = p().palette.table;
    EXPECT_FALSE(ArmPaletteOp(editor, PaletteOp::Copy));  // nothing selected
    EXPECT_EQ(editor.PendingPaletteOp, PaletteOp::None);
    const int changes = t.host.paletteChanges;
    // The selected swatch clicked again with Copy armed disarms it.
    EXPECT_EQ(Run(PaletteOp::Copy, 5, 5), SwatchClick::Selected);
    EXPECT_EQ(editor.PendingPaletteOp, PaletteOp::None);
    // A grid position beyond ColorCount selects nothing and keeps the armed operation.
    p().settings.ColorCount = 100;
    // Disarming left entry 5 selected, so Swap can be armed without another click.
    ArmPaletteOp(editor, PaletteOp::Swap);
    // The table still has its 232 entries, so 150 lies inside it; the limit comes from the
    // ColorCount setting.
    EXPECT_EQ(ClickSwatch(p(), editor, 150), SwatchClick::Ignored);
    EXPECT_EQ(editor.SelectedEntry, 5);
    EXPECT_EQ(editor.PendingPaletteOp, PaletteOp::Swap);
    EXPECT_EQ(t.host.paletteChanges, changes);
    EXPECT_EQ(p().palette.table.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(p().palette.table[i].red, before[i].red) << i;
}

TEST_F(PaletteEditorTest, SliderEventsAreLimitedAndWriteOnlyASelectedEntry) {
    Pattern();
    const std::vector<PaletteEntry> before = p().palette.table;
    const int changes = t.host.paletteChanges;
    struct Step {
        SliderEvent event;
        int thumb, expected;
    };
    // Each step starts from the value the last one left, so the order matters. A line is 1 and a
    // page 16: 1 + 16 = 17, while 1 - 16 stops at 0 and 250 + 16 stops at 255.
    const Step steps[] = {
        {SliderEvent::LineLeft, 0, 0},    {SliderEvent::LineRight, 0, 1},   {SliderEvent::PageRight, 0, 17},
        {SliderEvent::PageLeft, 0, 1},    {SliderEvent::PageLeft, 0, 0},    {SliderEvent::Thumb, 250, 250},
        {SliderEvent::PageRight, 0, 255}, {SliderEvent::LineRight, 0, 255}, {SliderEvent::LeftEnd, 0, 0},
        {SliderEvent::RightEnd, 0, 255},  {SliderEvent::Thumb, 300, 255},   {SliderEvent::Thumb, -4, 0},
    };
    for (const Step& s : steps) {
        // With no entry selected the slider still moves, but the call returns false and the table
        // stays as it was.
        EXPECT_FALSE(MoveSlider(p(), editor, 1, s.event, s.thumb));
        EXPECT_EQ(editor.SliderRGB, (std::array<int, 3>{0, s.expected, 0}));
    }
    EXPECT_EQ(t.host.paletteChanges, changes);
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(p().palette.table[i].green, before[i].green) << i;

    // The click loads the sliders with entry 12's colour, so the page step below takes red from 12
    // to 28, not from the 0 left by the steps above.
    ClickSwatch(p(), editor, 12);
    EXPECT_TRUE(MoveSlider(p(), editor, 0, SliderEvent::PageRight));
    EXPECT_EQ(At(12).red, before[12].red + 16);
    EXPECT_EQ(At(12).green, before[12].green);
    EXPECT_EQ(At(12).flags, before[12].flags);
    // Only the slider move counts as a palette change; selecting the entry does not.
    EXPECT_EQ(t.host.paletteChanges, changes + 1);
}

TEST(PaletteSwatches, GridPositionsAndTheirBounds) {
    EXPECT_EQ(SwatchPosition(0).x, 10);
    EXPECT_EQ(SwatchPosition(30).x, 24);
    EXPECT_EQ(SwatchPosition(30).y, 24);
    // Rows hold 29 swatches, 14 pixels apart from (10, 10): 231 = 7 * 29 + 28, so column 28 of row
    // 7.
    EXPECT_EQ(SwatchPosition(231).x, 14 * 28 + 10);
    EXPECT_EQ(SwatchPosition(231).y, 14 * 7 + 10);
    // Cells touch without a gap: x = 23 is still swatch 0 and x = 24 is swatch 1. The grid's last
    // pixel is (415, 121), as 10 + 29 * 14 = 416 and 10 + 8 * 14 = 122 are already outside.
    const int hits[][3] = {{10, 10, 0}, {23, 23, 0}, {24, 10, 1},   {415, 121, 231}, {10, 24, 29},
                           {9, 10, -1}, {10, 9, -1}, {416, 10, -1}, {10, 122, -1},   {0, 0, -1}};
    for (const auto& h : hits) EXPECT_EQ(SwatchIndexAt(h[0], h[1]), h[2]) << h[0] << "," << h[1];
}

}  // namespace
}  // namespace pixloom::test
