// The program group: the command strings that describe it, and the server that carries
// them out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "install/core/script.h"

namespace install {

// A command holds at most this many characters (its block has room for a terminator).
constexpr size_t kMaxCommandLength = 254;

struct ProgmanCommand {
    enum class Kind { CreateGroup, AddItem } kind = Kind::CreateGroup;
    std::string groupName;    // CreateGroup
    std::string commandLine;  // AddItem: command line, item name, position, directory
    std::string itemName;
    int16_t x = 0;
    int16_t y = 0;
    std::string directory;
    bool programFile = false;  // the command line starts with directory (DestRoot)
    std::string text;          // the command string itself
};

ProgmanCommand CreateGroupCommand(std::string_view groupName);

// The item for entry, the n-th item added (from 0). A program file (SourceName holding
// ".EXE" in upper case) runs destRoot + ItemCommand, any other item ItemCommand alone.
ProgmanCommand AddItemCommand(const FileEntry& entry, std::string_view destRoot, int n, int iconSpacing);

// True when an item's command names nothing to start: empty, blanks only, or "-".
bool HasNoCommand(const FileEntry& entry);

bool IsProgramFile(const FileEntry& entry);

// "IconSpacing" in section "Desktop" of the system settings: win.ini in the Windows
// directory; 80 when it is not there.
int IconSpacing(const std::string& windowsDir);

// Whoever makes program groups.
class ProgmanServer {
public:
    virtual ~ProgmanServer() = default;
    // False: nobody answered ("Cannot Connect to PROGMAN").
    virtual bool Connect() = 0;
    // False when the command could not be carried out (a file of the group could not be
    // written); Failure() then says what went wrong.
    virtual bool Execute(const ProgmanCommand& command) = 0;
    virtual void Terminate() {}
    virtual std::string Failure() const { return {}; }
};

// Program groups as freedesktop menu entries: the group is a submenu (a .directory file
// under $XDG_DATA_HOME/desktop-directories and a merged .menu file under
// $XDG_CONFIG_HOME/menus/applications-merged), each item a .desktop launcher under
// $XDG_DATA_HOME/applications that belongs to it. Every text written passes through
// MenuText: the files are UTF-8 and hold no control characters.
class FreedesktopMenu : public ProgmanServer {
public:
    bool Connect() override;
    bool Execute(const ProgmanCommand& command) override;
    std::string Failure() const override { return failure_; }

    // Where the last Connect put things (for the curious and for tests).
    const std::string& ApplicationsDir() const { return applications_; }
    const std::string& DirectoriesDir() const { return directories_; }
    const std::string& MenusDir() const { return menus_; }

private:
    std::string applications_, directories_, menus_;
    bool Write(const std::string& path, std::string_view text);

    std::string groupId_;  // of the group created last
    int itemCount_ = 0;
    std::string failure_;
};

// A file-name-safe id for a group or item name: letters and digits kept, anything else
// turned into '-', and when anything was changed a short hash of the exact name added
// so different names never share an id.
std::string MenuId(std::string_view name);

// The Exec value for an argument vector, quoted so that no argument can be split,
// expanded or read as a field code.
std::string DesktopExec(const std::vector<std::string>& argv);

// A string value of a desktop entry file (backslash, tab, newline and return escaped, and
// a leading blank).
std::string DesktopString(std::string_view text);

// The argument vector of an item's command line: split at blanks. For a program file the
// first word starts with the item's directory, which is kept whole whatever it holds.
std::vector<std::string> CommandArguments(const ProgmanCommand& command);

}  // namespace install
