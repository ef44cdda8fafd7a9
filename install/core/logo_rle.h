// Run-length compressed logo rows: RLE8 (8 bits per pixel) and RLE4 (4 bits), decoded
// into the packed rows of the same bitmap uncompressed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace install {

// The most bytes the rows of a compressed logo may take once decoded. A compressed file
// can describe a far larger picture than it holds (a few bytes end every line at once);
// 64 MiB holds 8192 x 8192 at 8 bits, more than any screen shows.
constexpr size_t kMaxDecodedLogoBytes = size_t{64} << 20;

struct DecodedRows {
    std::vector<uint8_t> rows;  // bottom row first, stride bytes each
    std::vector<bool> drawn;    // per pixel, row by row from the bottom: set by the stream
};

// Decodes the stream data for a width x height bitmap of bitCount 8 (RLE8) or 4 (RLE4)
// with rows of stride bytes. Every run, absolute run and delta must stay inside the
// bitmap, and every instruction inside data; a stream that breaks either rule gives
// nothing, and nothing is read or written outside data and the rows. Pixels the stream
// passes over (deltas, the ends of lines and of the bitmap) stay undrawn. The stream ends
// with its end-of-bitmap or with its data, at the end of an instruction.
std::optional<DecodedRows> DecodeRle(const uint8_t* data, size_t size, int width, int height, int bitCount,
                                     size_t stride);

}  // namespace install
