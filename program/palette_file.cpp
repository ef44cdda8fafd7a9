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
#include "palette/palette_formats.h"

namespace pixloom {
namespace {

constexpr int kMostEntriesRead = 232;
// Far beyond any palette in a text format: a larger file is refused unread.
constexpr size_t kMostPaletteFileBytes = size_t{1} << 20;

// reason: the errno value of a file that could not be opened or written, or 0.
void Report(Program& p, const std::string& text, int reason = 0) {
    p.host.ShowFileError(text, "Error", MessageIcon::Information, reason);
}

std::string ReadStart(const InputFile& file, size_t most) {
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), most)), '\0');
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

// The program's own format: a 16-bit count, then red, green, blue per entry.
void LoadBinary(Program& p, const InputFile& file) {
    uint8_t head[2] = {0, 0};
    int count = 0;
    if (file.ReadAt(0, head, 2) == 2) count = static_cast<int16_t>(head[0] | (head[1] << 8));
    const int n = std::min({count, kMostEntriesRead, UsableEntries(p)});
    if (n <= 0) return;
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

bool ReadOtherFormat(PaletteFormat format, std::string_view bytes, PaletteColours& out,
                     std::string& problem) {
    switch (format) {
    case PaletteFormat::Gimp: return ReadGimpPalette(bytes, out, problem);
    case PaletteFormat::HexList: return ReadHexPalette(bytes, out, problem);
    case PaletteFormat::Jasc: return ReadJascPalette(bytes, out, problem);
    case PaletteFormat::Ase: return ReadAsePalette(bytes, out, problem);
    case PaletteFormat::Binary: break;
    }
    return false;
}

// A palette of another tool's format: its colours go to the first entries as a short
// binary file's do, the rest keep theirs; more than the table takes are left out
// with a notice. A file that cannot be read changes nothing.
bool LoadOtherFormat(Program& p, const std::string& path, const InputFile& file, PaletteFormat format,
                     std::string_view bytes) {
    PaletteColours read;
    std::string problem;
    if (file.Size() > kMostPaletteFileBytes)
        problem = "it is larger than any palette (over 1 MB)";
    else
        ReadOtherFormat(format, bytes, read, problem);
    if (!problem.empty()) {
        Report(p, "The palette file " + path + " cannot be read: " + problem + ".");
        return false;
    }
    const size_t n =
        std::min({read.colours.size(), size_t{kMostEntriesRead}, static_cast<size_t>(UsableEntries(p))});
    for (size_t i = 0; i < n; ++i) {
        PaletteEntry& e = p.palette.table[i];
        e.red = read.colours[i].red;
        e.green = read.colours[i].green;
        e.blue = read.colours[i].blue;
    }
    RefreshSystemPalette(p);
    if (read.total > n) {
        // A notice, not a failure: a script run without a window only says it.
        const std::string notice = "The palette " + path + " holds " + std::to_string(read.total) +
                                   " colours; the first " + std::to_string(n) + " were read.";
        if (p.script.observer)
            p.script.observer->Note(notice);
        else
            p.host.ShowMessage(notice, "Status", MessageButtons::Ok, MessageIcon::Information);
    }
    return true;
}

std::string Encode(PaletteFormat format, const Program& p) {
    const int count = p.settings.ColorCount;
    if (format == PaletteFormat::Binary) {
        std::string bytes;
        bytes.reserve(2 + 3 * static_cast<size_t>(std::max(count, 0)));
        bytes.push_back(static_cast<char>(count & 0xFF));
        bytes.push_back(static_cast<char>((count >> 8) & 0xFF));
        for (int i = 0; i < count; ++i) {
            const PaletteEntry e = EntryOrBlack(p, i);
            bytes += {static_cast<char>(e.red), static_cast<char>(e.green), static_cast<char>(e.blue)};
        }
        return bytes;
    }
    std::vector<PaletteColour> colours;
    for (int i = 0; i < count; ++i) {
        const PaletteEntry e = EntryOrBlack(p, i);
        colours.push_back({e.red, e.green, e.blue});
    }
    switch (format) {
    case PaletteFormat::Gimp: return WriteGimpPalette(colours);
    case PaletteFormat::HexList: return WriteHexPalette(colours);
    case PaletteFormat::Jasc: return WriteJascPalette(colours);
    case PaletteFormat::Ase: return WriteAsePalette(colours);
    case PaletteFormat::Binary: break;
    }
    return {};
}

// The first bytes of the file a save replaces, empty when there is none.
std::string ReplacedHead(const std::string& path) {
    InputFile old;
    return old.Open(path) ? ReadStart(old, 16) : std::string();
}

}  // namespace

FileQuestion PaletteFileQuestion(const std::string& title, const std::string& start) {
    return FileQuestion{title,
                        {"Palette Files", "GIMP Palettes", "Hex Colour Lists", "Swatch Exchange Files"},
                        {"*.pal", "*.gpl", "*.hex", "*.ase"},
                        start};
}

// A failure to allocate is reported, never an end of the program.
bool LoadPaletteFile(Program& p, const std::string& path) try {
    InputFile file;
    errno = 0;
    if (!file.Open(path)) {
        Report(p, "Error opening file " + path + " for input", errno);
        return false;
    }
    const std::string bytes = ReadStart(file, kMostPaletteFileBytes);
    const PaletteFormat format = DetectPaletteFormat(bytes, path);
    if (format != PaletteFormat::Binary) return LoadOtherFormat(p, path, file, format, bytes);
    LoadBinary(p, file);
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
    const PaletteFormat format = PaletteFormatForSaving(path, ReplacedHead(path));
    ReplacingFile file;
    errno = 0;
    if (!file.Open(path)) {
        Report(p, "Error opening file " + path + " for output", errno);
        return false;
    }
    const std::string bytes = Encode(format, p);
    errno = 0;
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        Report(p, "Error writing file \"" + path + "\"", errno);
        return false;
    }
    return true;
} catch (const std::bad_alloc&) {
    Report(p, "Not enough memory to write file \"" + path + "\"");
    return false;
}

}  // namespace pixloom
