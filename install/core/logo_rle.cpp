// The run-length decoder of compressed logo rows.
#include "install/core/logo_rle.h"

namespace install {

std::optional<DecodedRows> DecodeRle(const uint8_t* data, size_t size, int width, int height, int bitCount,
                                     size_t stride) {
    if ((bitCount != 8 && bitCount != 4) || width <= 0 || height <= 0) return std::nullopt;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    if (stride < (w * static_cast<size_t>(bitCount) + 7) / 8 || stride > kMaxDecodedLogoBytes / h)
        return std::nullopt;
    DecodedRows out;
    out.rows.assign(stride * h, 0);
    out.drawn.assign(w * h, false);

    size_t x = 0, y = 0;  // y counts rows from the bottom
    // Index i of a run at the current position; the caller has checked the run fits.
    auto put = [&](unsigned index) {
        uint8_t& byte = out.rows[y * stride + (bitCount == 8 ? x : x / 2)];
        if (bitCount == 8)
            byte = static_cast<uint8_t>(index);
        else if (x % 2 == 0)
            byte = static_cast<uint8_t>((byte & 0x0F) | (index << 4));
        else
            byte = static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F));
        out.drawn[y * w + x] = true;
        ++x;
    };
    // A run of n pixels fits when it starts on a row and ends by the row's end.
    auto fits = [&](size_t n) { return y < h && n <= w - x; };

    size_t i = 0;
    while (i < size) {
        if (size - i < 2) return std::nullopt;
        const unsigned count = data[i], value = data[i + 1];
        i += 2;
        if (count > 0) {  // count pixels of value (RLE4: its two nibbles by turns)
            if (!fits(count)) return std::nullopt;
            for (unsigned k = 0; k < count; ++k)
                put(bitCount == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F));
            continue;
        }
        switch (value) {
        case 0:  // end of line
            if (y >= h) return std::nullopt;
            x = 0;
            ++y;
            break;
        case 1: return out;  // end of bitmap
        case 2: {            // delta: right and up
            if (size - i < 2) return std::nullopt;
            const size_t dx = data[i], dy = data[i + 1];
            i += 2;
            if (dx > w - x || dy > h - y) return std::nullopt;
            x += dx;
            y += dy;
            break;
        }
        default: {  // absolute: value pixels as they are, padded to an even number of bytes
            const size_t n = value;
            const size_t bytes = bitCount == 8 ? n : (n + 1) / 2;
            if (bytes > size - i || !fits(n)) return std::nullopt;
            for (size_t k = 0; k < n; ++k) {
                const unsigned b = data[i + (bitCount == 8 ? k : k / 2)];
                put(bitCount == 8 ? b : (k % 2 == 0 ? b >> 4 : b & 0x0F));
            }
            i += bytes + (bytes % 2 != 0 && bytes < size - i ? 1 : 0);
            break;
        }
        }
    }
    return out;
}

}  // namespace install
