#include "program/bmp_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "program/check_marks.h"
#include "program/image_buffers.h"
#include "base/number_text.h"
#include "program/program.h"
#include "base/file_access.h"
#include "base/replacing_file.h"
#include "base/file_name.h"
#include "program/program_palette.h"
#include "imagefile/byte_sink.h"
#include "imagefile/png_file.h"
#include "imagefile/scaled_rows.h"

namespace pixloom {
namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kTableEntries = 256;
constexpr uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 4 * kTableEntries;  // 1078
constexpr int kMostColoursRead = 232;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

uint16_t Get16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
uint32_t Get32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void ShowError(Program& p, const std::string& text, MessageIcon icon = MessageIcon::None) {
    p.host.ShowMessage(text, "Error", MessageButtons::Ok, icon);
}

// A file that could not be opened or written; reason is the errno value of the failure.
void ShowFileError(Program& p, const std::string& text, int reason, MessageIcon icon = MessageIcon::None) {
    p.host.ShowFileError(text, "Error", icon, reason);
}

// The headers and colour table of an image of width x height pixels.
std::vector<uint8_t> Headers(const Program& p, uint32_t width, uint32_t height, uint32_t rowSize) {
    std::vector<uint8_t> h;
    h.reserve(kPixelOffset);
    const uint32_t imageSize = rowSize * height;
    h.push_back('B');
    h.push_back('M');
    Put32(h, kPixelOffset + imageSize);
    Put16(h, 0);
    Put16(h, 0);
    Put32(h, kPixelOffset);
    Put32(h, kInfoHeaderSize);
    Put32(h, width);
    Put32(h, height);
    Put16(h, 1);  // planes
    Put16(h, 8);  // bits per pixel
    Put32(h, 0);  // no compression
    Put32(h, imageSize);
    Put32(h, 1000);  // pixels per metre
    Put32(h, 1000);
    Put32(h, 256);  // colours used
    Put32(h, 232);  // important colours
    for (uint32_t i = 0; i < kTableEntries; ++i) {
        const PaletteEntry e = EntryOrBlack(p, static_cast<int>(i));
        h.push_back(e.blue);
        h.push_back(e.green);
        h.push_back(e.red);
        h.push_back(0);
    }
    return h;
}

// What the headers of a file to be read say, checked against the file's length.
struct BitmapLayout {
    int64_t width = 0;
    int64_t height = 0;  // rows, always positive
    bool topDown = false;
    int bitsPerPixel = 0;
    uint32_t colours = 0;  // entries in the colour table
    uint64_t tableStart = 0;
    uint64_t pixelStart = 0;
    uint64_t rowBytes = 0;
};

enum class Verdict { Readable, NotBitmap, Invalid, Compressed, OtherKind, NoPalette };

Verdict Examine(const InputFile& file, BitmapLayout& out) {
    uint8_t fh[kFileHeaderSize + kInfoHeaderSize] = {};
    const size_t got = file.ReadAt(0, fh, sizeof fh);
    if (got < 2 || fh[0] != 'B' || fh[1] != 'M') return Verdict::NotBitmap;
    if (got < kFileHeaderSize + 4) return Verdict::Invalid;
    const uint32_t offBits = Get32(fh + 10);
    const uint32_t infoSize = Get32(fh + 14);
    if (infoSize == 12) return Verdict::OtherKind;  // the old core header
    if (infoSize < kInfoHeaderSize || got < sizeof fh ||
        kFileHeaderSize + static_cast<uint64_t>(infoSize) > file.Size())
        return Verdict::Invalid;

    const int32_t width = static_cast<int32_t>(Get32(fh + 18));
    const int32_t height = static_cast<int32_t>(Get32(fh + 22));
    const int bpp = Get16(fh + 28);
    const uint32_t compression = Get32(fh + 30);
    if (width < 0 || height == std::numeric_limits<int32_t>::min()) return Verdict::Invalid;
    out.width = width;
    out.height = height < 0 ? -static_cast<int64_t>(height) : height;
    out.topDown = height < 0;
    out.bitsPerPixel = bpp;
    out.rowBytes = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bpp) + 31) / 32) * 4;
    out.tableStart = kFileHeaderSize + static_cast<uint64_t>(infoSize);

    const bool palettised = bpp == 1 || bpp == 4 || bpp == 8;
    const bool direct = bpp == 16 || bpp == 24 || bpp == 32;
    if (!palettised && !direct) return Verdict::Invalid;
    if (palettised) {
        out.colours = Get32(fh + 46) & 0xFFFF;
        if (out.colours == 0) out.colours = 1u << bpp;
    }
    const uint64_t tableEnd = out.tableStart + 4 * static_cast<uint64_t>(out.colours);
    // Pixel rows start where the header says, unless that lies inside the headers or
    // the colour table: then they follow the colour table.
    out.pixelStart = offBits >= tableEnd ? offBits : tableEnd;
    if (out.pixelStart + out.rowBytes * static_cast<uint64_t>(out.height) > file.Size())
        return Verdict::Invalid;
    if (direct) return Verdict::NoPalette;
    if (compression != 0) return Verdict::Compressed;
    return Verdict::Readable;
}

// Palette indices of one stored row of 1, 4 or 8 bits per pixel.
void UnpackRow(const uint8_t* in, int bpp, uint8_t* out, int32_t width) {
    if (bpp == 8) {
        std::copy(in, in + width, out);
        return;
    }
    const int perByte = 8 / bpp;
    const int mask = (1 << bpp) - 1;
    for (int32_t x = 0; x < width; ++x) {
        const int shift = 8 - bpp * (x % perByte + 1);
        out[x] = static_cast<uint8_t>((in[x / perByte] >> shift) & mask);
    }
}

void ReadColours(Program& p, const InputFile& file, const BitmapLayout& b) {
    const int k = static_cast<int>(std::min<uint32_t>(b.colours, kMostColoursRead));
    std::vector<uint8_t> table(static_cast<size_t>(k) * 4);
    file.ReadAt(b.tableStart, table.data(), table.size());
    const int n = std::min(k, UsableEntries(p));
    for (int i = 0; i < n; ++i) {
        PaletteEntry& e = p.palette.table[static_cast<size_t>(i)];
        e.blue = table[static_cast<size_t>(4 * i)];
        e.green = table[static_cast<size_t>(4 * i + 1)];
        e.red = table[static_cast<size_t>(4 * i + 2)];
    }
}

void ReadPixels(PixelBuffer& image, const InputFile& file, const BitmapLayout& b) {
    std::vector<uint8_t> row(static_cast<size_t>(b.rowBytes));
    for (int32_t r = 0; r < image.height; ++r) {
        const uint64_t at = b.pixelStart + static_cast<uint64_t>(r) * b.rowBytes;
        if (file.ReadAt(at, row.data(), row.size()) != row.size()) return;  // file shrank
        const int32_t target = b.topDown ? image.height - 1 - r : r;
        UnpackRow(row.data(), b.bitsPerPixel, &image.at(0, target), image.width);
    }
}

// Reads a palette PNG as a BMP is read: the size, up to 232 colours, the indices. The
// whole file is decoded first, so a file that turns out bad changes nothing.
bool ReadPng(Program& p, const InputFile& file) {
    DecodedPng png;
    std::string why;
    switch (DecodePalettePng(file, p.images, png, why)) {
    case PngVerdict::Ok: break;
    case PngVerdict::Invalid:
        ShowError(p, why.empty() ? "Invalid PNG file" : "Invalid PNG file: " + why);
        return false;
    case PngVerdict::NotPalette:
        ShowError(p, "This version of Pixloom can read only palette PNG images (up to 256 colours)");
        return false;
    case PngVerdict::TooLarge:
        ShowError(p, "The PNG image is too large (at most 32767 x 32767)");
        return false;
    case PngVerdict::NoMemory:
        // What a failed image allocation says; the picture there stays.
        p.host.ShowMessage("Error allocating image buffer", "Status", MessageButtons::Ok, MessageIcon::None);
        return false;
    }
    p.settings.ImageWidth = static_cast<int16_t>(png.width);
    p.settings.ImageHeight = static_cast<int16_t>(png.height);
    // The decoded pixels become the image: the picture is never held twice.
    // Refused for want of memory, the picture there stays, and so do its colours.
    if (!AllocateImageFrom(p, png.pixels, p.settings.ImageWidth, p.settings.ImageHeight) &&
        p.images.image.present)
        return false;
    const int n = std::min({static_cast<int>(png.colours.size()), kMostColoursRead, UsableEntries(p)});
    for (int i = 0; i < n; ++i) {
        PaletteEntry& e = p.palette.table[static_cast<size_t>(i)];
        const PaletteEntry& c = png.colours[static_cast<size_t>(i)];
        e.red = c.red;
        e.green = c.green;
        e.blue = c.blue;
    }
    return true;
}

}  // namespace

std::string ImageFileName(const std::string& path, ImageFormat format) {
    return WrittenFileName(path, ImageExtension(format));
}

std::string BitmapFileName(const std::string& path) { return ImageFileName(path, ImageFormat::Bmp); }

bool SaveImageFile(Program& p) { return SaveImageFile(p, p.imageFormat, p.imageScale); }

// No failure to allocate ends the program: the file is then not written (the temporary
// file goes with the writer), or not read on.
bool SaveImageFile(Program& p, ImageFormat format, int scale) try {
    p.ImagePath = ImageFileName(p.ImagePath, format);
    const std::string path = p.ImagePath;
    const PixelBuffer& image = p.images.image;
    if (!image.present) {
        ShowError(p, "There is no image to save");
        return false;
    }
    // A BMP states its size in 32 bits; a PNG's rows are made in memory one at a time.
    const uint64_t width = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(scale);
    const uint64_t height = static_cast<uint64_t>(image.height) * static_cast<uint64_t>(scale);
    const uint64_t rowSize = (width + 3) / 4 * 4;
    if (format == ImageFormat::Bmp && kPixelOffset + rowSize * height > 0xFFFFFFFFu) {
        ShowError(p,
                  "The picture is too large for a BMP file at " + std::to_string(scale) + " times its size");
        return false;
    }
    if (!p.script.ScriptRunning && CanOpenForReading(path)) {
        const std::string kind = format == ImageFormat::Png ? "picture" : "bitmap";
        const MessageAnswer a =
            p.host.ShowMessage("The " + kind + " \"" + path + "\" already exists.\nOverwrite?", "Query",
                               MessageButtons::OkCancel, MessageIcon::Question);
        if (a != MessageAnswer::Ok) return false;
    }
    BusyCursor busy(p.host);
    ReplacingFile file;
    errno = 0;
    if (!file.Open(path)) {
        ShowFileError(p, "Error opening file \"" + path + "\" for output", errno);
        return false;
    }
    bool ok;
    if (format == ImageFormat::Png) {
        std::vector<PaletteEntry> colours(static_cast<size_t>(UsableEntries(p)));
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = EntryOrBlack(p, static_cast<int>(i));
        ok = EncodePalettePng(
            image, colours, [&file](const uint8_t* bytes, size_t count) { return file.Write(bytes, count); },
            scale);
    } else {
        ok = file.Write(Headers(p, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                static_cast<uint32_t>(rowSize)));
        if (rowSize == width && scale == 1) {  // no filler: the rows as they are, in one go
            ok = ok && file.Write(image.pixels);
        } else {
            // Each row widened once and written scale times, filled to a multiple of 4.
            std::vector<uint8_t> row(static_cast<size_t>(rowSize), 0);
            ScaledRows rows(image, scale);
            for (int32_t r = 0; ok && r < image.height; ++r) {
                const uint8_t* pixels = rows.Row(r);
                std::copy(pixels, pixels + width, row.begin());
                for (int k = 0; ok && k < scale; ++k) ok = file.Write(row);
            }
        }
    }
    // errno is that of the write or the commit that failed.
    if (!ok || !file.Commit()) {
        ShowFileError(p, "Error writing file \"" + path + "\"", errno);
        return false;
    }
    return true;
} catch (const std::bad_alloc&) {
    ShowError(p, "Not enough memory to write file \"" + p.ImagePath + "\"");
    return false;
}

void LoadImageFile(Program& p, const std::string& path) try {
    if (p.settings.Generating) return;  // the image is being drawn into
    {
        BusyCursor busy(p.host);
        InputFile file;
        errno = 0;
        if (!file.Open(path)) {
            ShowFileError(p, "Error opening " + path + " for input", errno, MessageIcon::Information);
            return;
        }
        if (LooksLikePng(file)) {
            if (!ReadPng(p, file)) return;
        } else {
            BitmapLayout b;
            switch (Examine(file, b)) {
            case Verdict::NotBitmap:
            case Verdict::Invalid: ShowError(p, "Invalid bitmap file"); return;
            case Verdict::Compressed:
                ShowError(p, "This version of Pixloom can't read compressed bitmaps");
                return;
            case Verdict::OtherKind:
                ShowError(p, "This version of Pixloom can't read this kind of bitmap");
                return;
            case Verdict::NoPalette:
            case Verdict::Readable: break;
            }
            // The image takes the file's size (its low 16 bits, as the settings hold it);
            // the settings keep that size even when the allocation fails.
            p.settings.ImageWidth = static_cast<int16_t>(b.width & 0xFFFF);
            p.settings.ImageHeight = static_cast<int16_t>(b.height & 0xFFFF);
            // Refused for want of memory, the picture there stays, and so do its colours.
            if (!AllocateImage(p, p.settings.ImageWidth, p.settings.ImageHeight) && p.images.image.present)
                return;
            if (b.bitsPerPixel > 8) {
                ShowError(p, "This version of Pixloom can't read " + std::to_string(b.bitsPerPixel) +
                                 " bit images");
                return;
            }
            ReadColours(p, file, b);
            PixelBuffer& image = p.images.image;
            if (image.present && image.width == b.width && image.height == b.height)
                ReadPixels(image, file, b);
        }
    }
    p.settings.PaletteType = Setting(PaletteKind::Custom);
    UpdateCheckMarks(p);
    BuildPalette(p);
    p.host.OpenDisplay();
    p.host.ShowDisplay();
} catch (const std::bad_alloc&) {
    ShowError(p, "Not enough memory to read " + path);
}

}  // namespace pixloom
