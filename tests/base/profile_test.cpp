#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/profile.h"
#include "base/replacing_file.h"

namespace pixloom {
namespace {

namespace fs = std::filesystem;

// The process id and the counter together make the name, so test processes running side by side,
// and several folders in one process, do not collide. The destructor also runs when an ASSERT
// leaves a test early.
struct TempDir {
    TempDir() {
        dir = fs::temp_directory_path() /
              ("pixloom-profile-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir);
    }
    ~TempDir() {
        std::error_code ec;
        // The error code form does not throw on failure; an exception leaving a destructor would
        // end the whole test run.
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    static inline int counter = 0;
    fs::path dir;
};

// Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty text.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces any earlier contents. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the next line of the test runs.
void Spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(Profile, ReadsValuesByCaseBlindSectionAndKey) {
    const Profile p = Profile::Parse(
        "; a comment=not a key\n"
        "stray=before any section\n"
        "[Static]\n"
        "  Count = 2 \n"
        "names=last,mine\n"
        "mine = 77,8,3 , 232\n"
        "eq=a=b\n"
        "empty=\n"
        "[Plasma]\n"
        "count=9\n");
    EXPECT_EQ(p.ReadString("STATIC", "NAMES"), "last,mine");
    EXPECT_EQ(p.ReadString("static", "mine"), "77,8,3 , 232");  // commas are not special
    EXPECT_EQ(p.ReadString("static", "eq"), "a=b");             // after the first "="
    // Blanks around the key and the value are dropped: "  Count = 2 " is found as count and read
    // as 2.
    EXPECT_EQ(p.ReadInt("static", "count", -1), 2);
    EXPECT_EQ(p.ReadInt("plasma", "count", -1), 9);
    // A line ahead of the first section header belongs to no section.
    EXPECT_EQ(p.ReadString("static", "stray", "none"), "none");
    EXPECT_EQ(p.ReadString("static", "; a comment", "none"), "none");
    EXPECT_EQ(p.ReadString("static", "absent", "fallback"), "fallback");
    EXPECT_EQ(p.ReadString("nosuch", "count", "fallback"), "fallback");
    // A present but empty value is the empty text, not the fallback.
    EXPECT_EQ(p.ReadString("static", "empty", "fallback"), "");
}

TEST(Profile, IntegersComeFromTheLeadingDigits) {
    const struct {
        const char* value;
        int expected;
    } cases[] = {{"12", 12}, {"-7", -7}, {"+5", 5}, {"42abc", 42}, {"3.9", 3}, {"abc", 0}, {"", 0}};
    // The fallback of -99 differs from every expected value, so it shows that a key with no usable
    // digits gives 0, and that only a missing key gives the fallback.
    for (const auto& c : cases) {
        const Profile p = Profile::Parse(std::string("[s]\nk=") + c.value + "\n");
        EXPECT_EQ(p.ReadInt("s", "k", -99), c.expected) << c.value;
    }
    EXPECT_EQ(Profile::Parse("[s]\n").ReadInt("s", "k", -99), -99);
}

TEST(Profile, WritingKeepsEveryOtherLine) {
    TempDir t;
    const std::string path = t.Path("pixloom.ini");
    const std::string before =
        "; settings\n"
        "[Pixloom]\n"
        "Last=2\n"
        "\n"
        "[static]\n"
        "count=1\n"
        "names=last\n"
        "last=50,0,0,232,2292,20,0\n"
        "\n"
        "[other]\n"
        "x = keep  me \n";
    Spit(path, before);
    // One key exists in another case and one is new. The existing line is replaced where it stands
    // and takes the new spelling, LAST; the new key goes after the section's last entry, ahead of
    // the blank line that separates the sections.
    ASSERT_TRUE(ProfileWrite(path, "STATIC", {{"LAST", "51,0,0,232,2292,20,0"}, {"mine", "7"}}));
    EXPECT_EQ(Slurp(path),
              "; settings\n"
              "[Pixloom]\n"
              "Last=2\n"
              "\n"
              "[static]\n"
              "count=1\n"
              "names=last\n"
              "LAST=51,0,0,232,2292,20,0\n"
              "mine=7\n"
              "\n"
              "[other]\n"
              "x = keep  me \n");
    // A section that does not exist yet is added at the end, set off by a blank line.
    ASSERT_TRUE(ProfileWrite(path, "plasma", {{"count", "1"}}));
    EXPECT_TRUE(Slurp(path).ends_with("x = keep  me \n\n[plasma]\ncount=1\n")) << Slurp(path);
}

TEST(Profile, KeepsWindowsLineEnds) {
    TempDir t;
    const std::string path = t.Path("crlf.ini");
    Spit(path, "[a]\r\nk=1\r\n");
    ASSERT_TRUE(ProfileWrite(path, "a", {{"j", "2"}}));
    EXPECT_EQ(Slurp(path), "[a]\r\nk=1\r\nj=2\r\n");
    EXPECT_EQ(ProfileReadString(path, "a", "k"), "1");
    // Each line keeps its own end; new lines take the first line's.
    Spit(path, "[a]\nk=1\r\nm=2\n[b]\r\nx=1");
    // The replaced m keeps its own "\n". The new j also gets "\n", from the first line of the
    // file, although k just above ends in "\r\n".
    ASSERT_TRUE(ProfileWrite(path, "a", {{"m", "3"}, {"j", "4"}}));
    // The last line, x=1, has no line end. It gains one when y=5 follows it, and the file again
    // finishes without one.
    ASSERT_TRUE(ProfileWrite(path, "b", {{"y", "5"}}));
    EXPECT_EQ(Slurp(path), "[a]\nk=1\r\nm=3\nj=4\n[b]\r\nx=1\ny=5");
}

// Old Mac text ends each line with a CR alone: every line is read, and a write keeps
// all of them, ending the new ones the same way. A CR LF is still one line end.
TEST(Profile, ReadsAndKeepsLinesEndedByACrAlone) {
    TempDir t;
    const std::string path = t.Path("cr.ini");
    Spit(path, "[a]\rk=1\rm=2\r\r[b]\rx=1\r");
    EXPECT_EQ(ProfileReadString(path, "a", "k"), "1");
    EXPECT_EQ(ProfileReadString(path, "a", "m"), "2");
    EXPECT_EQ(ProfileReadString(path, "b", "x"), "1");
    EXPECT_EQ(ProfileReadString(path, "b", "k"), "");
    ASSERT_TRUE(ProfileWrite(path, "a", {{"m", "3"}, {"j", "4"}}));
    ASSERT_TRUE(ProfileWrite(path, "c", {{"y", "5"}}));
    EXPECT_EQ(Slurp(path), "[a]\rk=1\rm=3\rj=4\r\r[b]\rx=1\r\r[c]\ry=5\r");
    // Mixed ends, and a last line without one.
    Spit(path, "[a]\rk=1\r\nm=2\n\r[b]\rx=1");
    EXPECT_EQ(Profile::Load(path).Section("a"),
              (std::vector<std::pair<std::string, std::string>>{{"k", "1"}, {"m", "2"}}));
    ASSERT_TRUE(ProfileWrite(path, "b", {{"y", "5"}}));
    EXPECT_EQ(Slurp(path), "[a]\rk=1\r\nm=2\n\r[b]\rx=1\ry=5");
}

TEST(Profile, FirstWriteCreatesFolderFileAndSection) {
    TempDir t;
    const std::string path = t.Path("deep/er/pixloom.ini");
    // Neither deep nor er exists yet, so the write has to create both folders.
    ASSERT_TRUE(ProfileWrite(path, "Pixloom", {{"Last", "23"}}));
    EXPECT_EQ(Slurp(path), "[Pixloom]\nLast=23\n");
    EXPECT_EQ(ProfileReadInt(path, "pixloom", "last", 2), 23);
    EXPECT_EQ(ProfileReadInt(t.Path("missing.ini"), "Pixloom", "Last", 2), 2);
}

// A write that changes nothing leaves the very file there (no new file renamed over it);
// one that changes a value replaces it.
TEST(Profile, AWriteOfTheValuesThereLeavesTheFileAlone) {
    TempDir t;
    const std::string path = t.Path("pixloom.ini");
    Spit(path, "[Pixloom]\r\nLast=23\r\n[b]\r\nx=1\r\n");
    const auto inode = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_ino;
    };
    const auto first = inode();
    ASSERT_TRUE(ProfileWrite(path, "pixloom", {{"Last", "23"}}));
    EXPECT_EQ(inode(), first);
    ASSERT_TRUE(ProfileWrite(path, "Pixloom", {{"Last", "24"}}));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(Slurp(path), "[Pixloom]\r\nLast=24\r\n[b]\r\nx=1\r\n");
}

TEST(Profile, AFailedWriteLeavesTheOldFileAndNoLeftovers) {
    TempDir t;
    const std::string path = t.Path("pixloom.ini");
    Spit(path, "[a]\nk=1\n");
    ASSERT_TRUE(ProfileWrite(path, "a", {{"k", "2"}}));
    // The target is a folder: the rename fails and the folder stays as it was.
    const std::string folder = t.Path("taken");
    // The folder is not empty, so a rename cannot take its place.
    fs::create_directories(folder + "/inside");
    EXPECT_FALSE(WriteFileAtomically(folder, "x"));
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    // A parent that is a file cannot hold the settings.
    EXPECT_FALSE(ProfileWrite(path + "/sub.ini", "a", {{"k", "3"}}));
    EXPECT_EQ(Slurp(path), "[a]\nk=2\n");
    int entries = 0;
    // Adds 1 for every entry but the folder made above, so the expected 1 is pixloom.ini itself.
    for (const auto& e : fs::directory_iterator(t.dir)) entries += e.path().filename() != "taken";
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(Profile, SettingsFileFollowsXdgConfigHome) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(DefaultSettingsPath(), "/tmp/cfg/pixloom/pixloom.ini");
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(DefaultSettingsPath(), "/home/someone/.config/pixloom/pixloom.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultSettingsPath(), "/home/someone/.config/pixloom/pixloom.ini");
    // Without HOME (or with a relative one) the home folder is the password database's,
    // never the working folder.
    const passwd* pw = getpwuid(getuid());
    const std::string expected = pw && pw->pw_dir && pw->pw_dir[0] == '/'
                                     ? std::string(pw->pw_dir) + "/.config/pixloom/pixloom.ini"
                                     : "";
    for (const char* relative : {"", ".", "home"}) {
        setenv("HOME", relative, 1);
        EXPECT_EQ(DefaultSettingsPath(), expected) << relative;
    }
    unsetenv("HOME");
    EXPECT_EQ(DefaultSettingsPath(), expected);
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(DefaultSettingsPath(), "/tmp/cfg/pixloom/pixloom.ini");
    unsetenv("XDG_CONFIG_HOME");
    if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    if (savedHome)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
}  // namespace pixloom

namespace pixloom {
namespace {

// What is already there is never lost: a settings file that cannot be read is not
// written over, one kept behind a link stays behind it, and a byte order mark neither
// hides the first section nor goes missing.
TEST(ProfileKeeps, WhatCannotBeReadLinksAndByteOrderMarks) {
    TempDir t;
    const std::string folder = t.Path("pixloom.ini");
    fs::create_directories(folder);
    // A folder stands where the file should be, so there are no old contents to read and the write
    // has to refuse.
    EXPECT_FALSE(ProfileWrite(folder, "static", {{"count", "1"}}));
    EXPECT_TRUE(fs::is_directory(folder));

    const std::string real = t.Path("real.ini"), link = t.Path("link.ini");
    Spit(real, "[Pixloom]\nLast=3\n");
    fs::create_symlink(real, link);
    // Renaming a new file onto the link would replace the link and leave real.ini at Last=3; the
    // checks below rule out both.
    ASSERT_TRUE(ProfileWrite(link, "Pixloom", {{"Last", "9"}}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Slurp(real), "[Pixloom]\nLast=9\n");

    const std::string bom = t.Path("bom.ini");
    Spit(bom, "\xEF\xBB\xBF[Pixloom]\nLast=4\n");
    // The fallback is 2, so a 4 proves that the section was found behind the mark. Had the mark
    // been taken as part of the header, the result would be 2.
    EXPECT_EQ(ProfileReadInt(bom, "Pixloom", "Last", 2), 4);
    ASSERT_TRUE(ProfileWrite(bom, "Pixloom", {{"Last", "5"}}));
    EXPECT_EQ(Slurp(bom), "\xEF\xBB\xBF[Pixloom]\nLast=5\n");
}

}  // namespace
}  // namespace pixloom
