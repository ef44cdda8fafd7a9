#include "program/palette_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "program/program.h"
#include "base/file_access.h"
#include "program/program_palette.h"
#include "base/replacing_file.h"

namespace pixloom {
namespace {

constexpr int kMostEntriesRead = 232;

// reason: the errno value of a file that could not be opened or written, or 0.
void Report(Program& p, const std::string& text, int reason = 0) {
    p.host.ShowFileError(text, "Error", MessageIcon::Information, reason);
}

}  // namespace

// A failure to allocate is reported, never an end of the program.
bool LoadPaletteFile(Program& p, const std::string& path) try {
    InputFile file;
    errno = 0;
    if (!file.Open(path)) {
        Report(p, "Error opening file " + path + " for input", errno);
        return false;
    }
    uint8_t head[2] = {0, 0};
    int count = 0;
    if (file.ReadAt(0, head, 2) == 2) count = static_cast<int16_t>(head[0] | (head[1] << 8));
    const int n = std::min({count, kMostEntriesRead, UsableEntries(p)});
    if (n > 0) {
        std::vector<uint8_t> rgb(static_cast<size_t>(n) * 3);
        // Only whole entries are taken; a file that ends early leaves the rest alone.
        const int present = static_cast<int>(file.ReadAt(2, rgb.data(), rgb.size()) / 3);
        for (int i = 0; i < present; ++i) {
            PaletteEntry& e = p.palette.table[static_cast<size_t>(i)];
            e.red = rgb[static_cast<size_t>(3 * i)];
            e.green = rgb[static_cast<size_t>(3 * i + 1)];
            e.blue = rgb[static_cast<size_t>(3 * i + 2)];
        }
    }
    RefreshSystemPalette(p);
    return true;
} catch (const std::bad_alloc&) {
    Report(p, "Not enough memory to read " + path);
    return false;
}

bool SavePaletteFile(Program& p, const std::string& path) try {
    if (!p.script.ScriptRunning && CanOpenForReading(path)) {
        const MessageAnswer a = p.host.ShowMessage("The palette \"" + path + "\" already exists.\nOverwrite?",
                                                   "Query", MessageButtons::OkCancel, MessageIcon::Question);
        if (a != MessageAnswer::Ok) return false;
    }
    ReplacingFile file;
    errno = 0;
    if (!file.Open(path)) {
        Report(p, "Error opening file " + path + " for output", errno);
        return false;
    }
    const int16_t count = p.settings.ColorCount;
    std::vector<uint8_t> bytes;
    bytes.reserve(2 + 3 * static_cast<size_t>(std::max<int>(count, 0)));
    bytes.push_back(static_cast<uint8_t>(count & 0xFF));
    bytes.push_back(static_cast<uint8_t>((count >> 8) & 0xFF));
    for (int i = 0; i < count; ++i) {
        const PaletteEntry e = EntryOrBlack(p, i);
        bytes.push_back(e.red);
        bytes.push_back(e.green);
        bytes.push_back(e.blue);
    }
    errno = 0;
    if (!file.Write(bytes) || !file.Commit()) {
        Report(p, "Error writing file \"" + path + "\"", errno);
        return false;
    }
    return true;
} catch (const std::bad_alloc&) {
    Report(p, "Not enough memory to write file \"" + path + "\"");
    return false;
}

}  // namespace pixloom
