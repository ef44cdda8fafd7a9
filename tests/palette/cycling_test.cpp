#include <gtest/gtest.h>

#include <vector>

#include "program/program.h"
#include "program/commands.h"
#include "program/cycling.h"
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
    // What Tab does without a timer: a run of frames until the abort check stops it.
    void Cycle() {
        if (StartCycling(p(), p().palette.PointerX, p().palette.ShiftHeld)) CyclePalette(p());
    }
    std::vector<PaletteEntry>& table() { return p().palette.table; }
    TestProgram t{false};
};

TEST_F(CyclingTest, ForwardFrameMovesColoursDownAndStepsTheLastEntry) {
    const std::vector<PaletteEntry> before = table();
    t.host.input = {Key(InputEvent::Tab)};
    Cycle();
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
    Cycle();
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
    Cycle();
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
    Cycle();
    EXPECT_EQ(t.host.cycleFrames, 4);
    // The stopping frame still waits.
    EXPECT_EQ(t.host.waits, (std::vector<int>{12, 40, 40, 40}));
    EXPECT_EQ(p().palette.CyclingDelay, 40);
    EXPECT_EQ(p().palette.PointerX, 40);
    EXPECT_EQ(t.host.busyDepth, 0);
}

TEST_F(CyclingTest, OtherKeysDoNotStopAndNothingStartsWhileBusy) {
    t.host.input = {Key('A'), Key(InputEvent::Tab)};
    Cycle();
    EXPECT_EQ(t.host.cycleFrames, 2);

    p().settings.Generating = true;
    EXPECT_FALSE(StartCycling(p(), 0, false));
    p().settings.Generating = false;
    ASSERT_TRUE(StartCycling(p(), 0, false));
    EXPECT_FALSE(StartCycling(p(), 0, false));  // one run at a time
    StopCycling(p());
    EXPECT_FALSE(CycleStep(p()));
    EXPECT_EQ(t.host.cycleFrames, 2);
    EXPECT_EQ(t.host.busyDepth, 0);
}

// A window drives the frames one by one from its timer; the table, the draws and the
// cursor come out as the loop leaves them, in both directions, over runs long enough
// for every component to meet several targets.
TEST_F(CyclingTest, StepsDrivenOneByOneMatchTheLoop) {
    for (bool reverse : {false, true}) {
        for (int frames : {1, 2, 700}) {
            TestProgram loop{false}, timer{false};
            for (TestProgram* q : {&loop, &timer}) {
                q->p().palette.table = table();
                q->p().random.Seed(77);
                q->p().palette.ShiftHeld = reverse;
            }
            loop.host.input.assign(static_cast<size_t>(frames - 1), Nothing());
            loop.host.input.push_back(Key(InputEvent::Tab));
            ASSERT_TRUE(StartCycling(loop.p(), 0, reverse));
            CyclePalette(loop.p());

            ASSERT_TRUE(StartCycling(timer.p(), 0, reverse));
            for (int f = 0; f < frames; ++f) ASSERT_TRUE(CycleStep(timer.p()));
            StopCycling(timer.p());

            EXPECT_EQ(loop.host.cycleFrames, frames);
            EXPECT_EQ(timer.host.cycleFrames, frames);
            EXPECT_EQ(timer.p().random.State(), loop.p().random.State()) << frames;
            const std::vector<PaletteEntry>& a = loop.p().palette.table;
            const std::vector<PaletteEntry>& b = timer.p().palette.table;
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                ASSERT_EQ(a[i].red, b[i].red) << i;
                ASSERT_EQ(a[i].green, b[i].green) << i;
                ASSERT_EQ(a[i].blue, b[i].blue) << i;
                ASSERT_EQ(a[i].flags, b[i].flags) << i;
            }
            EXPECT_FALSE(timer.p().palette.CyclingActive);
            EXPECT_EQ(timer.host.busyDepth, 0);
            EXPECT_EQ(loop.host.busyDepth, 0);
        }
    }
}

// A host with a timer: Tab returns at once with the run under way; the window's ticks
// make the frames, and Esc stops them.
TEST_F(CyclingTest, TabWithATimerLeavesTheFramesToTheWindow) {
    struct TimerHost : RecordingHost {
        bool StartCycleTimer() override { return true; }
    };
    TimerHost host;
    Program q(host);
    StartUp(q, 1);
    PointerMoved(q, 25);
    EXPECT_TRUE(KeyDown(q, InputEvent::Tab));
    EXPECT_TRUE(q.palette.CyclingActive);
    EXPECT_EQ(host.cycleFrames, 0);
    EXPECT_EQ(host.busyDepth, 1);
    EXPECT_EQ(q.palette.CyclingDelay, 25);
    EXPECT_TRUE(CycleStep(q));
    EXPECT_TRUE(CycleStep(q));
    EXPECT_FALSE(KeyDown(q, 'U'));  // other keys do nothing while cycling
    EXPECT_TRUE(KeyDown(q, InputEvent::Escape));
    EXPECT_FALSE(CycleStep(q));
    EXPECT_EQ(host.cycleFrames, 2);
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_TRUE(host.inputChecks.empty());  // the window, not the abort check, took the keys
}

}  // namespace
}  // namespace pixloom::test
