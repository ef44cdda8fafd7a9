#include "program/cycle_gif.h"

#include <cerrno>
#include <new>

#include "base/replacing_file.h"
#include "engine/host.h"
#include "program/program.h"
#include "program/cycling.h"
#include "program/generation.h"
#include "program/program_palette.h"
#include "imagefile/gif_stream.h"

namespace pixloom {

GifColours FrameColours(const Program& p) {
    GifColours c{};
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry e = EntryOrBlack(p, i);
        c[static_cast<size_t>(3 * i)] = e.red;
        c[static_cast<size_t>(3 * i + 1)] = e.green;
        c[static_cast<size_t>(3 * i + 2)] = e.blue;
    }
    return c;
}

namespace {

// reason: the errno value of a file that could not be opened or written, or 0.
void ShowError(Program& p, const std::string& text, int reason = 0) {
    p.host.ShowFileError(text, "Error", MessageIcon::None, reason);
}

// The frames into the stream, cycling between them; false when a write failed.
// The abort check runs after each row, so the windows stay alive however large the
// frame; a stop it sees ends the file after the frame (stopped is then set).
bool PutFrames(Program& p, GifStream& gif, int64_t frames, int delay, int scale, bool& stopped) {
    if (!gif.Begin(p.images.image.width * scale, p.images.image.height * scale, FrameColours(p)))
        return false;
    gif.SetRowHook([&p] { AbortCheck(p); });
    for (int64_t f = 0; f < frames; ++f) {
        if (f > 0) CycleStep(p);
        if (!gif.Frame(p.images.image, scale, FrameColours(p), delay)) return false;
        // Ctrl-C, or Esc, Tab or Space (a close of the window): the frames so far make
        // the file, and a script ends after this line.
        if (p.host.ScriptStopRequested() || !p.palette.CyclingActive) {
            stopped = true;
            break;
        }
    }
    return gif.Finish();
}

}  // namespace

// A failure to allocate ends the work with a message, never the program.
bool SaveCycleGif(Program& p, const std::string& path, int64_t frames, int64_t delay, int scale) try {
    const PixelBuffer& image = p.images.image;
    if (!image.present) {
        ShowError(p, "There is no image to save");
        return false;
    }
    if (frames < 1) {
        ShowError(p, "A colour-cycling animation needs at least one frame");
        return false;
    }
    if (frames > kMostCycleFrames) {
        ShowError(p, "A colour-cycling animation holds at most 32767 frames");
        return false;
    }
    if (delay < 0 || delay > kMostGifDelay) {
        ShowError(p, "The delay of a colour-cycling frame is 0 to 65535 hundredths of a second");
        return false;
    }
    if (int64_t{image.width} * scale > GifStream::kMostSide ||
        int64_t{image.height} * scale > GifStream::kMostSide) {
        ShowError(p, "The image is too large for a GIF file");
        return false;
    }
    ReplacingFile file;
    errno = 0;
    if (!file.Open(path)) {
        ShowError(p, "Error opening file \"" + path + "\" for output", errno);
        return false;
    }
    if (!StartCycling(p, 0, false)) {
        ShowError(p, "The palette has no colours to cycle");
        return false;
    }
    bool ok = false, stopped = false;
    errno = 0;
    {
        BusyCursor busy(p.host);
        ReplacingFileSink sink(file);
        GifStream gif(sink);
        ok = PutFrames(p, gif, frames, static_cast<int>(delay), scale, stopped);
    }
    StopCycling(p);
    if (stopped) p.settings.AbortRequested = true;
    if (!ok || !file.Commit()) {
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
