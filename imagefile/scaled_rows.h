// Pictures written larger by pixel replication: each pixel scale x scale times. A
// writer takes one widened row at a time and writes it scale times, so no copy of the
// whole enlarged picture is ever made.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/buffers.h"

namespace pixloom {

// The !Scale and --scale range.
constexpr int kLeastScale = 1, kMostScale = 16;

class ScaledRows {
public:
    ScaledRows(const PixelBuffer& image, int scale) : image_(image), scale_(scale) {
        if (scale_ > 1) row_.resize(static_cast<size_t>(image.width) * static_cast<size_t>(scale_));
    }
    // Row r of the image (0 at the bottom), each pixel repeated scale times; valid
    // until the next call.
    const uint8_t* Row(int32_t r) {
        const size_t width = static_cast<size_t>(image_.width);
        const uint8_t* in = image_.pixels.data() + static_cast<size_t>(r) * width;
        if (scale_ == 1) return in;
        uint8_t* out = row_.data();
        for (size_t x = 0; x < width; ++x)
            for (int k = 0; k < scale_; ++k) *out++ = in[x];
        return row_.data();
    }

private:
    const PixelBuffer& image_;
    int scale_;
    std::vector<uint8_t> row_;
};

}  // namespace pixloom
