#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/function_list.h"
#include "engine/command_ids.h"
#include "program/commands.h"
#include "program/generation.h"
#include "engine/test_module.h"
#include "base/closest_name.h"
#include "base/profile.h"
#include "program/script.h"
#include "program/script_state.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

namespace fs = std::filesystem;

// Stands in for Cross Waves and remembers every key and value text it is handed.
class SpyModule : public TestModule {
public:
    void SetByKey(Program& p, std::string_view key, std::string_view value) override {
        calls.push_back(std::string(key) + "|" + std::string(value));
        TestModule::SetByKey(p, key, value);
    }
    std::vector<std::string> calls;
};

struct ScriptTest : ::testing::Test {
    ScriptTest() {
        p().modules[kCrossWaves] = std::make_unique<SpyModule>();
        spy = static_cast<SpyModule*>(p().modules[kCrossWaves].get());
        OpenFunction(p(), kCrossWaves);
    }
    Program& p() { return t.p(); }
    // Writes the script text as it stands (line ends included) and runs it.
    bool Run(const std::string& text) {
        const std::string path = t.Path("test.pxs");
        std::ofstream(path, std::ios::binary) << text;
        return RunScript(p(), path);
    }
    void Line(const std::string& line) { RunScriptLine(p(), line); }
    std::string Panel(int slot) { return p().panel.Text(slot); }
    TestProgram t;
    SpyModule* spy;
};

TEST(ScriptWords, BlanksSeparateTabsDoNotAndSixtyThreeAreKept) {
    EXPECT_EQ(SplitWords("  !SetBump   Seed 10  5 "),
              (std::vector<std::string_view>{"!SetBump", "Seed", "10", "5"}));
    EXPECT_EQ(SplitWords("Seed\t5"), std::vector<std::string_view>{"Seed\t5"});
    EXPECT_TRUE(SplitWords("   ").empty());
    std::string many;
    for (int i = 0; i < 70; ++i) many += "w" + std::to_string(i) + " ";
    const auto words = SplitWords(many);
    ASSERT_EQ(words.size(), 63u);
    EXPECT_EQ(words.back(), "w62");
}

TEST(ScriptFunctionNames, FirstRowHoldingTheNameInUpperCase) {
    const struct {
        const char* name;
        int row;
    } cases[] = {
        {"harmony", 3},  // not the " Harmonic" header
        {"noiz2", 20},   {"trim", 30},       {"", 0},          {"Static", 22},  {"NOIZ", 19},
        {" Random", 14}, {"cross waves", 1}, {"matrix 3", 28}, {"Matrix3", -1}, {"static ", -1},
        {"nothing", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindFunctionRow(c.name), c.row) << '"' << c.name << '"';
}

TEST(ScriptFrameNames, NumbersArePaddedAsPrintfPadsThem) {
    EXPECT_EQ(FrameFileName("wave", 1, 4), "wave0001.BMP");
    EXPECT_EQ(FrameFileName("out/anim", 12, 3), "out/anim012.BMP");
    EXPECT_EQ(FrameFileName("a", 12345, 4), "a12345.BMP");
    EXPECT_EQ(FrameFileName("a", -5, 4), "a-005.BMP");
}

TEST_F(ScriptTest, SelectionLinesSwitchWithoutStoringLast) {
    Run("/static\r\n/harmony\n/\n/noiz2\n/nothing\n");
    EXPECT_EQ(p().settings.CurrentFunction, kNoiz2);
    EXPECT_EQ(t.host.selectedRow, 20);
    EXPECT_FALSE(fs::exists(p().settingsPath));  // no "last" was stored on the way

    Run("/");
    EXPECT_EQ(p().settings.CurrentFunction, 1);
    EXPECT_EQ(p().panel.FieldCount(), 0);
}

TEST_F(ScriptTest, ParameterLinesReachTheCurrentFunction) {
    Run("# a comment\nseed 9\n\nScale 2.5 extra words\nNoSuchKey 4\nSeed");
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"seed|9", "Scale|2.5", "NoSuchKey|4", "Seed|"}));
    EXPECT_EQ(Panel(1), "0");  // a key without a value sets 0
    EXPECT_EQ(Panel(0), "2.5");
}

TEST_F(ScriptTest, LastLineWithoutLineEndIsRead) {
    EXPECT_TRUE(Run("Seed 3\r\n!Exit"));
    EXPECT_EQ(Panel(1), "3");
    Run("Seed 4\n!exit\nSeed 5\n");
    EXPECT_EQ(Panel(1), "4");
    Run("Seed 6");
    EXPECT_EQ(Panel(1), "6");
}

TEST_F(ScriptTest, TheRestOfALongLineIsSkipped) {
    // Read as a line of its own, the tail would end the script before "Seed 9".
    Run("#" + std::string(1022, 'x') + "!Exit\nSeed 9\n");
    EXPECT_EQ(Panel(1), "9");
    Run("Seed 8" + std::string(1100, ' ') + "\r\nScale 4\n");
    EXPECT_EQ(Panel(1), "8");
    EXPECT_EQ(Panel(0), "4.0");
}

// A value too long for its field is not cut to fit: cut, it would name another file
// or another parameter. The line has no effect and says so.
TEST_F(ScriptTest, ValuesTooLongForTheirFieldsAreRefused) {
    const std::string base = t.Path("keep");
    Line("!SetAutoSave " + base);
    Line("!SetBump Seed 1 2");
    Line("!Bump");
    const int16_t frame = p().script.FrameNumber;
    const std::string name47(47, 'k'), name48(48, 'k');
    // Bases of 279 and 280 characters in the test's folder.
    auto baseOf = [&](size_t n) {
        const std::string folder = t.Path("");
        return folder + std::string(n - folder.size(), 'b');
    };
    struct Case {
        std::string line, message;
    };
    const Case cases[] = {
        {"!SetAutoSave " + baseOf(280), "!SetAutoSave: the base is longer than 279 characters"},
        {"!setbump " + name48 + " 1 1", "!setbump: the key is longer than 47 characters"},
        {"!MultiSetBump " + name48 + " Seed 1 1 1",
         "!MultiSetBump: the function name is longer than 47 characters"},
        {"!MultiSetBump Static " + name48 + " 1 1 1", "!MultiSetBump: the key is longer than 47 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.host.messages.clear();
        Line(c.line);
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].caption, "Error");
        EXPECT_EQ(t.host.messages[0].text,
                  c.message + "; the line \"" + c.line.substr(0, 60) + "...\" has no effect");
    }
    EXPECT_EQ(p().script.AutoSaveBase, base);
    EXPECT_EQ(p().script.FrameNumber, frame);
    EXPECT_EQ(p().script.BumpKey, "Seed");
    EXPECT_TRUE(p().script.MultiBumpTable.empty());
    EXPECT_FALSE(fs::exists(baseOf(280) + ".txt"));

    // What fits is taken whole.
    t.host.messages.clear();
    Line("!SetAutoSave " + baseOf(279));
    Line("!SetBump " + name47 + " 1 1");
    Line("!MultiSetBump " + name47 + " " + name47 + " 1 1 1");
    EXPECT_TRUE(t.host.messages.empty());
    EXPECT_EQ(p().script.AutoSaveBase, baseOf(279));
    EXPECT_TRUE(fs::exists(baseOf(279) + ".txt"));
    EXPECT_EQ(p().script.BumpKey, name47);
    ASSERT_EQ(p().script.MultiBumpTable.size(), 1u);
    EXPECT_EQ(p().script.MultiBumpTable[0].key, name47);

    // A line too long to be read whole: only blanks or a comment may be lost.
    t.host.messages.clear();
    const std::string longPath = t.Path(std::string(1100, 'p'));
    Run("!Save " + longPath + "\nSeed 8" + std::string(1100, ' ') + "\n#" + std::string(1100, 'c') +
        "\nScale 4\n");
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text, "The line is longer than 1023 characters; the line \"!Save " +
                                           longPath.substr(0, 54) + "...\" has no effect");
    EXPECT_EQ(Panel(1), "8");
    EXPECT_EQ(Panel(0), "4.0");
}

TEST_F(ScriptTest, ANulByteEndsTheLine) {
    const std::string base = t.Path("nul");
    Run("!SetAutoSave " + base + std::string(1, '\0') + "junk\n!AutoSave\nSeed 5" + std::string(1, '\0') +
        "9\n" + std::string(1, '\0') + "!Exit\nScale 3\n");
    EXPECT_TRUE(fs::exists(t.Path("NUL001.BMP")));
    EXPECT_EQ(t.ReadFile(base + ".txt"), t.Path("NUL001.BMP") + "\r\n");
    EXPECT_EQ(Panel(1), "5");
    EXPECT_EQ(Panel(0), "3.0");  // a line starting with NUL is empty
}

TEST_F(ScriptTest, KeywordsAreWholeWords) {
    // Neither a longer word nor a shorter one is taken for a keyword, so "!Save" does
    // not stand in for "!SaveSet" and "!Exit" does not end at "!Exitnow".
    Run("!Images 40 40\n!Exitnow\n!Sav " + t.Path("a") + "\n!SaveSet " + t.Path("b") +
        "\n!Generate2\nSeed 3\n");
    EXPECT_EQ(p().images.image.width, 320);
    EXPECT_FALSE(fs::exists(t.Path("A.BMP")));
    EXPECT_FALSE(fs::exists(t.Path("B.BMP")));
    EXPECT_EQ(ProfileReadString(p().settingsPath, "testmod", "names"), t.Path("b"));
    EXPECT_EQ(spy->generations, 0);
    EXPECT_EQ(Panel(1), "3");
}

TEST_F(ScriptTest, WaveTypeAndPlotModeNames) {
    Line("!wave_type noize");
    EXPECT_EQ(p().settings.WaveType, 9);
    Line("!Wave_Type 1-COSINE3");
    EXPECT_EQ(p().settings.WaveType, 6);
    Line("!Wave_Type Sawtooth");
    EXPECT_EQ(p().settings.WaveType, 6);
    Line("!Plot_Mode xor");
    EXPECT_EQ(p().settings.PlotMode, 4);
    const int marks = t.host.checkMarkUpdates;
    Line("!Plot_Mode Filter");
    EXPECT_EQ(p().settings.PlotMode, 4);
    EXPECT_EQ(t.host.checkMarkUpdates, marks + 1);
}

TEST_F(ScriptTest, ImageSizeIsTakenAsGiven) {
    Line("!Image 321 200");
    EXPECT_EQ(p().images.image.width, 321);
    EXPECT_EQ(p().images.image.height, 200);
    EXPECT_EQ(p().settings.ImageWidth, 321);
    Line("!Image 5");  // a missing height is 0, raised to the least size
    EXPECT_EQ(p().images.image.width, 32);
    EXPECT_EQ(p().images.image.height, 20);
}

TEST_F(ScriptTest, BumpStepsFromTheFrameNumber) {
    // Right after start the frame number is 0: the first bump applies the start.
    Line("!SetBump Seed 10 5");
    Line("!Bump");
    Line("!Reset");
    Line("!Bump");
    Line("!Bump");
    Line("!Bump");
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"Seed|10.000000", "Seed|15.000000", "Seed|20.000000",
                                                    "Seed|25.000000"}));
    EXPECT_EQ(Panel(1), "25");
    EXPECT_EQ(p().script.FrameNumber, 4);
    // A real value passes through "%lf": six decimals, then the field's own format.
    Line("!SetBump Scale -0.0000004 0.1234567");
    Line("!SetFrames 9");
    Line("!Bump");
    EXPECT_EQ(spy->calls.back(), "Scale|0.123456");
    EXPECT_EQ(Panel(0), "0.1235");

    // The frame number is 16 bits wide and wraps.
    Line("!SetBump Seed 0 1");
    p().script.FrameNumber = 32767;
    Line("!Bump");
    Line("!Bump");
    EXPECT_EQ(spy->calls.back(), "Seed|-32768.000000");
    EXPECT_EQ(p().script.FrameNumber, -32767);
    Line("!SetAutoSave " + t.Path("w"));
    p().script.FrameNumber = -32768;
    Line("!AutoSave");
    EXPECT_TRUE(fs::exists(t.Path("W-32768.BMP")));

    // Values beyond any field: an integer keeps the low 16 bits of the whole number the
    // text spells; infinity and NaN are no number and give 0.
    const struct {
        const char* setBump;
        const char* text;  // of the first frame, r = 0
        const char* seed;
    } extremes[] = {
        {"!SetBump Seed 9.87654321e18 5", "Seed|9876543209999998976.000000", "-24576"},
        {"!SetBump Seed -1e999 0", "Seed|-inf", "0"},
        {"!SetBump Seed 0 1e999", "nan", "0"},  // 0 x infinity
    };
    Line("!SetAutoSave " + t.Path("x"));
    Line("!SetFrames 1");
    for (const auto& c : extremes) {
        Line(c.setBump);
        Line("!AnimLoop");
        EXPECT_TRUE(spy->calls.back().ends_with(c.text)) << c.setBump << ": " << spy->calls.back();
        EXPECT_EQ(Panel(1), c.seed) << c.setBump;
    }
    Line("!SetBump Seed 1.7e308 0");
    Line("!AnimLoop");
    EXPECT_EQ(spy->calls.back().size(), 5 + 309 + 7);  // every digit, as "%lf" writes it
}

TEST_F(ScriptTest, AutoSaveKeepsTheFrameNumberAndListsOneFile) {
    const std::string base = t.Path("anim");
    Run("!SetAutoSave " + base + "\n!AutoSave\n!AutoSave\n");
    EXPECT_TRUE(fs::exists(t.Path("ANIM001.BMP")));
    EXPECT_FALSE(fs::exists(t.Path("ANIM002.BMP")));
    EXPECT_EQ(t.ReadFile(base + ".txt"), t.Path("ANIM001.BMP") + "\r\n");
    EXPECT_EQ(p().script.FrameNumber, 1);
    EXPECT_TRUE(t.host.messages.empty());  // the second save replaced the file unasked
    EXPECT_FALSE(p().script.ScriptRunning);

    Run("!SetAutoSave " + base + "\n");  // a new base empties the list
    EXPECT_EQ(t.ReadFile(base + ".txt"), "");
}

TEST_F(ScriptTest, AnimLoopAppliesEachFrameAndListsIt) {
    const std::string base = t.Path("wave");
    Run("!SetAutoSave " + base + "\n!SetFrames 30\n!SetBump Frequency_1 1 0.1\n!AnimLoop\n");
    ASSERT_EQ(spy->calls.size(), 31u);
    EXPECT_EQ(spy->calls[0], "Frequency_1|1.000000");  // before the first frame
    EXPECT_EQ(spy->calls[1], "Frequency_1|1.000000");
    EXPECT_EQ(spy->calls[2], "Frequency_1|1.100000");
    EXPECT_EQ(spy->calls[30], "Frequency_1|3.900000");
    std::string list;
    for (int i = 1; i <= 30; ++i) {
        const std::string frame = t.Path(FrameFileName("WAVE", i, 4));
        EXPECT_TRUE(fs::exists(frame)) << frame;
        list += frame + "\r\n";
    }
    EXPECT_EQ(t.ReadFile(base + ".txt"), list);
    EXPECT_EQ(spy->generations, 30);
    EXPECT_EQ(p().script.FrameNumber, 31);

    // No frames: the list is emptied and the start applied, nothing generated.
    spy->calls.clear();
    Run("!SetFrames 0\n!AnimLoop\n");
    EXPECT_EQ(spy->calls, std::vector<std::string>{"Frequency_1|1.000000"});
    EXPECT_EQ(t.ReadFile(base + ".txt"), "");
    EXPECT_EQ(spy->generations, 30);
}

TEST_F(ScriptTest, MultiAnimLoopGrowsStepsByTheirFactor) {
    const std::string base = t.Path("multi");
    Run("!SetAutoSave " + base +
        "\n!MultiSetBump Static Seed 10 2 2\n!MultiSetBump Static GENERATE 0 0 0\n"
        "!SetFrames 3\n!MultiAnimLoop\n");
    EXPECT_EQ(p().settings.CurrentFunction, kStatic);
    ASSERT_EQ(p().script.MultiBumpTable.size(), 2u);
    EXPECT_EQ(p().script.MultiBumpTable[0].step, 16);
    EXPECT_EQ(p().panel.Text(0), "26");
    // Each frame holds Static's picture for its seed: 10, 14 and 26.
    const int seeds[] = {10, 14, 26};
    for (int i = 0; i < 3; ++i) {
        const std::string frame = t.Path(FrameFileName("MULTI", i + 1, 4));
        const std::string bytes = t.ReadFile(frame);
        ASSERT_EQ(bytes.size(), 1078u + 320 * 200) << frame;
        p().Current()->SetByKey(p(), "Seed", std::to_string(seeds[i]));
        GenerateRequest(p());
        EXPECT_EQ(bytes.substr(1078),
                  std::string(p().images.image.pixels.begin(), p().images.image.pixels.end()))
            << "frame " << i + 1;
    }
    const std::string list = t.ReadFile(base + ".txt");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3);

    // A second loop without new entries goes on from the changed steps.
    Line("!SetFrames 2");
    Line("!MultiAnimLoop");
    EXPECT_EQ(p().panel.Text(0), "42");  // 10 + 1 x 32
    EXPECT_EQ(p().script.MultiBumpTable[0].step, 64);
    // A new script starts with an empty table.
    Run("# nothing\n");
    EXPECT_TRUE(p().script.MultiBumpTable.empty());
}

TEST_F(ScriptTest, TheMultiBumpTableHoldsTwenty) {
    std::string script;
    for (int i = 0; i < 21; ++i) script += "!MultiSetBump Static Seed " + std::to_string(i) + " 1 1\n";
    script += "Seed 7\n";
    Run(script);
    EXPECT_EQ(p().script.MultiBumpTable.size(), 20u);
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].caption, "Error");
    EXPECT_NE(t.host.messages[0].text.find("20"), std::string::npos);
    EXPECT_EQ(Panel(1), "7");  // the script went on
    Line("!Reset");
    EXPECT_TRUE(p().script.MultiBumpTable.empty());
}

TEST_F(ScriptTest, EscDuringALoopSavesThatFrameThenEndsTheScript) {
    const std::string base = t.Path("stop");
    Line("!SetAutoSave " + base);
    Line("!SetFrames 5");
    Line("!SetBump Seed 1 1");
    // The first input is taken by the line's own check, the second by the first row.
    t.host.input = {InputEvent{}, InputEvent{InputEvent::Kind::KeyDown, InputEvent::Escape}};
    Run("!AnimLoop\nSeed 99\n");
    EXPECT_EQ(t.ReadFile(base + ".txt"), t.Path("STOP0001.BMP") + "\r\n");
    EXPECT_TRUE(fs::exists(t.Path("STOP0001.BMP")));
    EXPECT_FALSE(fs::exists(t.Path("STOP0002.BMP")));
    EXPECT_EQ(spy->generations, 1);
    EXPECT_NE(Panel(1), "99");
}

// A stop waiting after a frame ends the loop there, also in a loop that generates
// nothing (its frames have no other check) and before a generation could be cut short.
TEST_F(ScriptTest, AStopAfterAFrameEndsTheLoopThere) {
    Line("!Image 4 2");
    const std::string base = t.Path("multi");
    Line("!SetAutoSave " + base);
    Line("!SetFrames 3000");
    // The script's two command lines take the first inputs, each frame's end one more.
    t.host.input = {InputEvent{}, InputEvent{}, InputEvent{},
                    InputEvent{InputEvent::Kind::KeyDown, InputEvent::Escape}};
    Run("!MultiSetBump Cross Seed 10 1 1\n!MultiAnimLoop\nScale 9\n");
    EXPECT_EQ(t.ReadFile(base + ".txt"), t.Path("MULTI0001.BMP") + "\r\n" + t.Path("MULTI0002.BMP") + "\r\n");
    EXPECT_FALSE(fs::exists(t.Path("MULTI0003.BMP")));
    EXPECT_EQ(spy->generations, 0);
    EXPECT_EQ(Panel(1), "11");  // the value of the second frame
    EXPECT_NE(Panel(0), "9.0");

    const std::string single = t.Path("single");
    Line("!SetAutoSave " + single);
    Line("!SetBump Seed 1 1");
    // The line, two rows of the first frame, then Esc once it is made.
    t.host.input = {InputEvent{}, InputEvent{}, InputEvent{},
                    InputEvent{InputEvent::Kind::KeyDown, InputEvent::Escape}};
    Run("!AnimLoop\nScale 9\n");
    EXPECT_EQ(spy->generations, 1);
    EXPECT_EQ(t.ReadFile(single + ".txt"), t.Path("SINGLE0001.BMP") + "\r\n");
    EXPECT_NE(Panel(0), "9.0");
}

TEST_F(ScriptTest, EscInAFrameThatGeneratesTwiceEndsTheMultiLoop) {
    const std::string base = t.Path("twice");
    Line("!SetAutoSave " + base);
    Line("!SetFrames 3");
    // Esc in the first of the frame's two generations: the second is not made, the
    // frame is saved and listed, and the loop and the script end.
    // The script's four command lines take an input each before the first row does.
    t.host.input = {InputEvent{}, InputEvent{}, InputEvent{}, InputEvent{},
                    InputEvent{InputEvent::Kind::KeyDown, InputEvent::Escape}};
    Run("!MultiSetBump Cross GENERATE 0 0 0\n!MultiSetBump Cross Seed 5 1 1\n!MultiSetBump Cross GENERATE 0 "
        "0 0\n"
        "!MultiAnimLoop\nScale 9\n");
    EXPECT_EQ(spy->generations, 1);
    EXPECT_EQ(t.ReadFile(base + ".txt"), t.Path("TWICE0001.BMP") + "\r\n");
    EXPECT_FALSE(fs::exists(t.Path("TWICE0002.BMP")));
    EXPECT_NE(Panel(0), "9.0");
}

TEST_F(ScriptTest, AStopIsNotLost) {
    // Esc waiting before a command: the command is not started and the script ends.
    t.host.input = {InputEvent{InputEvent::Kind::KeyDown, InputEvent::Escape}};
    Run("!Generate\nSeed 99\n");
    EXPECT_EQ(spy->generations, 0);
    EXPECT_NE(Panel(1), "99");
    // A stop left from an earlier generation does not end the next script.
    p().settings.AbortRequested = true;
    Run("# first line\nSeed 98\n");
    EXPECT_EQ(Panel(1), "98");
}

// One Esc pressed while the first generation runs ends it, the loop and the script,
// whatever phases the function goes through: Bubbles and Circles render the discs
// placed before the stop, and that rendering's abort checks must not forget it.
TEST(ScriptStop, OneEscEndsTheLoopAndTheScriptForEveryFunction) {
    for (int n = 1; n <= kFunctionRows; ++n) {
        if (!IsFunction(n)) continue;
        std::string name(FunctionList[static_cast<size_t>(n - 1)]);
        name.erase(0, name.find_first_not_of(' '));
        const std::string word = name.substr(0, name.find(' '));  // finds the row all the same
        const std::string loops[] = {
            "!SetFrames 3\n!SetBump Seed 1 1\n!AnimLoop\n",
            "!SetFrames 3\n!MultiSetBump " + word + " GENERATE 0 0 0\n!MultiAnimLoop\n",
            "!Generate\n!Generate\n",
        };
        for (const std::string& loop : loops) {
            TestProgram t;
            Program& p = t.p();
            OpenFunction(p, n);
            AllocateImage(p, 48, 32);
            // Esc in every generation: a second one must not start, and if it does,
            // Circles' placement (whose default Count never fits) still ends.
            t.host.generationStarted = [&](BufferId buffer) {
                if (buffer == BufferId::Image)
                    t.host.input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape, 0});
            };
            const std::string path = t.Path("stop.pxs");
            std::ofstream(path, std::ios::binary) << "!SetAutoSave " << t.Path("f") << "\n"
                                                  << loop << "!Image 40 24\n";
            RunScript(p, path);
            const std::string where = name + " / " + loop;
            int generations = 0;
            for (const RecordingHost::Event& e : t.host.events) generations += e.kind == 'S' && e.a == 0;
            EXPECT_EQ(generations, 1) << where;
            EXPECT_EQ(p.settings.ImageWidth, 48) << where;  // the line after did not run
        }
    }
}

TEST_F(ScriptTest, FailuresAreReportedAndTheScriptGoesOn) {
    EXPECT_FALSE(RunScript(p(), t.Path("missing.pxs")));
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].text,
              "Can't open the script file \"" + t.Path("missing.pxs") + "\" for input");
    EXPECT_EQ(t.host.messages[0].caption, "Error");
    EXPECT_FALSE(RunScript(p(), t.dir.string()));  // a folder is no script

    t.host.messages.clear();
    Run("!Load " + t.Path("missing.bmp") + "\nSeed 12\n");
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].caption, "Error");
    EXPECT_EQ(Panel(1), "12");
}

TEST_F(ScriptTest, PaletteAndSetExtensions) {
    Line("!Palette fractal2 -1");
    EXPECT_EQ(p().settings.PaletteType, 8);
    EXPECT_EQ(p().settings.PaletteSeed, -1);
    const auto fractal = p().palette.table;
    Line("!Palette Gray");
    EXPECT_EQ(p().settings.PaletteType, 0);
    EXPECT_EQ(p().settings.PaletteSeed, -1);
    Line("!Palette Plaid 5");  // unknown: nothing changes
    EXPECT_EQ(p().settings.PaletteType, 0);
    EXPECT_EQ(p().settings.PaletteSeed, -1);
    Line("!Palette FRACTAL2 65535");  // the low 16 bits: the same seed
    EXPECT_EQ(p().settings.PaletteSeed, -1);
    EXPECT_EQ(p().palette.table[100].red, fractal[100].red);

    const std::string pal = t.Path("saved.pal");
    Line("!SavePalette " + pal);
    Line("!Palette Gray");
    Line("!LoadPalette " + pal);
    EXPECT_EQ(p().settings.PaletteType, 10);
    EXPECT_EQ(p().PalettePath, pal);
    EXPECT_EQ(p().palette.table[100].green, fractal[100].green);

    Line("!Noise_Wave_Seed 70000");
    EXPECT_EQ(p().settings.NoiseWaveSeed, 4464);

    Run("Seed 31\n!SaveSet my set\nSeed 1\n!LoadSet   my set  \n!SaveSet a,b\n");
    EXPECT_EQ(Panel(1), "31");
    EXPECT_EQ(ProfileReadString(p().settingsPath, "testmod", "names"), "my set");
    ASSERT_EQ(t.host.messages.size(), 1u);  // the comma was refused
}

}  // namespace
}  // namespace pixloom::test

namespace pixloom::test {
namespace {

TEST(ClosestNames, ASlipOfTheFingersIsFoundAndAStrangerIsNot) {
    const std::vector<std::string_view> names{"Frequency_1", "Frequency_2", "Seed", "Noise_Seed"};
    EXPECT_EQ(EditDistance("kitten", "SITTING"), 3u);
    EXPECT_EQ(ClosestName("Frequency1", names), "Frequency_1");  // the first of two as near
    EXPECT_EQ(ClosestName("sed", names), "Seed");
    EXPECT_EQ(ClosestName("Colour", names), "");
    EXPECT_EQ(ClosestName("seed", names), "");  // a name typed right needs no suggestion
}

// Every kind of line a script ignores: what it is told, and that the line changed nothing.
TEST_F(ScriptTest, IgnoredLinesAreToldWithTheNameProbablyMeant) {
    const struct {
        std::string line;
        std::string reason;
        std::string suggestion;
    } cases[] = {
        {"!Generat", "unknown command", "!Generate"},
        {"!", "unknown command", ""},
        {"Generate", "Cross Waves has no key \"Generate\"", "!Generate"},
        {"Sed 4", "Cross Waves has no key \"Sed\"", "Seed"},
        {"Colour 4", "Cross Waves has no key \"Colour\"", ""},
        {"Mode Fancy_Styl", "Cross Waves has no mode \"Fancy_Styl\"", "Fancy_Style"},
        {"/Crosswaves", "no function is named \"Crosswaves\"", "/Cross Waves"},
        {"/Trim_Edges", "no function is named \"Trim_Edges\"", "/Trim Edges"},
        {"!Wave_Type Sine", "unknown wave type \"Sine\"", ""},
        {"!Wave_Type cosin", "unknown wave type \"cosin\"", "Cosine"},
        {"!Plot_Mode Filter", "unknown plot mode \"Filter\"", ""},
        {"!Palette Rainbow", "unknown palette \"Rainbow\"", ""},
        {"!Palette Gren", "unknown palette \"Gren\"", "Green"},
        {"!MultiSetBump Crosswaves Seed 1 1 1", "no function is named \"Crosswaves\"", "Cross"},
    };
    for (const auto& c : cases) {
        const std::string script = "# a comment\n" + c.line + "\n";
        const auto settings = p().settings;
        Run(script);
        ASSERT_EQ(p().script.ignored.size(), 1u) << c.line;
        const IgnoredLine& l = p().script.ignored[0];
        EXPECT_EQ(l.number, 2) << c.line;
        EXPECT_EQ(l.text, c.line);
        EXPECT_EQ(l.reason, c.reason) << c.line;
        EXPECT_EQ(l.suggestion, c.suggestion) << c.line;
        EXPECT_EQ(p().settings.CurrentFunction, settings.CurrentFunction) << c.line;
        EXPECT_EQ(p().settings.WaveType, settings.WaveType) << c.line;
        EXPECT_EQ(p().settings.PaletteType, settings.PaletteType) << c.line;
        EXPECT_EQ(spy->Mode(), 0) << c.line;
    }
    EXPECT_EQ(spy->generations, 0);
    EXPECT_EQ(Panel(1), "7");              // Seed as it started
    EXPECT_TRUE(t.host.messages.empty());  // a window is told once, when it asks

    // A key to be stepped is told about once, at the line that steps it.
    Run("!SetBump Sed 1 1\n!SetFrames 3\n!SetAutoSave " + t.Path("f") + "\n!AnimLoop\n!Bump\n");
    ASSERT_EQ(p().script.ignored.size(), 2u);
    EXPECT_EQ(p().script.ignored[0].number, 4);
    EXPECT_EQ(p().script.ignored[0].suggestion, "Seed");
    EXPECT_EQ(p().script.ignored[1].text, "!Bump");
    EXPECT_TRUE(fs::exists(t.Path("F0003.BMP")));  // the loop still ran, as before

    // A group header takes no parameters.
    Run("/\nSeed 3\n");
    ASSERT_EQ(p().script.ignored.size(), 1u);
    EXPECT_EQ(p().script.ignored[0].reason, "no function is selected (a group header is)");
}

TEST_F(ScriptTest, NamesThatMatchAreNotTold) {
    Run("# nothing wrong\n\n/cross\nSeed 3\nseed 4\nMode fancy_style\n!wave_type noize\n!Plot_Mode xor\n"
        "!Palette gray\n!SetBump Seed 1 1\n!Bump\n!MultiSetBump Cross Scale 1 1 1\n!SetAutoSave " +
        t.Path("m") + "\n!SetFrames 1\n!MultiAnimLoop\n!SetFrames 0\n!AnimLoop\n!Exit\n!Bogus\n");
    EXPECT_TRUE(p().script.ignored.empty()) << p().script.ignored[0].text;
}

TEST_F(ScriptTest, AStrictRunEndsAtTheFirstIgnoredLine) {
    p().script.strict = true;
    Run("Seed 5\n!Genrate\nSeed 6\n");
    EXPECT_TRUE(p().script.strictStopped);
    EXPECT_EQ(Panel(1), "5");
    // A loop whose key names nothing writes no frame.
    Run("!SetAutoSave " + t.Path("s") + "\n!SetFrames 2\n!SetBump Sead 1 1\n!AnimLoop\nSeed 9\n");
    EXPECT_TRUE(p().script.strictStopped);
    EXPECT_FALSE(fs::exists(t.Path("S0001.BMP")));
    EXPECT_EQ(Panel(1), "5");
    Run("Seed 8\n");
    EXPECT_FALSE(p().script.strictStopped);
}

TEST_F(ScriptTest, TheWindowShowsEveryIgnoredLineInOneMessage) {
    std::string script = "!Generat\n";
    for (int i = 0; i < 24; ++i) script += "Nope 1\n";
    const std::string path = t.Path("ignoring.pxs");
    std::ofstream(path, std::ios::binary) << script;
    t.host.fileAnswers.push_back(path);
    RunCommand(p(), kCmdRunScript);  // "Run Script...", as the menu runs it
    ASSERT_EQ(t.host.messages.size(), 1u);
    const std::string& text = t.host.messages[0].text;
    EXPECT_EQ(text.find("The script ignored 25 lines:\n\nLine 1: \"!Generat\": unknown command; did you mean "
                        "`!Generate`?\nLine 2: \"Nope 1\": Cross Waves has no key \"Nope\""),
              0u)
        << text;
    EXPECT_NE(text.find("\n... and 5 more"), std::string::npos) << text;
    t.host.messages.clear();
    Run("Seed 1\n");
    ShowIgnoredLines(p());
    EXPECT_TRUE(t.host.messages.empty());
}

TEST_F(ScriptTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    Run("\xEF\xBB\xBFSeed 41\n");
    EXPECT_EQ(Panel(1), "41");
    EXPECT_TRUE(p().script.ignored.empty());
    // Anywhere else it is part of the line.
    Run("Seed 2\n\xEF\xBB\xBFSeed 42\n");
    EXPECT_EQ(Panel(1), "2");
}

TEST(IgnoredLineText, FileLineTheLineAndTheSuggestion) {
    const IgnoredLine l{3, "!Generat", "unknown command", "!Generate"};
    EXPECT_EQ(DescribeIgnoredLine("wave.pxs", l, false),
              "wave.pxs:3: warning: ignored \"!Generat\": unknown command; did you mean `!Generate`?");
    const IgnoredLine plain{7, "!Palette Rainbow", "unknown palette \"Rainbow\"", ""};
    EXPECT_EQ(DescribeIgnoredLine("-", plain, true),
              "-:7: error: ignored \"!Palette Rainbow\": unknown palette \"Rainbow\"");
}

}  // namespace
}  // namespace pixloom::test
