// The install program run unattended from start to end, in a temporary home.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "install/core/readable_text.h"
#include "setup_fixtures.h"

using namespace setup_test;

#ifndef PIXLOOM_INSTALL
// Lets the file compile when the build names no program. SetUp sees the empty path and skips the
// tests.
#define PIXLOOM_INSTALL ""
#endif

namespace {

struct Outcome {
    // Stays -1 when the program was ended by a signal instead of exiting, so it cannot be mistaken
    // for an exit code.
    int status = -1;
    std::string out, err;
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Where the sequence ran, this is the SetupResult line. Empty error output gives an empty
    // string.
    std::string lastErrLine() const {
        const auto lines = errLines();
        return lines.empty() ? "" : lines.back();
    }
};

class UnattendedTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(PIXLOOM_INSTALL).empty()) GTEST_SKIP() << "the install program was not built";
        // These are the folders that Run() names in the environment of the program.
        for (const char* d : {"home", "data", "config", "runtime"}) fs::create_directories(dir / d);
    }

    // Runs install in cwd with its home and XDG folders in base (the test's folder by
    // default).
    Outcome Run(const std::vector<std::string>& args, const std::string& cwd, const TempDir* base = nullptr,
                const std::vector<std::string>& moreEnv = {}) {
        // A test that starts several independent runs passes its own folder, so their homes and
        // output files stay apart.
        const TempDir& home = base ? *base : dir;
        std::vector<std::string> words = {PIXLOOM_INSTALL};
        words.insert(words.end(), args.begin(), args.end());
        // This is the whole environment of the child, not an addition to the test's own. A DISPLAY
        // of the desktop does not get through unless moreEnv names it.
        std::vector<std::string> env = {
            "HOME=" + (home / "home"), "XDG_DATA_HOME=" + (home / "data"),
            "XDG_CONFIG_HOME=" + (home / "config"), "XDG_RUNTIME_DIR=" + (home / "runtime"),
            std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
        env.insert(env.end(), moreEnv.begin(), moreEnv.end());
        // The pointers lead into the strings of words and env, so both lists must be complete
        // before this point: growing them later could move the strings.
        std::vector<char*> argv, envp;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        // Built before the fork, so the child needs no memory allocation and makes plain system
        // calls only.
        const std::string outPath = home / "stdout", errPath = home / "stderr";
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            // Codes 125 and 126 mark a child that never became the setup. They differ from the 0,
            // 1, 2 and 143 that the tests expect of the program itself.
            if (::chdir(cwd.c_str()) != 0) _exit(125);
            ::execve(argv[0], argv.data(), envp.data());
            _exit(126);
        }
        Outcome r;
        int status = 0;
        // Called before waitpid, so the pid still belongs to this child even if it has already
        // ended, and a signal sent to it cannot hit another process.
        if (whileRunning) whileRunning(pid);
        ::waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadFile(outPath);
        r.err = ReadFile(errPath);
        return r;
    }

    // Disk set: everything on one folder but DISK2.TXT, which is on the second disk.
    void BuildDisks(bool secondDiskMerged) {
        // 20000 bytes fill two blocks of 8192 and part of a third, so unpacking has to carry on
        // across block borders.
        const std::string big = Pattern(20000);
        const auto bigZ = Compressed(big);
        // 23 bytes, above the minimum of 16 that Compressed() demands of its input.
        const auto memberZ = Compressed("member two, compressed\n");
        ASSERT_TRUE(bigZ && memberZ);
        bigContents = big;
        WriteFile(dir / "disk1/TOOL.EXE", "#!/bin/sh\necho tool\n");
        ::chmod((dir / "disk1/TOOL.EXE").c_str(), 0755);
        WriteFile(dir / "disk1/README.TXT", "read me\n");
        WriteFile(dir / "disk1/BIG.DA_", *bigZ);
        // One member is stored plain and one compressed, so both ways out of a container are
        // covered. The members' own names become the installed names.
        WriteFile(dir / "disk1/PACK.CMB", Comb({{"MEMBER1.TXT", "member one\n"}, {"MEMBER2.TXT", *memberZ}}));
        WriteFile(dir / "disk1/SHARED.DLL", "shared");
        WriteFile(dir / "disk1/EXTRA.TXT", "extra");
        WriteFile(dir / "disk1/SKIP.TXT", "skip");
        // Merged, the file of the second disk lies beside the others and is found without a disk
        // change. Otherwise it is in a folder the program is not told about.
        WriteFile(dir / (secondDiskMerged ? "disk1/DISK2.TXT" : "disk2/DISK2.TXT"), "disk two");
        // DIR00 is empty and so means the chosen destination, DIR01 is a folder inside it, and
        // DIR02 stands for the Windows directory. Option 0 starts off and option 1 on; FILE05
        // depends on the first, FILE06 on the second. A dash for title and command means no
        // program item.
        const std::string script =
            "[Application]\nAPPNAME=Sample App\nPROGMAN=Sample Tools\n"
            "[Text]\nREADME=README.TXT\nREADER=less\n"
            "[Require]\nRES=1\n"
            "[DestDirs]\nCOUNT=3\nDIR00=\nDIR01=DATA\nDIR02=WINDOWS\n"
            "[Options]\nCOUNT=2\nOPTION00=Extras\nOPT00=0\nOPTION01=Skipped\nOPT01=1\n"
            "[Disks]\nCOUNT=2\nDISK00=Program\nDISK01=Data\n"
            "[Files00]\nCOUNT=7\n"
            "FILE00=TOOL.EXE,TOOL.EXE,Tool,TOOL.EXE,0,-1\n"
            "FILE01=README.TXT,README.TXT,Read me,less README.TXT,0,-1\n"
            "FILE02=BIG.DA_,BIG.DAT,-,-,1,-1\n"
            "FILE03=PACK.CMB,PACK.CMB,-,-,1,-1\n"
            "FILE04=SHARED.DLL,SHARED.DLL,-,-,2,-1\n"
            "FILE05=EXTRA.TXT,EXTRA.TXT,-,-,0,0\n"
            "FILE06=SKIP.TXT,SKIP.TXT,-,-,0,1\n"
            "[Files01]\nCOUNT=1\nFILE00=DISK2.TXT,DISK2.TXT,-,-,0,-1\n";
        // The program reads the scrambled form. With 0x1234 the file begins with the bytes 0x34
        // and 0x12, and the first character, '[' (0x5B), is stored as 0x5B XOR 0x34 = 0x6F.
        WriteFile(dir / "disk1/install.ins", Scramble(script, 0x1234));
    }

    TempDir dir;
    std::string bigContents;
    std::function<void(pid_t)> whileRunning;  // called with the running setup's pid
};

}  // namespace

TEST_F(UnattendedTest, InstallsTheDiskSetAndMakesTheMenu) {
    if (FindProgram("mscompress").empty()) GTEST_SKIP() << "Debian's mscompress is not installed";
    BuildDisks(true);
    fs::create_directories(dir / "home/app");  // exists: answered "install anyway"
    // Both spellings of --option are used, and both turn the script's own setting round: EXTRA.TXT
    // must now arrive and SKIP.TXT must not.
    const Outcome r = Run({"--unattended", "--to", dir / "home/app", "--option", "0=on", "--option=1=off",
                           "--windows-dir", dir / "windows"},
                          dir / "disk1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.lastErrLine(), "SetupResult 0");
    const std::string app = dir / "home/app/";
    // Standard output carries the Program Manager commands and nothing else, while messages go to
    // stderr. TOOL.EXE is an installed file and gets its full path; less is not and stays as
    // written.
    EXPECT_EQ(r.out,
              "[CreateGroup(\"Sample Tools\")]\n"
              "[AddItem(" +
                  app + "TOOL.EXE,Tool,,,20,0," + app +
                  ")]\n"
                  "[AddItem(less README.TXT,Read me,,,100,0," +
                  app + ")]\n");
    EXPECT_NE(r.err.find("Sample App - Paths: \"" + (dir / "home/app") + "\" already exists."),
              std::string::npos);
    // A requirement that was not tested is reported and does not stop the installation.
    EXPECT_NE(r.err.find("Notice: The RES requirement was not tested"), std::string::npos);
    EXPECT_NE(
        r.err.find("Sample App - Install: \"Sample App\" has been successfully installed on your system"),
        std::string::npos);
    EXPECT_NE(r.err.find("Sample App - Install: Would you like to read \"README.TXT\"?"), std::string::npos);

    EXPECT_EQ(ReadFile(app + "TOOL.EXE"), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(::access((app + "TOOL.EXE").c_str(), X_OK), 0);
    EXPECT_EQ(ReadFile(app + "README.TXT"), "read me\n");
    EXPECT_EQ(ReadFile(app + "DATA/BIG.DAT"), bigContents);
    EXPECT_EQ(ReadFile(app + "DATA/MEMBER1.TXT"), "member one\n");
    EXPECT_EQ(ReadFile(app + "DATA/MEMBER2.TXT"), "member two, compressed\n");
    // A container is unpacked in place of being copied, so its own name must not appear.
    EXPECT_FALSE(Exists(app + "DATA/PACK.CMB"));
    EXPECT_EQ(ReadFile(dir / "windows/SHARED.DLL"), "shared");
    EXPECT_EQ(ReadFile(app + "EXTRA.TXT"), "extra");
    EXPECT_FALSE(Exists(app + "SKIP.TXT"));
    EXPECT_EQ(ReadFile(app + "DISK2.TXT"), "disk two");
    EXPECT_FALSE(Exists(dir / "windows/qztemp.ini"));
    EXPECT_FALSE(Exists(dir / "windows/tmp0000.lz"));

    // Two of the files have a title and a command, TOOL.EXE and README.TXT, so two launchers are
    // due. The comparison adds 1 or 0 for each entry.
    int launchers = 0;
    for (const auto& e : fs::directory_iterator(dir / "data/applications"))
        launchers += e.path().extension() == ".desktop";
    EXPECT_EQ(launchers, 2);
    // is_empty throws when the folder does not exist, so a menu folder that was never made fails
    // the test as well.
    EXPECT_FALSE(fs::is_empty(dir / "config/menus/applications-merged"));
    EXPECT_FALSE(fs::is_empty(dir / "data/desktop-directories"));
}

// A disk copied from old media may hold its names in another case than the script
// writes them: INSTALL.INS for install.ins, tool.exe for TOOL.EXE. Such names are found;
// what is written keeps the script's names.
TEST_F(UnattendedTest, FindsDiskFilesWhateverTheirCase) {
    if (FindProgram("mscompress").empty()) GTEST_SKIP() << "Debian's mscompress is not installed";
    BuildDisks(true);
    // The names are collected in a vector before the first rename, because changing a folder while
    // iterating over it may skip entries or return them twice.
    for (const auto& e : std::vector<fs::path>(fs::directory_iterator(dir / "disk1"), {})) {
        std::string name = e.filename().string();
        // The script's name is already in small letters, so it is raised to capitals while the
        // others are lowered. That way each name with letters differs from what the program looks
        // for.
        const bool script = name == "install.ins";
        for (char& c : name) c = static_cast<char>(script ? std::toupper(c) : std::tolower(c));
        fs::rename(e, e.parent_path() / name);
    }
    ASSERT_TRUE(Exists(dir / "disk1/INSTALL.INS"));
    ASSERT_TRUE(Exists(dir / "disk1/tool.exe"));
    const Outcome r =
        Run({"--unattended", "--to", dir / "home/app", "--windows-dir", dir / "windows"}, dir / "disk1");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string app = dir / "home/app/";
    EXPECT_EQ(ReadFile(app + "TOOL.EXE"), "#!/bin/sh\necho tool\n");
    EXPECT_EQ(ReadFile(app + "DATA/BIG.DAT"), bigContents);
    EXPECT_EQ(ReadFile(app + "DATA/MEMBER1.TXT"), "member one\n");
    EXPECT_EQ(ReadFile(dir / "windows/SHARED.DLL"), "shared");
}

TEST_F(UnattendedTest, FileOnALaterDiskCannotBeAskedFor) {
    if (FindProgram("mscompress").empty()) GTEST_SKIP() << "Debian's mscompress is not installed";
    BuildDisks(false);
    // Relative directories are taken from where the command was given.
    const Outcome r = Run({"--unattended", "--from", "disk1", "--to", "home/app"}, dir.path());
    // Status 1 says that the installation failed; the exact reason is in the SetupResult line.
    EXPECT_EQ(r.status, 1);
    const auto lines = r.errLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(r.lastErrLine(), "SetupResult 2");
    // The message shows the full path although --from was given as a relative one.
    EXPECT_NE(r.err.find("File Error: Can't locate \"DISK2.TXT\"\n\nThis file should be in the \"" +
                         (dir / "disk1/") + "\" directory, but couldn't be located."),
              std::string::npos);
    // Disks are counted from 1 for the user: index 1 becomes #2, and the name in brackets comes
    // from DISK01.
    EXPECT_NE(r.err.find("Enter Disk #2 (Data)"), std::string::npos);
    EXPECT_NE(r.err.find("Install Error: WARNING!\n\n\"Sample App\" was not installed correctly."),
              std::string::npos);
    EXPECT_TRUE(r.out.empty());  // no group after a failure
    // What was copied before stays, the Windows directory in its default place.
    EXPECT_EQ(ReadFile(dir / "home/app/TOOL.EXE"), "#!/bin/sh\necho tool\n");
    // Without --windows-dir the folder lies under XDG_DATA_HOME.
    EXPECT_EQ(ReadFile(dir / "data/install/windows/SHARED.DLL"), "shared");
    EXPECT_FALSE(Exists(dir / "home/app/EXTRA.TXT"));  // option 0 kept its script state: off
    // Option 1 is on in the script and no --option changes it, so this file arrives, the reverse
    // of the full installation above.
    EXPECT_TRUE(Exists(dir / "home/app/SKIP.TXT"));
}

TEST_F(UnattendedTest, StartUpFailures) {
    fs::create_directories(dir / "empty");
    Outcome r = Run({"--unattended"}, dir / "empty");
    EXPECT_EQ(r.status, 1);
    // Failures before the sequence starts give this one line and no SetupResult, hence the
    // comparison of the whole text.
    EXPECT_EQ(r.err, "Installer: Can't locate 'install.ins' - Aborting installation.\n");

    WriteFile(dir / "huge/install.ins", "");
    // Extends the empty file to 268,435,456 bytes without writing them, so the test stays quick.
    // The size alone must cause the refusal.
    fs::resize_file(dir / "huge/install.ins", uintmax_t{256} << 20);
    r = Run({"--unattended", "--to", dir / "app"}, dir / "huge");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Installer: Not enough memory to load installation\n");

    WriteFile(dir / "disk/install.ins", Scramble("[Application]\nAPPNAME=X\n", 3));
    // The same path the program derives from XDG_RUNTIME_DIR. The test holds the lock on its own
    // open file, so the program's attempt conflicts with it as with another running setup.
    const int fd = ::open((dir / "runtime/install.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    r = Run({"--unattended", "--to", dir / "app"}, dir / "disk");
    ::close(fd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Installer: Installer already running\n");
    // The lock is checked before anything is created, so the destination must not exist.
    EXPECT_FALSE(Exists(dir / "app"));

    // No destination at all: the Paths check fails and nobody can type another.
    r = Run({"--unattended"}, dir / "disk");
    EXPECT_EQ(r.status, 1);
    // The Paths message carries the application name, the closing warning a fixed caption. Unlike
    // the failures above, this one happens inside the sequence and so ends with a SetupResult.
    EXPECT_EQ(r.err,
              "X - Paths: Invalid directory length\n"
              "Install Error: WARNING!\n\n\"X\" was not installed correctly.\n"
              "SetupResult 2000\n");
}

TEST_F(UnattendedTest, WrongCommandLines) {
    // The script itself is in order and has two options, so what is refused below is the command
    // line.
    WriteFile(dir / "disk/install.ins", Scramble("[Options]\nCOUNT=2\n", 3));
    const std::vector<std::vector<std::string>> cases = {
        {},  // the window, with no display to show it on
        {"--to", dir / "app"},
        {"--unattended", "--bogus"},
        {"--unattended", "--to"},
        {"--unattended", "--option", "x=on"},
        {"--unattended", "--option", "0=maybe"},
        {"--unattended", "--option", "2=on"},  // the script has options 0 and 1
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome r = Run(args, dir / "disk");
        // Status 2 is kept apart from the 1 of an installation that was tried and failed.
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.empty());
        // A SetupResult line would mean that the sequence had been started.
        EXPECT_EQ(r.err.find("SetupResult"), std::string::npos);
    }
    EXPECT_FALSE(Exists(dir / "app"));

    // The window on a display that cannot be reached: said so as for none, not a crash.
    const Outcome r = Run({}, dir / "disk", nullptr, {"DISPLAY=:9999"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("install: the display :9999 cannot be opened"), std::string::npos) << r.err;

    // The version, named as the program was run, without a window or a script.
    for (const char* option : {"--version", "-V"}) {
        const Outcome v = Run({option}, dir / "disk");
        EXPECT_EQ(v.status, 0);
        // The name is the last part of the program's path, so a renamed build still matches.
        EXPECT_EQ(v.out, fs::path(PIXLOOM_INSTALL).filename().string() + " " PIXLOOM_VERSION_TEXT "\n");
    }
}

namespace {

// One crafted disk set: the script of its first disk and what else lies there.
struct HostileDisk {
    const char* what;
    // Only the first "@D@" in the text is replaced.
    std::string script;  // plain text, scrambled when written; "@D@" stands for the test's folder
    // Runs when the folders and outside/secret exist, so a link made here has a real target and
    // its refusal is not just that of a missing file.
    std::function<void(const TempDir&)> build;
    int status;
    std::string setupResult;        // the last line on stderr
    std::vector<std::string> said;  // texts that must appear on stderr or stdout
    bool toFromScript = false;      // no --to: DIR00 is the destination
};

// Puts together a script with one disk and no options. The caller's texts must bring their own
// COUNT lines.
std::string Script(const std::string& dirs, const std::string& files,
                   const std::string& app = "[Application]\nAPPNAME=Demo\nPROGMAN=Demo\n") {
    return app + "[DestDirs]\n" + dirs + "[Disks]\nCOUNT=1\n[Files00]\n" + files;
}

// Every byte a terminal would act on is escaped, whatever the disk held.
void ExpectTerminalSafe(const std::string& out) {
    // The cast is needed where char is signed: a byte such as 0xC3 would be negative there and
    // fail the comparison, although it is a valid part of UTF-8 text.
    for (const char c : out)
        EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << out;
    EXPECT_TRUE(install::IsUtf8(out)) << out;
}

}  // namespace

TEST_F(UnattendedTest, HostileDiskSets) {
    const std::string secret = "top secret\n";
    // The cases fall into three groups. A source reached through a link or a climbing path ends
    // with result 3, and a name too long to use refuses the whole script with 2003. What can be
    // shown or left out does no harm and ends with 0: odd bytes are escaped, a name of 45 letters
    // is cut to 39, an item without a command is skipped.
    const std::vector<HostileDisk> cases = {
        {"names with control characters and Latin-1 bytes",
         Script("COUNT=1\n",
                "COUNT=2\nFILE00=TOOL.EXE,TOOL.EXE,Caf\xE9\x1B]0;owned\x07,TOOL.EXE,0,-1\n"
                "FILE01=A.TXT,A.TXT,Notes \xC3\xA9t\xC3\xA9,less A.TXT\x1B[2J,0,-1\n",
                "[Application]\nAPPNAME=Demo\x1B[31m\nPROGMAN=Gr\xFC\x9Bpe\n"),
         [](const TempDir& d) {
             // The lone byte 0xE9 is not valid UTF-8 and is shown as \xE9, and the escape
             // character as \x1B. The properly encoded letters of the second title pass unchanged.
             WriteFile(d / "disk1/TOOL.EXE", "tool");
             WriteFile(d / "disk1/A.TXT", "a");
         },
         0,
         "SetupResult 0",
         {"[CreateGroup(\"Gr\\xFC\\x9Bpe\")]", ",Caf\\xE9\\x1B]0;owned\\x07,,,20,0,",
          "[AddItem(less A.TXT\\x1B[2J,Notes \xC3\xA9t\xC3\xA9,,,100,0,",
          "Demo\\x1B[31m - Install: \"Demo\\x1B[31m\" has been successfully installed"}},
        {"a linked source file",
         Script("COUNT=1\n", "COUNT=2\nFILE00=A.TXT,A.TXT,-,-,0,-1\nFILE01=NOTES.TXT,NOTES.TXT,-,-,0,-1\n"),
         [](const TempDir& d) {
             WriteFile(d / "disk1/A.TXT", "a");
             // A.TXT is an ordinary file before it, so the refusal concerns the link and not the
             // disk as a whole.
             fs::create_symlink(d / "outside/secret", d / "disk1/NOTES.TXT");
         },
         1,
         "SetupResult 3",
         {"Demo - Install: Can't open \"@D@/disk1/NOTES.TXT\" for input."}},
        {"a linked container",
         Script("COUNT=1\n", "COUNT=1\nFILE00=PACK.CMB,PACK.CMB,-,-,0,-1\n"),
         [&](const TempDir& d) {
             WriteFile(d / "outside/pack.cmb", Comb({{"SECRET.TXT", secret}}));
             // The container behind the link is well formed, so its contents give no reason to
             // refuse it.
             fs::create_symlink(d / "outside/pack.cmb", d / "disk1/PACK.CMB");
         },
         1,
         "SetupResult 3",
         {"Can't open \"@D@/disk1/PACK.CMB\" for input."}},
        {"a linked file inside FILES/",
         Script("COUNT=1\n", "COUNT=1\nFILE00=A.TXT,A.TXT,-,-,0,-1\n"),
         [](const TempDir& d) {
             fs::create_directories(d / "disk1/FILES");
             // The disk has no A.TXT at its top, so the search goes on to FILES/, where the same
             // rule on links must hold.
             fs::create_symlink(d / "outside/secret", d / "disk1/FILES/A.TXT");
         },
         1,
         "SetupResult 3",
         {"Can't open \"@D@/disk1/FILES/A.TXT\" for input."}},
        {"FILES/ leading out of the disk",
         Script("COUNT=1\n", "COUNT=1\nFILE00=secret,A.TXT,-,-,0,-1\n"),
         [](const TempDir& d) { fs::create_directory_symlink(d / "outside", d / "disk1/FILES"); },
         1,
         "SetupResult 3",
         {"Can't open \"@D@/disk1/FILES/secret\" for input."}},
        {"a mirrored directory leading out of the disk",
         Script("COUNT=2\nDIR01=DATA\n", "COUNT=1\nFILE00=secret,A.TXT,-,-,1,-1\n"),
         [](const TempDir& d) { fs::create_directory_symlink(d / "outside", d / "disk1/DATA"); },
         1,
         "SetupResult 3",
         {"Can't open \"@D@/disk1/DATA/secret\" for input."}},
        {"a source name that climbs out",
         Script("COUNT=1\n", "COUNT=1\nFILE00=../outside/s,A.TXT,-,-,0,-1\n"),
         [&](const TempDir& d) { WriteFile(d / "outside/s", secret); },
         1,
         "SetupResult 3",
         {"Can't open \"@D@/disk1/../outside/s\" for input."}},
        {"an over-long DIR00",
         Script("COUNT=1\nDIR00=@D@/home/" + std::string(150, 'x') + "\n",
                "COUNT=1\nFILE00=A.TXT,A.TXT,-,-,0,-1\n"),
         [](const TempDir& d) { WriteFile(d / "disk1/A.TXT", "a"); },
         1,
         "SetupResult 2003",
         {"Demo - Install: The installation script cannot be used: DIR00 in [DestDirs] is longer than 127 "
          "characters.",
          "Install Error: WARNING!\n\n\"Demo\" was not installed correctly."},
         true},
        {"an over-long destination name",
         Script("COUNT=1\n",
                "COUNT=2\nFILE00=A.TXT,A.TXT,-,-,0,-1\nFILE01=B.TXT,VERY-LONG-NAME.TXT,-,-,0,-1\n"),
         [](const TempDir& d) {
             // This file would be fine on its own. The second destination name has 18 characters
             // where 15 are allowed, and that must stop the first one from being copied too.
             WriteFile(d / "disk1/A.TXT", "a");
             WriteFile(d / "disk1/B.TXT", "b");
         },
         1,
         "SetupResult 2003",
         {"The installation script cannot be used: DestName of FILE01 in [Files00] is longer than 15 "
          "characters."}},
        {"an over-long application name",
         Script("COUNT=1\n", "COUNT=1\nFILE00=A.TXT,A.TXT,-,-,0,-1\n",
                "[Application]\nAPPNAME=" + std::string(45, 'N') + "\n"),
         [](const TempDir& d) { WriteFile(d / "disk1/A.TXT", "a"); },
         0,
         "SetupResult 0",
         {"Notice: APPNAME in [Application] of the installation script is longer than 39 characters; it is "
          "shown cut.",
          std::string(39, 'N') + " - Install: \"" + std::string(39, 'N') + "\" has been successfully"}},
        {"an empty command",
         Script("COUNT=1\n",
                "COUNT=2\nFILE00=A.TXT,A.TXT,Empty,-,0,-1\nFILE01=B.TXT,B.TXT,Fine,less B.TXT,0,-1\n"),
         [](const TempDir& d) {
             WriteFile(d / "disk1/A.TXT", "a");
             // The item before it is dropped for want of a command, so this one takes the first
             // position, 20,0.
             WriteFile(d / "disk1/B.TXT", "b");
         },
         0,
         "SetupResult 0",
         {"Demo - Install: The program item \"Empty\" was not created: it has no command.",
          "[AddItem(less B.TXT,Fine,,,20,0,"}},
    };
    for (const HostileDisk& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        for (const char* sub : {"home", "data", "config", "runtime", "outside", "disk1"})
            fs::create_directories(d / sub);
        WriteFile(d / "outside/secret", secret);
        c.build(d);
        std::string script = c.script;
        // The folder's name is not known until the case runs, so it is filled in here, and in the
        // expected texts further down.
        if (const size_t at = script.find("@D@"); at != std::string::npos) script.replace(at, 3, d.path());
        WriteFile(d / "disk1/install.ins", Scramble(script, 77));
        std::vector<std::string> args = {"--unattended", "--windows-dir", d / "windows"};
        if (!c.toFromScript) args.insert(args.end(), {"--to", d / "home/app"});
        const Outcome r = Run(args, d / "disk1", &d);
        // A refused script installs nothing at all.
        if (c.setupResult == "SetupResult 2003") {
            // Not even the destination folder may have been made.
            EXPECT_TRUE(fs::is_empty(d / "home"));
        }
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.lastErrLine(), c.setupResult) << r.err;
        for (std::string text : c.said) {
            if (const size_t at = text.find("@D@"); at != std::string::npos) text.replace(at, 3, d.path());
            // Both streams are searched together, because the commands are on stdout and the
            // messages on stderr.
            EXPECT_NE((r.err + r.out).find(text), std::string::npos) << text << "\n" << r.err << r.out;
        }
        ExpectTerminalSafe(r.out);
        ExpectTerminalSafe(r.err);
        // Nothing lands outside the destination, the menu folders and the Windows
        // directory, and the secret is nowhere but where it was.
        for (const auto& e : fs::recursive_directory_iterator(d.path())) {
            const std::string path = e.path().string();
            const bool allowed = path.rfind(d / "disk1", 0) == 0 || path.rfind(d / "home", 0) == 0 ||
                                 path.rfind(d / "data", 0) == 0 || path.rfind(d / "config", 0) == 0 ||
                                 path.rfind(d / "windows", 0) == 0 || path.rfind(d / "runtime", 0) == 0 ||
                                 path.rfind(d / "outside", 0) == 0 || path == d / "stdout" ||
                                 path == d / "stderr";
            EXPECT_TRUE(allowed) << path;
            // is_regular_file follows links, so a link on the disk that leads to the secret would
            // count as a file holding it; the last condition leaves such links out. Linked folders
            // are not entered by the iterator.
            if (e.is_regular_file() && path.rfind(d / "outside", 0) != 0 && !fs::is_symlink(e.path())) {
                EXPECT_NE(ReadFile(path), secret) << path;
            }
        }
        // A run that failed before the group was made has no launchers to check.
        if (!fs::exists(d / "data/applications")) continue;
        // The validator is optional; without it the UTF-8 check still runs on every file below.
        const std::string validator = FindProgram("desktop-file-validate");
        for (const auto& e : fs::recursive_directory_iterator(d / "data")) {
            if (!e.is_regular_file()) continue;
            const std::string bytes = ReadFile(e.path().string());
            EXPECT_TRUE(install::IsUtf8(bytes)) << e.path();
            if (!validator.empty()) {
                EXPECT_EQ(
                    std::system(("'" + validator + "' '" + e.path().string() + "' >/dev/null 2>&1").c_str()),
                    0)
                    << bytes;
            }
        }
    }
}

// Whatever the disk's files allow and whatever the umask, installed files are writable
// by their owner only: 0755 for what was executable on the disk, 0644 for the rest.
TEST_F(UnattendedTest, InstalledFilesGetTheUsualModes) {
    WriteFile(dir / "disk1/RUN.SH", "#!/bin/sh\n");
    // The file belongs to DIR01, so it may lie in a folder of that name on the disk.
    WriteFile(dir / "disk1/DATA/OPEN.TXT", "open to all");
    WriteFile(dir / "disk1/DATA/PACK.CMB", Comb({{"MEMBER.TXT", "member"}}));
    ::chmod((dir / "disk1/RUN.SH").c_str(), 0777);
    ::chmod((dir / "disk1/DATA/OPEN.TXT").c_str(), 0666);
    WriteFile(dir / "disk1/install.ins",
              Scramble("[DestDirs]\nCOUNT=2\nDIR01=DATA\n[Disks]\nCOUNT=1\n[Files00]\nCOUNT=3\n"
                       "FILE00=RUN.SH,RUN.SH,-,-,0,-1\nFILE01=OPEN.TXT,OPEN.TXT,-,-,1,-1\n"
                       "FILE02=PACK.CMB,PACK.CMB,-,-,1,-1\n",
                       1));
    // Made by the test, so its mode says nothing about the setup. DATA is left for the program to
    // create and is checked below.
    fs::create_directories(dir / "home/app");
    // The child inherits this mask. A usual 022 would itself turn 0777 into 0755 and 0666 into
    // 0644, and the test would pass even if the program just copied the modes.
    const mode_t old = ::umask(0);
    const Outcome r =
        Run({"--unattended", "--to", dir / "home/app", "--windows-dir", dir / "windows"}, dir / "disk1");
    ::umask(old);
    ASSERT_EQ(r.status, 0) << r.err;
    auto mode = [&](const std::string& rel) {
        struct stat st {};
        ::stat((dir / ("home/app/" + rel)).c_str(), &st);
        // Drops the file type and keeps the permission bits along with set-user-ID, set-group-ID
        // and sticky, so none of those may be set either.
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode("RUN.SH"), 0755u);
    EXPECT_EQ(mode("DATA/OPEN.TXT"), 0644u);
    // A member brings no permissions of its own from the container and gets those of an ordinary
    // file.
    EXPECT_EQ(mode("DATA/MEMBER.TXT"), 0644u);
    EXPECT_EQ(mode("DATA"), 0755u);
}

// A render farm or a service manager stops the setup with SIGTERM: taken as Ctrl-C is,
// as the Installing dialog's Quit, with status 143 and no part-written file left; the
// file copied before stays whole.
TEST_F(UnattendedTest, SigtermDuringTheCopyQuitsAndLeavesNoPartWrittenFile) {
    WriteFile(dir / "disk1/FIRST.TXT", "first");
    // 209,715,200 bytes, so that the copy lasts long enough to be caught half-way.
    WriteFile(dir / "disk1/BIG.DAT", std::string(200u << 20, 'b'));
    WriteFile(dir / "disk1/install.ins",
              Scramble("[Disks]\nCOUNT=1\n[Files00]\nCOUNT=2\nFILE00=FIRST.TXT,FIRST.TXT,-,-,0,-1\n"
                       "FILE01=BIG.DAT,BIG.DAT,-,-,0,-1\n",
                       1));
    const fs::path app = dir / "home/app";
    fs::create_directories(app);
    bool seen = false;
    whileRunning = [&](pid_t pid) {
        // Bounds the wait if no part-written file ever shows up. The signal is then sent all the
        // same, and the check after the run reports the miss.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            // Files are copied in script order, and FIRST.TXT has its final name once it is
            // complete.
            if (Exists(app / "FIRST.TXT"))  // then the part is BIG.DAT's
                for (const auto& e : fs::directory_iterator(app, ec))
                    seen = seen || e.path().filename().string().find(".install-part") != std::string::npos;
            // A short pause, so that the time in which the part-written file exists is not slept
            // through.
            if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(pid, SIGTERM);
    };
    const Outcome r = Run({"--unattended", "--to", app, "--windows-dir", dir / "windows"}, dir / "disk1");
    // Without this, a signal that came too early or too late could pass for a successful clean-up.
    ASSERT_TRUE(seen);
    // 143 is 128 + 15, the number of SIGTERM. It is a real exit code: had the signal killed the
    // program outright, the status would be -1.
    EXPECT_EQ(r.status, 143) << r.err;
    EXPECT_NE(r.err.find("Are you sure you want to abort the installation?"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(app / "FIRST.TXT"), "first");
    // The file gets its final name only when whole, so after the abort neither that name nor the
    // temporary one may be left.
    EXPECT_FALSE(Exists(app / "BIG.DAT"));
    for (const auto& e : fs::directory_iterator(app))
        EXPECT_EQ(e.path().filename().string().find(".install-part"), std::string::npos) << e.path();
}
