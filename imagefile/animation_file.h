// One animation file made of the frames a loop writes: an animated GIF, or an animated
// PNG when the name ends in ".png". Each frame keeps the colours it was saved with.
// The frames are streamed into a file beside the target, which replaces the target
// only when Finish has written the end; abandoned before that, nothing is left.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "base/replacing_file.h"
#include "engine/buffers.h"
#include "imagefile/apng_stream.h"
#include "imagefile/byte_sink.h"
#include "imagefile/gif_stream.h"

namespace pixloom {

class AnimationFile {
public:
    // The frames are width x height pixels, drawn scale times larger, each shown for
    // delay hundredths of a second; a GIF's screen takes the first frame's colours.
    // False, with the reason in problem, when the file cannot be begun.
    bool Open(const std::string& path, int32_t width, int32_t height, int scale, int delay,
              const GifColours& first, std::string& problem);
    bool IsOpen() const { return file_.IsOpen(); }
    // False when the frame cannot be written (a frame of another size is refused).
    bool AddFrame(const PixelBuffer& image, const GifColours& colours);
    int Frames() const { return frames_; }
    // Ends the file and puts it in place; false (nothing left) without any frame or
    // when it cannot be written.
    bool Finish();
    void Abandon() { file_.Abandon(); }

private:
    ReplacingFile file_;
    ReplacingFileSink sink_{file_};
    std::unique_ptr<GifStream> gif_;
    std::unique_ptr<ApngStream> apng_;
    int32_t width_ = 0, height_ = 0;
    int scale_ = 1, delay_ = 0, frames_ = 0;
};

// True when an animation of this name is written as an animated PNG.
bool IsAnimatedPngName(const std::string& path);

}  // namespace pixloom
