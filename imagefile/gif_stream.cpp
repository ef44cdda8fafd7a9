/*
 * Drives giflib to write an animation, with the library's output coming back through PutGifBytes
 * into the sink. Begin must succeed before Frame, and Finish closes the library's handle. A failed
 * write sets failed_, which is never cleared, so later frames and Finish report failure too.
 */
#include "imagefile/gif_stream.h"

#include <gif_lib.h>

#include <memory>
#include <vector>

#include "imagefile/scaled_rows.h"

namespace pixloom {

// giflib takes a return value other than count as a write error, so 0 reports failure. After one
// failure the sink is not called again.
int PutGifBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    // No exception may pass through the library's frames: one is a failed write.
    auto* stream = static_cast<GifStream*>(gif->UserData);
    bool put = false;
    try {
        put = !stream->failed_ && count >= 0 && stream->sink_.Put(bytes, static_cast<size_t>(count));
    } catch (...) {}
    if (!put) {
        stream->failed_ = true;
        return 0;
    }
    return count;
}

namespace {

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// Gives null when the allocation fails, which callers must test. Entry 2, for example, takes bytes
// 6, 7 and 8 of colours.
ColourMap MapOf(const GifColours& colours) {
    ColourMap map(GifMakeMapObject(256, nullptr));
    if (!map) return map;
    for (size_t i = 0; i < 256; ++i)
        map->Colors[i] = {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
    return map;
}

// The application extension that makes viewers loop the animation forever.
bool PutLoopForever(GifFileType* gif) {
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};  // sub-block 1: repeat count 0 (forever)
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kName, kName) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kLoop, kLoop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

// Closing can still write through PutGifBytes, so the sink must outlive the stream.
GifStream::~GifStream() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

bool GifStream::Begin(int32_t width, int32_t height, const GifColours& screen) {
    if (width < 1 || height < 1 || width > kMostSide || height > kMostSide) return false;
    int error = 0;
    gif_ = EGifOpen(this, PutGifBytes, &error);
    if (!gif_) return false;
    // Must precede the screen descriptor, which writes the version into the file's first bytes.
    // Extensions belong to the later GIF version.
    EGifSetGifVersion(gif_, true);
    ColourMap map = MapOf(screen);
    return map && EGifPutScreenDesc(gif_, width, height, 8, 0, map.get()) == GIF_OK && PutLoopForever(gif_) &&
           !failed_;
}

bool GifStream::Frame(const PixelBuffer& image, int scale, const GifColours& colours, int delay) {
    if (!gif_ || failed_) return false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // The control block applies to the image that follows it, so it goes out before the image
    // descriptor.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
        return false;
    ColourMap map = MapOf(colours);
    const int32_t width = image.width * scale, height = image.height * scale;
    if (!map || EGifPutImageDesc(gif_, 0, 0, width, height, false, map.get()) != GIF_OK) return false;
    // GIF rows run top-down; the image's row 0 is the bottom one.
    ScaledRows rows(image, scale);
    for (int32_t r = image.height - 1; r >= 0; --r) {
        // The library takes rows as writable but only reads them.
        GifPixelType* row = const_cast<GifPixelType*>(rows.Row(r));
        // Repeating each row gives the height announced above: 2 image rows at scale 3 make 6
        // lines, row 1 three times and then row 0 three times.
        for (int k = 0; k < scale; ++k)
            if (EGifPutLine(gif_, row, width) != GIF_OK) return false;
        // Runs once per image row, not per repeated line. The test is needed because calling an
        // empty std::function throws.
        if (rowHook_) rowHook_();
    }
    return !failed_;
}

bool GifStream::Finish() {
    if (!gif_) return false;
    const bool closed = EGifCloseFile(gif_, nullptr) == GIF_OK;
    // Cleared whether or not closing succeeded, so the destructor does not close the handle again
    // and a second Finish returns false.
    gif_ = nullptr;
    return closed && !failed_;
}

}  // namespace pixloom
