/*
 * Turns a series of equally sized images into one animation file. Open picks the GIF or the PNG
 * stream from the name, and from then on a non-null gif_ decides which stream AddFrame and Finish
 * use. Both streams write through the one sink into file_, which is committed only after the
 * stream has ended well.
 */
#include "imagefile/animation_file.h"

#include <cctype>

namespace pixloom {

bool IsAnimatedPngName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

bool AnimationFile::Open(const std::string& path, int32_t width, int32_t height, int scale, int delay,
                         const GifColours& first, std::string& problem) {
    const bool png = IsAnimatedPngName(path);
    // Multiplied in 64 bits, since 50000 * 50000 would overflow an int. The check comes before the
    // file is opened, and it makes the later casts to int32_t lossless.
    const int64_t w = int64_t{width} * scale, h = int64_t{height} * scale;
    const int64_t most = png ? ApngStream::kMostSide : GifStream::kMostSide;
    if (w > most || h > most) {
        problem = png ? "the frames are too large for a PNG file" : "the frames are too large for a GIF file";
        return false;
    }
    if (!file_.Open(path)) {
        problem = "the file cannot be created";
        return false;
    }
    width_ = width;
    height_ = height;
    scale_ = scale;
    delay_ = delay;
    bool begun;
    if (png) {
        apng_ = std::make_unique<ApngStream>(sink_);
        begun = apng_->Begin(static_cast<int32_t>(w), static_cast<int32_t>(h));
    } else {
        // Every frame brings its own colours; the screen's are the first frame's.
        gif_ = std::make_unique<GifStream>(sink_);
        begun = gif_->Begin(static_cast<int32_t>(w), static_cast<int32_t>(h), first);
    }
    if (!begun) {
        problem = "the file cannot be written";
        file_.Abandon();
    }
    return begun;
}

bool AnimationFile::AddFrame(const PixelBuffer& image, const GifColours& colours) {
    if (!IsOpen() || !image.present || image.width != width_ || image.height != height_) return false;
    const bool ok =
        gif_ ? gif_->Frame(image, scale_, colours, delay_) : apng_->Frame(image, scale_, colours, delay_);
    if (ok) ++frames_;
    return ok;
}

bool AnimationFile::Finish() {
    if (!IsOpen()) return false;
    // Without a frame, neither stream's Finish is called and the file is abandoned.
    const bool ended = frames_ > 0 && (gif_ ? gif_->Finish() : apng_->Finish());
    if (!ended) {
        file_.Abandon();
        return false;
    }
    return file_.Commit();
}

}  // namespace pixloom
