#include "base/profile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <vector>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/number_text.h"
#include "base/replacing_file.h"

namespace pixloom {
namespace {

// Narrows the view without copying, so the result lives only as long as the text behind it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// "[name]" -> name; anything else -> nullopt.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // Whatever follows the first "]" is ignored: "[Main] ; note" still opens the section Main.
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// "key=value" -> (key, value), both trimmed.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string_view key = Trim(line.substr(0, eq));
    // ";size=3" is a comment and "=3" has no key, so neither can be found or replaced as an entry.
    if (key.empty() || key.front() == ';') return std::nullopt;
    return std::make_pair(key, Trim(line.substr(eq + 1)));
}

}  // namespace

Profile Profile::Parse(std::string_view text) {
    Profile p;
    // A byte order mark some editors put first is kept, but not read as part of a line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        p.bom_ = true;
        text.remove_prefix(3);
    }
    p.endsWithNewline_ = text.empty() || text.back() == '\n' || text.back() == '\r';
    // A line ends at LF, CR LF or a CR alone (old Mac text), and keeps the end it had.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        std::string eol;
        if (end < text.size()) eol = text.substr(end, 2) == "\r\n" ? "\r\n" : std::string(1, text[end]);
        if (pos == 0 && !eol.empty()) p.eol_ = eol;
        p.lines_.push_back({std::string(line), eol});
        pos = end + eol.size();
        if (eol.empty()) break;
    }
    return p;
}

Profile Profile::Load(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    Profile unreadable;
    unreadable.unreadable_ = exists;
    if (exists && !fs::is_regular_file(path, ec)) return unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) return unreadable;
    // A file too large to hold is one that cannot be read: it is never written over.
    try {
        std::ostringstream ss;
        ss << in.rdbuf();
        // What could not be held is left in the file.
        if (in.bad() || in.rdbuf()->sgetc() != std::char_traits<char>::eof()) return unreadable;
        return Parse(ss.str());
    } catch (const std::bad_alloc&) {
        return unreadable;
    }
}

int Profile::FindSection(std::string_view section) const {
    // The first section of that name wins; a later one with the same name is not searched.
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = SectionName(lines_[i].text);
        if (name && EqualsNoCase(*name, Trim(section))) return static_cast<int>(i);
    }
    return -1;
}

int Profile::FindKey(int sectionLine, std::string_view key) const {
    for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
        // Stops at the next section line, so a key of another section is not mistaken for one of
        // this section.
        if (SectionName(lines_[i].text)) break;
        auto kv = KeyValue(lines_[i].text);
        if (kv && EqualsNoCase(kv->first, Trim(key))) return static_cast<int>(i);
    }
    return -1;
}

bool Profile::HasSection(std::string_view section) const { return FindSection(section) >= 0; }

std::optional<std::string> Profile::Find(std::string_view section, std::string_view key) const {
    const int s = FindSection(section);
    if (s < 0) return std::nullopt;
    const int k = FindKey(s, key);
    if (k < 0) return std::nullopt;
    // FindKey chose this line because KeyValue accepted it, so parsing it again gives a value.
    return std::string(KeyValue(lines_[static_cast<size_t>(k)].text)->second);
}

std::string Profile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto v = Find(section, key);
    return v ? *v : std::string(fallback);
}

int Profile::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    auto v = Find(section, key);
    if (!v) return fallback;
    // The fallback stands in for a missing key only; a key that is there without digits, as in
    // "size=", reads as 0.
    return ParseInteger(*v);
}

std::vector<std::pair<std::string, std::string>> Profile::Section(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    const int s = FindSection(section);
    if (s < 0) return out;
    for (size_t i = static_cast<size_t>(s) + 1; i < lines_.size(); ++i) {
        if (SectionName(lines_[i].text)) break;
        // A repeated key appears here each time, whereas Find gives only its first value.
        if (auto kv = KeyValue(lines_[i].text))
            out.emplace_back(std::string(kv->first), std::string(kv->second));
    }
    return out;
}

void Profile::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(Trim(key)) + "=" + std::string(value);
    int s = FindSection(section);
    if (s < 0) {
        // Puts one blank line before the new section, unless the text is empty or already ends in
        // a blank line.
        if (!lines_.empty() && !lines_.back().text.empty()) lines_.push_back({"", ""});
        lines_.push_back({"[" + std::string(Trim(section)) + "]", ""});
        lines_.push_back({line, ""});
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        // Only the text changes: the line keeps its own line end and takes the caller's spelling
        // of the key.
        lines_[static_cast<size_t>(k)].text = line;
        return;
    }
    // After the section's last key line (blank lines before the next section stay
    // between the sections).
    size_t at = static_cast<size_t>(s) + 1;
    for (size_t i = at; i < lines_.size(); ++i) {
        if (SectionName(lines_[i].text)) break;
        if (!Trim(lines_[i].text).empty()) at = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{line, ""});
}

std::string Profile::Text() const {
    std::string out = bom_ ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        // A line without its own end takes eol_. That covers added lines and also a former last
        // line that had no newline and now has a successor.
        if (i + 1 < lines_.size() || endsWithNewline_) out += lines_[i].eol.empty() ? eol_ : lines_[i].eol;
    }
    return out;
}

bool Profile::Save(const std::string& path) const try {
    // A file that is there but could not be read would lose its other lines.
    if (unreadable_) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // A settings file kept elsewhere behind a link stays there; one the user made
    // read-only is still replaced, as the program's own file.
    ReplaceOptions options;
    options.link = LinkedTarget::WriteThrough;
    options.refuseReadOnly = false;
    return WriteFileAtomically(path, Text(), options);
} catch (const std::bad_alloc&) {
    return false;
}

std::string ProfileReadString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback) {
    return Profile::Load(path).ReadString(section, key, fallback);
}

int ProfileReadInt(const std::string& path, std::string_view section, std::string_view key, int fallback) {
    return Profile::Load(path).ReadInt(section, key, fallback);
}

bool ProfileWrite(const std::string& path, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    Profile p = Profile::Load(path);
    const std::string before = p.Text();
    for (const auto& [k, v] : entries) p.Set(section, k, v);
    // A file that already says so is left as it is: no new file, sync and rename for it.
    std::error_code ec;
    if (!entries.empty() && p.Text() == before && std::filesystem::is_regular_file(path, ec)) return true;
    return p.Save(path);
}

namespace {

// The home folder: $HOME when it is an absolute path, else the password database's
// (containers often start programs without HOME); "" when neither has one.
std::string HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

}  // namespace

std::string DefaultSettingsPath() {
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/')
        base = x;
    else if (const std::string home = HomeFolder(); !home.empty())
        base = home + "/.config";
    else
        return {};  // nowhere to keep settings: never the working folder
    return base + "/pixloom/pixloom.ini";
}

}  // namespace pixloom
