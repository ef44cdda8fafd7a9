/*
 * Runs InstallFiles on small made-up disks in a temporary directory and checks what it copies,
 * reports and leaves behind. A test writes source files, describes them to the script with
 * AddDisk, builds a Setup with Make and runs it; then it looks at setupResult, the destination
 * files and what the RecordingHost noted. The host also plays the user, with prepared answers to
 * disk requests and to the question about aborting. Tests with several rounds replace the host and
 * empty the disk list, so that one round's records don't count in the next.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "install/core/paths.h"
#include "install/core/setup.h"
#include "setup_fixtures.h"

using namespace install;
using namespace setup_test;

namespace {

// The temporary directory holds disk1 as the source, app as the destination and win as the Windows
// directory. The constructor makes only the first two.
class CopyTest : public ::testing::Test {
protected:
    CopyTest() {
        fs::create_directories(dir / "disk1");
        fs::create_directories(dir / "app");
        script.appName = "Demo";
    }
    // A line gives source name, destination name, two fields left as "-" here, an index into
    // destDirs and an option index, where -1 means no option. "NEW.DLL,NEW.DLL,-,-,2,1" thus goes
    // to destDirs[2], and only if optionFlags[1] is set.
    void AddDisk(const std::string& label, const std::vector<std::string>& lines) {
        DiskEntry disk;
        disk.label = label;
        for (const std::string& line : lines) disk.files.push_back(ParseFileLine(line));
        script.disks.push_back(disk);
    }
    // The directories end in a slash because messages join them directly with file names.
    // sourceDir and sourceRoot start out equal, but can part when a later disk keeps its files in
    // a subdirectory.
    install::Setup Make() {
        install::Setup s(script, host, dir / "win");
        s.caption = "Demo - Install";
        s.sourceDir = dir / "disk1/";
        s.sourceRoot = dir / "disk1/";
        s.destRoot = dir / "app/";
        return s;
    }
    // Finds temporary files by name anywhere below the test's directory. A test must therefore not
    // give its own files names starting with "tmp", or they would be counted.
    std::vector<std::string> LeftOvers() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.find(".install-part") != std::string::npos || name.rfind("tmp", 0) == 0)
                out.push_back(e.path().string());
        }
        return out;
    }

    TempDir dir;
    RecordingHost host;
    InstallScript script;
};

std::vector<int> Percents(const std::vector<BarDrawing>& bars) {
    std::vector<int> out;
    for (const auto& b : bars) out.push_back(b.percent);
    return out;
}

}  // namespace

TEST_F(CopyTest, CopiesPlainExpandsCompressedAndUnpacksContainers) {
    const std::string big = Pattern(20000);
    const std::string small = "small member, compressed\n";
    REQUIRE_MSCOMPRESS(bigZ, big);
    REQUIRE_MSCOMPRESS(smallZ, small);
    // If the tool had returned its input unchanged, the test would pass without expanding
    // anything.
    ASSERT_NE(bigZ, big);
    WriteFile(dir / "disk1/PLAIN.TXT", "plain text\n");
    WriteFile(dir / "disk1/BIG.DA_", bigZ);
    // One member is stored plain and one compressed, and the second must be expanded after
    // unpacking. Members keep their own names; the destination name in the script line is not used
    // for a container.
    WriteFile(dir / "disk1/PACK.CMB", Comb({{"TWELVECHARS1", "twelve"}, {"SMALL.TXT", smallZ}}));
    // Index 0 stands for the destination root itself, index 1 for its DATA subdirectory.
    script.destDirs = {"", "DATA"};
    AddDisk("One",
            {"PLAIN.TXT,PLAIN.TXT,-,-,0,-1", "BIG.DA_,BIG.DAT,-,-,1,-1", "PACK.CMB,IGNORED.NAM,-,-,1,-1"});
    install::Setup s = Make();
    InstallFiles(s);

    EXPECT_EQ(s.setupResult, result::kOk);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFile(dir / "app/PLAIN.TXT"), "plain text\n");
    EXPECT_EQ(ReadFile(dir / "app/DATA/BIG.DAT"), big);
    EXPECT_EQ(ReadFile(dir / "app/DATA/TWELVECHARS1"), "twelve");
    EXPECT_EQ(ReadFile(dir / "app/DATA/SMALL.TXT"), small);
    EXPECT_FALSE(Exists(dir / "app/DATA/IGNORED.NAM"));
    EXPECT_TRUE(LeftOvers().empty());

    // The per-file bar of the compressed file: three blocks of 8192 expanded bytes.
    std::vector<BarDrawing> perFile = host.Bars(ProgressBar::PerFile);
    ASSERT_GE(perFile.size(), 5u);  // 1 plain block, 3 for BIG, then the members
    // Percentages are cut off, not rounded: 8192 of 20000 bytes is 40.96, shown as 40, and 16384
    // is 81.92, shown as 81. The last, shorter block brings it to 100.
    EXPECT_EQ(Percents({perFile.begin() + 1, perFile.begin() + 4}), (std::vector<int>{40, 81, 100}));
    // Each drawing carries the text it replaces as well as the new one, so the old text must equal
    // the new text of the drawing before.
    EXPECT_EQ(perFile[2].oldText, "40%");
    EXPECT_EQ(perFile[2].newText, "81%");
    // The overall bar: at k of 3 while the k-th file is copied, counting down.
    std::vector<BarDrawing> overall = host.Bars(ProgressBar::Overall);
    ASSERT_EQ(overall.size(), 4u);
    // The value is k * 100 / 3 cut to 33, 66 and 100, with the first drawn twice. The text counts
    // the files still to come, so it reads 1 at 66 and 0 at 100.
    EXPECT_EQ(Percents(overall), (std::vector<int>{33, 33, 66, 100}));
    EXPECT_EQ(overall[0].oldText, "3");
    EXPECT_EQ(overall[2].newText, "1");
    EXPECT_EQ(overall[3].newText, "0");
    // One reset per entry and one at the start; none between the members.
    EXPECT_EQ(host.clears, 4);
    // There is one pair per script entry, even though the container holds two members.
    ASSERT_EQ(host.copyPaths.size(), 3u);
    EXPECT_EQ(host.copyPaths[1], std::make_pair(dir / "disk1/BIG.DA_", dir / "app/DATA/BIG.DAT"));
}

TEST_F(CopyTest, SkipsPresentSharedFilesAndUnselectedOptions) {
    WriteFile(dir / "win/SHARED.DLL", "already there");
    WriteFile(dir / "disk1/SHARED.DLL", "newer");
    WriteFile(dir / "disk1/NEW.DLL", "new dll");
    WriteFile(dir / "disk1/OPT.TXT", "optional");
    WriteFile(dir / "disk1/PLAIN.TXT", "plain");
    // The words WINDOWS and system, in either letter case, stand for the Windows directory and its
    // SYSTEM subdirectory, so index 1 leads to win and index 2 to win/SYSTEM.
    script.destDirs = {"", "WINDOWS", "system"};
    // Option 0 is off and option 1 is on, so OPT.TXT is skipped and NEW.DLL copied.
    script.optionFlags = {0, 1};
    AddDisk("One", {"SHARED.DLL,SHARED.DLL,-,-,1,-1", "NEW.DLL,NEW.DLL,-,-,2,1", "OPT.TXT,OPT.TXT,-,-,0,0",
                    "PLAIN.TXT,PLAIN.TXT,-,-,0,7"});
    install::Setup s = Make();
    InstallFiles(s);

    EXPECT_EQ(s.setupResult, result::kOk);
    // A file already in the Windows directory is kept, unlike one in the application directory,
    // which a copy replaces.
    EXPECT_EQ(ReadFile(dir / "win/SHARED.DLL"), "already there");
    EXPECT_EQ(ReadFile(dir / "win/SYSTEM/NEW.DLL"), "new dll");
    EXPECT_FALSE(Exists(dir / "app/OPT.TXT"));
    EXPECT_FALSE(Exists(dir / "app/PLAIN.TXT"));  // option 7 does not exist: off
    EXPECT_FALSE(Exists(dir / "app/WINDOWS"));    // the words name no subdirectories
    EXPECT_FALSE(Exists(dir / "app/system"));
    // Four entries in the total, one of them copied: the bar stops short of its end.
    EXPECT_EQ(s.progress.total, 4);
    EXPECT_EQ(s.progress.current, 2);
    // The percentage is current over total, 2 of 4 here.
    EXPECT_EQ(host.Bars(ProgressBar::Overall).back().percent, 50);
    EXPECT_EQ(host.copyPaths.size(), 1u);
}

TEST_F(CopyTest, MirroredLayoutTakesSourcesFromTheMatchingSubdirectories) {
    WriteFile(dir / "disk1/BIN/TOOL.EXE", "tool");
    WriteFile(dir / "disk1/TOP.TXT", "top");
    // The disk has a BIN directory that matches index 1, which is what makes the layout mirrored:
    // TOOL.EXE is then read from disk1/BIN. The text at index 0 has no effect, and TOP.TXT is read
    // from and copied to the roots.
    script.destDirs = {"ignored", "BIN"};
    AddDisk("One", {"TOOL.EXE,TOOL.EXE,-,-,1,-1", "TOP.TXT,TOP.TXT,-,-,0,-1", "TOP.TXT,FAR.TXT,-,-,9,-1"});
    install::Setup s = Make();
    InstallFiles(s);
    EXPECT_EQ(s.setupResult, result::kOk);
    EXPECT_TRUE(s.mirroredLayout);
    EXPECT_EQ(ReadFile(dir / "app/BIN/TOOL.EXE"), "tool");
    EXPECT_EQ(ReadFile(dir / "app/TOP.TXT"), "top");
    EXPECT_EQ(ReadFile(dir / "app/FAR.TXT"), "top");  // an index beyond the list: DestRoot
}

TEST_F(CopyTest, FileMissingFromTheFirstDiskEndsAtOnce) {
    WriteFile(dir / "disk1/A.TXT", "a");
    // The third entry's source exists, so the absence of B.TXT shows that the run stopped at
    // GONE.TXT and didn't just skip it.
    AddDisk("One", {"A.TXT,A.TXT,-,-,0,-1", "GONE.TXT,GONE.TXT,-,-,0,-1", "A.TXT,B.TXT,-,-,0,-1"});
    install::Setup s = Make();
    InstallFiles(s);
    EXPECT_EQ(s.setupResult, result::kMissingOrWrite);
    // A file missing from the first disk leads straight to the message; only later disks are asked
    // for.
    EXPECT_TRUE(host.diskRequests.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].id, MessageId::CannotLocate);
    EXPECT_EQ(host.messages[0].caption, "File Error");
    EXPECT_EQ(host.messages[0].text, "Can't locate \"GONE.TXT\"\n\nThis file should be in the \"" +
                                         (dir / "disk1/") + "\" directory, but couldn't be located.");
    EXPECT_EQ(ReadFile(dir / "app/A.TXT"), "a");  // nothing is rolled back
    EXPECT_FALSE(Exists(dir / "app/B.TXT"));
}

TEST_F(CopyTest, LaterDiskIsAskedForOnceAndTheTypedPathIsUsed) {
    WriteFile(dir / "disk1/A.TXT", "a");
    WriteFile(dir / "disk2/FILES/B.TXT", "b");
    WriteFile(dir / "disk2/FILES/C.TXT", "c");
    AddDisk("Program", {"A.TXT,A.TXT,-,-,0,-1"});
    AddDisk("Data disk",
            {"B.TXT,B.TXT,-,-,0,-1", "C.TXT,C.TXT,-,-,0,-1", "D.TXT,D.TXT,-,-,0,-1", "C.TXT,E.TXT,-,-,0,-1"});
    // The answer has no slash at its end and names the disk, not its FILES directory. The setup
    // must add the slash and find the subdirectory by itself.
    host.diskAnswers = {dir / "disk2"};
    install::Setup s = Make();
    InstallFiles(s);

    ASSERT_EQ(host.diskRequests.size(), 1u);
    EXPECT_EQ(host.diskRequests[0].caption, "Demo - Disk query");
    // Disks are numbered from 1 in the request, so the second entry of the script is disk #2.
    EXPECT_EQ(host.diskRequests[0].groupText, "Enter Disk #2 (Data disk)");
    EXPECT_EQ(ReadFile(dir / "app/B.TXT"), "b");
    EXPECT_EQ(ReadFile(dir / "app/C.TXT"), "c");
    // sourceDir keeps the path as typed, with a slash added, while sourceRoot is the directory in
    // which the files were found.
    EXPECT_EQ(s.sourceDir, dir / "disk2/");
    EXPECT_EQ(s.sourceRoot, dir / "disk2/FILES/");
    // The second missing file of the same disk ends the setup without asking again.
    EXPECT_EQ(s.setupResult, result::kMissingOrWrite);
    EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::CannotLocate});
    EXPECT_NE(host.messages[0].text.find("\"D.TXT\""), std::string::npos);
    EXPECT_NE(host.messages[0].text.find(dir / "disk2/FILES/"), std::string::npos);
    EXPECT_FALSE(Exists(dir / "app/E.TXT"));
}

TEST_F(CopyTest, DiskRequestGivesUpAfterThreeTriesOrWhenNobodyCanAnswer) {
    // An empty first disk makes the next one a later disk, whose missing file leads to a request.
    AddDisk("One", {});
    AddDisk("Two", {"B.TXT,B.TXT,-,-,0,-1"});
    {
        install::Setup s = Make();
        InstallFiles(s);
        EXPECT_EQ(s.setupResult, result::kMissingOrWrite);
        // No answers are prepared, so each request fails until the third ends the run with a
        // single message.
        EXPECT_EQ(host.diskRequests.size(), 3u);
        EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::CannotLocate});
    }
    host = RecordingHost{};
    host.canAskForDisk = false;
    install::Setup s = Make();
    s.host = &host;
    InstallFiles(s);
    EXPECT_EQ(s.setupResult, result::kMissingOrWrite);
    // A host that can't ask is called once and not tried again, but the result and the message are
    // the same.
    EXPECT_EQ(host.diskRequests.size(), 1u);
    EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::CannotLocate});
}

TEST_F(CopyTest, EmptySourcesGiveEmptyFilesAndNoPerFileProgress) {
    REQUIRE_MSCOMPRESS(emptyZ, "");
    WriteFile(dir / "disk1/EMPTY.TXT", "");
    WriteFile(dir / "disk1/EMPTY.TX_", emptyZ);
    AddDisk("One", {"EMPTY.TXT,EMPTY.TXT,-,-,0,-1", "EMPTY.TX_,EMPTYZ.TXT,-,-,0,-1"});
    install::Setup s = Make();
    InstallFiles(s);
    EXPECT_EQ(s.setupResult, result::kOk);
    EXPECT_TRUE(Exists(dir / "app/EMPTY.TXT"));
    EXPECT_EQ(ReadFile(dir / "app/EMPTY.TXT"), "");
    EXPECT_TRUE(Exists(dir / "app/EMPTYZ.TXT"));
    EXPECT_EQ(ReadFile(dir / "app/EMPTYZ.TXT"), "");
    // No block is copied for a size of 0, and a percentage of it would mean dividing by zero, so
    // no bar may be drawn.
    EXPECT_TRUE(host.Bars(ProgressBar::PerFile).empty());
}

TEST_F(CopyTest, NoEntriesLeaveTheOverallBarEmpty) {
    AddDisk("One", {});
    install::Setup s = Make();
    InstallFiles(s);
    EXPECT_EQ(s.setupResult, result::kOk);
    // With a total of 0 there is nothing to divide by, yet the bar is still drawn once, at 0
    // percent.
    ASSERT_EQ(host.bars.size(), 1u);
    EXPECT_EQ(host.bars[0].percent, 0);
    EXPECT_EQ(host.bars[0].newText, "0");
}

TEST_F(CopyTest, ContainerEdges) {
    // No members, or a negative count: nothing is copied.
    WriteFile(dir / "disk1/NONE.CMB", Comb({}));
    // The count of -1 contradicts the one member that follows it. The count decides, so X.TXT must
    // not appear.
    WriteFile(dir / "disk1/NEG.cmb", Comb({{"X.TXT", "x"}}, int16_t(-1)));
    // The ending alone does not make a container, nor the signature alone.
    WriteFile(dir / "disk1/FAKE.CMB", "just a file");
    WriteFile(dir / "disk1/REAL.BIN", Comb({{"Y.TXT", "y"}}));
    AddDisk("One", {"NONE.CMB,NONE.CMB,-,-,0,-1", "NEG.cmb,NEG,-,-,0,-1", "FAKE.CMB,FAKE.CMB,-,-,0,-1",
                    "REAL.BIN,REAL.BIN,-,-,0,-1"});
    install::Setup s = Make();
    InstallFiles(s);
    EXPECT_EQ(s.setupResult, result::kOk);
    EXPECT_FALSE(Exists(dir / "app/NONE.CMB"));
    EXPECT_FALSE(Exists(dir / "app/X.TXT"));
    EXPECT_EQ(ReadFile(dir / "app/FAKE.CMB"), "just a file");
    // Without the .CMB ending the container is copied byte for byte under the name in the script.
    EXPECT_EQ(ReadFile(dir / "app/REAL.BIN"), Comb({{"Y.TXT", "y"}}));
    EXPECT_TRUE(LeftOvers().empty());
}

TEST_F(CopyTest, MemberNamesThatLeaveTheDirectoryAreRefused) {
    // Any separator is refused, a backslash included. SUB/X.TXT would stay below the destination,
    // but a member must be a plain file name.
    for (const std::string name : {"", ".", "..", "../ESCAPE", "SUB/X.TXT", "..\\X.TXT"}) {
        SCOPED_TRACE(name);
        host = RecordingHost{};
        script.disks.clear();
        // The bad name stands between two good ones: the member before it stays copied, the one
        // after it must not be reached.
        WriteFile(dir / "disk1/EVIL.CMB", Comb({{"OK.TXT", "fine"}, {name, "evil"}, {"LATE.TXT", "late"}}));
        AddDisk("One", {"EVIL.CMB,EVIL.CMB,-,-,0,-1"});
        install::Setup s = Make();
        InstallFiles(s);
        EXPECT_EQ(s.setupResult, result::kOpenFailed);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "Can't open \"" + (dir / "app/") + name + "\" for output.");
        EXPECT_EQ(ReadFile(dir / "app/OK.TXT"), "fine");
        EXPECT_FALSE(Exists(dir / "app/LATE.TXT"));
        EXPECT_FALSE(Exists(dir / "ESCAPE"));
        EXPECT_FALSE(Exists(dir / "app/SUB"));
        EXPECT_TRUE(LeftOvers().empty());
    }
}

TEST_F(CopyTest, DestinationsThatLeaveTheirDirectoryAreRefused) {
    WriteFile(dir / "disk1/A.TXT", "a");
    WriteFile(dir / "outside/victim", "keep me");
    // A path through this link contains no "..", yet it ends outside app, so comparing the text of
    // paths alone would not find it.
    fs::create_directory_symlink(dir / "outside", dir / "app/LINKED");
    struct Case {
        std::vector<std::string> dirs;
        std::string line, refused;
    };
    // The way out lies in turn in the directory's "..", the file name's "..", a linked directory,
    // a directory to be made below the link, a link inside the file name, and ".." starting from
    // the Windows directory.
    const Case cases[] = {
        {{"", "../escape"}, "A.TXT,A.TXT,-,-,1,-1", dir / "app/../escape/A.TXT"},
        {{""}, "A.TXT,../up.txt,-,-,0,-1", dir / "app/../up.txt"},
        {{"", "LINKED"}, "A.TXT,A.TXT,-,-,1,-1", dir / "app/LINKED/A.TXT"},
        {{"", "LINKED/deeper"}, "A.TXT,A.TXT,-,-,1,-1", dir / "app/LINKED/deeper/A.TXT"},
        {{""}, "A.TXT,LINKED/victim,-,-,0,-1", dir / "app/LINKED/victim"},
        {{"", "WINDOWS"}, "A.TXT,../../up.txt,-,-,1,-1", dir / "win/../../up.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " into " + c.dirs.back());
        host = RecordingHost{};
        script.disks.clear();
        script.destDirs = c.dirs;
        // The ordinary first entry must still be copied, which shows that the run gets as far as
        // the refused one.
        AddDisk("One", {"A.TXT,FIRST.TXT,-,-,0,-1", c.line});
        install::Setup s = Make();
        InstallFiles(s);
        EXPECT_EQ(s.setupResult, result::kOpenFailed);
        EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::CannotOpenOutput});
        // The message shows the path as joined from its parts, with ".." and links left
        // unresolved.
        EXPECT_EQ(host.messages[0].text, "Can't open \"" + c.refused + "\" for output.");
        EXPECT_EQ(ReadFile(dir / "app/FIRST.TXT"), "a");
    }
    EXPECT_FALSE(Exists(dir / "escape"));
    EXPECT_FALSE(Exists(dir / "up.txt"));
    EXPECT_FALSE(Exists(dir / "outside/deeper"));
    EXPECT_EQ(ReadFile(dir / "outside/victim"), "keep me");
    EXPECT_EQ(fs::directory_iterator(dir / "outside")->path().filename(), "victim");

    // A link in the last place is replaced by the copy, not written through.
    host = RecordingHost{};
    script.disks.clear();
    script.destDirs = {""};
    fs::create_symlink(dir / "outside/victim", dir / "app/B.TXT");
    AddDisk("One", {"A.TXT,B.TXT,-,-,0,-1"});
    install::Setup s = Make();
    InstallFiles(s);
    EXPECT_EQ(s.setupResult, result::kOk);
    // is_symlink looks at the link itself and doesn't follow it, so it tells a replaced link from
    // one that was written through.
    EXPECT_FALSE(fs::is_symlink(dir / "app/B.TXT"));
    EXPECT_EQ(ReadFile(dir / "app/B.TXT"), "a");
    EXPECT_EQ(ReadFile(dir / "outside/victim"), "keep me");
}

TEST_F(CopyTest, BrokenSourcesEndWithAMessageAndKeepTheOldFile) {
    const std::string big = Pattern(30000);
    REQUIRE_MSCOMPRESS(bigZ, big);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"HALF.DA_", bigZ.substr(0, bigZ.size() / 2)},             // compressed data cut short
        {"HEAD.DA_", bigZ.substr(0, 10)},                          // header cut short
        {"SHORT.CMB", Comb({{"M.TXT", "member"}}).substr(0, 24)},  // member longer than the file
        {"STUB.CMB", std::string("COMB", 4)},                      // no member count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = RecordingHost{};
        script.disks.clear();
        WriteFile(dir / ("disk1/" + std::string(c.name)), c.bytes);
        WriteFile(dir / "app/OUT.DAT", "old contents");
        AddDisk("One", {std::string(c.name) + ",OUT.DAT,-,-,0,-1"});
        install::Setup s = Make();
        InstallFiles(s);
        EXPECT_EQ(s.setupResult, result::kOpenFailed);
        EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::CannotOpenInput});
        EXPECT_EQ(host.messages[0].text, "Can't open \"" + (dir / "disk1/") + c.name + "\" for input.");
        EXPECT_EQ(host.messages[0].caption, "Demo - Install");
        // The old contents can survive only if the destination stays untouched until the source
        // has been read to its end.
        EXPECT_EQ(ReadFile(dir / "app/OUT.DAT"), "old contents");
        EXPECT_TRUE(LeftOvers().empty());
    }
}

TEST_F(CopyTest, UnopenableSourceAndUncreatableDestination) {
    fs::create_directories(dir / "disk1/ADIR");
    // Opening a pipe for reading waits until someone opens it for writing, so a setup that simply
    // opened it would hang the test.
    ASSERT_EQ(::mkfifo((dir / "disk1/PIPE").c_str(), 0600), 0);  // would block a reader
    WriteFile(dir / "disk1/A.TXT", "a");
    // BLOCK is a file, so the directory needed for BLOCK/A.TXT can't be created.
    WriteFile(dir / "app/BLOCK", "a file where a directory should be");
    struct Case {
        std::string line, path;
        MessageId id;
        const char* suffix;
    };
    const Case cases[] = {
        {"ADIR,ADIR,-,-,0,-1", dir / "disk1/ADIR", MessageId::CannotOpenInput, "\" for input."},
        {"PIPE,PIPE,-,-,0,-1", dir / "disk1/PIPE", MessageId::CannotOpenInput, "\" for input."},
        {"A.TXT,BLOCK/A.TXT,-,-,0,-1", dir / "app/BLOCK/A.TXT", MessageId::CannotOpenOutput,
         "\" for output."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host = RecordingHost{};
        script.disks.clear();
        AddDisk("One", {c.line});
        install::Setup s = Make();
        InstallFiles(s);
        EXPECT_EQ(s.setupResult, result::kOpenFailed);
        EXPECT_EQ(host.Ids(), std::vector<MessageId>{c.id});
        EXPECT_EQ(host.messages[0].text, "Can't open \"" + c.path + c.suffix);
    }
}

TEST_F(CopyTest, WriteErrorEndsTheCopy) {
    WriteFile(dir / "disk1/BIG.DAT", Pattern(40000));
    AddDisk("One", {"BIG.DAT,BIG.DAT,-,-,0,-1"});
    install::Setup s = Make();
    // A file size limit makes the destination refuse its second block.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 10000 lies between one block of 8192 and two of 16384, so the first is written whole and the
    // second fails. Only the soft limit is lowered, which lets the process raise it again
    // afterwards.
    small.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so it is lifted directly after the run, before the
    // checks and their output.
    InstallFiles(s);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // A failed write shares its result code with a missing file; only the message tells them
    // apart.
    EXPECT_EQ(s.setupResult, result::kMissingOrWrite);
    EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::WriteError});
    EXPECT_EQ(host.messages[0].text, "Error writing file \"" + (dir / "app/BIG.DAT") + "\".");
    EXPECT_FALSE(Exists(dir / "app/BIG.DAT"));
    EXPECT_TRUE(LeftOvers().empty());
}

TEST_F(CopyTest, QuitBetweenBlocksAsksAndStopsAfterTheBlock) {
    // 30000 bytes take four blocks of 8192, so a quit at the second pump comes while the file is
    // still being copied.
    WriteFile(dir / "disk1/BIG.DAT", Pattern(30000));
    WriteFile(dir / "disk1/NEXT.DAT", "next");
    WriteFile(dir / "app/BIG.DAT", "old");
    AddDisk("One", {"BIG.DAT,BIG.DAT,-,-,0,-1", "NEXT.DAT,NEXT.DAT,-,-,0,-1"});
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        host = RecordingHost{};
        host.quitAtPump = 2;
        // The first round answers no and must finish as if nothing had happened; the second
        // answers yes and must stop.
        host.answers[MessageId::ConfirmAbort] = confirm;
        install::Setup s = Make();
        InstallFiles(s);
        ASSERT_FALSE(host.messages.empty());
        EXPECT_EQ(host.messages[0].caption, "Install");
        EXPECT_EQ(host.messages[0].text, "Are you sure you want to abort the installation?");
        if (confirm) {
            EXPECT_EQ(s.setupResult, result::kAborted);
            EXPECT_EQ(host.pumps, 2);  // nothing after the block in progress
            // Part of the new file had been copied by then, but the old one stays in place.
            EXPECT_EQ(ReadFile(dir / "app/BIG.DAT"), "old");
            EXPECT_FALSE(Exists(dir / "app/NEXT.DAT"));
        } else {
            EXPECT_EQ(s.setupResult, result::kOk);
            EXPECT_EQ(ReadFile(dir / "app/BIG.DAT"), Pattern(30000));
            EXPECT_EQ(ReadFile(dir / "app/NEXT.DAT"), "next");
            // The refused abort left both files copied. They are put back as they were, or the
            // next round couldn't show that nothing was installed.
            fs::remove(dir / "app/NEXT.DAT");
            WriteFile(dir / "app/BIG.DAT", "old");
        }
    }
}
