/*
 * Turns a stored installation script into the lists of an InstallScript. Loading from disk reads
 * the file up to a size limit, unscrambles it, writes the plain text to a short-lived working copy
 * and parses that as a profile; text that is already plain skips the file steps. Both ways end in
 * ReadProfile, which looks values up through ScriptKeys, cuts each text to its capacity and passes
 * file lines to ParseFileLine. Cuts that matter are gathered in cutValues, from which
 * HasRefusedValue tells whether one hit a name or command.
 */
#include "install/core/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "base/number_text.h"
#include "install/core/paths.h"
#include "base/profile.h"
#include "base/replacing_file.h"

namespace install {
namespace {

// The capacity counts a terminating zero, so a cap of 16 keeps 15 characters; cap must be at least
// 1. wasCut is written in both cases, so the caller need not clear it first.
std::string Cut(std::string text, size_t cap, bool* wasCut = nullptr) {
    const bool cut = text.size() > cap - 1;
    if (cut) text.resize(cap - 1);
    if (wasCut) *wasCut = cut;
    return text;
}

// What a value is for (see CutValue).
enum class Use { Shown, Names, Unused };

// Pads to two digits but does not stop there: 3 gives "FILE03", 120 gives "FILE120".
std::string Numbered(const char* prefix, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, n);
    return buffer;
}

// The script's keys, looked up section by section. Each section is gathered from the
// profile once, so a long script with many file lines is read in one pass per section
// instead of one pass per key. The first section of a name and the first key of a name
// within it count, as in the profile itself.
class ScriptKeys {
public:
    // Holds only references, so the profile and the list of cuts must outlive this object.
    ScriptKeys(const pixloom::Profile& p, std::vector<CutValue>& cuts) : profile_(p), cuts_(cuts) {}

    // Records the number of characters kept, one less than the capacity. Only a cut in a Names
    // value is marked refused; a cut in an Unused value leaves no record.
    void NoteCut(std::string where, size_t cap, Use use) {
        if (use != Use::Unused) cuts_.push_back({std::move(where), cap - 1, use == Use::Names});
    }

    // Null means the key is absent, which Text answers with its fallback; a key with an empty
    // value gives a pointer to empty text instead. The pointer stays valid as long as this object,
    // since adding sections does not move stored values.
    const std::string* Find(std::string_view section, std::string_view key) {
        const std::string name = pixloom::ToUpperAscii(section);
        auto it = sections_.find(name);
        if (it == sections_.end()) {
            std::unordered_map<std::string, std::string> keys;
            // emplace leaves an existing key alone, which is what makes the first of several equal
            // keys count.
            for (auto& [k, v] : profile_.Section(section))
                keys.emplace(pixloom::ToUpperAscii(k), std::move(v));
            // A section without keys is stored too, as an empty map, so it is not gathered again
            // for the next key.
            it = sections_.emplace(name, std::move(keys)).first;
        }
        const auto found = it->second.find(pixloom::ToUpperAscii(key));
        return found == it->second.end() ? nullptr : &found->second;
    }

private:
    const pixloom::Profile& profile_;
    std::vector<CutValue>& cuts_;
    // Upper-case section name, then upper-case key, to value; lookups must fold case the same way.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

// An absent key reads as 0, so a missing COUNT gives an empty list and a missing requirement asks
// for nothing. A parsed number too wide for 16 bits keeps its low bits: 65537 becomes 1.
int16_t Int16(ScriptKeys& p, std::string_view section, std::string_view key) {
    const std::string* value = p.Find(section, key);
    return static_cast<int16_t>(value ? pixloom::ParseInteger(*value) : 0);
}

std::string Text(ScriptKeys& p, std::string_view section, std::string_view key, std::string_view fallback,
                 size_t cap, Use use) {
    const std::string* value = p.Find(section, key);
    bool cut = false;
    std::string text = Cut(value ? *value : std::string(fallback), cap, &cut);
    if (cut) p.NoteCut(std::string(key) + " in [" + std::string(section) + "]", cap, use);
    return text;
}

// An item text of one character (a dash, say) stands for an empty field.
std::string ItemText(std::string_view field, size_t cap, bool* cut) {
    // The length is tested after the cut, but both capacities used here are far above one
    // character, so only a field that was written with a single character is emptied.
    std::string text = Cut(std::string(field), cap, cut);
    if (text.size() == 1) text.clear();
    return text;
}

struct FileField {
    const char* name;
    size_t cap;
    Use use;
};
// The order must match the first four fields in ParseFileLine, which uses the same index for its
// cut flags and these names.
constexpr FileField kFileFields[] = {{"SourceName", capacity::kSourceName, Use::Names},
                                     {"DestName", capacity::kDestName, Use::Names},
                                     {"ItemName", capacity::kItemName, Use::Shown},
                                     {"ItemCommand", capacity::kItemCommand, Use::Names}};

RgbColor ParseColor(std::string_view text) {
    // Parts not given stay 0: "255,128" gives red 255, green 128, blue 0. Unlike in a file line,
    // an empty piece keeps its place; text after a third comma is ignored.
    int16_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const size_t comma = text.find(',');
        parts[i] = static_cast<int16_t>(pixloom::ParseInteger(text.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return RgbColor{parts[0], parts[1], parts[2]};
}

// Only the upper end is limited. A negative count passes through and simply makes the loops that
// use it run zero times.
int Limit(int count, int most) { return count > most ? most : count; }

// Only a regular file: a pipe or a device in its place would block or never end. At
// most limit bytes are read, whatever the file's size said when it was opened (it
// may grow while it is read).
LoadResult ReadWholeFile(const std::string& path, size_t limit, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return LoadResult::NotFound;
    struct stat st;
    // The check is made on the open descriptor, so it concerns the very file that is read even if
    // the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return LoadResult::NotFound;
    }
    // Tested before the reserve below, so an oversized file costs no memory.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return LoadResult::TooLarge;
    }
    bytes.clear();
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal arriving before any data was read is no error; the read is tried again.
            if (errno == EINTR) continue;
            ::close(fd);
            return LoadResult::NotFound;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > limit) {
            ::close(fd);
            // No partial script is handed back with a failure.
            bytes.clear();
            return LoadResult::TooLarge;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return LoadResult::Loaded;
}

// Readable by the user only; whatever stood at the name (a link included) is replaced.
bool WritePrivateFile(const std::string& path, std::string_view bytes) {
    pixloom::ReplaceOptions options;
    options.link = pixloom::LinkedTarget::Replace;
    options.refuseReadOnly = false;
    options.mode = 0600;
    return pixloom::WriteFileAtomically(path, bytes, options);
}

LoadResult ReadProfile(const pixloom::Profile& profile, InstallScript& s) {
    namespace cap = capacity;
    // Clears what an earlier read left, cutValues included, before the first new cut can be noted.
    s = InstallScript{};
    ScriptKeys p(profile, s.cutValues);
    s.appName = Text(p, "Application", "APPNAME", "App Name", cap::kAppName, Use::Shown);
    s.appVersion = Text(p, "Application", "APPVER", "1.0", cap::kAppVer, Use::Unused);
    s.progmanGroup = Text(p, "Application", "PROGMAN", "", cap::kProgman, Use::Shown);
    s.totalFiles = Int16(p, "Application", "TOTALFILES");

    s.logoFile = Text(p, "Graphics", "LOGOFILE", "", cap::kLogoFile, Use::Names);
    s.headline = Text(p, "Graphics", "HEADLINE", "", cap::kHeadline, Use::Shown);
    s.copyright = Text(p, "Graphics", "COPYRIGHT", "", cap::kCopyright, Use::Shown);
    s.logoPos = Int16(p, "Graphics", "LOGOPOS");
    s.headPos = Int16(p, "Graphics", "HEADPOS");
    s.copyPos = Int16(p, "Graphics", "COPYPOS");
    s.color = ParseColor(Text(p, "Graphics", "COLOR", "0,0,128", cap::kColor, Use::Shown));

    s.startText = Text(p, "Text", "START", "", cap::kStartEnd, Use::Shown);
    s.endText = Text(p, "Text", "END", "", cap::kStartEnd, Use::Shown);
    s.readme = Text(p, "Text", "README", "", cap::kReadme, Use::Names);
    s.reader = Text(p, "Text", "READER", "", cap::kReader, Use::Names);

    s.requireColor = Int16(p, "Require", "COLOR");
    s.requireRes = Int16(p, "Require", "RES");
    s.requireMouse = Int16(p, "Require", "MOUSE");
    s.requireMath = Int16(p, "Require", "MATH");
    s.requireProc = Int16(p, "Require", "PROC");

    // A COUNT of 60 reads DIR00 to DIR49. A key missing within the range still adds an empty
    // entry, so later entries keep the index their key number gives.
    const int dirCount = Limit(Int16(p, "DestDirs", "COUNT"), kMaxDestDirs);
    for (int i = 0; i < dirCount; ++i)
        s.destDirs.push_back(Text(p, "DestDirs", Numbered("DIR", i), "", cap::kDestDir, Use::Names));

    const int preCount = Limit(Int16(p, "PreFiles", "COUNT"), kMaxPreFiles);
    for (int i = 0; i < preCount; ++i)
        s.preFiles.push_back(Text(p, "PreFiles", Numbered("PREFILE", i), "", cap::kPreFile, Use::Names));

    // The texts (OPTION00 on) and the flags (OPT00 on) are read with the same count, so the two
    // lists have equal length.
    const int optionCount = Limit(Int16(p, "Options", "COUNT"), kMaxOptions);
    for (int i = 0; i < optionCount; ++i)
        s.optionTexts.push_back(Text(p, "Options", Numbered("OPTION", i), "", cap::kOption, Use::Shown));
    // Any value but 0 switches the option on, so that toggling always gives 0 or 1.
    for (int i = 0; i < optionCount; ++i)
        s.optionFlags.push_back(Int16(p, "Options", Numbered("OPT", i)) != 0 ? 1 : 0);

    const int diskCount = Limit(Int16(p, "Disks", "COUNT"), kMaxDisks);
    LoadResult result = LoadResult::Loaded;
    for (int i = 0; i < diskCount && result == LoadResult::Loaded; ++i) {
        s.disks.emplace_back();
        const std::string section = Numbered("Files", i);
        // Not limited like the other counts, because too many lines must be reported, not silently
        // dropped: 639 lines load, and the 640th ends both loops with TooManyFiles.
        const int fileCount = Int16(p, section, "COUNT");
        for (int j = 0; j < fileCount; ++j) {
            if (s.disks.back().files.size() == static_cast<size_t>(kMaxFilesPerDisk)) {
                result = LoadResult::TooManyFiles;
                break;
            }
            const std::string key = Numbered("FILE", j);
            // The whole line is cut to 255 characters first, then its fields are cut one by one,
            // so one line can add several notes.
            const std::string line = Text(p, section, key, "", cap::kFileLine, Use::Names);
            std::vector<std::string> cutFields;
            s.disks.back().files.push_back(ParseFileLine(line, &cutFields));
            for (const FileField& f : kFileFields)
                if (std::find(cutFields.begin(), cutFields.end(), f.name) != cutFields.end())
                    p.NoteCut(std::string(f.name) + " of " + key + " in [" + section + "]", f.cap, f.use);
        }
    }
    // Labels are read after all file sections, so their cuts come last in cutValues. This also
    // runs after TooManyFiles, for the disks gathered so far.
    for (size_t i = 0; i < s.disks.size(); ++i)
        s.disks[i].label =
            Text(p, "Disks", Numbered("DISK", static_cast<int>(i)), "", cap::kDiskLabel, Use::Shown);
    if (result != LoadResult::Loaded) return result;

    // A script without disks gets one with no files, so the first disk can be used without a test.
    if (s.disks.empty()) s.disks.emplace_back();
    return LoadResult::Loaded;
}

}  // namespace

bool InstallScript::HasRefusedValue() const {
    return std::any_of(cutValues.begin(), cutValues.end(), [](const CutValue& c) { return c.refused; });
}

// Counts the entries actually read, independent of the TOTALFILES value in the script.
size_t InstallScript::TotalFileEntries() const {
    size_t total = 0;
    for (const DiskEntry& d : disks) total += d.files.size();
    return total;
}

// With stored bytes 41 00 09 (hex) k starts at 41, and 09 XOR 41 gives 48, the letter H; the next
// byte would use 42.
std::string UnscrambleScript(std::string_view stored) {
    if (stored.size() < 2) return {};
    uint16_t k =
        static_cast<uint16_t>(static_cast<uint8_t>(stored[0]) | (static_cast<uint8_t>(stored[1]) << 8));
    std::string plain;
    plain.reserve(stored.size() - 2);
    for (size_t j = 2; j < stored.size(); ++j) {
        plain.push_back(static_cast<char>(static_cast<uint8_t>(stored[j]) ^ (k & 0xFF)));
        // Only the low byte of k takes part in the XOR, so the mask repeats every 256 characters.
        ++k;
    }
    return plain;
}

// Empty pieces are skipped, so a field left out needs a placeholder or the later ones move up.
// "A.EXE,,B.EXE,-,-,2,-1" gives source A.EXE, destination B.EXE, no item name or command,
// directory 2 and option -1.
FileEntry ParseFileLine(std::string_view line, std::vector<std::string>* cutFields) {
    std::vector<std::string_view> fields;
    while (!line.empty() && fields.size() < 6) {
        const size_t comma = line.find(',');
        std::string_view piece = line.substr(0, comma);
        if (!piece.empty()) fields.push_back(piece);
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    // A short line is filled up with empty fields, so the indexes below are valid for any input,
    // an empty line included.
    fields.resize(6);
    FileEntry e;
    bool cut[4] = {};
    e.sourceName = Cut(std::string(fields[0]), capacity::kSourceName, &cut[0]);
    e.destName = Cut(std::string(fields[1]), capacity::kDestName, &cut[1]);
    e.itemName = ItemText(fields[2], capacity::kItemName, &cut[2]);
    e.itemCommand = ItemText(fields[3], capacity::kItemCommand, &cut[3]);
    if (cutFields)
        for (size_t i = 0; i < 4; ++i)
            if (cut[i]) cutFields->push_back(kFileFields[i].name);
    e.dirIndex = static_cast<int16_t>(pixloom::ParseInteger(fields[4]));
    if (e.dirIndex == -1) e.dirIndex = 0;
    e.optionIndex = static_cast<int16_t>(pixloom::ParseInteger(fields[5]));
    return e;
}

LoadResult ReadInstallScript(std::string_view plainText, InstallScript& script) {
    return ReadProfile(pixloom::Profile::Parse(plainText), script);
}

LoadResult LoadInstallScript(const std::string& scriptPath, const std::string& windowsDir,
                             InstallScript& script) {
    if (!PathPresent(scriptPath)) return LoadResult::NotFound;
    std::string stored;
    if (const LoadResult read = ReadWholeFile(scriptPath, kMaxScriptBytes, stored);
        read != LoadResult::Loaded)
        return read;

    // The directory is made only once the script has been read, so a missing or oversized script
    // leaves nothing new on disk.
    if (windowsDir.empty() || !MakeDirectories(windowsDir)) return LoadResult::WorkingCopyFailed;
    const std::string workingCopy = JoinPath(windowsDir, "", "qztemp.ini");
    if (!WritePrivateFile(workingCopy, UnscrambleScript(stored))) {
        ::unlink(workingCopy.c_str());
        return LoadResult::WorkingCopyFailed;
    }
    // The copy is deleted before the lists are built, so it is gone whatever ReadProfile returns.
    const pixloom::Profile profile = pixloom::Profile::Load(workingCopy);
    ::unlink(workingCopy.c_str());
    return ReadProfile(profile, script);
}

}  // namespace install
