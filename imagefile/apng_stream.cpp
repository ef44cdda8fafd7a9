#include "imagefile/apng_stream.h"

#include <zlib.h>

#include <cstring>

#include "imagefile/scaled_rows.h"

namespace pixloom {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The animation control chunk follows the signature and the 25 bytes of the header.
constexpr uint64_t kControlOffset = 8 + 25;
// Compressed data goes out in chunks of at most this many bytes.
constexpr size_t kChunkData = 1 << 16;

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int shift = 24; shift >= 0; shift -= 8) v.push_back(static_cast<uint8_t>(x >> shift));
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x & 0xFF));
}

std::vector<uint8_t> ChunkBytes(const char type[4], const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    out.reserve(12 + data.size());
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    Put32(out, static_cast<uint32_t>(crc));
    return out;
}

std::vector<uint8_t> AnimationControl(uint32_t frames) {
    std::vector<uint8_t> data;
    Put32(data, frames);
    Put32(data, 0);  // played for ever
    return data;
}

// Compresses a frame row by row, handing out the output in blocks of kChunkData bytes
// as they fill, and the rest at the end. The fastest level: a loop of 300 frames of
// 320 x 200 costs some 2 ms a frame for a file half as large again as the default
// level's, which costs four times as long.
class FrameDeflater {
public:
    FrameDeflater() : out_(kChunkData) {
        ok_ = deflateInit(&z_, Z_BEST_SPEED) == Z_OK;
        z_.next_out = out_.data();
        z_.avail_out = static_cast<uInt>(out_.size());
    }
    ~FrameDeflater() { deflateEnd(&z_); }
    FrameDeflater(const FrameDeflater&) = delete;
    FrameDeflater& operator=(const FrameDeflater&) = delete;

    template <typename Out>
    bool Add(const uint8_t* bytes, size_t count, bool last, Out&& out) {
        if (!ok_) return false;
        z_.next_in = const_cast<Bytef*>(bytes);  // zlib only reads its input
        z_.avail_in = static_cast<uInt>(count);
        for (;;) {
            const int r = deflate(&z_, last ? Z_FINISH : Z_NO_FLUSH);
            if (r == Z_STREAM_ERROR) return ok_ = false;
            const bool done = last ? r == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0;
            if (z_.avail_out == 0 || (done && last)) {
                out_.resize(out_.size() - z_.avail_out);
                if (!out_.empty() && !out(out_)) return ok_ = false;
                out_.resize(kChunkData);
                z_.next_out = out_.data();
                z_.avail_out = static_cast<uInt>(out_.size());
            }
            if (done) return true;
        }
    }

private:
    z_stream z_{};
    bool ok_ = false;
    std::vector<uint8_t> out_;
};

}  // namespace

bool ApngStream::Chunk(const char type[4], const std::vector<uint8_t>& data) {
    const std::vector<uint8_t> bytes = ChunkBytes(type, data);
    if (failed_ || !sink_.Put(bytes.data(), bytes.size())) failed_ = true;
    return !failed_;
}

bool ApngStream::Begin(int32_t width, int32_t height) {
    if (width < 1 || height < 1) return false;
    width_ = width;
    height_ = height;
    if (!sink_.Put(kSignature, sizeof kSignature)) return !(failed_ = true);
    std::vector<uint8_t> header;
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter kinds, no interlace
    return Chunk("IHDR", header) && Chunk("acTL", AnimationControl(0));
}

bool ApngStream::PutFrameData(const std::vector<uint8_t>& compressed) {
    // The first frame is the picture a viewer without animation shows (IDAT); the others
    // carry a sequence number before their data (fdAT).
    if (frames_ == 0) return Chunk("IDAT", compressed);
    std::vector<uint8_t> data;
    data.reserve(4 + compressed.size());
    Put32(data, sequence_++);
    data.insert(data.end(), compressed.begin(), compressed.end());
    return Chunk("fdAT", data);
}

bool ApngStream::Frame(const PixelBuffer& image, int scale, const GifColours& colours, int delay) {
    if (failed_ || width_ == 0 || image.width * scale != width_ || image.height * scale != height_)
        return false;
    std::vector<uint8_t> control;
    Put32(control, sequence_++);
    Put32(control, static_cast<uint32_t>(width_));
    Put32(control, static_cast<uint32_t>(height_));
    Put32(control, 0);  // at the top-left corner
    Put32(control, 0);
    Put16(control, static_cast<uint16_t>(delay));
    Put16(control, 100);                    // in hundredths of a second
    control.insert(control.end(), {0, 0});  // nothing disposed; the frame replaces what is there
    if (!Chunk("fcTL", control)) return false;

    FrameDeflater deflater;
    const auto out = [this](const std::vector<uint8_t>& compressed) { return PutFrameData(compressed); };
    std::vector<uint8_t> rgb(1 + 3 * static_cast<size_t>(width_));  // filter byte 0: none
    ScaledRows rows(image, scale);
    for (int32_t r = image.height - 1; r >= 0; --r) {  // PNG rows run top-down
        const uint8_t* row = rows.Row(r);
        for (size_t x = 0; x < static_cast<size_t>(width_); ++x)
            std::memcpy(&rgb[1 + 3 * x], &colours[3 * size_t{row[x]}], 3);
        for (int k = 0; k < scale; ++k)
            if (!deflater.Add(rgb.data(), rgb.size(), r == 0 && k == scale - 1, out))
                return !(failed_ = true);
    }
    ++frames_;
    return !failed_;
}

bool ApngStream::Finish() {
    if (failed_ || frames_ == 0 || !Chunk("IEND", {})) return false;
    const std::vector<uint8_t> control = ChunkBytes("acTL", AnimationControl(static_cast<uint32_t>(frames_)));
    return sink_.Rewrite(kControlOffset, control.data(), control.size());
}

}  // namespace pixloom
