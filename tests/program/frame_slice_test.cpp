// Slices of the animation loops: whatever the function, plot mode or chain, the files
// that three slices write into one folder are byte for byte those of one full run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "generators/registry.h"
#include "program/frame_slice.h"
#include "program/script.h"
#include "program/table_module.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

namespace fs = std::filesystem;

class Notes final : public ScriptObserver {
public:
    void LoopPlanned(const std::string& note, bool replaysInFull) override {
        notes.push_back(note);
        inFull = inFull || replaysInFull;
    }
    // Esc during frame stopAt (0: never).
    void FrameStarted(int frame, int) override {
        if (frame == stopAt && host)
            host->input.push_back({InputEvent::Kind::KeyDown, InputEvent::Escape, 0});
    }
    std::vector<std::string> notes;
    bool inFull = false;
    int stopAt = 0;
    RecordingHost* host = nullptr;
};

struct Slice {
    int first, last;
};

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class FrameSliceTest : public ::testing::Test {
protected:
    // Runs the script ("@" standing for the output folder) in a fresh program, with
    // the slice when one is given; the notes of its loops go to notes.
    void RunIn(const std::string& script, const fs::path& out, const Slice* slice, Notes* notes = nullptr) {
        TestProgram run;
        Program& p = run.p();
        std::string text;
        for (char c : script) text += c == '@' ? out.string() : std::string(1, c);
        const std::string path = run.Path("slice.pxs");
        std::ofstream(path, std::ios::binary) << text;
        if (slice) {
            p.script.slice.active = true;
            p.script.slice.first = slice->first;
            p.script.slice.last = slice->last;
        }
        p.script.observer = notes;
        if (notes) notes->host = &run.host;
        ASSERT_TRUE(RunScript(p, path));
        ASSERT_TRUE(run.host.messages.empty()) << run.host.messages.front().text;
    }
    // The full run, then slices 1-2, 3-4 and 5- into one folder; both folders must hold
    // the same files. Returns the notes of the slices.
    Notes Compare(const std::string& script) {
        const fs::path full = t.dir / "full", sliced = t.dir / "sliced";
        fs::remove_all(full);
        fs::remove_all(sliced);
        fs::create_directories(full);
        fs::create_directories(sliced);
        RunIn(script, full, nullptr);
        Notes notes;
        for (const Slice s : {Slice{3, 4}, Slice{5, 0}, Slice{1, 2}}) RunIn(script, sliced, &s, &notes);
        auto expected = Files(full);
        const auto got = Files(sliced);
        // The lists name the frames with the folder they were written to.
        for (auto& [name, bytes] : expected) {
            if (!name.ends_with(".txt")) continue;
            for (size_t at = 0; (at = bytes.find(full.string(), at)) != std::string::npos;)
                bytes.replace(at, full.string().size(), sliced.string());
        }
        EXPECT_GT(expected.size(), 6u);
        EXPECT_EQ(got.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            const auto it = got.find(name);
            if (it == got.end())
                ADD_FAILURE() << name << " is missing";
            else
                EXPECT_TRUE(it->second == bytes) << name << " differs";
        }
        return notes;
    }
    TestProgram t;
};

// How a function is bumped from frame to frame, where its first parameter from its
// default by 1 will not do (or a count that Circles can fit is needed).
struct Bump {
    FunctionNumber function;
    const char* bump;  // "KEY START STEP"
    const char* extra = "";
};
const Bump kBumps[] = {
    {kCrossWaves, "Frequency_1 1 0.5"},
    {kFlow, "Frequency 3 0.5"},
    {kHarmony, "Frequency_1 1 0.5"},
    {kHarmonyN, "Scale_1 1 0.5"},
    {kRadial, "#_Waves 1 1"},
    {kFlower, "Frequency_1 2 0.5"},
    {kClouds, "Thickness 3 0.5"},
    {kFire, "Flicker 1 0.5"},
    {kMarble, "Frequency 1 0.5"},
    {kParkay, "Frequency_1 50 5", "Block_X 8\nBlock_Y 8"},
    {kSwirl, "Frequency_1 1 0.5"},
    {kWood, "Frequency_X 10 1"},
    {kBubbles, "Seed 213 1"},
    {kCircles, "Seed 213 1", "Count 6"},
    {kCuts, "Seed 101 1"},
    {kMeander, "Seed 101 1", "Count 50"},
    {kNoiz, "Noise_Seed 12 1", "Static_Scale 0.3"},
    {kNoiz2, "Noise_Seed 107 1"},
    {kPlasma, "Seed 101 1"},
    {kStatic, "Seed 50 1"},
    {kStreaks, "Seed 50 1"},
    {kWaterfall, "Seed 2332 1"},
    {kBlur, "Center_Weight 2 1"},
    {kEmboss, "Weight 2 0.5"},
    {kMatrix3, "C11 -1 1"},
    {kScramble, "Seed 2934 1"},
    {kTrimEdges, "Trim_X0 1 0"},
};

// The script lines that select function n and set it up for the loop: its row of
// kBumps, else its first parameter from its default in steps of 1.
struct Loop {
    std::string select, extra, bump;
};
Loop LoopOf(Program& p, int n) {
    Loop s{"/" + std::string(FunctionName(n)), "", ""};
    for (const Bump& b : kBumps)
        if (b.function == n) return {s.select, b.extra, b.bump};
    const auto* m = dynamic_cast<const TableModule*>(p.Module(n));
    if (m && !m->Table().fields.empty() && m->Table().fields[0].key)
        s.bump =
            std::string(m->Table().fields[0].key) + " " + FormatReal(m->Table().fields[0].initial) + " 1";
    return s;
}

constexpr const char* kModes[] = {"Normal", "Mix25", "Mix50", "Mix75", "XOR", "Modulus"};

// Over a Static picture, six frames of each function in each plot mode, and a picture
// saved after the loop, so the slices must leave what the full loop leaves.
TEST_F(FrameSliceTest, EveryFunctionInEveryPlotMode) {
    int fast = 0, expectedFast = 0;
    for (const RegisteredFunction& f : RegisteredFunctions()) {
        const Loop loop = LoopOf(t.p(), f.number);
        ASSERT_EQ(FindFunctionRow(loop.select.substr(1)), f.number - 1) << loop.select;
        ASSERT_FALSE(loop.bump.empty()) << loop.select << ": no parameter to bump";
        for (const char* mode : kModes) {
            SCOPED_TRACE(loop.select + " in " + mode);
            const std::string script = std::string("!Image 32 20\n/static\n!Generate\n!Plot_Mode ") + mode +
                                       "\n" + loop.select + "\n" + loop.extra +
                                       "\n!SetAutoSave @/f\n!SetFrames 6\n!SetBump " + loop.bump +
                                       "\n!AnimLoop\n!Save @/after\n";
            fast += !Compare(script).inFull;
        }
        // Those that paint every pixel replay fast in Normal mode, those that repaint
        // (Cuts) in every mode.
        expectedFast += f.picture == PictureUse::Repaints ? 6 : f.picture == PictureUse::Replaces ? 1 : 0;
    }
    EXPECT_EQ(fast, expectedFast);
}

struct Chain {
    const char* what;
    const char* script;
    bool inFull;
};

const Chain kChains[] = {
    {"a filter after a generator",
     "!Image 40 24\n!MultiSetBump cross Frequency_1 1 0.5 1\n!MultiSetBump cross GENERATE 0 0 0\n"
     "!MultiSetBump blur Center_Weight 1 1 1\n!MultiSetBump blur GENERATE 0 0 0\n"
     "!SetAutoSave @/chain\n!SetFrames 6\n!MultiAnimLoop\n",
     true},
    {"Mix 50% over the frame before",
     "!Image 40 24\n!Plot_Mode Mix50\n/cross\n!SetAutoSave @/mix\n!SetFrames 6\n"
     "!SetBump Frequency_1 1 0.5\n!AnimLoop\n",
     true},
    {"Bubbles drawing over the frame before",
     "!Image 40 24\n/static\n!Generate\n!Plot_Mode Mix75\n/bubbles\n!SetAutoSave @/bub\n!SetFrames 6\n"
     "!SetBump Seed 213 3\n!AnimLoop\n",
     true},
    {"Parkay's blocks shrinking, so each frame keeps columns of the one before",
     "!Image 32 20\n/static\n!Generate\n/parkay\nBlock_Y 10\n!SetAutoSave @/park\n!SetFrames 6\n"
     "!SetBump Block_X 4 1\n!AnimLoop\n",
     true},
    {"two generators that paint every pixel, a stepping factor, then two loops and colour cycling",
     "!Image 40 24\n!MultiSetBump static Seed 10 2 2\n!MultiSetBump static GENERATE 0 0 0\n"
     "!MultiSetBump wood Frequency_X 10 1 1.5\n!MultiSetBump wood GENERATE 0 0 0\n"
     "!SetAutoSave @/multi\n!SetFrames 6\n!MultiAnimLoop\n!Save @/between\n"
     "/waterfall\n!SetAutoSave @/fall\n!SetFrames 7\n!SetBump Grain 5 3\n!AnimLoop\n"
     "!SaveCycle @/cycle.gif 3\n",
     false},
    {"frames that generate nothing save the picture as it stands",
     "!Image 40 24\n/clouds\n!Generate\n!MultiSetBump clouds Thickness 3 1 1\n"
     "!SetAutoSave @/still\n!SetFrames 6\n!MultiAnimLoop\n",
     false},
};

TEST_F(FrameSliceTest, ChainsAndLayers) {
    for (const Chain& c : kChains) {
        SCOPED_TRACE(c.what);
        const Notes notes = Compare(c.script);
        EXPECT_EQ(notes.inFull, c.inFull);
    }
}

TEST_F(FrameSliceTest, TheRangeCountsEachLoopAndTheNotesSayWhatIsReplayed) {
    const fs::path out = t.dir / "out";
    fs::create_directories(out);
    Notes notes;
    const Slice slice{3, 4};
    RunIn(
        "!Image 32 20\n/cross\n!SetAutoSave @/a\n!SetFrames 5\n!SetBump Frequency_1 1 1\n!AnimLoop\n"
        "/blur\n!SetAutoSave @/b\n!SetFrames 3\n!SetBump Center_Weight 1 1\n!AnimLoop\n"
        "!SetAutoSave @/c\n!SetFrames 2\n!AnimLoop\n",
        out, &slice, &notes);
    ASSERT_EQ(notes.notes.size(), 3u);
    EXPECT_EQ(notes.notes[0],
              "loop 1 (!AnimLoop, 5 frames): writes frames 3-4; replays frames 1-2 fast, without computing "
              "pixels; replays frame 5 in full, as the script goes on after the loop");
    EXPECT_EQ(
        notes.notes[1],
        "loop 2 (!AnimLoop, 3 frames): writes frame 3; replays frames 1-2 in full, since Blur builds on "
        "the picture before it");
    EXPECT_EQ(notes.notes[2],
              "loop 3 (!AnimLoop, 2 frames): writes none of them; leaves out frames 1-2, as nothing runs "
              "after the loop");
    const auto files = Files(out);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"A0003.BMP", "A0004.BMP", "B0003.BMP", "a.txt", "b.txt", "c.txt"}));
    // Every list holds all the loop's frames.
    EXPECT_EQ(files.at("c.txt"),
              (out / "C0001.BMP").string() + "\r\n" + (out / "C0002.BMP").string() + "\r\n");
}

// Esc in frame 3 ends the loop after it: a slice lists frames 1-3, as the full run
// stopped there does, and writes those of its own it reached.
TEST_F(FrameSliceTest, AStoppedSliceListsTheFramesUpToTheStop) {
    const std::string script =
        "!Image 32 20\n/cross\n!SetAutoSave @/f\n!SetFrames 6\n!SetBump Frequency_1 1 1\n!AnimLoop\n";
    for (const Slice slice : {Slice{5, 6}, Slice{2, 4}}) {
        SCOPED_TRACE(slice.first);
        const fs::path full = t.dir / "full", sliced = t.dir / "sliced";
        fs::remove_all(full);
        fs::remove_all(sliced);
        fs::create_directories(full);
        fs::create_directories(sliced);
        Notes stop;
        stop.stopAt = 3;
        RunIn(script, full, nullptr, &stop);
        stop.stopAt = 3;
        RunIn(script, sliced, &slice, &stop);
        const auto expected = Files(full), got = Files(sliced);
        std::string list = expected.at("f.txt");
        for (size_t at = 0; (at = list.find(full.string(), at)) != std::string::npos;)
            list.replace(at, full.string().size(), sliced.string());
        EXPECT_EQ(got.at("f.txt"), list);
        EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3);
        for (const auto& [name, bytes] : got) {
            if (name != "f.txt") {
                EXPECT_TRUE(bytes == expected.at(name)) << name;
            }
        }
        EXPECT_EQ(got.size(), slice.first == 5 ? 1u : 3u);  // the list, and frames 2 and 3
    }
}

// The list a slice shares with the others is never emptied where it stands: the lines
// that set the loop up leave it as it is, and the slice puts its own list in place of
// it at the loop's end. A full run replaces it by a new list too, so that a link to the
// old file keeps what it held.
TEST_F(FrameSliceTest, TheFrameListIsReplacedNeverEmptiedInPlace) {
    const std::string script =
        "!Image 16 10\n/cross\n!SetAutoSave @/f\n!SetFrames 4\n!SetBump Frequency_1 1 1\n!AnimLoop\n";
    const fs::path out = t.dir / "out";
    fs::create_directories(out);
    const fs::path list = out / "f.txt", before = out / "before.txt";
    std::ofstream(list, std::ios::binary) << "an earlier slice's list\r\n";
    fs::create_hard_link(list, before);
    struct Seen final : public ScriptObserver {
        void FrameStarted(int, int) override { during.push_back(Files(dir).at("f.txt")); }
        fs::path dir;
        std::vector<std::string> during;
    } seen;
    seen.dir = out;
    const Slice slice{3, 4};
    TestProgram run;
    Program& p = run.p();
    std::string text;
    for (char c : script) text += c == '@' ? out.string() : std::string(1, c);
    std::ofstream(run.Path("s.pxs"), std::ios::binary) << text;
    p.script.slice.active = true;
    p.script.slice.first = slice.first;
    p.script.slice.last = slice.last;
    p.script.observer = &seen;
    ASSERT_TRUE(RunScript(p, run.Path("s.pxs")));
    EXPECT_EQ(seen.during, std::vector<std::string>(4, "an earlier slice's list\r\n"));
    const auto files = Files(out);
    EXPECT_EQ(std::count(files.at("f.txt").begin(), files.at("f.txt").end(), '\n'), 4);
    EXPECT_EQ(files.at("before.txt"), "an earlier slice's list\r\n");

    fs::remove(before);
    fs::create_hard_link(list, before);
    RunIn(script, out, nullptr);
    EXPECT_EQ(Files(out).at("f.txt"), files.at("f.txt"));  // the same list from a full run
    EXPECT_EQ(Files(out).at("before.txt"), files.at("f.txt"));
    EXPECT_EQ(fs::hard_link_count(list), 1u);
    EXPECT_EQ(
        std::count_if(fs::directory_iterator(out), fs::directory_iterator(),
                      [](const fs::directory_entry& e) { return e.path().filename().string()[0] == '.'; }),
        0);
}

// Read before a run: a slice that no loop reaches, or one whose script loads a frame of
// a loop that the slice does not write, is refused before anything happens.
TEST(SliceBeforeRun, RefusesWhatCannotBeSliced) {
    const std::string sixFrames = "!SetAutoSave out/f\n!SetFrames 6\n!AnimLoop\n";
    const struct Case {
        std::string script;
        int first, last;
        ImageFormat format;
        const char* problem;  // its start; "" for none
    } cases[] = {
        {sixFrames, 6, 0, ImageFormat::Bmp, ""},
        {sixFrames, 7, 0, ImageFormat::Bmp,
         "no loop of the script reaches frame 7 (the longest has 6 frames)"},
        {"!SetFrames 9\n!Exit\n!AnimLoop\n", 1, 0, ImageFormat::Bmp, "the script has no animation loop"},
        {"!SetFrames 3\n!AnimLoop\n!SetFrames 9\n!MultiAnimLoop\n", 8, 9, ImageFormat::Bmp, ""},
        {sixFrames + "!Load out/F0004.BMP\n", 2, 3, ImageFormat::Bmp,
         "the script loads out/F0004.BMP, frame 4 of loop 1, after the loop"},
        {sixFrames + "!Load ./out/../out/F0002.BMP\n", 3, 0, ImageFormat::Bmp, "the script loads"},
        {sixFrames + "!Load " + (fs::current_path() / "out/F0002.BMP").string() + "\n", 3, 0,
         ImageFormat::Bmp, "the script loads"},
        {sixFrames + "!Load out/F0004.BMP\n", 3, 5, ImageFormat::Bmp, ""},  // the slice writes it
        {sixFrames + "!Load out/F0004.BMP\n", 1, 2, ImageFormat::Png, ""},  // F0004.PNG is written
        {"!Format png\n" + sixFrames + "!Load out/F0004.PNG\n", 1, 2, ImageFormat::Bmp, "the script loads"},
        {"!Load out/F0004.BMP\n" + sixFrames, 1, 2, ImageFormat::Bmp, ""},  // loaded before the loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FrameSlice slice;
        slice.active = true;
        slice.first = c.first;
        slice.last = c.last;
        std::istringstream in(c.script);
        const std::string problem = SliceProblemBeforeRun(in, slice, c.format);
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

TEST(FrameRanges, FormsAndRefusals) {
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    };
    const Case cases[] = {
        {"7", true, 7, 7},
        {"3-9", true, 3, 9},
        {"12-", true, 12, 0},
        {"0005-0006", true, 5, 6},
        {"32767", true, 32767, 32767},
        {"0", false, 0, 0},
        {"5-3", false, 0, 0},
        {"x", false, 0, 0},
        {"3-x", false, 0, 0},
        {"", false, 0, 0},
        {"-4", false, 0, 0},
        {"32768", false, 0, 0},
        {"1-2-3", false, 0, 0},
        {" 4", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int first = -1, last = -1;
        std::string error;
        EXPECT_EQ(ParseFrameRange(c.text, first, last, error), c.ok);
        if (c.ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
}  // namespace pixloom::test
