/*
 * Drives the program through a session: starting up, opening and switching functions, generating,
 * aborting and shutting down. The test host records the selected row, the pictures and the abort
 * checks, while test modules make the generated cells predictable. The settings file carries state
 * across calls, so a test writes it before StartUpRequest or reads it after a switch or ShutDown.
 * Input has to be queued in t.host.input before the call that polls for it.
 */
#include <gtest/gtest.h>

#include "engine/function_list.h"
#include "program/generation.h"
#include "base/profile.h"
#include "support/test_program.h"
#include "test_module.h"

namespace pixloom::test {
namespace {

struct GenerationTest : ::testing::Test {
    GenerationTest() : t(false) {
        for (int n : {2, 3, 28}) p().modules[static_cast<size_t>(n)] = std::make_unique<TestModule>();
    }
    Program& p() { return t.p(); }
    // The cast is unchecked, so n must be one of the numbers the constructor filled: 2, 3 or 28.
    TestModule& module(int n) { return *static_cast<TestModule*>(p().modules[static_cast<size_t>(n)].get()); }
    TestProgram t;
};

TEST(FunctionList, RowsAndNumbers) {
    EXPECT_EQ(FunctionList.size(), 31u);
    // Rows count from 0 and function numbers from 1, so row 1 belongs to function 2 and row 25, a
    // header, to number 26.
    EXPECT_EQ(FunctionList[1], "    Cross Waves");
    EXPECT_EQ(FunctionList[25], " Process");
    EXPECT_EQ(FunctionList[30], "    Trim Edges");
    EXPECT_TRUE(IsFunction(kCrossWaves));
    EXPECT_TRUE(IsFunction(kTrimEdges));
    // The first four are header rows; the last three lie outside 1 to 31 and must be refused as
    // well.
    for (int header : {1, 8, 15, 26, 0, 32, -3}) EXPECT_FALSE(IsFunction(header)) << header;
}

TEST_F(GenerationTest, StartUpWithoutSettingsOpensCrossWaves) {
    StartUpRequest(p());
    EXPECT_EQ(p().settings.CurrentFunction, 2);
    EXPECT_EQ(t.host.selectedRow, 1);
    EXPECT_EQ(p().panel.FieldCount(), 5);
}

TEST_F(GenerationTest, HeaderRowOpensNothingAndGeneratesNothing) {
    ProfileWrite(p().settingsPath, "Pixloom", {{"Last", "8"}});
    StartUpRequest(p());
    // A header number is kept and its row selected, although there is no module to fill the panel.
    EXPECT_EQ(p().settings.CurrentFunction, 8);
    EXPECT_EQ(t.host.selectedRow, 7);
    EXPECT_EQ(p().panel.FieldCount(), 0);
    GenerateRequest(p());
    EXPECT_EQ(p().settings.Generating, false);
    EXPECT_TRUE(t.host.display.pixels.empty());
}

TEST_F(GenerationTest, LastNamingNoFunctionOpensNothingAndBreaksNothing) {
    // 70000 is read as its low 16 bits, 4464, like every 16-bit setting.
    for (const char* last : {"0", "99", "-5", "8", "70000"}) {
        ProfileWrite(p().settingsPath, "Pixloom", {{"Last", last}});
        StartUpRequest(p());
        const int n = p().settings.CurrentFunction;
        EXPECT_EQ(n, static_cast<int16_t>(std::stoi(last))) << last;
        // The row follows the number even out of range: 0 selects row -1 and 99 selects row 98.
        EXPECT_EQ(t.host.selectedRow, n - 1) << last;
        EXPECT_EQ(p().panel.FieldCount(), 0) << last;
        PreviewRequest(p());
        GenerateRequest(p());
        EXPECT_TRUE(t.host.display.pixels.empty() && t.host.preview.pixels.empty()) << last;
        // Leaving a number without a module must still let function 2 open. Afterwards n is opened
        // again so that ShutDown has it to write.
        SwitchFunction(p(), 2);
        EXPECT_EQ(p().panel.FieldCount(), 5) << last;
        CloseFunction(p(), 2);
        OpenFunction(p(), n);
        ShutDown(p());
        EXPECT_EQ(ProfileReadInt(p().settingsPath, "Pixloom", "Last", 0), n) << last;
        // The same program serves the next round, so both images are allocated again after
        // ShutDown.
        AllocateImage(p(), 320, 200);
        AllocatePreview(p(), 128, 128);
    }
    EXPECT_EQ(module(2).generations, 0);
}

TEST_F(GenerationTest, SwitchingStoresLastExceptForSetlessModules) {
    OpenFunction(p(), 2);
    SwitchFunction(p(), 3);
    EXPECT_NE(ProfileReadString(p().settingsPath, "testmod", "last"), "");
    EXPECT_EQ(ProfileReadString(p().settingsPath, "testmod", "names"), "last");
    SwitchFunction(p(), 2);
    // The second switch must add no entry: the list of names stays "last" and the count stays 1.
    EXPECT_EQ(ProfileReadString(p().settingsPath, "testmod", "names"), "last");
    EXPECT_EQ(ProfileReadInt(p().settingsPath, "testmod", "count", 0), 1);
}

TEST_F(GenerationTest, ShutDownWritesLast) {
    OpenFunction(p(), 3);
    ShutDown(p());
    EXPECT_EQ(ProfileReadInt(p().settingsPath, "Pixloom", "Last", 0), 3);
}

TEST_F(GenerationTest, EscapeStopsAFullImageAfterTheRowInProgress) {
    OpenFunction(p(), 2);
    AllocateImage(p(), 40, 30);
    p().panel.SetText(kSeed, "5");
    // One event is taken per row. The two empty ones let rows 0 and 1 pass and Escape arrives at
    // the check after row 2, so row 2 holds the seed 5 and row 3 is still 0.
    t.host.input = {{}, {}, {InputEvent::Kind::KeyDown, InputEvent::Escape}};
    GenerateRequest(p());
    EXPECT_TRUE(p().settings.AbortRequested);
    EXPECT_FALSE(p().settings.Generating);
    EXPECT_EQ(p().images.image.at(0, 2), 5);
    EXPECT_EQ(p().images.image.at(0, 3), 0);
    EXPECT_EQ(t.host.inputChecks.front(), AbortMode::Display);
    // An aborted run has to leave the busy state just as a finished one does.
    EXPECT_EQ(t.host.busyDepth, 0);
    Undo(p());
    EXPECT_EQ(p().images.image.at(0, 0), 0);
}

TEST_F(GenerationTest, AbortKeysByMode) {
    OpenFunction(p(), 2);
    struct Case {
        AbortMode mode;
        bool generating;
        int key;
        bool stops;
    };
    // Escape and Space stop a running generation in both modes. With Generating false the same
    // Space does nothing in Preview mode.
    const Case cases[] = {
        {AbortMode::Display, true, InputEvent::Escape, true},
        {AbortMode::Display, true, InputEvent::Space, true},
        {AbortMode::Display, true, 'A', false},
        {AbortMode::Preview, true, InputEvent::Escape, true},
        {AbortMode::Preview, true, InputEvent::Space, true},
        {AbortMode::Preview, false, InputEvent::Space, false},
        {AbortMode::Preview, true, InputEvent::Tab, false},
    };
    for (const Case& c : cases) {
        p().generationMode = c.mode;
        p().settings.Generating = c.generating;
        // Assigning replaces the queue, so an event left by one case cannot decide the next.
        t.host.input = {{InputEvent::Kind::KeyDown, c.key}};
        EXPECT_EQ(AbortCheck(p()), c.stops) << static_cast<int>(c.mode) << " " << c.key;
    }
}

TEST_F(GenerationTest, CyclingAbortCheckTakesTabAndPointer) {
    p().palette.CyclingActive = true;
    // The pointer position 37 becomes the delay as well, and moving does not end the cycling.
    t.host.input = {{InputEvent::Kind::PointerMove, 0, 37}};
    EXPECT_FALSE(AbortCheck(p()));
    EXPECT_EQ(p().palette.CyclingDelay, 37);
    EXPECT_EQ(p().palette.PointerX, 37);
    EXPECT_TRUE(p().palette.CyclingActive);
    t.host.input = {{InputEvent::Kind::KeyDown, InputEvent::Space}};
    // Space ends the cycling but reports no abort, whereas Tab below returns true. Cycling
    // therefore has to be switched on again in between.
    EXPECT_FALSE(AbortCheck(p()));
    EXPECT_FALSE(p().palette.CyclingActive);
    p().palette.CyclingActive = true;
    t.host.input = {{InputEvent::Kind::KeyDown, InputEvent::Tab}};
    EXPECT_TRUE(AbortCheck(p()));
    EXPECT_EQ(t.host.inputChecks.back(), AbortMode::Cycling);
}

TEST_F(GenerationTest, EveryGenerationRebuildsTheNoizeTableFromItsSeed) {
    OpenFunction(p(), 2);
    // An arbitrary state beforehand shows that the result depends on NoiseWaveSeed alone: seeding
    // with it and drawing 1024 numbers gives the final state.
    p().random.Seed(999);
    GenerateRequest(p());
    SharedRandom expected;
    expected.Seed(p().settings.NoiseWaveSeed);
    for (int i = 0; i < 1024; ++i) expected.Next();
    EXPECT_EQ(p().random.State(), expected.State());  // the test module draws nothing
}

}  // namespace
}  // namespace pixloom::test
