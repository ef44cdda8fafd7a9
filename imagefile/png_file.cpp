#include "imagefile/png_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

#include "base/file_access.h"
#include "engine/buffers.h"
#include "imagefile/scaled_rows.h"

namespace pixloom {
namespace {

// The largest side a picture can have: the settings hold sizes in 16 bits.
constexpr uint32_t kLargestSide = 32767;

// Deflate gives at most 258 bytes for two bits (a length and a distance code of one bit
// each): a file holds at most this many bytes of rows for each byte it has.
constexpr uint64_t kMostRowBytesPerByte = 1032;

// No exception may pass through libpng's frames: a failed write is an error of libpng's.
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    const auto* write = static_cast<const PngWriter*>(png_get_io_ptr(png));
    bool ok = false;
    try {
        ok = (*write)(data, length);
    } catch (...) {}
    if (!ok) png_error(png, "the file cannot be written");
}
void FlushNothing(png_structp) {}

// ReadAt takes an explicit position, so the place reached in the file is kept here between
// callbacks.
struct ReadSource {
    const InputFile* file;
    uint64_t offset;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    const size_t got = source->file->ReadAt(source->offset, data, length);
    source->offset += got;
    // png_error does not return: it goes through OnError and lands at the setjmp in Decode.
    if (got != length) png_error(png, "the file ends too soon");
}

struct ErrorText {
    char text[200] = {};
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    // Copies at most 199 characters; the last byte stays zero from the initialiser, so a longer
    // message is cut but still terminated.
    std::strncpy(error->text, message, sizeof error->text - 1);
    // libpng requires that an error handler never return.
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// The rows between setjmp and the end: only pointers to objects owned by the caller, so
// a jump back leaves nothing half-destroyed.
bool Encode(png_structp png, png_infop info, const PixelBuffer& image, ScaledRows* rows, int scale,
            const png_color* palette, int entries) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width * scale),
                 static_cast<png_uint_32>(image.height * scale), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, entries);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int32_t r = image.height - 1; r >= 0; --r) {
        const uint8_t* row = rows->Row(r);
        for (int k = 0; k < scale; ++k) png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

PngVerdict Decode(png_structp png, png_infop info, const InputFile& file, const ImageStore& store,
                  DecodedPng& out, std::string& why) {
    if (setjmp(png_jmpbuf(png))) return PngVerdict::Invalid;
    png_set_user_limits(png, kLargestSide, kLargestSide);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (colourType != PNG_COLOR_TYPE_PALETTE || depth > 8) return PngVerdict::NotPalette;
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide)
        return PngVerdict::TooLarge;
    // Rows the file cannot hold are never reserved for: a few bytes may claim a picture
    // of a gigabyte.
    const uint64_t leastRowBytes = uint64_t{width} * height * static_cast<uint64_t>(depth) / 8;
    if (leastRowBytes / kMostRowBytesPerByte > file.Size()) {
        why =
            "the file is too short for " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return PngVerdict::Invalid;
    }
    png_colorp palette = nullptr;
    int entries = 0;
    if (png_get_PLTE(png, info, &palette, &entries) != PNG_INFO_PLTE || entries <= 0)
        return PngVerdict::Invalid;
    out.colours.resize(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i)
        out.colours[static_cast<size_t>(i)] = {palette[i].red, palette[i].green, palette[i].blue, 0};

    if (depth < 8) png_set_packing(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    if (!AllocatePixels(store, out.pixels, out.width, out.height)) return PngVerdict::NoMemory;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            // File rows run top-down; the image's row 0 is the bottom one.
            uint8_t* target = out.pixels.data() + static_cast<size_t>(height - 1 - y) * width;
            png_read_row(png, target, nullptr);
        }
    }
    png_read_end(png, nullptr);
    return PngVerdict::Ok;
}

}  // namespace

bool LooksLikePng(const InputFile& file) {
    uint8_t signature[8] = {};
    return file.ReadAt(0, signature, sizeof signature) == sizeof signature &&
           png_sig_cmp(signature, 0, sizeof signature) == 0;
}

bool EncodePalettePng(const PixelBuffer& image, const std::vector<PaletteEntry>& colours,
                      const PngWriter& write, int scale) {
    if (!image.present || image.width <= 0 || image.height <= 0 || scale < 1) return false;
    // Every index used must have an entry, or readers refuse the file.
    const uint8_t highest = *std::max_element(image.pixels.begin(), image.pixels.end());
    const int entries = std::max<int>(std::max<int>(static_cast<int>(colours.size()), highest + 1), 1);
    std::vector<png_color> palette(static_cast<size_t>(entries), png_color{0, 0, 0});
    for (size_t i = 0; i < colours.size() && i < palette.size(); ++i)
        palette[i] = {colours[i].red, colours[i].green, colours[i].blue};

    ErrorText error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, const_cast<PngWriter*>(&write), WriteBytes, FlushNothing);
    ScaledRows rows(image, scale);
    const bool ok = Encode(png, info, image, &rows, scale, palette.data(), entries);
    png_destroy_write_struct(&png, &info);
    return ok;
}

PngVerdict DecodePalettePng(const InputFile& file, const ImageStore& store, DecodedPng& out,
                            std::string& why) {
    ErrorText error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) return PngVerdict::Invalid;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngVerdict::Invalid;
    }
    ReadSource source{&file, 0};
    png_set_read_fn(png, &source, ReadBytes);
    PngVerdict verdict = PngVerdict::NoMemory;
    std::string reason;
    try {
        verdict = Decode(png, info, file, store, out, reason);
    } catch (const std::bad_alloc&) {  // thrown in our own frames, never through libpng's
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (verdict == PngVerdict::Invalid) why = reason.empty() ? error.text : reason;
    if (verdict != PngVerdict::Ok) out = DecodedPng{};
    return verdict;
}

}  // namespace pixloom
