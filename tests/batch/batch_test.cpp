// pixloom-batch end to end: the built program runs scripts in a temporary folder with
// its own settings folder, and what it writes is compared byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kScripts = fs::path(PIXLOOM_FIXTURES) / "scripts";

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Result {
    int status = -1;  // exit status, or -1 when ended by a signal
    std::string err, out;
};

class BatchTest : public ::testing::Test {
protected:
    BatchTest() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("pixloom-batch-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir_);
    }
    ~BatchTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void SetUp() override {
        if (std::string(PIXLOOM_BATCH).empty()) GTEST_SKIP() << "pixloom-batch is not built";
    }

    fs::path Path(const std::string& name) const { return dir_ / name; }
    std::string Ini() const { return Slurp(dir_ / "cfg/pixloom/pixloom.ini"); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(Path(name), std::ios::binary) << text;
    }

    // Starts pixloom-batch in the folder; stderr goes to errFd, or to a file.
    pid_t Start(const std::vector<std::string>& args, int errFd = -1) {
        const std::string out = Path("stdout.log").string(), err = Path("stderr.log").string();
        const std::string xdg = "XDG_CONFIG_HOME=" + Path("cfg").string();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(99);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = errFd >= 0 ? errFd : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(PIXLOOM_BATCH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            putenv(const_cast<char*>(xdg.c_str()));
            signal(SIGINT, SIG_DFL);
            execv(PIXLOOM_BATCH, argv.data());
            _exit(98);
        }
        return pid;
    }
    Result Wait(pid_t pid) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        Result r;
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        r.out = Slurp(Path("stdout.log"));
        r.err = Slurp(Path("stderr.log"));
        return r;
    }
    Result Run(const std::vector<std::string>& args) { return Wait(Start(args)); }
    void WaitFor(const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(Path(name)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs script.pxs and presses Ctrl-C once the file `first` has been written.
    Result InterruptOnceWritten(const std::string& first) {
        const pid_t pid = Start({"script.pxs"});
        WaitFor(first);
        kill(pid, SIGINT);
        return Wait(pid);
    }
    Result RunScript(const std::string& text) {
        Write("script.pxs", text);
        return Run({"script.pxs"});
    }
    // The files a run left in the folder, apart from its logs, settings and script.
    std::set<std::string> Outputs() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            if (n != "cfg" && n != "stdout.log" && n != "stderr.log" && n != "script.pxs") names.insert(n);
        }
        return names;
    }

    fs::path dir_;
};

TEST_F(BatchTest, FixtureScriptsWriteTheExpectedFiles) {
    const struct {
        const char* script;
        std::set<std::string> files;
    } cases[] = {
        {"random_fills.pxs", {"PLASMA.BMP", "STATIC.BMP", "STREAKS.BMP", "STREAKS_H.BMP", "WATER.BMP"}},
        {"loops.pxs",
         {"FRAME0001.BMP", "FRAME0002.BMP", "FRAME0003.BMP", "frame.txt", "MULTI0001.BMP", "MULTI0002.BMP",
          "MULTI0003.BMP", "multi.txt"}},
    };
    for (const auto& c : cases) {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        const Result r = Run({(kScripts / c.script).string()});
        EXPECT_EQ(r.status, 0) << c.script << "\n" << r.err;
        EXPECT_EQ(r.err, "") << c.script;  // not a terminal: no progress either
        EXPECT_EQ(Outputs(), c.files) << c.script;
        for (const std::string& f : c.files) {
            const std::string expected = Slurp(kScripts / "expected" / f);
            ASSERT_FALSE(expected.empty()) << f;
            EXPECT_TRUE(Slurp(Path(f)) == expected) << c.script << ": " << f << " differs";
        }
    }
}

TEST_F(BatchTest, AStoredSetGivesThePictureBackAndLastIsKept) {
    ASSERT_EQ(
        RunScript("!Image 40 24\n/waterfall\nSeed 321\nFade 30\n!Generate\n!Save direct\n!SaveSet mine\n")
            .status,
        0);
    EXPECT_NE(Ini().find("Last=25"), std::string::npos) << Ini();
    EXPECT_NE(Ini().find("mine=321,10,30,0,0,232,2292,20,0"), std::string::npos) << Ini();
    // The next run starts in Waterfall, changes it, then loads the set again.
    const Result r = RunScript("!Image 40 24\nSeed 1\nFade 0\n!LoadSet mine\n!Generate\n!Save loaded\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(Path("LOADED.BMP")), Slurp(Path("DIRECT.BMP")));
}

TEST_F(BatchTest, BadInputIsReportedAndLosesNothing) {
    const std::string longBase(280, 'b');
    const struct {
        std::string script;
        int status;
        std::string message;  // a line of stderr
        std::string written;  // a file the script still writes after the failure, or ""
    } cases[] = {
        {"!Load missing.bmp\n!Image 32 20\n!Save after\n", 1,
         "Error: Error opening missing.bmp for input: No such file or directory\n", "AFTER.BMP"},
        {"!Image 32 20\n!Save nofolder/pic\n!Save after\n", 1,
         "Error: Error opening file \"nofolder/PIC.BMP\" for output: No such file or directory\n",
         "AFTER.BMP"},
        {"/static\n!SaveSet a,b\n!SaveSet good\n", 1,
         "Error: The set name \"a,b\" cannot be used: names may not contain \",\"\n", ""},
        // A frame that cannot be saved ends the script: the frames after it would fail alike.
        {"!SetAutoSave nofolder/anim\n!SetFrames 300\n!AnimLoop\n!Image 32 20\n!Save after\n", 1,
         "Error: Error opening file \"nofolder/ANIM0001.BMP\" for output: No such file or directory\n", ""},
        {"# nothing to do\n!NoSuchKeyword\n/nosuchfunction\nNoSuchKey 5\n", 0,
         "script.pxs:2: warning: ignored \"!NoSuchKeyword\": unknown command\n", ""},
        // A name that would retitle the terminal reaches it escaped.
        {"!Load \x1b]0;owned\x07.bmp\n", 1, "Error: Error opening \\x1B]0;owned\\x07.bmp for input: No such",
         ""},
        // A base too long for its field is refused whole: the frames keep the base before.
        {"!Image 8 8\n!SetAutoSave anim\n!SetAutoSave " + longBase + "\n!SetFrames 1\n!AnimLoop\n", 1,
         "Error: !SetAutoSave: the base is longer than 279 characters; the line \"!SetAutoSave " +
             longBase.substr(0, 47) + "...\" has no effect\n",
         "ANIM0001.BMP"},
    };
    for (const auto& c : cases) {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        const Result r = RunScript(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        if (!c.message.empty()) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.script;
        }
        if (!c.written.empty()) {
            EXPECT_TRUE(fs::exists(Path(c.written))) << c.script;
        }
    }
    // The loop that could not save its first frame tried no other, and the script ended.
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    const Result stopped =
        RunScript("!SetAutoSave nofolder/anim\n!SetFrames 300\n!AnimLoop\n!Image 32 20\n!Save after\n");
    EXPECT_EQ(stopped.err,
              "Error: Error opening file \"nofolder/ANIM0001.BMP\" for output: No such file or directory\n");
    EXPECT_EQ(Outputs(), std::set<std::string>{});

    // The refused name stored nothing; the good one after it was stored.
    EXPECT_EQ(Ini().find("a,b"), std::string::npos);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    RunScript("/static\n!SaveSet a,b\n!SaveSet good\n");
    EXPECT_NE(Ini().find("names=good\n"), std::string::npos) << Ini();
}

TEST_F(BatchTest, CommandLine) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.find("usage: pixloom-batch [--format bmp|png] [--scale N] [--frames FIRST-LAST] "
                            "[--dry-run] [--confine] SCRIPT"),
              0u);
    EXPECT_NE(help.out.find("130"), std::string::npos);

    const Result missing = Run({"nope.pxs"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "Error: Can't open the script file \"nope.pxs\" for input: No such file or directory\n");

    Write("a.pxs", "# fine\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;  // the first line of stderr, or of stdout for status 0
    } cases[] = {
        {{"--version"}, 0, "pixloom-batch " PIXLOOM_VERSION_TEXT},
        {{"-V", "a.pxs"}, 0, "pixloom-batch " PIXLOOM_VERSION_TEXT},
        {{}, 2, "pixloom-batch: no script named"},
        {{"a.pxs", "b.pxs"}, 2, "pixloom-batch: a second script 'b.pxs' (one script at a time)"},
        {{"--bogus", "a.pxs"}, 2, "pixloom-batch: unknown option '--bogus'"},
        {{"a.pxs", "-x"}, 2, "pixloom-batch: unknown option '-x'"},
        {{"--dry-run=yes", "a.pxs"}, 2, "pixloom-batch: unknown option '--dry-run=yes'"},
        {{"--format", "gif", "a.pxs"}, 2, "pixloom-batch: unknown format \"gif\" (bmp or png)"},
        {{"a.pxs", "--format"}, 2, "pixloom-batch: --format needs bmp or png"},
        {{"--scale", "17", "a.pxs"}, 2, "pixloom-batch: --scale needs a number 1 to 16"},
        {{"--scale=0", "a.pxs"}, 2, "pixloom-batch: --scale needs a number 1 to 16"},
        {{"--scale", "2x", "a.pxs"}, 2, "pixloom-batch: --scale needs a number 1 to 16"},
        {{"a.pxs", "--scale"}, 2, "pixloom-batch: --scale needs a number 1 to 16"},
        {{"-C"}, 2, "pixloom-batch: -C needs a directory"},
        {{"-C", "nowhere", "a.pxs"}, 2, "pixloom-batch: -C nowhere: No such file or directory"},
        {{"--strict", "--quiet", "-q", "a.pxs"}, 0, ""},
    };
    for (const auto& c : cases) {
        std::string args;
        for (const std::string& a : c.args) args += a + " ";
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << args;
        const std::string& text = c.status == 0 ? r.out : r.err;
        EXPECT_EQ(text.substr(0, text.find('\n')), c.err) << args;
        if (c.status == 2 && c.err.find("-C nowhere") == std::string::npos) {
            EXPECT_NE(r.err.find("usage:"), std::string::npos) << args;
        }
    }
    // --format sets the format until the script says otherwise.
    Write("script.pxs", "!Image 32 20\n/static\n!Generate\n!Save one\n!Format bmp\n!Save two\n");
    EXPECT_EQ(Run({"--format", "png", "script.pxs"}).status, 0);
    EXPECT_EQ(Outputs(), (std::set<std::string>{"a.pxs", "ONE.PNG", "TWO.BMP"}));
    // "--" ends the options: a script whose name starts with "-".
    Write("-odd.pxs", "# fine\n");
    EXPECT_EQ(Run({"--", "-odd.pxs"}).status, 0);
}

// --scale writes each frame larger, every pixel a block, and leaves the frame names,
// numbers and list as a run at 1:1 writes them.
TEST_F(BatchTest, ScaleWritesLargerFramesAndTheSameList) {
    const std::string script = (kScripts / "loops.pxs").string();
    ASSERT_EQ(Run({script}).status, 0);
    const std::set<std::string> names = Outputs();
    std::vector<std::string> small;
    for (const std::string& n : names) small.push_back(Slurp(Path(n)));
    for (const std::string& n : names) fs::remove(Path(n));
    ASSERT_EQ(Run({"--scale", "2", script}).status, 0);
    ASSERT_EQ(Outputs(), names);
    size_t i = 0;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        const std::string& a = small[i++];
        const std::string b = Slurp(Path(n));
        if (n.ends_with(".txt")) {
            EXPECT_EQ(a, b);
            continue;
        }
        // 32 x 20 at 1:1 (rows of 32 bytes), 64 x 40 at 2:1; the same colour table.
        ASSERT_EQ(a.size(), 1078u + 32 * 20);
        ASSERT_EQ(b.size(), 1078u + 64 * 40);
        EXPECT_EQ(a.substr(54, 1024), b.substr(54, 1024));
        for (size_t y = 0; y < 40; ++y)
            for (size_t x = 0; x < 64; ++x)
                ASSERT_EQ(b[1078 + y * 64 + x], a[1078 + (y / 2) * 32 + x / 2]) << x << ", " << y;
    }
}

// A palette of more colours than are read is said on stderr, as a notice: the run
// still ends with status 0. One that cannot be read is an error.
TEST_F(BatchTest, PalettesOfOtherToolsGiveNoticesAndErrors) {
    std::string hex;
    for (int i = 0; i < 300; ++i) hex += "102030\n";
    Write("big.hex", hex);
    Write("bad.gpl", "GIMP Palette\n1 2 300\n");
    const Result ok = RunScript("!LoadPalette big.hex\n!SavePalette out.gpl\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, "pixloom-batch: The palette big.hex holds 300 colours; the first 232 were read.\n");
    EXPECT_EQ(Slurp(Path("out.gpl")).substr(0, 13), "GIMP Palette\n");
    const Result bad = RunScript("!LoadPalette bad.gpl\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("Error: The palette file bad.gpl cannot be read: line 2 is not a colour"),
              std::string::npos)
        << bad.err;
}

TEST_F(BatchTest, TheScriptFromStandardInputOrAnotherFolder) {
    // -C: the script and every name in it are taken from the folder.
    fs::create_directories(Path("job"));
    Write("job/run.pxs", "!Image 16 8\n/static\n!Generate\n!Save pic\n");
    EXPECT_EQ(Run({"-C", "job", "run.pxs"}).status, 0);
    EXPECT_TRUE(fs::exists(Path("job/PIC.BMP")));
    EXPECT_EQ(Run({"--directory=job", "run.pxs"}).status, 0);
    EXPECT_EQ(Run({"-Cjob", "run.pxs"}).status, 0);

    // "-": the script comes on standard input, and messages name it so.
    Write("in.pxs", "!Image 16 8\n/static\n!Generate\n!Save piped\n!Genrate\n");
    const std::string command = "cd '" + dir_.string() + "' && XDG_CONFIG_HOME='" + Path("cfg").string() +
                                "' '" + PIXLOOM_BATCH + "' - <in.pxs 2>stderr.log";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(Path("PIPED.BMP")));
    EXPECT_EQ(
        Slurp(Path("stderr.log")),
        "(standard input):5: warning: ignored \"!Genrate\": unknown command; did you mean `!Generate`?\n");
}

TEST_F(BatchTest, IgnoredLinesAreWarningsStrictMakesThemErrorsQuietSilencesThem) {
    const std::string script =
        "\xEF\xBB\xBF!Image 16 8\n/Crosswaves\n/cross\nFrequency1 3\n!Wave_Type Sine\n!Palette "
        "Rainbow\n!Generate\n"
        "!Save pic\n";
    Write("script.pxs", script);
    const Result warned = Run({"script.pxs"});
    EXPECT_EQ(warned.status, 0);  // the picture and the status are as they always were
    EXPECT_EQ(
        warned.err,
        "script.pxs:2: warning: ignored \"/Crosswaves\": no function is named \"Crosswaves\"; did you mean "
        "`/Cross Waves`?\n"
        "script.pxs:4: warning: ignored \"Frequency1 3\": Cross Waves has no key \"Frequency1\"; did you "
        "mean "
        "`Frequency_1`?\n"
        "script.pxs:5: warning: ignored \"!Wave_Type Sine\": unknown wave type \"Sine\"\n"
        "script.pxs:6: warning: ignored \"!Palette Rainbow\": unknown palette \"Rainbow\"\n");
    const std::string picture = Slurp(Path("PIC.BMP"));
    ASSERT_FALSE(picture.empty());

    fs::remove(Path("PIC.BMP"));
    const Result quiet = Run({"--quiet", "script.pxs"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(Slurp(Path("PIC.BMP")), picture);

    // Strict: the first such line ends the script, even when quiet.
    fs::remove(Path("PIC.BMP"));
    const Result strict = Run({"--strict", "-q", "script.pxs"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(
        strict.err,
        "script.pxs:2: error: ignored \"/Crosswaves\": no function is named \"Crosswaves\"; did you mean "
        "`/Cross Waves`?\n");
    EXPECT_FALSE(fs::exists(Path("PIC.BMP")));
}

TEST_F(BatchTest, CtrlCEndsTheLoopAfterTheFrameInProgress) {
    Write("script.pxs",
          "!Image 2048 2048\n/static\n!SetAutoSave big\n!SetFrames 60\n!SetBump Seed 1 1\n!AnimLoop\n"
          "!Save after\n");
    const Result r = InterruptOnceWritten("BIG0001.BMP");
    EXPECT_EQ(r.status, 130);
    // Every frame written is listed, the loop did not run to its end and nothing
    // after it ran.
    int frames = 0;
    while (fs::exists(Path("BIG" + std::string(4 - std::to_string(frames + 1).size(), '0') +
                           std::to_string(frames + 1) + ".BMP")))
        ++frames;
    EXPECT_GE(frames, 1);
    EXPECT_LT(frames, 60);
    const std::string list = Slurp(Path("big.txt"));
    EXPECT_EQ(static_cast<int>(std::count(list.begin(), list.end(), '\n')), frames) << list;
    EXPECT_FALSE(fs::exists(Path("AFTER.BMP")));
    EXPECT_EQ(fs::file_size(Path("BIG0001.BMP")), 1078u + 2048u * 2048u);
}

// A loop that generates nothing has no generation to stop: Ctrl-C ends it after the
// frame in progress all the same.
TEST_F(BatchTest, CtrlCEndsALoopWithoutGenerations) {
    Write("script.pxs",
          "!Image 16 16\n/static\n!SetAutoSave m\n!SetFrames 30000\n!MultiSetBump Static Seed 1 1 1\n"
          "!MultiAnimLoop\n!Save after\n");
    const Result r = InterruptOnceWritten("M0001.BMP");
    EXPECT_EQ(r.status, 130);
    int frames = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        frames += e.path().filename().string().rfind("M", 0) == 0;
    const std::string list = Slurp(Path("m.txt"));
    EXPECT_EQ(static_cast<int>(std::count(list.begin(), list.end(), '\n')), frames);
    EXPECT_GE(frames, 1);
    EXPECT_LT(frames, 30000);
    EXPECT_FALSE(fs::exists(Path("AFTER.BMP")));
}

// Placement of so many discs never ends by itself: one Ctrl-C stops it, the discs
// placed so far are still rendered into the frame, which is saved, and the loop and the
// script end there, for Bubbles and Circles alike.
TEST_F(BatchTest, CtrlCStopsDiscPlacementAndTheDiscsAreRendered) {
    for (const char* function : {"circles", "bubbles"}) {
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        Write("script.pxs", std::string("!Image 64 40\n/") + function +
                                "\nCount 30000\n!SetAutoSave c\n!SetFrames 3\n!SetBump Seed 213 0\n"
                                "!Save ready\n!AnimLoop\n!Save after\n");
        const pid_t pid = Start({"script.pxs"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(Path("READY.BMP")) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // well into the placement
        kill(pid, SIGINT);
        const Result r = Wait(pid);
        EXPECT_EQ(r.status, 130) << function;
        ASSERT_TRUE(fs::exists(Path("C0001.BMP"))) << function;
        EXPECT_FALSE(fs::exists(Path("C0002.BMP"))) << function;
        EXPECT_FALSE(fs::exists(Path("AFTER.BMP"))) << function;
        const std::string bmp = Slurp(Path("C0001.BMP"));
        ASSERT_EQ(bmp.size(), 1078u + 64u * 40u);
        int lit = 0;  // pixels above row 0 inside some disc
        for (size_t i = 1078 + 64; i < bmp.size(); ++i) lit += bmp[i] != 0;
        EXPECT_GT(lit, 200) << function;
    }
}

// ---------------------------------------------------------------- scripts that are no files

// A pipe or a device never ends (or never starts): refused at once, before anything is
// read from it.
TEST_F(BatchTest, AScriptThatIsNoPlainFileIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(Path("pipe.pxs").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* kind;
    } cases[] = {{"pipe.pxs", "a pipe"}, {"/dev/zero", "a device"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const pid_t pid = Start({c.path});
        int ws = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (waitpid(pid, &ws, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &ws, 0);
            ADD_FAILURE() << "still reading";
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(ws), 2);
        EXPECT_EQ(Slurp(Path("stderr.log")), "Error: Can't open the script file \"" + c.path +
                                                 "\" for input: it is " + c.kind + ", not a script file\n");
    }
}

// A line of two gigabytes is passed over without being kept, and Ctrl-C stops the
// reading where it is (reading it all takes seconds).
TEST_F(BatchTest, CtrlCStopsTheReadingOfAGiantLine) {
    { std::ofstream(Path("script.pxs"), std::ios::binary) << "!Image 8 8"; }
    fs::resize_file(Path("script.pxs"), uint64_t{2} << 30);  // sparse: takes no room
    const pid_t pid = Start({"script.pxs"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto sent = std::chrono::steady_clock::now();
    kill(pid, SIGINT);
    const Result r = Wait(pid);
    EXPECT_EQ(r.status, 130);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2));
}

// ---------------------------------------------------------------- --confine

// For scripts one did not write: a file outside the script's folder is refused, the
// script stops there with status 1. Without --confine the same script writes it.
TEST_F(BatchTest, ConfineKeepsTheWritesInTheScriptsFolder) {
    fs::create_directories(Path("job"));
    // Paths stay relative to the current directory: escaped.pal lands outside job/.
    Write("job/run.pxs",
          "!Image 8 8\n/static\n!Generate\n!Save job/in\n!SavePalette escaped.pal\n!Save job/late\n");
    const Result confined = Run({"--confine", "job/run.pxs"});
    EXPECT_EQ(confined.status, 1);
    EXPECT_EQ(confined.err.rfind("Error: The script may not write \"" + Path("escaped.pal").string(), 0), 0u)
        << confined.err;
    EXPECT_TRUE(fs::exists(Path("job/IN.BMP")));
    EXPECT_FALSE(fs::exists(Path("escaped.pal")));
    EXPECT_FALSE(fs::exists(Path("job/LATE.BMP")));

    const Result free = Run({"job/run.pxs"});
    EXPECT_EQ(free.status, 0) << free.err;
    EXPECT_TRUE(fs::exists(Path("escaped.pal")));
    EXPECT_TRUE(fs::exists(Path("job/LATE.BMP")));
}

// The names a dry run prints come from the script: a control character in them is
// written escaped, as in every message.
TEST_F(BatchTest, ADryRunPrintsNamesEscaped) {
    Write("script.pxs", "!Save a\x1b]0;title\x07b\n!SavePalette p\x1b[2Jq.pal\n");
    const Result r = Run({"--dry-run", "script.pxs"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
}

// ---------------------------------------------------------------- SIGTERM

// A render farm stops a job with SIGTERM: taken as Ctrl-C is, with status 143, every
// frame written whole and listed, and no temporary file left behind.
TEST_F(BatchTest, SigtermEndsTheLoopAfterTheFrameInProgress) {
    Write("script.pxs",
          "!Image 2048 2048\n/static\n!SetAutoSave big\n!SetFrames 60\n!SetBump Seed 1 1\n!AnimLoop\n"
          "!Save after\n");
    const struct {
        std::vector<std::string> args;
        int replayed;  // frames before the slice, listed but not written
    } runs[] = {{{"script.pxs"}, 0}, {{"--frames", "2-", "script.pxs"}, 1}};
    for (const auto& [args, replayed] : runs) {
        SCOPED_TRACE(replayed);
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("BIG", 0) == 0) fs::remove(e.path());
        const pid_t pid = Start(args);
        WaitFor("BIG0002.BMP");
        kill(pid, SIGTERM);
        const Result r = Wait(pid);
        EXPECT_EQ(r.status, 143) << r.err;
        int frames = 0;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string n = e.path().filename().string();
            EXPECT_NE(n.rfind(".pixloom-", 0), 0u) << n;
            if (n.rfind("BIG", 0) != 0) continue;
            ++frames;
            EXPECT_EQ(fs::file_size(e.path()), 1078u + 2048u * 2048u) << n;
        }
        EXPECT_GE(frames, 1);
        EXPECT_LT(frames, 59);
        // The list names the frames up to the stop.
        const std::string list = Slurp(Path("big.txt"));
        EXPECT_EQ(static_cast<int>(std::count(list.begin(), list.end(), '\n')), frames + replayed) << list;
        EXPECT_FALSE(fs::exists(Path("AFTER.BMP")));
    }
}

// A second signal ends the program at once, even in the middle of writing a picture:
// its temporary file is removed and the old picture stays.
TEST_F(BatchTest, ASecondSignalEndsAtOnceAndRemovesTheTemporary) {
    Write("AFTER.BMP", "old");
    Write("script.pxs", "!Image 12000 12000\n/static\n!Generate\n!Save after\n");
    const pid_t pid = Start({"script.pxs"});
    std::string temporary;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (temporary.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind(".pixloom-", 0) == 0) temporary = e.path().string();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(temporary.empty());
    kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGINT);
    const Result r = Wait(pid);
    EXPECT_TRUE(r.status == 130 || r.status == 143) << r.status << r.err;
    EXPECT_FALSE(fs::exists(temporary));
    // Done before the signals came, the file is whole; otherwise the old one stays.
    const std::string after = Slurp(Path("AFTER.BMP"));
    EXPECT_TRUE(after == "old" || after.size() == 1078u + 12000u * 12000u) << after.size();
}

TEST_F(BatchTest, ProgressShowsOnATerminal) {
    // Runs the script on a terminal and returns what it showed there.
    auto onTerminal = [this](const std::string& script, std::string& seen,
                             std::vector<std::string> args = {"script.pxs"}) {
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
        Write("script.pxs", script);
        const pid_t pid = Start(args, slave);
        close(slave);
        char buf[512];
        for (;;) {
            pollfd pf{master, POLLIN, 0};
            if (poll(&pf, 1, 30000) <= 0) break;
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0) break;
            seen.append(buf, static_cast<size_t>(n));
        }
        close(master);
        EXPECT_EQ(Wait(pid).status, 0);
        return true;
    };
    std::string seen;
    if (!onTerminal("!Image 32 20\n/static\n!SetAutoSave p\n!SetFrames 3\n!SetBump Seed 1 1\n!AnimLoop\n",
                    seen))
        GTEST_SKIP() << "no terminals here";
    EXPECT_NE(seen.find("frame 3 of 3"), std::string::npos) << seen;
    // --quiet: neither the progress nor a warning, on a terminal too.
    seen.clear();
    onTerminal(
        "!Image 32 20\n/static\n!Genrate\n!SetAutoSave p\n!SetFrames 3\n!SetBump Seed 1 1\n!AnimLoop\n", seen,
        {"--quiet", "script.pxs"});
    EXPECT_EQ(seen, "") << seen;

    // Showing a loaded picture is no generation: the many stop checks of the lines after
    // it (a second or so of them) count no rows.
    std::string lines = "!Image 32 20\n/static\n!Generate\n!Save a\n!Load A.BMP\n";
    for (int i = 0; i < 4000000; ++i) lines += "!Reset\n";
    seen.clear();
    onTerminal(lines, seen);
    EXPECT_EQ(seen, "") << seen.substr(0, 200);
}

// ---------------------------------------------------------------- slices of the frames

constexpr const char* kSixFrames =
    "!Image 40 24\n/cross\n!SetAutoSave f\n!SetFrames 6\n!SetBump Frequency_1 1 0.5\n!AnimLoop\n";

TEST_F(BatchTest, BadFrameRangesAreRefusedWithStatusTwo) {
    Write("script.pxs", kSixFrames);
    for (const char* range : {"0", "5-3", "abc", "2-x", "", "40000"}) {
        SCOPED_TRACE(range);
        const Result r = Run({"--frames", range, "script.pxs"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("pixloom-batch: --frames: ", 0), 0u) << r.err;
        EXPECT_TRUE(Outputs().empty());
    }
    // Beyond the loop: refused before anything is written, even the lines before the
    // loop.
    Write("script.pxs", std::string("!Image 8 8\n/static\n!Generate\n!Save before\n") + kSixFrames);
    const Result beyond = Run({"--frames=7-", "script.pxs"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(
        beyond.err,
        "pixloom-batch: --frames 7-: no loop of the script reaches frame 7 (the longest has 6 frames)\n");
    EXPECT_TRUE(Outputs().empty());
    // A frame the script loads after its loop must be one the slice writes.
    Write("script.pxs", std::string(kSixFrames) + "!Load F0002.BMP\n!Save after\n");
    const Result loads = Run({"--frames", "3-", "script.pxs"});
    EXPECT_EQ(loads.status, 2);
    EXPECT_EQ(loads.err.rfind("pixloom-batch: --frames 3-: the script loads F0002.BMP, frame 2 of loop 1", 0),
              0u)
        << loads.err;
    EXPECT_TRUE(Outputs().empty());
    EXPECT_EQ(Run({"--frames", "1-2", "script.pxs"}).status, 0);
    EXPECT_EQ(Outputs(), (std::set<std::string>{"f.txt", "F0001.BMP", "F0002.BMP", "AFTER.BMP"}));
    Write("script.pxs", "/static\n!Generate\n!Save still\n");
    const Result none = Run({"--frames", "1", "script.pxs"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("the script has no animation loop"), std::string::npos) << none.err;
}

TEST_F(BatchTest, AFullReplayIsSaidOnceAndADryRunWritesNothing) {
    const std::string layered =
        "!Image 40 24\n/blur\n!SetAutoSave a\n!SetFrames 4\n!SetBump Center_Weight 1 1\n!AnimLoop\n"
        "!SetAutoSave b\n!AnimLoop\n";
    Write("script.pxs", layered);
    const Result full = Run({"--frames", "3-", "script.pxs"});
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(
        full.err,
        "pixloom-batch: loop 1 (!AnimLoop, 4 frames): writes frames 3-4; replays frames 1-2 in full, since "
        "Blur builds on the picture before it\n");
    EXPECT_EQ(Run({"--quiet", "--frames", "3-", "script.pxs"}).err, "");  // --quiet: not said
    for (const auto& e : fs::directory_iterator(Path("."))) fs::remove_all(e.path());

    Write("script.pxs", std::string(kSixFrames) + "!Save after\n");
    const Result dry =
        Run({"--frames", "3-4", "--dry-run", "--quiet", "script.pxs"});  // the plan all the same
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.err, "");
    EXPECT_EQ(dry.out,
              "f.txt\n"
              "# loop 1 (!AnimLoop, 6 frames): writes frames 3-4; replays frames 1-2 fast, without computing "
              "pixels; replays frame 5 fast and frame 6 in full, as the script goes on after the loop\n"
              "F0003.BMP\nF0004.BMP\nAFTER.BMP\n");
    EXPECT_TRUE(Outputs().empty());
    EXPECT_FALSE(fs::exists(Path("cfg/pixloom/pixloom.ini")));
    EXPECT_TRUE(Run({"--frames", "3-4", "script.pxs"}).err.empty());  // fast: nothing to say
}

// The GNU parallel example renders slices on the local cores; its frames and list are
// those of one full run.
TEST_F(BatchTest, TheGnuParallelExampleGivesTheFullRunsFiles) {
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel)";
    const fs::path example = fs::path(PIXLOOM_FIXTURES) / "../../examples/farm";
    std::string spin = Slurp(example / "spin.pxs");
    spin.replace(spin.find("!Image 1024 768"), 15, "!Image 48 30");
    spin.replace(spin.find("!SetFrames 300"), 14, "!SetFrames 17");
    Write("script.pxs", spin);
    fs::create_directories(Path("full"));
    fs::create_directories(Path("sliced"));
    const std::string env =
        "XDG_CONFIG_HOME='" + Path("cfg").string() + "' PIXLOOM_BATCH='" PIXLOOM_BATCH "' ";
    const std::string full =
        "cd '" + Path("full").string() + "' && " + env + "'" PIXLOOM_BATCH "' ../script.pxs";
    const std::string sliced = "cd '" + Path("sliced").string() + "' && " + env + "sh '" +
                               (example / "parallel.sh").string() + "' ../script.pxs 5 -- -j 3 2>&1";
    ASSERT_EQ(std::system(full.c_str()), 0);
    ASSERT_EQ(std::system(sliced.c_str()), 0);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Path("full"))) {
        const std::string n = e.path().filename().string();
        names.insert(n);
        EXPECT_TRUE(Slurp(e.path()) == Slurp(Path("sliced") / n)) << n;
    }
    EXPECT_EQ(names.size(), 18u);  // 17 frames and spin.txt
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("sliced")), fs::directory_iterator()), 18);
}

}  // namespace
