// An animated GIF written frame by frame into a sink: the screen, a loop-forever
// extension, then each frame with its own 256-colour table and delay. Only one row of
// a frame is held at a time, whatever the number of frames.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/buffers.h"
#include "imagefile/byte_sink.h"

struct GifFileType;

namespace pixloom {

// 256 colours, red, green, blue each.
using GifColours = std::array<uint8_t, 256 * 3>;

class GifStream {
public:
    explicit GifStream(ByteSink& sink) : sink_(sink) {}
    GifStream(const GifStream&) = delete;
    GifStream& operator=(const GifStream&) = delete;
    ~GifStream();

    // The largest side a GIF can hold.
    static constexpr int32_t kMostSide = 65535;

    // The screen of width x height pixels (each at most kMostSide) with the global
    // colours, and the loop extension. False when anything could not be written.
    bool Begin(int32_t width, int32_t height, const GifColours& screen);
    // One frame: the image, each pixel scale x scale times (the screen's size), top
    // row first, shown for delay hundredths of a second (0..65535).
    bool Frame(const PixelBuffer& image, int scale, const GifColours& colours, int delay);
    // The trailer; the stream is then complete. False when any write failed.
    bool Finish();
    // Called after each row of the image a frame writes (the abort check, which keeps
    // the windows alive however large the frame).
    void SetRowHook(std::function<void()> hook) { rowHook_ = std::move(hook); }

private:
    ByteSink& sink_;
    GifFileType* gif_ = nullptr;
    bool failed_ = false;
    std::function<void()> rowHook_;
    friend int PutGifBytes(GifFileType*, const uint8_t*, int);
};

}  // namespace pixloom
