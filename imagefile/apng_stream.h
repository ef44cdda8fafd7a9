// An animated PNG written frame by frame into a sink. PNG keeps one palette for all
// frames, so the frames are stored as 8-bit RGB: each keeps the colours it was made
// with. Each frame's rows are compressed as they come, one row held at a time; the
// frame count in the header is put right at the end, so a stop after some frames
// still gives a whole file.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/buffers.h"
#include "imagefile/byte_sink.h"
#include "imagefile/gif_stream.h"

namespace pixloom {

class ApngStream {
public:
    explicit ApngStream(ByteSink& sink) : sink_(sink) {}

    // The largest side a PNG can hold.
    static constexpr int64_t kMostSide = 0x7FFFFFFF;

    // The signature, the header for width x height and the animation control.
    bool Begin(int32_t width, int32_t height);
    // One frame: the image, each pixel scale x scale times, top row first, in the given
    // 256 colours, shown for delay hundredths of a second.
    bool Frame(const PixelBuffer& image, int scale, const GifColours& colours, int delay);
    // The end chunk and the frame count; the sink must take a rewrite of the header.
    bool Finish();
    int Frames() const { return frames_; }

private:
    bool Chunk(const char type[4], const std::vector<uint8_t>& data);
    bool PutFrameData(const std::vector<uint8_t>& compressed);

    ByteSink& sink_;
    int32_t width_ = 0, height_ = 0;
    int frames_ = 0;
    uint32_t sequence_ = 0;
    bool failed_ = false;
};

}  // namespace pixloom
