#include "program/cycle_gif.h"

#include <gif_lib.h>

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "base/replacing_file.h"
#include "engine/host.h"
#include "program/program.h"
#include "program/cycling.h"
#include "program/generation.h"
#include "program/program_palette.h"

namespace pixloom {
namespace {

constexpr int kTableEntries = 256;  // every index an 8-bit pixel can hold has a colour

// No exception may pass through the GIF library's frames: a failed allocation is a
// short write, which fails the file.
int CollectBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    try {
        out->insert(out->end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return count;
}

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// The palette table as a colour map; entries beyond it are black.
ColourMap CurrentColours(const Program& p) {
    ColourMap map(GifMakeMapObject(kTableEntries, nullptr));
    if (!map) return map;
    for (int i = 0; i < kTableEntries; ++i) {
        const PaletteEntry e = EntryOrBlack(p, i);
        map->Colors[i] = {e.red, e.green, e.blue};
    }
    return map;
}

void ShowError(Program& p, const std::string& text, int reason = 0) {
    p.host.ShowFileError(text, "Error", MessageIcon::None, reason);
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

// The abort check runs after each row, so the windows stay alive however large the
// frame; a stop it sees ends the file after the frame.
bool PutFrame(GifFileType* gif, Program& p, int delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
        return false;
    const PixelBuffer& image = p.images.image;
    ColourMap colours = CurrentColours(p);
    if (!colours || EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, colours.get()) != GIF_OK)
        return false;
    // GIF rows run top-down; the image's row 0 is the bottom one.
    std::vector<GifPixelType> row(static_cast<size_t>(image.width));
    for (int32_t r = image.height - 1; r >= 0; --r) {
        const uint8_t* pixels =
            image.pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(image.width);
        row.assign(pixels, pixels + image.width);
        if (EGifPutLine(gif, row.data(), image.width) != GIF_OK) return false;
        AbortCheck(p);
    }
    return true;
}

}  // namespace

// A failure to allocate ends the work with a message, never the program.
bool SaveCycleGif(Program& p, const std::string& path, int frames, int delay) try {
    const PixelBuffer& image = p.images.image;
    if (!image.present) {
        ShowError(p, "There is no image to save");
        return false;
    }
    if (frames < 1) {
        ShowError(p, "A colour-cycling animation needs at least one frame");
        return false;
    }
    if (image.width > 65535 || image.height > 65535) {
        ShowError(p, "The image is too large for a GIF file");
        return false;
    }
    if (delay < 0) delay = 0;
    if (!StartCycling(p, 0, false)) {
        ShowError(p, "The palette has no colours to cycle");
        return false;
    }
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, CollectBytes, &error);
    bool ok = gif != nullptr, stopped = false;
    if (ok) {
        EGifSetGifVersion(gif, true);
        ColourMap screen = CurrentColours(p);
        ok = screen && EGifPutScreenDesc(gif, image.width, image.height, 8, 0, screen.get()) == GIF_OK &&
             PutLoopForever(gif);
        for (int f = 0; ok && f < frames; ++f) {
            CycleStep(p);
            ok = PutFrame(gif, p, delay);
            // Ctrl-C, or Esc, Tab or Space (a close of the window): the frames so far
            // make the file, and a script ends after this line.
            if (p.host.ScriptStopRequested() || !p.palette.CyclingActive) {
                stopped = true;
                break;
            }
        }
        ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    }
    StopCycling(p);
    if (stopped) p.settings.AbortRequested = true;
    if (!ok) {
        ShowError(p, "Error writing file \"" + path + "\"");
        return false;
    }
    BusyCursor busy(p.host);
    ReplacingFile file;
    errno = 0;
    if (!file.Open(path)) {
        ShowError(p, "Error opening file \"" + path + "\" for output", errno);
        return false;
    }
    errno = 0;
    if (!file.Write(bytes) || !file.Commit()) {
        ShowError(p, "Error writing file \"" + path + "\"", errno);
        return false;
    }
    return true;
} catch (const std::bad_alloc&) {
    StopCycling(p);
    ShowError(p, "Not enough memory to write file \"" + path + "\"");
    return false;
}

}  // namespace pixloom
