// Settings files of the INI kind: "[section]" lines and "key=value" lines.
// Sections and keys are compared without regard to case; a value is the text after
// the first "=", blanks around it removed; commas are not special. Writing replaces a
// key's value or adds it to its section (creating section, file and folder as needed),
// keeps every other line as it was, and replaces the file atomically.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pixloom {

class Profile {
public:
    // An unreadable or missing file gives an empty profile; one that exists but cannot
    // be read is never written over (Save fails).
    static Profile Load(const std::string& path);
    static Profile Parse(std::string_view text);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback = {}) const;
    // The leading decimal integer of the value (an optional sign, then digits).
    int ReadInt(std::string_view section, std::string_view key, int fallback) const;
    bool HasSection(std::string_view section) const;
    // key=value lines of a section in file order (lines without "=" are left out).
    std::vector<std::pair<std::string, std::string>> Section(std::string_view section) const;

    void Set(std::string_view section, std::string_view key, std::string_view value);
    std::string Text() const;
    // Writes the whole text to path through a temporary file and a rename.
    bool Save(const std::string& path) const;

private:
    struct Line {
        std::string text;  // without its line end
        std::string eol;   // its line end as read ("\n", "\r\n" or "\r"); empty for a new line
    };
    // Index of the "[section]" line, or -1.
    int FindSection(std::string_view section) const;
    int FindKey(int sectionLine, std::string_view key) const;

    std::vector<Line> lines_;
    std::string eol_ = "\n";  // the line end of new lines: the file's first one
    bool endsWithNewline_ = true;
    bool bom_ = false;
    bool unreadable_ = false;
};

// Single lookups and single writes, reading the file afresh each time.
std::string ProfileReadString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback = {});
int ProfileReadInt(const std::string& path, std::string_view section, std::string_view key, int fallback);
bool ProfileWrite(const std::string& path, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& entries);

// $XDG_CONFIG_HOME/pixloom/pixloom.ini, by default ~/.config/pixloom/pixloom.ini; with
// HOME unset the home folder is the password database's. "" when there is none: the
// settings are then neither read nor written (never kept in the working folder).
std::string DefaultSettingsPath();

}  // namespace pixloom
