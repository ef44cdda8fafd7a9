/*
 * Drives the program through its command, key, pointer and list entry points and checks what each
 * one leaves behind. A test queues answers on the recording host, runs a command, then compares
 * the settings, the image buffers and the host's log of questions, window calls and counters.
 * Answers must be queued before the command that asks for them, and an empty queue counts as a
 * cancelled question. Some tests set mode flags by hand, such as the one for a running generation,
 * to see what is refused meanwhile.
 */
#include "program/commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/function_list.h"
#include "engine/plot_pixel.h"
#include "program/program.h"
#include "program/image_buffers.h"
#include "palette/palette_table.h"
#include "support/test_program.h"
#include "test_module.h"
#include "waves/wave_shape.h"

namespace pixloom::test {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts from the same fresh program
// and host, and changed settings never leak into the next one.
struct CommandsTest : ::testing::Test {
    Program& p() { return t.p(); }
    // The ids of every checkable item, with the ids between that no item has.
    static std::vector<int> CheckableIds() {
        // The first two ranges run past the last real item (311 and 411), so a mark wrongly
        // reported for an unused id such as 312 would show up as an extra entry.
        std::vector<int> ids;
        for (int id = 301; id <= 313; ++id) ids.push_back(id);
        for (int id = 401; id <= 413; ++id) ids.push_back(id);
        for (int id = 701; id <= 707; ++id) ids.push_back(id);
        ids.push_back(950);
        return ids;
    }
    // Ids come back in ascending order, which lets tests compare the result with a literal list.
    std::vector<int> Checked() {
        std::vector<int> on;
        for (int id : CheckableIds())
            if (CommandChecked(p(), id)) on.push_back(id);
        return on;
    }
    TestProgram t;
};

// Every item of the three choice menus sets its setting to id - first and moves the
// group's one check mark there, leaving the other groups' marks alone. (Noize's seed
// question is cancelled: an empty answer queue.)
TEST_F(CommandsTest, ChoiceCommandsSetTheirSettingAndMoveTheMark) {
    EXPECT_EQ(Checked(), (std::vector<int>{301, 401, 701, 950}));
    struct Group {
        int first, last;
        // A reference, so the table sees the value after each command and not the one from when
        // the table was built.
        const int16_t& setting;
    };
    const GlobalSettings& g = p().settings;
    for (const Group& group :
         {Group{301, 311, g.PaletteType}, Group{401, 411, g.WaveType}, Group{701, 707, g.PlotMode}}) {
        for (int id = group.first; id <= group.last; ++id) {
            // Queued only for the ids that ask for it. An answer left over would be taken by the
            // Noize question later in the loop, which must find the queue empty.
            if (id >= 308 && id <= 310) t.host.numberAnswers.push_back(2292);  // the fractal seed
            const int updates = t.host.checkMarkUpdates;
            ASSERT_TRUE(RunCommand(p(), id)) << id;
            // For example, id 405 in the group starting at 401 must store 4.
            EXPECT_EQ(group.setting, id - group.first) << id;
            EXPECT_GT(t.host.checkMarkUpdates, updates) << id;
            const std::vector<int> on = Checked();
            EXPECT_EQ(std::count(on.begin(), on.end(), id), 1) << id;
            // Four marks are one for each of the three groups plus 950 for realtime plotting.
            // Together with the count above, this proves that the group's previous mark is gone.
            EXPECT_EQ(on.size(), 4u) << id;
        }
    }
    EXPECT_EQ(Checked(), (std::vector<int>{311, 411, 707, 950}));
    // The command is a toggle: the first run clears the setting and mark 950, the second sets it
    // again.
    RunCommand(p(), kCmdRealtimePlot);
    EXPECT_FALSE(g.RealtimePlot);
    EXPECT_EQ(Checked(), (std::vector<int>{311, 411, 707}));
    RunCommand(p(), kCmdRealtimePlot);
    EXPECT_TRUE(g.RealtimePlot);
}

// The name tables are indexed by setting value, which is the menu id minus the group's first id,
// so a table needs last - first + 1 entries. Plot ids 701 to 707 need 7. A missing entry would
// shift or overrun the lookups.
TEST_F(CommandsTest, TheNamesListOneEntryPerMenuItem) {
    EXPECT_EQ(kWaveKindNames.size(), size_t(kCmdWaveLast - kCmdWaveFirst + 1));
    EXPECT_EQ(kPlotKindNames.size(), size_t(kCmdPlotLast - kCmdPlotFirst + 1));
    EXPECT_EQ(kPaletteKindNames.size(), size_t(kCmdCustom - kCmdGray + 1));
    EXPECT_EQ(kPlotKindNames[Setting(PlotKind::Filter)].menu, "Filter");
    EXPECT_EQ(IndexOfScriptName(kPlotKindNames, "filter"), -1);  // Filter has no script name
    EXPECT_EQ(IndexOfScriptName(kPlotKindNames, ""), -1);
    EXPECT_EQ(IndexOfScriptName(kPlotKindNames, "mix75"), Setting(PlotKind::Mix75));
    // Upper case here and lower case in the neighbouring lines must both find their entry.
    EXPECT_EQ(IndexOfScriptName(kWaveKindNames, "NOIZE"), Setting(WaveKind::Noize));
    EXPECT_EQ(IndexOfScriptName(kPaletteKindNames, "fractal4"), Setting(PaletteKind::Fractal4));
}

TEST_F(CommandsTest, NoizeKeepsItsWaveTypeWhenTheSeedIsCancelled) {
    p().settings.NoiseWaveSeed = 20;
    // The first question is cancelled and the second is answered with 77.
    t.host.numberAnswers = {std::nullopt, 77};
    RunCommand(p(), kCmdNoize);
    EXPECT_EQ(p().settings.WaveType, Setting(WaveKind::Noize));
    EXPECT_EQ(p().settings.NoiseWaveSeed, 20);
    // Moves off Noize first, so that the next check shows the command setting the type again and
    // not the value left from before.
    RunCommand(p(), kCmdWaveFirst);
    RunCommand(p(), kCmdNoize);
    EXPECT_EQ(p().settings.WaveType, Setting(WaveKind::Noize));
    EXPECT_EQ(p().settings.NoiseWaveSeed, 77);
    // The cancelled question counts too, so two runs give two entries.
    EXPECT_EQ(t.host.numberQuestions, (std::vector<std::string>(2, "Noise Wave Seed: Value")));
}

// What only a window can do goes to the Host, one call per command or key.
TEST_F(CommandsTest, WindowMattersGoToTheHost) {
    struct Case {
        int id;  // a command, or a key when negative
        std::string call;
    };
    p().ScriptPath = "job.pxs";
    const Case cases[] = {
        {kCmdExit, "RequestClose"},
        {kCmdEditScript, "EditScript job.pxs"},
        {kCmdEditPalette, "OpenPaletteEditor"},
        {kCmdEditPaletteButton, "OpenPaletteEditor"},
        {kCmdHelpIndex, "ShowHelp"},
        {kCmdAbout, "ShowAbout"},
        {-InputEvent::F1, "ShowHelp"},
        {-InputEvent::Escape, "CloseDisplay"},
    };
    // The sign of the id picks the route: positive values go to RunCommand, negative ones are
    // negated back into a key code for KeyDown.
    for (const Case& c : cases) {
        // Cleared for each case, so comparing the whole list proves that exactly one call was
        // made.
        t.host.windowCalls.clear();
        if (c.id > 0)
            EXPECT_TRUE(RunCommand(p(), c.id)) << c.id;
        else
            EXPECT_TRUE(KeyDown(p(), -c.id)) << c.id;
        EXPECT_EQ(t.host.windowCalls, std::vector<std::string>{c.call}) << c.id;
    }
    // Both commands open the display once and then hand the focus back to the main window. A busy
    // depth of 0 shows that every busy state entered was also left.
    for (int id : {kCmdView, kCmdDisplay}) {
        t.host.windowCalls.clear();
        const int opens = t.host.displayOpens;
        RunCommand(p(), id);
        EXPECT_EQ(t.host.displayOpens, opens + 1);
        EXPECT_EQ(t.host.windowCalls, (std::vector<std::string>{"ShowDisplay", "FocusMainWindow"}));
        EXPECT_EQ(t.host.busyDepth, 0);
    }
}

TEST_F(CommandsTest, ImageAttributesRoundTheWidthUpToFour) {
    struct Case {
        std::string width, height;
        int16_t wantWidth, wantHeight;
    };
    // Only the width is rounded: 101 becomes 104 while the height 77 stays. "33x" reads as 33 and
    // rounds up to 36, and "-5" ends at the minimum height of 20.
    const Case cases[] = {
        {"101", "77", 104, 77},
        {"640", "480", 640, 480},
        {"", "", 32, 20},       // empty fields convert to 0, then the minimum size
        {"33x", "-5", 36, 20},  // digits up to the first other character
    };
    for (const Case& c : cases) {
        t.host.sizeAnswers = {SizeTexts{c.width, c.height}};
        RunCommand(p(), kCmdImageAttributes);
        EXPECT_EQ(p().settings.ImageWidth, c.wantWidth) << c.width;
        EXPECT_EQ(p().settings.ImageHeight, c.wantHeight) << c.height;
        // The buffer must follow the settings, since a size stored without reallocating would
        // leave the two out of step.
        EXPECT_EQ(p().images.image.width, c.wantWidth);
        EXPECT_EQ(p().images.image.height, c.wantHeight);
    }
    // The first question shows the size in force before any case ran.
    EXPECT_EQ(t.host.sizeQuestions.front(), "320 x 200");
    RunCommand(p(), kCmdImageAttributes);  // cancelled
    EXPECT_EQ(p().settings.ImageWidth, 36);
}

TEST_F(CommandsTest, PreviewButtonsResizeWithinLimitsAndBlank) {
    // A non-zero fill makes the blanking visible even when the size does not change.
    p().images.preview.pixels.assign(p().images.preview.pixels.size(), 9);
    RunCommand(p(), kCmdPreviewLarger);  // already the largest: same size, but blank
    EXPECT_EQ(p().settings.PreviewWidth, 128);
    EXPECT_EQ(p().images.preview.pixels.front(), 0);
    RunCommand(p(), kCmdPreviewSmaller);
    EXPECT_EQ(p().settings.PreviewWidth, 124);
    EXPECT_EQ(p().images.preview.width, 124);
    EXPECT_EQ(p().images.preview.height, 124);
    // One step is 4 pixels, so 27 steps lead from 124 down to 16 and the remaining 13 must stay at
    // that limit.
    for (int i = 0; i < 40; ++i) RunCommand(p(), kCmdPreviewSmaller);
    EXPECT_EQ(p().settings.PreviewWidth, 16);
    EXPECT_EQ(p().settings.PreviewHeight, 16);
    EXPECT_EQ(t.host.windowCalls.back(), "ShowPreview");
}

TEST_F(CommandsTest, FileCommandsAskTheirQuestionsFromTheRememberedPaths) {
    p().ScriptPath = t.Path("old.pxs");
    // No file answers are queued, so all three questions are recorded and then cancelled.
    RunCommand(p(), kCmdLoadImage);
    RunCommand(p(), kCmdSaveImage);
    RunCommand(p(), kCmdRunScript);
    ASSERT_EQ(t.host.fileQuestions.size(), 3u);
    const FileQuestion& load = t.host.fileQuestions[0];
    EXPECT_EQ(load.title, "Load Image");
    EXPECT_EQ(load.filters, (std::vector<std::string>{"Bitmaps        *.BMP", "PNG files"}));
    EXPECT_EQ(load.patterns, (std::vector<std::string>{"*.BMP", "*.PNG"}));
    EXPECT_EQ(load.start, "test.bmp");
    const FileQuestion& save = t.host.fileQuestions[1];
    EXPECT_EQ(save.title, "Save Image");
    // Saving offers PCX as well, which loading does not.
    EXPECT_EQ(save.filters, (std::vector<std::string>{"Bitmaps        *.BMP", "PCX files", "PNG files"}));
    EXPECT_EQ(save.patterns, (std::vector<std::string>{"*.BMP", "*.PCX", "*.PNG"}));
    EXPECT_EQ(t.host.fileQuestions[2].title, "Load Script");
    EXPECT_EQ(t.host.fileQuestions[2].start, p().ScriptPath);
    EXPECT_EQ(p().ImagePath, "test.bmp");  // all cancelled: nothing changed

    const std::string image = t.Path("pic");
    t.host.fileAnswers = {image};
    RunCommand(p(), kCmdSaveImage);
    // A name without an extension gets .BMP and is put in upper case, while its folder is kept as
    // given.
    EXPECT_EQ(p().ImagePath, t.Path("PIC.BMP"));
    EXPECT_TRUE(std::filesystem::exists(t.Path("PIC.BMP")));
    // A name ending in .png, in any case, is written as PNG.
    t.host.fileAnswers = {t.Path("pic.Png")};
    RunCommand(p(), kCmdSaveImage);
    EXPECT_EQ(p().ImagePath, t.Path("PIC.PNG"));
    std::ifstream png(t.Path("PIC.PNG"), std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the skipped
    // first byte.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    // The colour cycle: a GIF name, then the frames (cancelling either writes nothing).
    const size_t asked = t.host.numberQuestions.size();
    // With the file question cancelled, the command must stop before asking for a frame count.
    RunCommand(p(), kCmdSaveCycle);
    EXPECT_EQ(t.host.numberQuestions.size(), asked);
    EXPECT_EQ(t.host.fileQuestions.back().title, "Save Colour Cycle");
    EXPECT_EQ(t.host.fileQuestions.back().patterns, std::vector<std::string>{"*.GIF"});
    EXPECT_EQ(t.host.fileQuestions.back().start, t.Path(""));  // the images' folder
    t.host.fileAnswers = {t.Path("cycle.gif")};
    // The name is answered but the frame count is cancelled, so no file may appear.
    RunCommand(p(), kCmdSaveCycle);
    EXPECT_FALSE(std::filesystem::exists(t.Path("cycle.gif")));
    t.host.fileAnswers = {t.Path("cycle.gif")};
    t.host.numberAnswers = {3};
    RunCommand(p(), kCmdSaveCycle);
    // Two more questions: the cancelled one and the one answered with 3.
    EXPECT_EQ(t.host.numberQuestions.size(), asked + 2);
    std::ifstream gif(t.Path("cycle.gif"), std::ios::binary);
    char header[6] = {};
    gif.read(header, 6);
    EXPECT_EQ(std::string(header, 6), "GIF89a");
    // As many frames as a script may ask for, and no more.
    const size_t messages = t.host.messages.size();
    t.host.fileAnswers = {t.Path("long.gif")};
    // One more than the limit of 32767. The command must report it and leave no file behind.
    t.host.numberAnswers = {32768};
    RunCommand(p(), kCmdSaveCycle);
    ASSERT_EQ(t.host.messages.size(), messages + 1);
    EXPECT_EQ(t.host.messages.back().text, "A colour-cycling animation holds at most 32767 frames");
    EXPECT_FALSE(std::filesystem::exists(t.Path("long.gif")));

    const std::string script = t.Path("run.pxs");
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the command reads it.
    std::ofstream(script) << "!Wave_Type Bump\n!Plot_Mode XOR\n";
    t.host.fileAnswers = {script};
    RunCommand(p(), kCmdRunScript);
    EXPECT_EQ(p().ScriptPath, script);
    EXPECT_EQ(p().settings.WaveType, Setting(WaveKind::Bump));
    EXPECT_EQ(p().settings.PlotMode, Setting(PlotKind::Xor));
}

TEST_F(CommandsTest, UndoFromMenuButtonAndKey) {
    // 0 stands for the U key, the other two values are command ids.
    for (int how : {int(kCmdUndo), int(kCmdUndoButton), 0}) {
        p().images.image.pixels.assign(p().images.image.pixels.size(), 1);
        ASSERT_TRUE(SnapshotForUndo(p(), BufferId::Image, 320, 200));
        p().images.undo.valid = true;
        // The image now differs from its snapshot, so reading 1 afterwards proves that the undo
        // restored it.
        p().images.image.pixels.assign(p().images.image.pixels.size(), 2);
        if (how)
            RunCommand(p(), how);
        else
            KeyDown(p(), 'U');
        EXPECT_EQ(p().images.image.pixels.front(), 1) << how;
    }
    p().images.undo.valid = false;
    const int redraws = t.host.pictureRedraws;
    RunCommand(p(), kCmdUndo);  // nothing to undo
    // An undo without a valid snapshot must not even redraw.
    EXPECT_EQ(t.host.pictureRedraws, redraws);
}

// Counts the clicks on its panel buttons.
struct CountingModule : TestModule {
    void ModuleCommand(Program&, int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

// A panel button reaches the current module only when the module's table has it (the
// test module has 7001); the command is taken either way.
TEST_F(CommandsTest, PanelButtonsReachTheCurrentModuleThroughItsButtonTable) {
    std::vector<CountingModule*> counting;
    for (int n : {kCrossWaves, kFlow}) {
        auto m = std::make_unique<CountingModule>();
        // The program takes ownership of the module. The raw pointer stays usable only while the
        // module remains in its slot.
        counting.push_back(m.get());
        p().modules[static_cast<size_t>(n)] = std::move(m);
    }
    p().settings.CurrentFunction = kFlow;
    // 7002 and 7000 + kFlow are not in the button table, so they return true without reaching the
    // module.
    for (int id : {7001, 7002, 7000 + kFlow}) EXPECT_TRUE(RunCommand(p(), id)) << id;
    EXPECT_TRUE(counting[0]->ids.empty());
    EXPECT_EQ(counting[1]->ids, std::vector<int>{7001});
}

TEST_F(CommandsTest, NothingStartsWhileAnotherOperationRuns) {
    for (int unknown : {100, 312, 412, 708, 1000, 1007, 8000})
        EXPECT_FALSE(CommandEnabled(p(), unknown)) << unknown;
    // Each flag is raised alone, so any single one must be enough to block the commands.
    bool* flags[] = {&p().settings.Generating, &p().palette.CyclingActive, &p().script.ScriptRunning};
    for (bool* flag : flags) {
        *flag = true;
        for (int id : {kCmdBlue, kCmdWaveLast, kCmdPlotLast, kCmdRealtimePlot, kCmdImageAttributes,
                       kCmdLoadImage, kCmdGenerate, kCmdPreviewSmaller})
            EXPECT_FALSE(RunCommand(p(), id)) << id;
        EXPECT_FALSE(SelectFunctionRow(p(), 9));
        *flag = false;
    }
    // Everything still has its starting value, so the refused commands had no partial effect.
    EXPECT_EQ(Checked(), (std::vector<int>{301, 401, 701, 950}));
    EXPECT_EQ(p().settings.ImageWidth, 320);
    EXPECT_EQ(p().settings.PreviewWidth, 128);
    EXPECT_EQ(p().settings.CurrentFunction, 2);
    EXPECT_TRUE(t.host.fileQuestions.empty());
    EXPECT_TRUE(CommandEnabled(p(), kCmdBlue));
}

TEST_F(CommandsTest, KeysByMode) {
    // While a generation runs only Esc and Space count: they ask it to stop.
    p().settings.Generating = true;
    EXPECT_FALSE(KeyDown(p(), InputEvent::Tab));
    EXPECT_FALSE(p().settings.AbortRequested);
    // The key only raises the abort request. Generating stays set until the test clears it below.
    EXPECT_TRUE(KeyDown(p(), InputEvent::Space));
    EXPECT_TRUE(p().settings.AbortRequested);
    p().settings.Generating = false;
    // While cycling runs Tab, Esc and Space end it and nothing else happens.
    for (int key : {InputEvent::Tab, InputEvent::Escape, InputEvent::Space}) {
        p().palette.CyclingActive = true;
        EXPECT_FALSE(KeyDown(p(), 'U'));
        EXPECT_TRUE(KeyDown(p(), key));
        EXPECT_FALSE(p().palette.CyclingActive);
    }
    // Esc ended the cycling without also closing the display, as it does when nothing runs.
    EXPECT_TRUE(t.host.windowCalls.empty());
    // Shift is held from its key-down to its key-up or an activation change.
    KeyDown(p(), InputEvent::Shift);
    EXPECT_TRUE(p().palette.ShiftHeld);
    KeyUp(p(), InputEvent::Shift);
    EXPECT_FALSE(p().palette.ShiftHeld);
    KeyDown(p(), InputEvent::Shift);
    // The key-up may go to another window once the focus moves, which would otherwise leave Shift
    // held.
    ActivationChanged(p());
    EXPECT_FALSE(p().palette.ShiftHeld);
    // The horizontal position doubles as the cycling delay, one for one.
    PointerMoved(p(), 37);
    EXPECT_EQ(p().palette.PointerX, 37);
    EXPECT_EQ(p().palette.CyclingDelay, 37);
    EXPECT_FALSE(KeyDown(p(), 'Q'));
}

TEST_F(CommandsTest, TabCyclesTheCustomPalette) {
    PointerMoved(p(), 5);
    // The first poll finds no input and the second finds Tab, so cycling lasts two frames, each
    // waiting the 5 set by the pointer.
    t.host.input = {{}, {InputEvent::Kind::KeyDown, InputEvent::Tab, 0}};
    EXPECT_TRUE(KeyDown(p(), InputEvent::Tab));
    EXPECT_EQ(p().settings.PaletteType, Setting(PaletteKind::Custom));
    EXPECT_TRUE(CommandChecked(p(), kCmdCustom));
    EXPECT_EQ(t.host.cycleFrames, 2);
    EXPECT_EQ(t.host.waits, (std::vector<int>{5, 5}));
    EXPECT_FALSE(p().palette.CyclingActive);
}

TEST_F(CommandsTest, ListSelectionStoresLastAndOpensTheRow) {
    p().settings.CurrentFunction = kCrossWaves;
    // Rows count from 0 and functions from 1, so row kMarble - 1 opens kMarble.
    ASSERT_TRUE(SelectFunctionRow(p(), kMarble - 1));
    EXPECT_EQ(p().settings.CurrentFunction, kMarble);
    std::ifstream in(p().settingsPath);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Leaving the cross waves function must have written its section to the settings file.
    EXPECT_NE(text.find("[cross]"), std::string::npos);
    // Valid rows end at kFunctionRows - 1, so this is the first one past the end.
    EXPECT_FALSE(SelectFunctionRow(p(), kFunctionRows));
    EXPECT_FALSE(SelectFunctionRow(p(), -1));
}

}  // namespace
}  // namespace pixloom::test
