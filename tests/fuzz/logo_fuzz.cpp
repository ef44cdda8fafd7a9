// Logo bitmaps on any bytes, plain or run-length compressed: a logo that loads holds
// every row it claims, and each of its pixels can be read (the sanitizers watch the
// reads); one that does not load is simply not there.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "install/core/logo.h"
#include "install/core/logo_rle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<install::Logo> logo = install::ParseLogo(std::vector<uint8_t>(data, data + size));
    if (!logo) return 0;
    const size_t w = static_cast<size_t>(logo->width), h = static_cast<size_t>(logo->height);
    FUZZ_CHECK(w >= 1 && w <= 32767 && h >= 1 && h <= 32767);
    FUZZ_CHECK(logo->stride >= (w * static_cast<size_t>(logo->bitCount) + 7) / 8);
    FUZZ_CHECK(logo->block.size() >= logo->bitsOffset + logo->stride * h);
    FUZZ_CHECK(logo->drawn.empty() || logo->drawn.size() == w * h);
    if (!logo->drawn.empty()) FUZZ_CHECK(logo->block.size() <= install::kMaxDecodedLogoBytes);
    // Every pixel of a small logo, a grid across a large one.
    const size_t stepX = w > 64 ? w / 64 : 1, stepY = h > 64 ? h / 64 : 1;
    uint32_t sum = 0;
    for (size_t y = 0; y < h; y += stepY)
        for (size_t x = 0; x < w; x += stepX) {
            const int xi = static_cast<int>(x), yi = static_cast<int>(y);
            if (logo->Drawn(xi, yi)) sum += logo->Pixel(xi, yi);
        }
    const int last = static_cast<int>(w) - 1, top = static_cast<int>(h) - 1;
    if (logo->Drawn(last, top)) sum += logo->Pixel(last, top);
    return sum == 0xFFFFFFFFu ? 1 : 0;  // keeps the reads
}
