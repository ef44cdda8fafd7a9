// The installation script install.ins: its scrambled stored form, the plain working copy
// it is read through, and the lists built from it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// Limits of the lists.
constexpr int kMaxDestDirs = 50;
constexpr int kMaxPreFiles = 10;
constexpr int kMaxOptions = 10;
constexpr int kMaxDisks = 50;
constexpr int kMaxFilesPerDisk = 639;

// Capacities of the script's texts, counted as the original buffers were: the terminating
// zero included, so a value keeps at most capacity - 1 characters.
namespace capacity {
constexpr size_t kAppName = 40;
constexpr size_t kAppVer = 10;
constexpr size_t kProgman = 40;
constexpr size_t kLogoFile = 16;
constexpr size_t kHeadline = 64;
constexpr size_t kCopyright = 64;
constexpr size_t kColor = 128;
constexpr size_t kStartEnd = 512;
constexpr size_t kReadme = 16;
constexpr size_t kReader = 16;
constexpr size_t kDestDir = 128;
constexpr size_t kPreFile = 32;
constexpr size_t kOption = 60;
constexpr size_t kDiskLabel = 16;
constexpr size_t kFileLine = 256;
constexpr size_t kSourceName = 16;
constexpr size_t kDestName = 16;
constexpr size_t kItemName = 40;
constexpr size_t kItemCommand = 54;
}  // namespace capacity

struct FileEntry {
    std::string sourceName;   // up to 15 characters
    std::string destName;     // up to 15
    std::string itemName;     // up to 39; empty: no program item
    std::string itemCommand;  // up to 53
    int16_t dirIndex = 0;     // -1 is read as 0
    int16_t optionIndex = 0;  // -1: always installed
};

struct DiskEntry {
    std::string label;  // up to 15 characters
    std::vector<FileEntry> files;
};

// A value longer than its field, found while the script was read. It is kept cut to
// the field's capacity, as the field holds it.
struct CutValue {
    std::string where;  // "DIR00 in [DestDirs]", "DestName of FILE03 in [Files00]"
    size_t most = 0;    // characters the field holds
    // The value names a file, a directory or a command: cut, it would install, test or
    // start something else, so the setup refuses to run. Other values are texts that
    // are only shown shorter.
    bool refused = false;
};

struct RgbColor {
    int16_t red = 0, green = 0, blue = 128;
};

struct InstallScript {
    // [Application]
    std::string appName = "App Name";
    std::string appVersion = "1.0";
    std::string progmanGroup;
    int16_t totalFiles = 0;
    // [Graphics]
    std::string logoFile;
    std::string headline;
    std::string copyright;
    int16_t logoPos = 0, headPos = 0, copyPos = 0;
    RgbColor color;
    // [Text]
    std::string startText;
    std::string endText;
    std::string readme;
    std::string reader;
    // [Require]
    int16_t requireColor = 0, requireRes = 0, requireMouse = 0, requireMath = 0, requireProc = 0;
    // The lists.
    std::vector<std::string> destDirs;  // entry 0: the proposed destination
    std::vector<std::string> preFiles;
    std::vector<std::string> optionTexts;
    std::vector<uint8_t> optionFlags;  // one per option, 0 off, 1 on
    std::vector<DiskEntry> disks;      // never empty after a load
    std::vector<CutValue> cutValues;   // in the order they were read

    bool HasRefusedValue() const;

    size_t TotalFileEntries() const;
};

// The largest stored script read. The lists take at most 50 disks of 639 file lines,
// each line used up to 255 characters: about 8.5 MB of text with its keys, and the
// other sections add a few kilobytes. Twice that leaves room for comments and blank
// lines; a larger file is no script anybody wrote, and reading it would only cost
// memory (it is held twice and copied once more into the working copy).
constexpr size_t kMaxScriptBytes = 16u << 20;

// TooLarge is reported like TooManyFiles: "Not enough memory to load installation".
enum class LoadResult { Loaded = 0, NotFound = 1, TooManyFiles = 2, WorkingCopyFailed = 3, TooLarge = 4 };

// Reads scriptPath into script. The plain text passes through the working copy
// "qztemp.ini" in windowsDir (created when needed, readable by the user only), which is
// deleted again before this returns, whatever the result. A script that exists but
// cannot be read counts as not found; one larger than kMaxScriptBytes is not read.
LoadResult LoadInstallScript(const std::string& scriptPath, const std::string& windowsDir,
                             InstallScript& script);

// The stored form: two bytes of start value k (little-endian), then the text with byte j
// XOR ((k + j) mod 256). Shorter than two bytes: no text.
std::string UnscrambleScript(std::string_view stored);

// Fills the lists from the plain text; the result is Loaded or TooManyFiles.
LoadResult ReadInstallScript(std::string_view plainText, InstallScript& script);

// One file line: six comma-separated fields, runs of commas counting as one separator.
// The names of fields longer than their capacity are added to cutFields.
FileEntry ParseFileLine(std::string_view line, std::vector<std::string>* cutFields = nullptr);

}  // namespace install
