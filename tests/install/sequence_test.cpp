/*
 * Runs the setup sequence on real files in a temporary folder, while a recording host stands in
 * for the user and a stub for Program Manager. The fixture prepares a script with one file; a test
 * changes the script or the host's answers first and then calls Run(), which builds the Setup,
 * hands it the stub and starts the sequence. What counts afterwards is the result code, the order
 * of the messages, the copied files and the commands sent. The last tests call the reader search
 * and the instance lock directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

#include "install/core/launch.h"
#include "install/core/paths.h"
#include "install/core/setup.h"
#include "setup_fixtures.h"

using namespace install;
using namespace setup_test;

namespace {

// Accepts whatever it is sent, so a group never fails because of it. The connect count lets a test
// show that Program Manager was not even contacted, which an empty command list alone would not
// prove.
class NullServer : public ProgmanServer {
public:
    int connects = 0;
    std::vector<std::string> texts;
    bool Connect() override { return ++connects, true; }
    bool Execute(const ProgmanCommand& c) override {
        texts.push_back(c.text);
        return true;
    }
};

class SequenceTest : public ::testing::Test {
protected:
    SequenceTest() {
        WriteFile(dir / "disk1/A.TXT", "a");
        script.appName = "Demo";
        script.destDirs = {dir / "app"};
        DiskEntry disk;
        // The fields are source name, destination name, item title, item command, index into
        // destDirs and option index. Here 0 is the app folder and -1 means the file belongs to no
        // option.
        disk.files.push_back(ParseFileLine("A.TXT,A.TXT,Notes,less A.TXT,0,-1"));
        script.disks.push_back(disk);
        // One attempt is one press of Continue with these two paths. With an empty list the host
        // answers the Paths dialog with Stop.
        host.pathAttempts = {{dir / "disk1", dir / "app"}};
    }
    install::Setup Run() {
        install::Setup s(script, host, dir / "win");
        // Must be set before SetupSequence, which sends the group commands through it. The server
        // is a fixture member, so the pointer in the returned Setup stays valid for the whole
        // test.
        s.progman = &server;
        SetupSequence(s);
        return s;
    }

    // Declared before dir, so it is destroyed after it: the temporary folder goes first, then the
    // old working directory is restored.
    ScopedCwd cwd;
    TempDir dir;
    InstallScript script;
    RecordingHost host;
    NullServer server;
};

void MakeScript(const std::string& path, const std::string& body) {
    WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
}

// The reader runs on its own; wait a little for what it leaves behind.
std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 800; ++i) {  // up to 20 s: a loaded machine may start it late
        std::string text = ReadFile(path);
        // The shell creates the file before it writes to it, so existence proves nothing. The
        // closing newline is the sign that the text is complete.
        if (!text.empty() && text.back() == '\n') return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return ReadFile(path);
}

}  // namespace

TEST_F(SequenceTest, SuccessfulRunMessagesInOrder) {
    script.startText = "Welcome";
    script.progmanGroup = "Demo Group";
    const install::Setup s = Run();
    EXPECT_EQ(s.setupResult, result::kOk);
    EXPECT_EQ(ReadFile(dir / "app/A.TXT"), "a");
    EXPECT_EQ(host.Ids(), (std::vector<MessageId>{MessageId::StartText, MessageId::Installed}));
    EXPECT_EQ(host.messages[0].caption, "Demo - Install");
    EXPECT_EQ(host.messages[0].text, "Welcome");
    EXPECT_EQ(host.messages[1].text, "\"Demo\" has been successfully installed on your system");
    EXPECT_EQ(host.messages[1].icon, MessageIcon::Information);
    EXPECT_TRUE(host.messages[1].systemModal);
    // The item carries its position, 20,0 for the first, and the destination with a trailing slash
    // as its working folder.
    EXPECT_EQ(server.texts,
              (std::vector<std::string>{"[CreateGroup(\"Demo Group\")]",
                                        "[AddItem(less A.TXT,Notes,,,20,0," + (dir / "app/") + ")]"}));
}

// The end text takes the place of the standard success message, not a place beside it. The file
// still has an item title and command, but without a group name they cause no connection.
TEST_F(SequenceTest, EndTextNoGroupAndNoReaderMeanNoneOfThose) {
    script.endText = "All done";
    script.readme = "A.TXT";  // no READER: no offer
    Run();
    EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::EndText});
    EXPECT_EQ(host.messages[0].text, "All done");
    EXPECT_EQ(server.connects, 0);
}

TEST_F(SequenceTest, QuitInThePathsDialogGivesOnlyTheWarning) {
    script.progmanGroup = "Demo Group";
    // Leaves the host no attempt to play, which it reports as Quit.
    host.pathAttempts.clear();
    const install::Setup s = Run();
    EXPECT_EQ(s.setupResult, result::kDialogStop);
    ASSERT_EQ(host.Ids(), std::vector<MessageId>{MessageId::NotInstalled});
    EXPECT_EQ(host.messages[0].caption, "Install Error");
    EXPECT_EQ(host.messages[0].text, "WARNING!\n\n\"Demo\" was not installed correctly.");
    EXPECT_EQ(server.connects, 0);
}

TEST_F(SequenceTest, CopyFailureSkipsTheGroupAndTheClosingMessage) {
    script.progmanGroup = "Demo Group";
    // This file is not on the disk. It comes second, so A.TXT is already copied when the failure
    // occurs and must stay: a failed run does not take back earlier files.
    script.disks[0].files.push_back(ParseFileLine("GONE.TXT,GONE.TXT,-,-,0,-1"));
    const install::Setup s = Run();
    EXPECT_EQ(s.setupResult, result::kMissingOrWrite);
    EXPECT_EQ(host.Ids(), (std::vector<MessageId>{MessageId::CannotLocate, MessageId::NotInstalled}));
    EXPECT_EQ(server.connects, 0);
    EXPECT_EQ(ReadFile(dir / "app/A.TXT"), "a");
}

// A file of the program group that cannot be written (here a folder stands in its place)
// is a group that cannot be made: "Cannot Connect to PROGMAN", then the warning in place
// of the closing message and the README offer.
TEST_F(SequenceTest, AGroupFileThatCannotBeWrittenIsAFailure) {
    script.progmanGroup = "Demo";
    script.reader = "less";
    script.readme = "A.TXT";
    // One path for each kind of file the menu writes. The last name is built from the group, the
    // item's index and its title: Demo, 0, Notes.
    for (const char* blocked : {"data/desktop-directories/install-Demo.directory",
                                "config/menus/applications-merged/install-Demo.menu",
                                "data/applications/install-Demo-0-Notes.desktop"}) {
        SCOPED_TRACE(blocked);
        // A fresh home and a fresh host for each pass, so neither the blocking folder nor the
        // messages of one pass reach the next.
        TempDir home;
        ScopedEnv data("XDG_DATA_HOME", home / "data");
        ScopedEnv config("XDG_CONFIG_HOME", home / "config");
        fs::create_directories(home / blocked);
        RecordingHost h;
        h.pathAttempts = {{dir / "disk1", home / "app"}};
        FreedesktopMenu menu;
        install::Setup s(script, h, dir / "win");
        s.progman = &menu;
        SetupSequence(s);
        EXPECT_EQ(s.setupResult, result::kMissingOrWrite);
        EXPECT_EQ(h.Ids(), (std::vector<MessageId>{MessageId::CannotConnect, MessageId::NotInstalled}));
        EXPECT_EQ(h.notices, std::vector<std::string>{"The menu file \"" + (home / blocked) +
                                                      "\" could not be written."});
    }
}

// No launcher starts or opens a file that was left out with its option: neither the item
// of such a file nor one whose command names it. Each is told on stderr.
TEST_F(SequenceTest, NoLauncherForAFileOfAnOptionThatIsOff) {
    script.progmanGroup = "Demo";
    script.destDirs.push_back("doc");
    script.optionTexts = {"Manual", "Tools"};
    script.optionFlags = {0, 1};
    for (const char* f : {"disk1/MANUAL.TXT", "disk1/TOOL.EXE", "disk1/B.TXT"}) WriteFile(dir / f, "x");
    // Option 0 is off and option 1 is on. Manual is left out itself; Index reaches the same file
    // by a roundabout path, so paths must be resolved before comparing; Tool is installed but
    // names the manual as an argument. Tools index names installed files and is made.
    for (const char* line : {"MANUAL.TXT,MANUAL.TXT,Manual,less doc/MANUAL.TXT,1,0",
                             "B.TXT,B.TXT,Index,less ./doc/../doc/MANUAL.TXT,0,-1",
                             "TOOL.EXE,TOOL.EXE,Tool,TOOL.EXE doc/MANUAL.TXT,0,1",
                             "B.TXT,C.TXT,Tools index,less B.TXT TOOL.EXE,0,1"})
        script.disks[0].files.push_back(ParseFileLine(line));
    const install::Setup s = Run();
    EXPECT_EQ(s.setupResult, result::kOk);
    EXPECT_FALSE(Exists(dir / "app/doc/MANUAL.TXT"));
    // Items left out use up no position: Tools index is the fifth file but the second item, so it
    // stands at 100.
    EXPECT_EQ(server.texts,
              (std::vector<std::string>{
                  "[CreateGroup(\"Demo\")]", "[AddItem(less A.TXT,Notes,,,20,0," + (dir / "app/") + ")]",
                  "[AddItem(less B.TXT TOOL.EXE,Tools index,,,100,0," + (dir / "app/") + ")]"}));
    EXPECT_EQ(
        host.notices,
        (std::vector<std::string>{
            "The program item \"Manual\" was not created: \"MANUAL.TXT\" was not installed (its option is "
            "off).",
            "The program item \"Index\" was not created: \"./doc/../doc/MANUAL.TXT\" was not installed "
            "(its option is off).",
            "The program item \"Tool\" was not created: \"doc/MANUAL.TXT\" was not installed (its option is "
            "off)."}));
    EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::Installed});
}

TEST_F(SequenceTest, ReadmeOfferStartsTheReaderInTheDestination) {
    // The first word is the program, the rest are its arguments, which come before the README
    // name: SHOW gets "-v A.TXT".
    script.reader = "SHOW -v";
    script.readme = "A.TXT";
    // Both lines at once: a file with the first alone would be taken for the whole.
    WriteFile(dir / "disk1/SHOW", "#!/bin/sh\n{ pwd; echo \"$@\"; } > SHOW.part && mv SHOW.part SHOW.ran\n");
    ::chmod((dir / "disk1/SHOW").c_str(), 0755);
    script.disks[0].files.push_back(ParseFileLine("SHOW,SHOW,-,-,0,-1"));
    Run();
    EXPECT_EQ(host.Ids(), (std::vector<MessageId>{MessageId::Installed, MessageId::OfferReadme}));
    EXPECT_EQ(host.messages[1].text, "Would you like to read \"A.TXT\"?");
    EXPECT_EQ(WaitForFile(dir / "app/SHOW.ran"), fs::canonical(dir / "app").string() + "\n-v A.TXT\n");
}

TEST_F(SequenceTest, DecliningTheOfferStartsNothing) {
    script.reader = "SHOW";
    script.readme = "A.TXT";
    host.answers[MessageId::OfferReadme] = false;
    // A working reader is in place, so a missing SHOW.ran means it was not started, not that it
    // was not found.
    MakeScript(dir / "app/SHOW", "echo ran > SHOW.ran\n");
    Run();
    // The reader would run on its own, so it gets time to leave its file before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(Exists(dir / "app/SHOW.ran"));
}

TEST(ReaderTest, MissingReaderFallsBackToTheDesktopOpener) {
    TempDir dir;
    MakeScript(dir / "bin/xdg-open", "echo \"$@\" > \"" + (dir / "opened") + "\"\n");
    // PATH holds just the folder with the fake opener, so no real desktop opener can start.
    ScopedEnv path("PATH", dir / "bin");
    fs::create_directories(dir / "app");
    EXPECT_EQ(FindReaderProgram(dir / "app/", "NOPE.EXE"), "");
    ASSERT_TRUE(StartReader(dir / "app/", "NOPE.EXE", "READ ME.TXT"));
    EXPECT_EQ(WaitForFile(dir / "opened"), (dir / "app/READ ME.TXT") + "\n");
}

TEST(ReaderTest, ReaderIsLookedForInTheDestinationThenInPath) {
    TempDir dir;
    MakeScript(dir / "bin/viewer", "");
    MakeScript(dir / "app/viewer", "");
    WriteFile(dir / "app/plain", "not executable");
    ScopedEnv path("PATH", "relative:" + (dir / "bin"));
    EXPECT_EQ(FindReaderProgram(dir / "app/", "viewer"), dir / "app/viewer");
    fs::remove(dir / "app/viewer");
    EXPECT_EQ(FindReaderProgram(dir / "app/", "viewer"), dir / "bin/viewer");
    // The file is in the destination but has no execute permission, so it does not count as a
    // program.
    EXPECT_EQ(FindReaderProgram(dir / "app/", "plain"), "");
    EXPECT_EQ(FindReaderProgram(dir / "app/", "sub/viewer"), "");
}

TEST(InstanceLockTest, SecondInstanceIsRefusedUntilTheFirstEnds) {
    TempDir dir;
    // Keeps the lock file in the test's folder, away from a setup the user may be running.
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
    {
        InstanceLock first;
        ASSERT_EQ(first.Acquire(dir / "win"), InstanceLock::State::Acquired);
        InstanceLock second;
        // A second lock object is refused even within one process. Leaving the block ends the
        // first one, and the lock can then be taken again.
        EXPECT_EQ(second.Acquire(dir / "win"), InstanceLock::State::AlreadyRunning);
    }
    InstanceLock again;
    EXPECT_EQ(again.Acquire(dir / "win"), InstanceLock::State::Acquired);
    EXPECT_EQ(InstanceLock::PathFor(dir / "win"), dir / "install.lock");
}
