// A confined script writes in its own folder only; elsewhere the user is asked first
// (default No) or the write is refused, and a refusal stops the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program/script.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

namespace fs = std::filesystem;

// Runs short scripts in a test folder tree and judges each write by the files left behind and the
// messages the recording host collected. The fixture makes a scripts folder, where the script
// itself is put, and beside it a home folder that counts as outside. Run fills in the real paths,
// sets the mode and plays the script; an answer must be queued on the host before that. One
// program lasts the whole test, so messages are cleared between runs.
class ConfinementTest : public ::testing::Test {
protected:
    ConfinementTest() {
        fs::create_directories(t.dir / "scripts/sub");
        fs::create_directories(t.dir / "home");
        // The link lies inside scripts but leads to home, so the path's text alone would pass for
        // an inside one.
        fs::create_symlink(t.dir / "home", t.dir / "scripts/away");
    }
    // Runs text (with "@" for the test folder) as scripts/run.pxs.
    void Run(const std::string& script, WriteConfinement::Mode mode) {
        std::string text;
        for (char c : script) text += c == '@' ? t.dir.string() : std::string(1, c);
        const std::string path = t.Path("scripts/run.pxs");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // RunScript opens it.
        std::ofstream(path, std::ios::binary) << text;
        t.p().script.confinement.mode = mode;
        // True is expected even when a refusal ends the script early. A failure here leaves only
        // Run, not the calling test.
        ASSERT_TRUE(RunScript(t.p(), path));
    }
    bool Exists(const std::string& name) const { return fs::exists(t.dir / name); }
    TestProgram t;
};

TEST_F(ConfinementTest, InsideTheFolderNothingIsAsked) {
    Run("!Image 8 8\n/static\n!Generate\n!Save @/scripts/one\n!Save @/scripts/sub/../sub/two\n"
        "!SavePalette @/scripts/p.pal\n!SetAutoSave @/scripts/f\n!SetFrames 2\n!SetBump Seed 1 "
        "1\n!AnimLoop\n",
        WriteConfinement::Mode::Ask);
    // The streamed text is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(t.host.messages.empty()) << t.host.messages.front().text;
    for (const char* name :
         {"scripts/ONE.BMP", "scripts/sub/TWO.BMP", "scripts/p.pal", "scripts/F0002.BMP", "scripts/f.txt"})
        EXPECT_TRUE(Exists(name)) << name;
}

TEST_F(ConfinementTest, OutsideTheUserIsAskedAndNoStopsTheScript) {
    const struct {
        const char* target;  // written after "!Save "
        const char* file;    // where it would land
    } cases[] = {
        {"@/scripts/../home/up", "home/UP.BMP"},
        {"@/scripts/away/linked", "home/LINKED.BMP"},  // through a link in the folder
        {"@/home/abs", "home/ABS.BMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        t.host.messages.clear();
        Run(std::string("!Image 8 8\n/static\n!Generate\n!Save ") + c.target + "\n!Save @/scripts/after\n",
            WriteConfinement::Mode::Ask);  // the recording host takes the default, No
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].buttons, MessageButtons::YesNoDefaultNo);
        // The question names the resolved file: for scripts/away/linked it must show
        // home/LINKED.BMP.
        EXPECT_NE(t.host.messages[0].text.find((t.dir / c.file).string()), std::string::npos)
            << t.host.messages[0].text;
        EXPECT_FALSE(Exists(c.file));
        EXPECT_FALSE(Exists("scripts/AFTER.BMP"));  // the script stopped
    }
}

TEST_F(ConfinementTest, YesAllowsThatFolderForTheRestOfTheRun) {
    t.host.answers.push_back(MessageAnswer::Yes);
    Run("!Image 8 8\n/static\n!Generate\n!Save @/home/a\n!SavePalette @/home/b.pal\n!Save @/scripts/c\n",
        WriteConfinement::Mode::Ask);
    // Two writes go to home but one question is asked: the Yes for A.BMP also covers b.pal.
    EXPECT_EQ(t.host.messages.size(), 1u);
    EXPECT_TRUE(Exists("home/A.BMP") && Exists("home/b.pal") && Exists("scripts/C.BMP"));
}

TEST_F(ConfinementTest, RefusedWithAMessageWhenNotAskedAndFreeWhenNotConfined) {
    const std::string script =
        "!Image 8 8\n/static\n!Generate\n!SetAutoSave @/home/f\n!SetFrames 3\n!AnimLoop\n!Save "
        "@/scripts/after\n";
    Run(script, WriteConfinement::Mode::Refuse);
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_EQ(t.host.messages[0].buttons, MessageButtons::Ok);
    // Position 0 means the message starts this way. The list file f.txt is the first write
    // refused, before any frame.
    EXPECT_EQ(t.host.messages[0].text.find("The script may not write \"" + (t.dir / "home/f.txt").string()),
              0u)
        << t.host.messages[0].text;
    EXPECT_TRUE(fs::is_empty(t.dir / "home"));
    EXPECT_FALSE(Exists("scripts/AFTER.BMP"));

    t.host.messages.clear();
    Run(script, WriteConfinement::Mode::Free);
    EXPECT_TRUE(t.host.messages.empty());
    EXPECT_TRUE(Exists("home/F0003.BMP") && Exists("scripts/AFTER.BMP"));
}

}  // namespace
}  // namespace pixloom::test
