/*
 * Follows an install script from its stored, scrambled bytes to a filled InstallScript. Tests of
 * LoadInstallScript write a file with Scramble and go through the whole path: size check, working
 * copy qztemp.ini in the Windows directory, then parsing. Tests of ReadInstallScript pass plain
 * text and skip the file steps, and ParseFileLine is also tested alone on single lines. Many
 * expected values are limits, where longer text or larger counts are cut, or the load is refused.
 * The last test covers the two path helpers.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "install/core/paths.h"
#include "install/core/script.h"
#include "setup_fixtures.h"

using namespace install;
using namespace setup_test;

namespace {

// The repeating alphabet makes shorter results prefixes of longer ones, so LongText(39) is exactly
// what LongText(45) becomes when cut to 39. A cut in the wrong place changes the last letter or
// the length.
std::string LongText(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

TEST(ScriptTest, UnscramblesEveryStartValueAndWrapsEvery256Bytes) {
    // Over 600 bytes are needed to pass the 256-byte wrap twice.
    std::string plain = "[Application]\nAPPNAME=Demo\n";
    while (plain.size() < 600) plain += "; filler line of the script\n";
    // The start values wrap at different places. With 200 the key byte returns to 0 at text byte
    // 56, with 0xFFFF already at byte 1, because just the low byte of the sum counts.
    for (uint16_t k : {uint16_t(0), uint16_t(1), uint16_t(200), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(k);
        const std::string stored = Scramble(plain, k);
        EXPECT_EQ(UnscrambleScript(stored), plain);
    }
    // Start value 0: byte 256 of the text is taken with 0 again, like byte 0.
    const std::string stored = Scramble(plain, 0);
    // The first two stored bytes hold the start value, so text byte j is stored at 2 + j. Bytes 0
    // and 256 are XORed with 0 and stay as they are; byte 255 is XORed with 255, which flips all
    // its bits, so it can't be equal.
    EXPECT_EQ(stored[2], plain[0]);
    EXPECT_EQ(stored[2 + 256], plain[256]);
    EXPECT_NE(stored[2 + 255], plain[255]);
}

TEST(ScriptTest, ShortStoredFilesGiveDefaultsAndOneEmptyDisk) {
    // A start value with no text, half a start value, and an empty file. The first needs its
    // explicit length, as a plain C string would end at the zero byte.
    for (const std::string& stored : {std::string("\x05\x00", 2), std::string("\x05"), std::string()}) {
        TempDir dir;
        WriteFile(dir / "install.ins", stored);
        InstallScript s;
        // Loading must reset the structure: an old value may not survive when the new script lacks
        // the key.
        s.appName = "left over";
        ASSERT_EQ(LoadInstallScript(dir / "install.ins", dir / "win", s), LoadResult::Loaded);
        EXPECT_EQ(s.appName, "App Name");
        EXPECT_EQ(s.appVersion, "1.0");
        EXPECT_EQ(s.color.red, 0);
        EXPECT_EQ(s.color.green, 0);
        EXPECT_EQ(s.color.blue, 128);
        EXPECT_TRUE(s.progmanGroup.empty());
        EXPECT_TRUE(s.destDirs.empty());
        // Even without a [Disks] section there is one disk, so code that reads disks[0] finds an
        // entry.
        ASSERT_EQ(s.disks.size(), 1u);
        EXPECT_TRUE(s.disks[0].files.empty());
        EXPECT_FALSE(Exists(dir / "win/qztemp.ini"));
    }
}

TEST(ScriptTest, WorkingCopyIsPrivateAndNeverLeftBehind) {
    TempDir dir;
    const std::string plain =
        "[Application]\nAPPNAME=Demo\n[Disks]\nCOUNT=1\nDISK00=First\n[Files00]\nCOUNT=1\n"
        "FILE00=A.DAT,A.DAT,,,0,-1\n";
    WriteFile(dir / "install.ins", Scramble(plain, 77));
    // A link planted where the working copy goes is replaced, not written through.
    WriteFile(dir / "victim.txt", "keep me");
    fs::create_directories(dir / "win");
    // The link has the very name of the working copy. Opening that name for writing would follow
    // the link and overwrite victim.txt.
    fs::create_symlink(dir / "victim.txt", dir / "win/qztemp.ini");

    InstallScript s;
    ASSERT_EQ(LoadInstallScript(dir / "install.ins", dir / "win", s), LoadResult::Loaded);
    EXPECT_EQ(s.appName, "Demo");
    ASSERT_EQ(s.disks.size(), 1u);
    EXPECT_EQ(s.disks[0].label, "First");
    EXPECT_EQ(s.disks[0].files.size(), 1u);
    EXPECT_EQ(ReadFile(dir / "victim.txt"), "keep me");
    // Exists does not follow links, so a link left behind would be noticed as well.
    EXPECT_FALSE(Exists(dir / "win/qztemp.ini"));
}

TEST(ScriptTest, LoadFailures) {
    TempDir dir;
    InstallScript s;
    // Nothing has been written yet, so the file itself is missing.
    EXPECT_EQ(LoadInstallScript(dir / "install.ins", dir / "win", s), LoadResult::NotFound);
    // Present but not readable as a file.
    fs::create_directories(dir / "disk/install.ins");
    EXPECT_EQ(LoadInstallScript(dir / "disk/install.ins", dir / "win", s), LoadResult::NotFound);
    // A pipe where the script should be would block the reading for good.
    fs::create_directories(dir / "pipe");
    // Opening a pipe for reading waits for a writer, and none comes here. If the file type were
    // not checked first, this test would hang rather than fail.
    ASSERT_EQ(::mkfifo((dir / "pipe/install.ins").c_str(), 0600), 0);
    EXPECT_EQ(LoadInstallScript(dir / "pipe/install.ins", dir / "win", s), LoadResult::NotFound);
    // The Windows directory cannot be made: a file stands in the way.
    WriteFile(dir / "install.ins", Scramble("[Application]\n", 1));
    WriteFile(dir / "blocker", "");
    // The script itself is readable, so this failure is told apart from NotFound.
    EXPECT_EQ(LoadInstallScript(dir / "install.ins", dir / "blocker/win", s), LoadResult::WorkingCopyFailed);
}

// A script is read only up to a size no real one reaches; a larger one is refused
// before a byte of it is held in memory, and no working copy is made.
TEST(ScriptTest, TooLargeAScriptIsNotRead) {
    TempDir dir;
    std::string text = Scramble("[Application]\nAPPNAME=Big\n", 5);
    // The limit counts stored bytes, including the two of the start value, and a file of exactly
    // that size is still accepted. The padding unscrambles to noise, but it comes after the
    // APPNAME line, which is still read.
    text.resize(kMaxScriptBytes, '#');
    WriteFile(dir / "fits/install.ins", text);
    InstallScript s;
    EXPECT_EQ(LoadInstallScript(dir / "fits/install.ins", dir / "win", s), LoadResult::Loaded);
    EXPECT_EQ(s.appName, "Big");
    fs::create_directories(dir / "big");
    // One byte over the limit, and 256 MiB. The first fixes the exact border, the second stands
    // for a file that should not be read into memory.
    for (const uintmax_t size : {uintmax_t{kMaxScriptBytes} + 1, uintmax_t{256} << 20}) {
        SCOPED_TRACE(size);
        // resize_file needs an existing file, so an empty one is written first.
        WriteFile(dir / "big/install.ins", "");
        fs::resize_file(dir / "big/install.ins", size);  // sparse: takes no room on disk
        EXPECT_EQ(LoadInstallScript(dir / "big/install.ins", dir / "win", s), LoadResult::TooLarge);
        // The refusal comes before the working copy is made.
        EXPECT_FALSE(Exists(dir / "win/qztemp.ini"));
    }
}

TEST(ScriptTest, FileLines) {
    struct Case {
        const char* line;
        const char *source, *dest, *item, *command;
        int dirIndex, optionIndex;
    };
    // An item or command of one character counts as none, so "-" gives an empty string, but " -"
    // has two characters and is kept. Runs of commas count as one and leading commas are skipped,
    // so a field can't be left empty by doubling a comma. Missing fields become empty or 0. A
    // directory index of -1 gives 0 while -7 is kept, and 65537 is reduced to 16 bits, giving 1.
    // File names are cut to 15 characters.
    const Case cases[] = {
        {"SETUP.EXE,SETUP.EXE,-,-,0,-1", "SETUP.EXE", "SETUP.EXE", "", "", 0, -1},
        // The doubled comma collapses: "1" is the item command (one character: empty).
        {"A.DAT,,B.DAT,Notes,1,2", "A.DAT", "B.DAT", "Notes", "", 2, 0},
        {",,A.DAT,,,B.DAT,Item,Run it,3,1,,", "A.DAT", "B.DAT", "Item", "Run it", 3, 1},
        {"TOOL.EXE,TOOL.EXE,Tool,TOOL.EXE,-1", "TOOL.EXE", "TOOL.EXE", "Tool", "TOOL.EXE", 0, 0},
        {"X.TXT", "X.TXT", "", "", "", 0, 0},
        {"", "", "", "", "", 0, 0},
        // Only commas separate: blanks belong to the fields (numbers may start with them).
        {"A.DAT , B.DAT, Notes,NOTEPAD.EXE A.DAT , 1 , -1", "A.DAT ", " B.DAT", " Notes",
         "NOTEPAD.EXE A.DAT ", 1, -1},
        {"A.DAT,B.DAT, , -,0,-1", "A.DAT", "B.DAT", "", " -", 0, -1},
        // Fields longer than their places are cut.
        {"ABCDEFGHIJKLMNOPQRS,0123456789ABCDEFG,x,y,-7,65537", "ABCDEFGHIJKLMNO", "0123456789ABCDE", "", "",
         -7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FileEntry e = ParseFileLine(c.line);
        EXPECT_EQ(e.sourceName, c.source);
        EXPECT_EQ(e.destName, c.dest);
        EXPECT_EQ(e.itemName, c.item);
        EXPECT_EQ(e.itemCommand, c.command);
        EXPECT_EQ(e.dirIndex, c.dirIndex);
        EXPECT_EQ(e.optionIndex, c.optionIndex);
    }
    // The item name holds 39 characters and the command 53, so 50 and 60 letters are both cut.
    const FileEntry longItem = ParseFileLine("A,B," + LongText(50) + "," + LongText(60) + ",0,-1");
    EXPECT_EQ(longItem.itemName, LongText(39));
    EXPECT_EQ(longItem.itemCommand, LongText(53));
}

TEST(ScriptTest, KeysLimitsAndCapacities) {
    // The lower-case names and the blanks around the equals sign are deliberate: section and key
    // lookup must accept both.
    std::string text = "[application]\nappname = " + LongText(45) +
                       "\nPROGMAN=Tools\n"
                       "[Graphics]\nCOLOR=10,20\nLOGOPOS=3\n"
                       "[Text]\nREADME=README.TXT\nREADER=" +
                       LongText(20) +
                       "\n"
                       "[Require]\nRES=2\nMOUSE=1\n"
                       "[DestDirs]\nCOUNT=60\n";
    // Sixty directories are really present, so the limit of 50 is what stops the list, not missing
    // keys. Key numbers have at least two digits, as in DIR07.
    for (int i = 0; i < 60; ++i)
        text += "DIR" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=D" + std::to_string(i) + "\n";
    text +=
        "[PreFiles]\nCOUNT=12\nPREFILE00=need.dll\n"
        "[Options]\nCOUNT=3\nOPTION00=Help files\nOPTION01=Samples\nOPT00=1\nOPT01=2\n"
        "[Disks]\nCOUNT=2\nDISK00=Program\nDISK01=" +
        LongText(20) + "\n";
    InstallScript s;
    ASSERT_EQ(ReadInstallScript(text, s), LoadResult::Loaded);
    EXPECT_EQ(s.appName, LongText(39));
    EXPECT_EQ(s.progmanGroup, "Tools");
    EXPECT_EQ(s.color.red, 10);
    EXPECT_EQ(s.color.green, 20);
    // COLOR gives just two numbers. The missing blue becomes 0, not the 128 that applies when
    // there is no COLOR key.
    EXPECT_EQ(s.color.blue, 0);
    EXPECT_EQ(s.logoPos, 3);
    EXPECT_EQ(s.readme, "README.TXT");
    EXPECT_EQ(s.reader, LongText(15));
    EXPECT_EQ(s.requireRes, 2);
    EXPECT_EQ(s.requireMouse, 1);
    ASSERT_EQ(s.destDirs.size(), 50u);
    EXPECT_EQ(s.destDirs[0], "D0");
    EXPECT_EQ(s.destDirs[49], "D49");
    // COUNT=12 is brought down to 10. One key exists, and the others still take their places as
    // empty names, so positions match key numbers.
    ASSERT_EQ(s.preFiles.size(), 10u);
    EXPECT_EQ(s.preFiles[0], "need.dll");
    EXPECT_EQ(s.preFiles[9], "");
    // OPTION02 has no text and no flag, yet keeps its place. The two lists must stay equally long
    // because they are used by the same index.
    EXPECT_EQ(s.optionTexts, (std::vector<std::string>{"Help files", "Samples", ""}));
    // Flags are reduced to 0 or 1, so OPT01=2 is stored as 1. The options dialog flips them with 1
    // - flag, which relies on this.
    EXPECT_EQ(s.optionFlags, (std::vector<uint8_t>{1, 1, 0}));
    ASSERT_EQ(s.disks.size(), 2u);
    EXPECT_EQ(s.disks[1].label, LongText(15));
    EXPECT_TRUE(s.disks[1].files.empty());
    // Every cut is remembered; the READER names a program, so the setup will refuse it.
    ASSERT_EQ(s.cutValues.size(), 3u);
    EXPECT_EQ(s.cutValues[0].where, "APPNAME in [Application]");
    EXPECT_EQ(s.cutValues[0].most, 39u);
    EXPECT_FALSE(s.cutValues[0].refused);
    EXPECT_EQ(s.cutValues[1].where, "READER in [Text]");
    EXPECT_TRUE(s.cutValues[1].refused);
    EXPECT_EQ(s.cutValues[2].where, "DISK01 in [Disks]");
    EXPECT_FALSE(s.cutValues[2].refused);
    EXPECT_TRUE(s.HasRefusedValue());

    // The fields of a file line: the item name is only shown, the others name files
    // and commands.
    ASSERT_EQ(ReadInstallScript("[Disks]\nCOUNT=1\n[Files00]\nCOUNT=2\nFILE00=A,B," + LongText(40) +
                                    ",c,0\nFILE01=" + LongText(16) + "," + LongText(16) + ",n," +
                                    LongText(54) + "\n",
                                s),
              LoadResult::Loaded);
    // Each long field is one character over its limit: 40 against 39, 16 against 15, 54 against
    // 53. The entries from the first script must be gone, as the same InstallScript was passed in
    // again.
    std::vector<std::string> where;
    for (const CutValue& c : s.cutValues) where.push_back(c.where + (c.refused ? " refused" : ""));
    EXPECT_EQ(where,
              (std::vector<std::string>{
                  "ItemName of FILE00 in [Files00]", "SourceName of FILE01 in [Files00] refused",
                  "DestName of FILE01 in [Files00] refused", "ItemCommand of FILE01 in [Files00] refused"}));
    EXPECT_EQ(s.disks[0].files[1].itemCommand, LongText(53));
}

TEST(ScriptTest, AtMost639FilesOnADisk) {
    // The last accepted count and the first refused one. With 640 the whole load fails; the list
    // is not shortened as it is for directories.
    for (int count : {639, 640}) {
        SCOPED_TRACE(count);
        std::string text = "[Disks]\nCOUNT=1\n[Files00]\nCOUNT=" + std::to_string(count) + "\n";
        // Numbers from 100 on simply use three digits, as in FILE638.
        for (int j = 0; j < count; ++j)
            text += "FILE" + std::string(j < 10 ? "0" : "") + std::to_string(j) + "=F" + std::to_string(j) +
                    ",F,,,0,-1\n";
        TempDir dir;
        WriteFile(dir / "install.ins", Scramble(text, 9));
        InstallScript s;
        const LoadResult r = LoadInstallScript(dir / "install.ins", dir / "win", s);
        EXPECT_EQ(r, count == 639 ? LoadResult::Loaded : LoadResult::TooManyFiles);
        if (count == 639) {
            EXPECT_EQ(s.disks[0].files[638].sourceName, "F638");
        }
        // The working copy must also be removed when parsing fails after it was made.
        EXPECT_FALSE(Exists(dir / "win/qztemp.ini"));
    }
}

TEST(ScriptTest, HostileScriptsLoadWithoutHarm) {
    std::string garbage;
    // A fixed start value makes the garbage the same on each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1103515245u + 12345u;
        garbage += static_cast<char>(state >> 24);
    }
    // Many lines before sections that ask for thousands of keys: every lookup must not
    // walk the whole script again.
    std::string crowded = "[Padding]\n";
    for (int i = 0; i < 100000; ++i) crowded += "KEY" + std::to_string(i) + "=value\n";
    crowded += "[Disks]\nCOUNT=50\n";
    // 50 disks with 639 files each ask for 31,950 file lines, none of which exist. If each lookup
    // scanned the 100,000 lines above, the test would take far too long.
    for (int d = 0; d < 50; ++d)
        crowded += "[Files" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "]\nCOUNT=639\n";

    // The text is a std::string because garbage can contain zero bytes, where a C string would
    // end.
    struct Case {
        const char* what;
        std::string text;
        size_t disks, filesOnFirst;
    };
    // The number of files comes from COUNT, not from the lines found, so garbage in FILE00 still
    // leaves two entries. Negative counts give empty lists, and 99999 disks end as the one empty
    // disk of a script without [Disks].
    const Case cases[] = {
        {"binary garbage", garbage, 1, 0},
        {"garbage inside a section", "[Disks]\nCOUNT=1\n[Files00]\nCOUNT=2\nFILE00=" + garbage, 1, 2},
        {"a huge line", "[Application]\nAPPNAME=" + std::string(1 << 20, 'x') + "\n", 1, 0},
        {"counts beyond 16 bits", "[DestDirs]\nCOUNT=99999\n[Disks]\nCOUNT=99999\n", 1, 0},
        {"negative counts", "[Options]\nCOUNT=-3\n[Disks]\nCOUNT=1\n[Files00]\nCOUNT=-5\n", 1, 0},
        {"many lines and many keys", crowded, 50, 639},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallScript s;
        ASSERT_EQ(ReadInstallScript(c.text, s), LoadResult::Loaded);
        EXPECT_EQ(s.disks.size(), c.disks);
        EXPECT_EQ(s.disks[0].files.size(), c.filesOnFirst);
        // These limits must hold for whatever the text contains, so they are checked for each
        // case.
        EXPECT_LE(s.destDirs.size(), 50u);
        EXPECT_TRUE(s.optionFlags.empty());
        EXPECT_LE(s.appName.size(), 39u);
    }
}

TEST(PathTest, JoinPathAndPathPresent) {
    struct Case {
        const char *base, *dir, *name, *joined;
    };
    // A separator is added just where one is missing, and empty parts add neither text nor
    // separator: "/dest/" with two empty parts stays "/dest/".
    const Case cases[] = {
        {"/src", "", "install.ins", "/src/install.ins"},
        {"/src/", "", "install.ins", "/src/install.ins"},
        {"/dest/", "BIN", "A.EXE", "/dest/BIN/A.EXE"},
        {"/dest", "BIN/", "A.EXE", "/dest/BIN/A.EXE"},
        {"/dest/", "", "", "/dest/"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinPath(c.base, c.dir, c.name), c.joined);

    TempDir dir;
    WriteFile(dir / "file", "x");
    EXPECT_TRUE(PathPresent(dir / "file"));
    EXPECT_TRUE(PathPresent(dir.path()));
    EXPECT_FALSE(PathPresent(dir / "missing"));
    // A missing parent directory must give false rather than an exception.
    EXPECT_FALSE(PathPresent(dir / "missing/file"));
    EXPECT_FALSE(PathPresent(""));
}
