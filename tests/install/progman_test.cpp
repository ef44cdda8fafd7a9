/*
 * Checks how the named entries of an install script become program-group commands and what the
 * receivers make of them. AddItemCommand and CreateGroupCommand build the commands;
 * MakeProgramGroup sends them to a ProgmanServer, here one that records them. The desktop tests
 * give the same commands straight to a FreedesktopMenu, connected first and then sent the group
 * before its items, with the XDG variables pointing into a temporary directory. ReadExec and KeyOf
 * read the written files back, so the tests compare what a desktop would see. The text conversions
 * behind the names are tested on their own.
 */
#include <gtest/gtest.h>

#include "install/core/paths.h"
#include "install/core/progman.h"
#include "install/core/readable_text.h"
#include "install/core/setup.h"
#include "setup_fixtures.h"

using namespace install;
using namespace setup_test;

namespace {

// Stands in for the program manager and keeps the commands in the order they arrive. Set answers
// to false before the call under test to play a server that cannot be reached; Execute reports
// success whatever it gets.
class RecordingServer : public ProgmanServer {
public:
    bool answers = true;
    int connects = 0, terminates = 0;
    std::vector<ProgmanCommand> executed;
    bool Connect() override {
        ++connects;
        return answers;
    }
    bool Execute(const ProgmanCommand& c) override {
        executed.push_back(c);
        return true;
    }
    void Terminate() override { ++terminates; }
};

// An entry whose file keeps its name when installed. An empty name means the file gets no program
// item, as DATA.BIN in the group test shows.
FileEntry Entry(const std::string& source, const std::string& name, const std::string& command) {
    FileEntry e;
    e.sourceName = source;
    e.destName = source;
    e.itemName = name;
    e.itemCommand = command;
    e.optionIndex = -1;  // always installed
    return e;
}

// The Exec value read back the way a desktop reads it: string escapes first, then the
// quoting, then "%%". Fails the test on anything a reader would treat specially.
std::vector<std::string> ReadExec(const std::string& value) {
    // The first pass undoes the escapes of a string value, the second the quoting, so a backslash
    // inside quotes is written as four: C:\\\\T in the file becomes C:\\T here and C:\T below. A
    // backslash at the very end has nothing to escape and is kept.
    std::string line;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char c = value[++i];
            line += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 's' ? ' ' : c;
        } else {
            line += value[i];
        }
    }
    std::vector<std::string> argv;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string arg;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Inside quotes a backslash escapes just the double quote, backtick, dollar sign
                // and backslash; before another character it stands for itself.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string("\"`$\\").find(line[i + 1]) != std::string::npos)
                    ++i;
                arg += line[i];
            }
            // The loop also ends when the line runs out, so this check tells a closing quote from
            // a missing one. Two quotes with nothing between them give an empty argument.
            EXPECT_LT(i, line.size()) << "unterminated quote in " << value;
            ++i;
        } else {
            for (; i < line.size() && line[i] != ' '; ++i) {
                EXPECT_EQ(std::string("\t\n\"'\\><~|&;$*?#()`").find(line[i]), std::string::npos)
                    << "reserved character outside quotes in " << value;
                arg += line[i];
            }
        }
        std::string unpercent;
        for (size_t k = 0; k < arg.size(); ++k) {
            if (arg[k] == '%') {
                // A single percent sign starts a field code such as %u, which a desktop would
                // replace, so a literal one has to be doubled.
                EXPECT_TRUE(k + 1 < arg.size() && arg[k + 1] == '%') << "field code in " << value;
                ++k;
            }
            unpercent += arg[k];
        }
        argv.push_back(unpercent);
    }
    return argv;
}

// Returns the raw value of the first line that starts with the key and an equals sign, with its
// escapes still in place and section headings ignored. A missing key and an empty value both give
// an empty string.
std::string KeyOf(const std::string& file, const std::string& key) {
    std::istringstream in(ReadFile(file));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

}  // namespace

TEST(ProgmanTest, CommandStringsOfTheToolsExample) {
    EXPECT_EQ(CreateGroupCommand("Tools").text, "[CreateGroup(\"Tools\")]");
    const ProgmanCommand tool = AddItemCommand(Entry("TOOL.EXE", "Tool", "TOOL.EXE"), "C:\\TOOLS\\", 0, 80);
    EXPECT_EQ(tool.text, "[AddItem(C:\\TOOLS\\TOOL.EXE,Tool,,,20,0,C:\\TOOLS\\)]");
    const ProgmanCommand help =
        AddItemCommand(Entry("HELP.TXT", "Help", "NOTEPAD.EXE C:\\TOOLS\\HELP.TXT"), "C:\\TOOLS\\", 1, 80);
    EXPECT_EQ(help.text, "[AddItem(NOTEPAD.EXE C:\\TOOLS\\HELP.TXT,Help,,,100,0,C:\\TOOLS\\)]");
    // Positions are 16-bit: a large spacing or many items wrap as they did.
    TempDir dir;
    struct Spacing {
        const char* setting;
        int n, x;
    };
    const Spacing spacings[] = {
        {"", 1, 100}, {"64", 2, 148}, {"99999", 1, -31053}, {"80", 500, -25516}, {"2000000000", 3, -17388},
        {"-16", 1, 4}};
    for (const Spacing& sp : spacings) {
        SCOPED_TRACE(sp.setting);
        WriteFile(dir / "win.ini", std::string("[Desktop]\n") +
                                       (*sp.setting ? "IconSpacing=" + std::string(sp.setting) + "\n" : ""));
        const ProgmanCommand c =
            AddItemCommand(Entry("A.TXT", "A", "a"), "/d/", sp.n, IconSpacing(dir.path()));
        EXPECT_EQ(c.x, sp.x);
        EXPECT_EQ(c.text, "[AddItem(a,A,,," + std::to_string(sp.x) + ",0,/d/)]");
    }
    EXPECT_TRUE(IsProgramFile(Entry("setup.exe", "", "")));
    EXPECT_FALSE(IsProgramFile(Entry("SETUP.EX_", "", "")));
}

// The destination is 92 characters long and the command of \"Long\" 53, which makes its command
// string too long, so the item is reported and left out. Neither it nor the unnamed DATA.BIN uses
// up a position: HELP.TXT is the second item sent and stands at 20 + 64 = 84, not at 148.
TEST(ProgmanTest, GroupHasOneItemPerNamedEntryAndSkipsCommandsTooLong) {
    TempDir dir;
    WriteFile(dir / "win/win.ini", "[Desktop]\nIconSpacing=64\n");
    InstallScript script;
    script.appName = "Demo";
    script.progmanGroup = "Tools";
    script.disks.resize(2);
    script.disks[0].files = {Entry("TOOL.EXE", "Tool", "TOOL.EXE"), Entry("DATA.BIN", "", "")};
    script.disks[1].files = {Entry("LONG.EXE", "Long", std::string(53, 'L')),
                             Entry("HELP.TXT", "Help", "less HELP.TXT")};
    RecordingHost host;
    RecordingServer server;
    install::Setup s(script, host, dir / "win");
    s.caption = "Demo - Install";
    s.progman = &server;
    s.destRoot = "/" + std::string(90, 'd') + "/";
    MakeProgramGroup(s);

    ASSERT_EQ(server.executed.size(), 3u);
    EXPECT_EQ(server.executed[0].text, "[CreateGroup(\"Tools\")]");
    EXPECT_EQ(server.executed[1].x, 20);
    EXPECT_EQ(server.executed[2].text, "[AddItem(less HELP.TXT,Help,,,84,0," + s.destRoot + ")]");
    EXPECT_EQ(host.commands.size(), 3u);
    EXPECT_EQ(host.commands[2], server.executed[2].text);
    EXPECT_EQ(host.Ids(), std::vector<MessageId>{MessageId::CommandTooLong});
    EXPECT_NE(host.messages[0].text.find("\"Long\""), std::string::npos);
    EXPECT_EQ(server.terminates, 1);
}

// A server that cannot be reached costs the user the program group and one message, but
// setupResult stays kOk: the installation does not count as failed.
TEST(ProgmanTest, NobodyAnswering) {
    InstallScript script;
    script.progmanGroup = "Tools";
    script.disks.resize(1);
    RecordingHost host;
    RecordingServer server;
    server.answers = false;
    install::Setup s(script, host, "/nonexistent");
    s.caption = "Demo - Install";
    s.progman = &server;
    MakeProgramGroup(s);
    EXPECT_TRUE(server.executed.empty());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Cannot Connect to PROGMAN");
    EXPECT_EQ(host.messages[0].caption, "Demo - Install");
    EXPECT_EQ(s.setupResult, result::kOk);
}

TEST(FreedesktopTest, ExecQuotingRoundTripsHostileArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"/opt/app/TOOL.EXE"},
        {"/opt/My Apps/TOOL.EXE", "--flag"},
        {"less", "50%", "%u", "%%f"},
        {"x", "$(rm -rf ~)", "`id`", "a;b|c&d", "<in", ">out", "*?#", "'single'"},
        {"x", "C:\\TOOLS\\HELP.TXT", "a\"b", "tab\there", "new\nline"},
        {"prog=name", "k=v", ""},
    };
    for (const auto& argv : cases) {
        const std::string exec = DesktopExec(argv);
        SCOPED_TRACE(exec);
        // A raw newline would end the Exec line early and turn the rest of the argument into a
        // line of its own in the launcher file.
        EXPECT_EQ(exec.find('\n'), std::string::npos);
        EXPECT_EQ(ReadExec(exec), argv);
    }
    EXPECT_EQ(DesktopExec({"/opt/app/TOOL.EXE", "--flag"}), "/opt/app/TOOL.EXE --flag");
    EXPECT_EQ(DesktopExec({"x", "C:\\T"}), "x \"C:\\\\\\\\T\"");
    // A name from a file line may start with a blank, which a reader would drop.
    EXPECT_EQ(DesktopString(" Notes\tand\\more"), "\\sNotes\\tand\\\\more");
}

TEST(FreedesktopTest, WritesTheSubmenuAndOneLauncherPerItem) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    FreedesktopMenu menu;
    ASSERT_TRUE(menu.Connect());

    // The blank in the directory makes the launchers depend on quoting: unquoted, the program path
    // would be read as two arguments.
    const std::string destRoot = dir / "My Apps/";
    menu.Execute(CreateGroupCommand("My Tools"));
    menu.Execute(AddItemCommand(Entry("TOOL.EXE", "Tool", "TOOL.EXE --big"), destRoot, 0, 80));
    menu.Execute(AddItemCommand(Entry("NOTE.TXT", "$(id) 100% `x`", "less \"$HOME\" 50%"), destRoot, 1, 80));
    menu.Execute(AddItemCommand(Entry("VIEW.DAT", "View", "bin/view NOTE.TXT"), destRoot, 2, 80));

    std::vector<std::string> launchers;
    for (const auto& e : fs::directory_iterator(dir / "data/applications"))
        launchers.push_back(e.path().string());
    // A directory is listed in no fixed order. The indexes below take the sorted files to be in
    // the order the items were added, so the launcher names have to sort that way.
    std::sort(launchers.begin(), launchers.end());
    ASSERT_EQ(launchers.size(), 3u);
    // A relative program of any other item lies in the item's directory.
    EXPECT_EQ(ReadExec(KeyOf(launchers[2], "Exec")),
              (std::vector<std::string>{destRoot + "bin/view", "NOTE.TXT"}));

    const std::string& tool = launchers[0];
    EXPECT_EQ(KeyOf(tool, "Name"), "Tool");
    EXPECT_EQ(ReadExec(KeyOf(tool, "Exec")), (std::vector<std::string>{destRoot + "TOOL.EXE", "--big"}));
    EXPECT_EQ(KeyOf(tool, "Path"), destRoot);
    EXPECT_EQ(KeyOf(tool, "Type"), "Application");
    const std::string category = KeyOf(tool, "Categories");
    EXPECT_EQ(category.rfind("X-Install-My-Tools-", 0), 0u);

    const std::string& note = launchers[1];
    EXPECT_EQ(KeyOf(note, "Name"), "$(id) 100% `x`");
    // The command is split at blanks and not treated as shell text, so the quotes and $HOME arrive
    // as they were typed. The bare name less stays as it is, while bin/view and TOOL.EXE above get
    // the destination in front.
    EXPECT_EQ(ReadExec(KeyOf(note, "Exec")), (std::vector<std::string>{"less", "\"$HOME\"", "50%"}));

    std::vector<std::string> directories;
    for (const auto& e : fs::directory_iterator(dir / "data/desktop-directories"))
        directories.push_back(e.path().string());
    ASSERT_EQ(directories.size(), 1u);
    EXPECT_EQ(KeyOf(directories[0], "Name"), "My Tools");
    EXPECT_EQ(KeyOf(directories[0], "Type"), "Directory");
    std::vector<std::string> menus;
    for (const auto& e : fs::directory_iterator(dir / "config/menus/applications-merged"))
        menus.push_back(e.path().string());
    ASSERT_EQ(menus.size(), 1u);
    const std::string xml = ReadFile(menus[0]);
    EXPECT_NE(xml.find("<Directory>" + fs::path(directories[0]).filename().string() + "</Directory>"),
              std::string::npos);
    // Categories is a list whose entries end with a semicolon; the menu file names the category
    // without it, so the last character is cut off. The two must match, or the submenu would stay
    // empty.
    EXPECT_NE(xml.find("<Category>" + category.substr(0, category.size() - 1) + "</Category>"),
              std::string::npos);
}

TEST(FreedesktopTest, HostileGroupNamesStayInsideTheMenuDirectories) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    FreedesktopMenu menu;
    ASSERT_TRUE(menu.Connect());
    menu.Execute(CreateGroupCommand("../../escape"));
    menu.Execute(AddItemCommand(Entry("A.TXT", "../../x", "a"), "/d/", 0, 80));
    // This is where the group's file would land if the name were joined as it stands: two levels
    // up from data/desktop-directories is the temporary directory itself.
    EXPECT_FALSE(Exists(dir / "escape.directory"));
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        if (!e.is_regular_file()) continue;
        const std::string parent = e.path().parent_path().string();
        EXPECT_TRUE(parent == dir / "data/applications" || parent == dir / "data/desktop-directories" ||
                    parent == dir / "config/menus/applications-merged")
            << e.path();
    }
    // Names that differ just in a character unfit for a file name must still give different ids,
    // or one group would overwrite the files of another. A plain name is kept unchanged.
    EXPECT_NE(MenuId("Tools"), MenuId("Tools!"));
    EXPECT_NE(MenuId("a/b"), MenuId("a?b"));
    EXPECT_EQ(MenuId("Tools"), "Tools");
}

TEST(FreedesktopTest, UnwritableDirectoriesCannotConnect) {
    TempDir dir;
    WriteFile(dir / "file", "");
    // The data directory would lie below a regular file, so it cannot be created, whatever rights
    // the test runs with.
    ScopedEnv data("XDG_DATA_HOME", dir / "file/data");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    FreedesktopMenu menu;
    EXPECT_FALSE(menu.Connect());
}

TEST(ReadableTextTest, LegacyBytesBecomeUtf8AndControlsAreEscaped) {
    struct Case {
        std::string in, menu, terminal;
    };
    const Case cases[] = {
        {"Tools", "Tools", "Tools"},
        {"Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},  // UTF-8 kept
        {"Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\\xE9 \\x80"},                        // Windows-1252
        {"\x81\x9D", "\\u0081\\u009D", "\\x81\\x9D"},  // undefined in that code page
        {"a\x1B]0;owned\x07z", "a\\x1B]0;owned\\x07z", "a\\x1B]0;owned\\x07z"},
        {"tab\there\r\x7F", "tab\\x09here\\x0D\\x7F", "tab\\x09here\\x0D\\x7F"},
        {"\xC2\x9B"
         "2J",
         "\\u009B2J", "\\u009B2J"},  // a C1 control in UTF-8
        {"\xC0\xAF\xED\xA0\x80", "\xC3\x80\xC2\xAF\xC3\xAD\xC2\xA0\xE2\x82\xAC",
         "\\xC0\\xAF\\xED\\xA0\\x80"},  // overlong form, surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MenuText(c.in), c.menu);
        EXPECT_TRUE(IsUtf8(MenuText(c.in)));
        EXPECT_EQ(TerminalText(c.in, false), c.terminal);
    }
    // With true as the second argument, newlines and tabs pass through, as a message of several
    // lines needs; with false they are escaped like other controls.
    EXPECT_EQ(TerminalText("WARNING!\n\n\"A\"\tB\x1B", true), "WARNING!\n\n\"A\"\tB\\x1B");
    EXPECT_EQ(TerminalText("a\nb", false), "a\\x0Ab");
}

// Names with control characters and Latin-1 bytes give menu files that are UTF-8,
// hold no control character and read back as the names shown.
TEST(FreedesktopTest, HostileNamesGiveValidMenuFiles) {
    TempDir dir;
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    FreedesktopMenu menu;
    ASSERT_TRUE(menu.Connect());
    const std::string group = "Caf\xE9\x1B]0;x\x07";
    // The literal is split because a hexadecimal escape runs on over further digits: \x9B1 would
    // be read as one number.
    const std::string item =
        "Ol\xE9\t\r\x9B"
        "1m";
    menu.Execute(CreateGroupCommand(group));
    menu.Execute(AddItemCommand(Entry("TOOL.EXE", item, "TOOL.EXE \xE9t\xE9\x1B"), dir / "d\xE9st/", 0, 80));

    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) files.push_back(e.path().string());
    ASSERT_EQ(files.size(), 3u);
    // The validator is used just where it is installed; without it the remaining checks still run.
    // Menu files are XML, which it does not read, so they are left out.
    const std::string validator = FindProgram("desktop-file-validate");
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        const std::string bytes = ReadFile(f);
        EXPECT_TRUE(IsUtf8(bytes));
        // The cast matters where char is signed: the bytes of é are negative there and would fail
        // the comparison with 0x20.
        for (const char c : bytes) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
        if (!validator.empty() && f.find(".menu") == std::string::npos) {
            EXPECT_EQ(std::system(("'" + validator + "' '" + f + "' >/dev/null 2>&1").c_str()), 0) << bytes;
        }
        if (f.find(".directory") != std::string::npos) {
            // Two escapes lie on top of each other. The control byte 1B becomes the four visible
            // characters \x1B, and writing them as a string value doubles the backslash, so the
            // file holds \\x1B.
            EXPECT_EQ(KeyOf(f, "Name"), "Caf\xC3\xA9\\\\x1B]0;x\\\\x07");
        }
        if (f.find(".desktop") != std::string::npos) {
            EXPECT_EQ(KeyOf(f, "Name"),
                      "Ol\xC3\xA9\\\\x09\\\\x0D\xE2\x80\xBA"
                      "1m");  // 0x9B is a quote mark
            EXPECT_EQ(ReadExec(KeyOf(f, "Exec")),
                      (std::vector<std::string>{dir / "d\xC3\xA9st/TOOL.EXE", "\xC3\xA9t\xC3\xA9\\x1B"}));
        }
    }
}

// Empty text, blanks and a lone dash between blanks all count as no command. Each such item is
// reported and takes no position, so the fourth entry stands at x 20 like a first item, and
// setupResult stays kOk.
TEST(ProgmanTest, AnItemWithoutACommandGetsNoLauncher) {
    InstallScript script;
    script.progmanGroup = "Tools";
    script.disks.resize(1);
    script.disks[0].files = {Entry("TOOL.EXE", "Empty", ""), Entry("A.TXT", "Blank", "   "),
                             Entry("B.TXT", "Dash", " - "), Entry("C.TXT", "Fine", "less C.TXT")};
    RecordingHost host;
    RecordingServer server;
    install::Setup s(script, host, "/nonexistent");
    s.caption = "Demo - Install";
    s.progman = &server;
    s.destRoot = "/d/";
    MakeProgramGroup(s);
    ASSERT_EQ(server.executed.size(), 2u);
    EXPECT_EQ(server.executed[1].text, "[AddItem(less C.TXT,Fine,,,20,0,/d/)]");
    ASSERT_EQ(host.messages.size(), 3u);
    EXPECT_EQ(host.messages[0].id, MessageId::ItemWithoutCommand);
    EXPECT_EQ(host.messages[0].text, "The program item \"Empty\" was not created: it has no command.");
    EXPECT_EQ(host.messages[2].caption, "Demo - Install");
    EXPECT_EQ(s.setupResult, result::kOk);
}
