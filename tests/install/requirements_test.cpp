/*
 * Drives AskPaths and CheckRequirements with a RecordingHost in place of the user and the machine.
 * A test sets what the host will answer, such as typed paths, option clicks or screen facts,
 * builds a Setup on a script and that host, and calls the function. The outcome is read from the
 * return value, from setupResult, which tells why the setup stopped, and from the messages the
 * host collected. AskPaths changes the current directory of the process and creates the
 * destination, so its fixture supplies a temporary tree.
 */
#include <gtest/gtest.h>

#include <pwd.h>

#include "install/core/paths.h"
#include "install/core/setup.h"
#include "setup_fixtures.h"

using namespace install;
using namespace setup_test;

namespace {

// The source disk1 exists from the start; the proposed destination app does not, so a test that
// needs it there creates it. Setups made by Make share one host, whose messages add up until a
// test clears them.
class PathsTest : public ::testing::Test {
protected:
    PathsTest() {
        fs::create_directories(dir / "disk1");
        script.appName = "Demo";
        script.destDirs = {dir / "app"};
    }
    install::Setup Make() { return install::Setup(script, host, dir / "win"); }

    ScopedCwd cwd;
    TempDir dir;
    InstallScript script;
    RecordingHost host;
};

}  // namespace

// App is typed where app was proposed, so the last checks show that just the typed directory is
// created. The source has a FILES directory, and sourceRoot therefore points into it while
// sourceDir stays at the disk itself.
TEST_F(PathsTest, ContinueKeepsPathsAsTypedAndEndsThemWithASeparator) {
    fs::current_path(dir.path());
    fs::create_directories(dir / "Disk1/FILES");
    host.pathAttempts = {{dir / "Disk1/", dir / "App/"}};
    install::Setup s = Make();
    ASSERT_TRUE(AskPaths(s));
    EXPECT_EQ(host.shownFrom, dir.path());
    EXPECT_EQ(host.shownTo, dir / "app");
    EXPECT_EQ(s.sourceDir, dir / "Disk1/");
    EXPECT_EQ(s.destRoot, dir / "App/");
    EXPECT_EQ(s.sourceRoot, dir / "Disk1/FILES/");
    EXPECT_TRUE(IsDirectory(dir / "App"));
    EXPECT_FALSE(Exists(dir / "app"));
    EXPECT_EQ(fs::current_path(), fs::path(dir / "Disk1"));
    EXPECT_TRUE(host.messages.empty());
}

// The separator must not be doubled when the path is nothing but one. As sourceRoot moves into a
// FILES directory where there is one, this expects the machine to have none at its root.
TEST_F(PathsTest, RootSourceKeepsItsSeparator) {
    host.pathAttempts = {{"/", dir / "app"}};
    install::Setup s = Make();
    ASSERT_TRUE(AskPaths(s));
    EXPECT_EQ(s.sourceDir, "/");
    EXPECT_EQ(s.sourceRoot, "/");
    EXPECT_EQ(s.destRoot, dir / "app/");
}

TEST_F(PathsTest, EachFailedCheckShowsItsMessageAndKeepsTheDialogOpen) {
    WriteFile(dir / "file", "");
    // 128 characters with the slash. The path does not exist either, yet the message is about its
    // length, so the length is checked before the directory is looked up.
    const std::string tooLong = "/" + std::string(127, 'x');
    host.pathAttempts = {
        {"", dir / "app"},
        {dir / "disk1", ""},
        {tooLong, dir / "app"},
        {dir / "nowhere", dir / "app"},
        {dir / "disk1", dir / "missing/app"},
        {dir / "disk1", dir / "file/app"},
    };
    install::Setup s = Make();
    // The attempts run out after the sixth, which counts as quitting the dialog. In the last two
    // the parent of app is missing or is a regular file: the destination itself may be created,
    // but not the levels above it.
    EXPECT_FALSE(AskPaths(s));
    EXPECT_EQ(s.setupResult, result::kDialogStop);
    const std::vector<MessageId> expected = {MessageId::InvalidLength,      MessageId::InvalidLength,
                                             MessageId::InvalidLength,      MessageId::InvalidSource,
                                             MessageId::InvalidDestination, MessageId::InvalidDestination};
    EXPECT_EQ(host.Ids(), expected);
    EXPECT_EQ(host.messages[0].text, "Invalid directory length");
    EXPECT_EQ(host.messages[0].caption, "Demo - Paths");
    EXPECT_EQ(host.messages[3].text, "\"" + (dir / "nowhere") + "\" is not a valid source directory.");
    EXPECT_EQ(host.messages[4].text,
              "\"" + (dir / "missing/app") + "\" is not a valid destination directory.");
}

// The path is typed with a closing slash, but the question shows it without one. Refusing counts
// as a failed attempt, so with no further attempt the setup stops; agreeing installs into the
// directory as it is.
TEST_F(PathsTest, ExistingDestinationAsksFirst) {
    fs::create_directories(dir / "app");
    host.answers[MessageId::DestinationExists] = false;
    host.pathAttempts = {{dir / "disk1", dir / "app/"}};
    {
        install::Setup s = Make();
        EXPECT_FALSE(AskPaths(s));  // Cancel keeps the dialog; then Quit
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "\"" + (dir / "app") +
                                             "\" already exists.  Do you still wish to install "
                                             "in this directory?");
        EXPECT_TRUE(host.messages[0].okayCancel);
        EXPECT_EQ(host.messages[0].icon, MessageIcon::Question);
    }
    host.answers[MessageId::DestinationExists] = true;
    install::Setup s = Make();
    EXPECT_TRUE(AskPaths(s));
    EXPECT_EQ(s.destRoot, dir / "app/");
}

// Directories as a user types them: "~" and "~user" are homes, and a relative path lies
// in the folder the setup was started from, also after an attempt that changed into the
// source directory and then failed.
TEST_F(PathsTest, TildesAndRelativePathsAreTheUsersOwn) {
    ScopedEnv home("HOME", dir / "home");
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "start/disk1");
    // Read from the user database because the name and home of user 0 differ between systems. That
    // home exists, which is one reason why DestinationExists is answered with true below.
    const passwd* root = getpwuid(0);
    ASSERT_TRUE(root && root->pw_name);
    struct Case {
        std::string from, to;
        std::string sourceDir, destRoot;
    };
    const std::string start = dir / "start";
    // The paths are joined as text and not tidied up, so ./disk1 keeps its dot and out/../app2 its
    // way through out. A tilde with an unknown user name is taken as an ordinary relative name.
    const Case cases[] = {
        {"disk1", "~/app", start + "/disk1/", dir / "home/app/"},
        {"disk1/", "~", start + "/disk1/", dir / "home/"},
        {"./disk1", "out/../app2", start + "/./disk1/", start + "/out/../app2/"},
        {"~/", "~/app3/", dir / "home/", dir / "home/app3/"},
        {start, std::string("~") + root->pw_name, start + "/", std::string(root->pw_dir) + "/"},
        {start, "~no-such-user-here", start + "/", start + "/~no-such-user-here/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + " " + c.to);
        // The directory out has to exist, or the system could not follow out/../app2. The current
        // directory is set again for each case, since the one before left it in the source.
        fs::create_directories(start + "/out");
        fs::current_path(start);
        host.messages.clear();
        // The first attempt changes into the source and fails on the destination.
        host.pathAttempts = {{c.from, dir / "file/x"}, {c.from, c.to}};
        WriteFile(dir / "file", "");
        host.answers[MessageId::DestinationExists] = true;
        install::Setup s = Make();
        ASSERT_TRUE(AskPaths(s));
        EXPECT_EQ(s.sourceDir, c.sourceDir);
        EXPECT_EQ(s.destRoot, c.destRoot);
        EXPECT_TRUE(IsDirectory(c.destRoot));
        // Proves that the first attempt really failed at the destination, after changing into the
        // source. Without that, the second attempt would not show that relative paths still start
        // from the old folder.
        EXPECT_EQ(host.Ids().front(), MessageId::InvalidDestination);
    }
}

// Quitting is the user's choice and brings no message, while a dialog that cannot be created is
// reported. Both end with the same result code.
TEST_F(PathsTest, QuitOrNoDialogStops) {
    {
        install::Setup s = Make();
        EXPECT_FALSE(AskPaths(s));
        EXPECT_EQ(s.setupResult, result::kDialogStop);
        EXPECT_TRUE(host.messages.empty());
    }
    host.pathsFail = true;
    install::Setup s = Make();
    s.caption = "Demo - Install";
    EXPECT_FALSE(AskPaths(s));
    EXPECT_EQ(s.setupResult, result::kDialogStop);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Can't create Dialog Box");
    EXPECT_EQ(host.messages[0].caption, "Demo - Install");
}

TEST(OptionsTest, LayoutTogglesAndAbort) {
    const OptionsLayout three = OptionsLayoutFor(3);
    EXPECT_EQ(three.groupBoxHeight, 63);
    EXPECT_EQ(three.buttonsY, 76);
    EXPECT_EQ(three.dialogHeight, 112);

    InstallScript script;
    script.appName = "Demo";
    script.optionTexts = {"Help", "Samples", "Fonts"};
    script.optionFlags = {1, 0, 0};
    RecordingHost host;
    // Each click flips one option: 0 goes from 1 to 0, 2 goes on and off again, and 1 goes on,
    // which turns 1 0 0 into 0 1 0.
    host.optionClicks = {0, 2, 2, 1};
    install::Setup s(script, host, "/nonexistent");
    EXPECT_TRUE(CheckRequirements(s));
    EXPECT_EQ(host.optionsCaption, "Demo - Options");
    EXPECT_EQ(s.script.optionFlags, (std::vector<uint8_t>{0, 1, 0}));

    host.optionsOutcome = DialogOutcome::Stop;
    install::Setup aborted(script, host, "/nonexistent");
    EXPECT_FALSE(CheckRequirements(aborted));
    EXPECT_EQ(aborted.setupResult, result::kDialogStop);
}

// SHARED.DLL lies in the SYSTEM directory below the Windows directory and not in the current one,
// so finding it shows that the search goes there as well. The current directory must be set before
// the check, since HERE.DLL is found through it.
TEST(RequiredFilesTest, SearchedInTheCurrentAndWindowsDirectories) {
    ScopedCwd cwd;
    TempDir dir;
    WriteFile(dir / "disk/HERE.DLL", "x");
    WriteFile(dir / "win/SYSTEM/SHARED.DLL", "x");
    fs::current_path(dir / "disk");
    InstallScript script;
    script.preFiles = {"HERE.DLL", "SHARED.DLL"};
    RecordingHost host;
    {
        install::Setup s(script, host, dir / "win");
        EXPECT_TRUE(CheckRequirements(s));
    }
    script.preFiles.push_back("MISSING.DLL");
    install::Setup s(script, host, dir / "win");
    EXPECT_FALSE(CheckRequirements(s));
    EXPECT_EQ(s.setupResult, result::kRequiredFile);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Install Error");
    EXPECT_EQ(host.messages[0].text,
              "Can't find required file \"MISSING.DLL\".\nYou need this file for this application.");
}

TEST(HardwareTest, TestsAndTheirMessages) {
    struct Case {
        int color, res, mouse, math, proc;
        ScreenFacts screen;
        const char* failure;  // nullptr: passes
    };
    const ScreenFacts vga{640, 480, 4, true};
    // The screen facts are width, height, bits per pixel and whether there is a mouse. Both sides
    // of a resolution count: 720x600 fails for its width, 1024x700 for its height. A depth of 4
    // bits gives 16 colours, too few for color 2, and 8 bits give 256, which is not more than 256
    // as color 3 asks.
    const Case cases[] = {
        {0, 2, 0, 0, 0, {800, 600, 8, true}, nullptr},
        {0, 2, 0, 0, 0, {720, 600, 8, true}, "Need at least 800x600 resolution"},
        {0, 3, 0, 0, 0, {1024, 700, 8, true}, "Need at least 1024x768 resolution"},
        {1, 0, 0, 0, 0, {640, 480, 1, true}, "Need at least 16 colors"},
        {2, 0, 0, 0, 0, vga, "Need at least 256 colors"},
        {3, 0, 0, 0, 0, {640, 480, 8, true}, "Need more than 256 colors"},
        {3, 0, 0, 0, 0, {640, 480, 24, true}, nullptr},
        {4, 4, 0, 0, 0, {1, 1, 1, true}, nullptr},  // values with no test
        // Several failures: the last one is reported.
        {1, 0, 1, 0, 0, {640, 480, 1, false}, "Mouse needed"},
        {0, 0, 0, 1, 2, vga, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure ? c.failure : "passes");
        InstallScript script;
        script.requireColor = static_cast<int16_t>(c.color);
        script.requireRes = static_cast<int16_t>(c.res);
        script.requireMouse = static_cast<int16_t>(c.mouse);
        script.requireMath = static_cast<int16_t>(c.math);
        script.requireProc = static_cast<int16_t>(c.proc);
        RecordingHost host;
        host.screen = c.screen;
        install::Setup s(script, host, "/nonexistent");
        s.caption = "Demo - Install";
        EXPECT_EQ(CheckRequirements(s), c.failure == nullptr);
        if (c.failure) {
            EXPECT_EQ(s.setupResult, result::kHardware);
            // One message appears however many tests failed; the case with too few colours and no
            // mouse names just the mouse.
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, std::string("Hardware requirement failure:\n") + c.failure);
            EXPECT_EQ(host.messages[0].caption, "Demo - Install");
            EXPECT_TRUE(host.messages[0].systemModal);
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
    }
}

// Without a screen none of the three requirements can be judged. They are passed over, with one
// notice each in the order colour, resolution, mouse, and the setup goes on.
TEST(HardwareTest, WithoutAScreenTheScreenTestsAreSkippedWithANotice) {
    InstallScript script;
    script.requireColor = 2;
    script.requireRes = 1;
    script.requireMouse = 1;
    RecordingHost host;  // no screen
    install::Setup s(script, host, "/nonexistent");
    EXPECT_TRUE(CheckRequirements(s));
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(host.notices.size(), 3u);
    EXPECT_NE(host.notices[0].find("COLOR"), std::string::npos);
    EXPECT_NE(host.notices[1].find("RES"), std::string::npos);
    EXPECT_NE(host.notices[2].find("MOUSE"), std::string::npos);
}
