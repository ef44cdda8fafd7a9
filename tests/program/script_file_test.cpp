// Script files: only a plain file is read, and a giant line is passed over in bounded
// room, the stop being asked as it goes.
#include "program/script_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "program/script.h"
#include "support/test_program.h"

namespace pixloom::test {
namespace {

// The desktop program and pixloom-batch both go through RunScript: a pipe would hold
// the open (and the window) until something writes to it.
TEST(ScriptFile, APipeOrADeviceIsRefusedAtOnce) {
    TestProgram t;
    const std::string pipe = t.Path("pipe.pxs");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        t.host.messages.clear();
        EXPECT_FALSE(RunScript(t.p(), path));
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].text.rfind(
                      "Can't open the script file \"" + path + "\" for input: it is a ", 0),
                  0u)
            << t.host.messages[0].text;
    }
    EXPECT_NE(ScriptFileProblem(pipe, false), "");
    EXPECT_EQ(ScriptFileProblem(pipe, true), "");  // standard input, asked for, may be a pipe
    EXPECT_EQ(ScriptFileProblem(t.Path("missing.pxs"), false), "");  // opening it says so
}

TEST(ScriptFile, AGiantLineIsCutAndTheStopIsAskedAsItIsPassedOver) {
    const std::string giant = "!Save " + std::string(3u << 20, 'x') + "\n!Generate\n";
    {
        std::istringstream in(giant);
        std::string line;
        bool cut = false;
        int asked = 0;
        ASSERT_TRUE(ReadScriptLine(in, line, cut, [&] { return ++asked < 0; }));
        EXPECT_EQ(line.size(), kScriptLineLimit);
        EXPECT_TRUE(cut);
        EXPECT_EQ(asked, 2);  // once for each whole megabyte passed over
        ASSERT_TRUE(ReadScriptLine(in, line, cut));
        EXPECT_EQ(line, "!Generate");
        EXPECT_FALSE(cut);
    }
    std::istringstream in(giant);
    std::string line;
    bool cut = false;
    EXPECT_FALSE(ReadScriptLine(in, line, cut, [] { return true; }));  // stopped in the first megabyte
    // Blanks after the limit lose nothing; CR LF and a lone CR inside stay as they were.
    std::istringstream blanks(std::string(kScriptLineLimit, 'a') + "      \r\nb\rc\n");
    ASSERT_TRUE(ReadScriptLine(blanks, line, cut));
    EXPECT_FALSE(cut);
    ASSERT_TRUE(ReadScriptLine(blanks, line, cut));
    EXPECT_EQ(line, "b\rc");
}

}  // namespace
}  // namespace pixloom::test
