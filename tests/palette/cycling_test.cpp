#include <gtest/gtest.h>

#include <vector>

#include "engine/program.h"
#include "palette/cycling.h"
#include "palette/palette_table.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

InputEvent Key(int key) { return {InputEvent::Kind::KeyDown, key, 0}; }
InputEvent Move(int x) { return {InputEvent::Kind::PointerMove, 0, x}; }
InputEvent Nothing() { return {}; }

int StepDistance(int before, int after) {
    const int d = (after - before + 256) % 256;
    return d == 255 ? 1 : d;
}

struct CyclingTest : ::testing::Test {
    CyclingTest() {
        for (size_t i = 0; i < table().size(); ++i)
            table()[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(7 * i), uint8_t(i % 2)};
    }
    Program& p() { return t.p(); }
    std::vector<PaletteEntry>& table() { return p().palette.table; }
    TestProgram t{false};
};

TEST_F(CyclingTest, ForwardFrameMovesColoursDownAndStepsTheLastEntry) {
    const std::vector<PaletteEntry> before = table();
    t.host.input = {Key(InputEvent::Tab)};
    StartCycling(p());
    EXPECT_EQ(t.host.cycleFrames, 1);
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
    EXPECT_GE(t.host.checkMarkUpdates, 2);
    EXPECT_FALSE(p().palette.CyclingActive);
    EXPECT_EQ(t.host.busyDepth, 0);
    EXPECT_EQ(t.host.busyPushes, 1);
    EXPECT_TRUE(t.host.waits.empty());  // the pointer never moved: no wait
    const size_t n = before.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        ASSERT_EQ(table()[i].red, before[i + 1].red) << i;
        ASSERT_EQ(table()[i].green, before[i + 1].green) << i;
        ASSERT_EQ(table()[i].blue, before[i + 1].blue) << i;
        ASSERT_EQ(table()[i].flags, before[i].flags) << i;
    }
    EXPECT_EQ(StepDistance(before[n - 1].red, table()[n - 1].red), 1);
    EXPECT_EQ(StepDistance(before[n - 1].green, table()[n - 1].green), 1);
    EXPECT_EQ(StepDistance(before[n - 1].blue, table()[n - 1].blue), 1);
}

TEST_F(CyclingTest, ReverseFrameMovesColoursUpAndStepsEntryZero) {
    const std::vector<PaletteEntry> before = table();
    p().palette.ShiftHeld = true;
    t.host.input = {Key(InputEvent::Escape)};
    StartCycling(p());
    EXPECT_EQ(t.host.cycleFrames, 1);
    for (size_t i = 1; i < before.size(); ++i) {
        ASSERT_EQ(table()[i].red, before[i - 1].red) << i;
        ASSERT_EQ(table()[i].blue, before[i - 1].blue) << i;
        ASSERT_EQ(table()[i].flags, before[i].flags) << i;
    }
    EXPECT_EQ(StepDistance(before[0].red, table()[0].red), 1);
    EXPECT_EQ(StepDistance(before[0].green, table()[0].green), 1);
    EXPECT_EQ(StepDistance(before[0].blue, table()[0].blue), 1);
}

// Seeded with 1 the draws are 346, 130, 10982, 1090: starting targets 250 + 96 wraps
// to 90 (so red walks down), 3 + 5 = 8 and 0 + 107; green meets its target on frame 6
// and draws 1090 % 125 = 90 for its next one.
TEST_F(CyclingTest, FreshEntryFollowsTheDrawnTargets) {
    table().back() = {250, 3, 0, 1};
    p().random.Seed(1);
    t.host.input = {Nothing(), Nothing(), Nothing(), Nothing(), Nothing(), Key(InputEvent::Space)};
    StartCycling(p());
    ASSERT_EQ(t.host.cycleFrames, 6);
    const size_t n = table().size();
    EXPECT_EQ(table()[n - 2].red, 245);
    EXPECT_EQ(table()[n - 2].green, 8);
    EXPECT_EQ(table()[n - 2].blue, 5);
    EXPECT_EQ(table()[n - 1].red, 244);
    EXPECT_EQ(table()[n - 1].green, 9);
    EXPECT_EQ(table()[n - 1].blue, 6);
    SharedRandom r;
    r.Seed(1);
    for (int i = 0; i < 4; ++i) r.Next();
    EXPECT_EQ(p().random.State(), r.State());
}

TEST_F(CyclingTest, PointerMovesSetTheWaitOfEachFrame) {
    p().palette.PointerX = 12;
    t.host.input = {Nothing(), Move(40), Nothing(), Key(InputEvent::Tab)};
    StartCycling(p());
    EXPECT_EQ(t.host.cycleFrames, 4);
    // The stopping frame still waits.
    EXPECT_EQ(t.host.waits, (std::vector<int>{12, 40, 40, 40}));
    EXPECT_EQ(p().palette.CyclingDelay, 40);
    EXPECT_EQ(p().palette.PointerX, 40);
    EXPECT_EQ(t.host.busyDepth, 0);
}

TEST_F(CyclingTest, OtherKeysDoNotStopAndNothingStartsWhileBusy) {
    t.host.input = {Key('A'), Key(InputEvent::Tab)};
    StartCycling(p());
    EXPECT_EQ(t.host.cycleFrames, 2);

    p().settings.Generating = true;
    StartCycling(p());
    p().settings.Generating = false;
    p().palette.CyclingActive = true;
    StartCycling(p());
    EXPECT_EQ(t.host.cycleFrames, 2);
}

}  // namespace
}  // namespace pixloom::test
