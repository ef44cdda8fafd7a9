/*
 * Builds the commands that create a program group and its items, and carries them out by writing
 * freedesktop menu files. Connect has to succeed first, as it sets the directories the files go to
 * and resets the group. A CreateGroup command then writes the group's files and makes it the
 * current one, and the AddItem commands after it each write a launcher into that group. Group and
 * launcher are tied only by the category name made from the group's id. When a file cannot be
 * written, Execute returns false and the reason is kept in failure_.
 */
#include "install/core/progman.h"

#include <cstdio>
#include <unistd.h>

#include "base/number_text.h"
#include "base/profile.h"
#include "base/replacing_file.h"
#include "install/core/paths.h"
#include "install/core/readable_text.h"

namespace install {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// 32-bit FNV-1a. The hash becomes part of file names, so a change to it would make a later run
// write new files beside the old ones instead of replacing them. The cast gives bytes above 127
// the same hash whether char is signed or not.
uint32_t Fnv1a(std::string_view text) {
    uint32_t h = 2166136261u;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// One of these in an argument makes DesktopExec put the whole argument in quotes.
bool ExecReserved(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '"':
    case '\'':
    case '\\':
    case '>':
    case '<':
    case '~':
    case '|':
    case '&':
    case ';':
    case '$':
    case '*':
    case '?':
    case '#':
    case '(':
    case ')':
    case '`':
    case '=': return true;
    default: return false;
    }
}

std::string XmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The menu file includes this category and each launcher lists it; the two must stay the same or
// the group shows no items.
std::string Category(const std::string& groupId) { return "X-Install-" + groupId; }

// A menu file replaces what stands at its name, a link included, read-only or not.
bool WriteMenuFile(const std::string& path, std::string_view text) {
    pixloom::ReplaceOptions options;
    options.link = pixloom::LinkedTarget::Replace;
    options.refuseReadOnly = false;
    return pixloom::WriteFileAtomically(path, text, options);
}

}  // namespace

ProgmanCommand CreateGroupCommand(std::string_view groupName) {
    ProgmanCommand c;
    c.kind = ProgmanCommand::Kind::CreateGroup;
    c.groupName = std::string(groupName);
    c.text = "[CreateGroup(\"" + c.groupName + "\")]";
    return c;
}

// The extension may be in any case and stand anywhere in the name, so "game.exe" and
// "GAME.EXE.BAK" both count.
bool IsProgramFile(const FileEntry& entry) {
    return pixloom::ToUpperAscii(entry.sourceName).find(".EXE") != std::string::npos;
}

// destRoot is put before a program's command as it is, with no separator added; CommandArguments
// relies on finding it there. With a spacing of 80, item 2 gets x = 180, while item 410 would get
// 32820 and wraps to -32716.
ProgmanCommand AddItemCommand(const FileEntry& entry, std::string_view destRoot, int n, int iconSpacing) {
    ProgmanCommand c;
    c.kind = ProgmanCommand::Kind::AddItem;
    c.programFile = IsProgramFile(entry);
    c.commandLine = c.programFile ? std::string(destRoot) + entry.itemCommand : entry.itemCommand;
    c.itemName = entry.itemName;
    // 16-bit arithmetic, as the positions are: computed wide, then wrapped.
    c.x = static_cast<int16_t>(static_cast<int64_t>(static_cast<int16_t>(iconSpacing)) * n + 20);
    c.y = 0;
    c.directory = std::string(destRoot);
    c.text = "[AddItem(" + c.commandLine + "," + c.itemName + ",,," + std::to_string(c.x) + "," +
             std::to_string(c.y) + "," + c.directory + ")]";
    return c;
}

// A lone "-" counts as no command, as does text made up of blanks.
bool HasNoCommand(const FileEntry& entry) {
    const std::vector<std::string> words = SplitWords(entry.itemCommand);
    return words.empty() || (words.size() == 1 && words[0] == "-");
}

int IconSpacing(const std::string& windowsDir) {
    if (windowsDir.empty()) return 80;
    // A system setting is a 16-bit number.
    return static_cast<int16_t>(
        pixloom::ProfileReadInt(JoinPath(windowsDir, "", "win.ini"), "Desktop", "IconSpacing", 80));
}

// A name of ASCII letters and digits is its own id. In others each other byte becomes "-" and a
// hash of the original name is added, so "My Game" and "My-Game", both flattened to "My-Game",
// still get different ids. An empty name gives the hash alone, so an id is never empty, which
// Execute relies on.
std::string MenuId(std::string_view name) {
    std::string id;
    bool changed = name.empty();
    for (char c : name) {
        if (IsAlnum(c)) {
            id += c;
        } else {
            id += '-';
            changed = true;
        }
    }
    if (changed) {
        char hash[16];
        std::snprintf(hash, sizeof hash, "%08x", Fnv1a(name));
        if (!id.empty()) id += '-';
        id += hash;
    }
    return id;
}

std::string DesktopString(std::string_view text) {
    std::string out;
    // Readers drop the blanks after "=": a leading one is written as an escape.
    if (!text.empty() && text.front() == ' ') {
        out += "\\s";
        text.remove_prefix(1);
    }
    // Further blanks need no escape, as they no longer stand right after the "=". A leading tab is
    // escaped here like any other.
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Two layers of escaping, in this order: first the quoting of Exec arguments, then that of desktop
// file strings over the whole line. The argument a$b becomes "a\$b" in quotes, and DesktopString
// then doubles the backslash to give "a\\$b".
std::string DesktopExec(const std::vector<std::string>& argv) {
    std::string line;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        // Without quotes an empty argument would vanish from the line.
        bool quote = arg.empty();
        for (char c : arg) quote = quote || ExecReserved(c);
        std::string word;
        if (quote) word += '"';
        for (char c : arg) {
            if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) word += '\\';
            // A single "%" starts a field code in an Exec line, so a literal one is doubled,
            // quoted or not.
            if (c == '%') word += '%';
            word += c;
        }
        if (quote) word += '"';
        if (i > 0) line += ' ';
        line += word;
    }
    return DesktopString(line);
}

// The directory at the front of a program's command is kept whole, as it may hold blanks. With the
// directory "/opt/My Games/" and the command "/opt/My Games/PLAY.EXE -x", only "PLAY.EXE -x" is
// split, and the result is "/opt/My Games/PLAY.EXE" and "-x".
std::vector<std::string> CommandArguments(const ProgmanCommand& command) {
    if (!command.programFile ||
        command.commandLine.compare(0, command.directory.size(), command.directory) != 0)
        return SplitWords(command.commandLine);
    std::vector<std::string> words =
        SplitWords(std::string_view(command.commandLine).substr(command.directory.size()));
    std::string program = command.directory;
    // The first word belongs to the program only when it follows the directory directly; after a
    // blank it is already an argument. A word was found, so there is a character at this index.
    if (!words.empty() && !IsBlank(command.commandLine[command.directory.size()])) {
        program += words.front();
        words.erase(words.begin());
    }
    words.insert(words.begin(), program);
    return words;
}

bool FreedesktopMenu::Write(const std::string& path, std::string_view text) {
    if (WriteMenuFile(path, text)) return true;
    failure_ = "The menu file \"" + path + "\" could not be written.";
    return false;
}

// False when there is no home to write to, or when one of the three directories cannot be made or
// written to. The current group, the item count and the last failure are cleared only on success.
bool FreedesktopMenu::Connect() {
    const std::string data = DataHome();
    const std::string config = ConfigHome();
    if (data.empty() || config.empty()) return false;
    applications_ = JoinPath(data, "", "applications");
    directories_ = JoinPath(data, "", "desktop-directories");
    menus_ = JoinPath(config, "menus", "applications-merged");
    for (const std::string* dir : {&applications_, &directories_, &menus_})
        if (!MakeDirectories(*dir) || ::access(dir->c_str(), W_OK) != 0) return false;
    groupId_.clear();
    itemCount_ = 0;
    failure_.clear();
    return true;
}

bool FreedesktopMenu::Execute(const ProgmanCommand& command) {
    if (command.kind == ProgmanCommand::Kind::CreateGroup) {
        // The group becomes current before its files are written, so items that follow a failed
        // write still go to it. Counting from 0 again gives a repeated setup the same launcher
        // names, which replace the earlier files.
        groupId_ = MenuId(command.groupName);
        itemCount_ = 0;
        // The menu file names the ".directory" file by this id, so both have to be built from the
        // same one.
        const std::string fileId = "install-" + groupId_;
        if (!Write(
                JoinPath(directories_, "", fileId + ".directory"),
                "[Desktop Entry]\nType=Directory\nName=" + DesktopString(MenuText(command.groupName)) + "\n"))
            return false;
        const std::string menu =
            "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
            "<Menu>\n"
            "  <Name>Applications</Name>\n"
            "  <Menu>\n"
            "    <Name>" +
            XmlEscape(fileId) +
            "</Name>\n"
            "    <Directory>" +
            XmlEscape(fileId) +
            ".directory</Directory>\n"
            "    <Include>\n"
            "      <Category>" +
            XmlEscape(Category(groupId_)) +
            "</Category>\n"
            "    </Include>\n"
            "  </Menu>\n"
            "</Menu>\n";
        return Write(JoinPath(menus_, "", fileId + ".menu"), menu);
    }
    // The id is empty only until the first CreateGroup after Connect. An item that comes before it
    // is skipped and still counts as done.
    if (groupId_.empty()) return true;  // an item needs a group

    std::vector<std::string> argv = CommandArguments(command);
    // The launcher's program is made absolute. A program file's command starts with
    // DestRoot, which means what it meant to the setup (relative to its current
    // directory); the program of any other command lies relative to the item's
    // directory, where the item is started.
    if (!argv.empty() && argv.front().find(kSeparator) != std::string::npos) {
        if (command.programFile || command.directory.empty())
            argv.front() = AbsolutePath(argv.front());
        else if (argv.front().front() != kSeparator)
            argv.front() = JoinPath(AbsolutePath(command.directory), "", argv.front());
    }
    if (argv.empty()) return true;  // nothing to start: no launcher
    for (std::string& arg : argv) arg = MenuText(arg);
    std::string entry =
        "[Desktop Entry]\nType=Application\nName=" + DesktopString(MenuText(command.itemName)) +
        "\nExec=" + DesktopExec(argv) + "\n";
    if (!command.directory.empty())
        entry += "Path=" + DesktopString(MenuText(AbsolutePath(command.directory))) + "\n";
    entry += "Terminal=false\nCategories=" + Category(groupId_) + ";\n";
    // The count keeps two items of the same name apart: "Play" twice in the group "Games" gives
    // install-Games-0-Play and install-Games-1-Play. It goes up even when the write then fails.
    const std::string fileId =
        "install-" + groupId_ + "-" + std::to_string(itemCount_++) + "-" + MenuId(command.itemName);
    return Write(JoinPath(applications_, "", fileId + ".desktop"), entry);
}

}  // namespace install
