// Palette PNG files made byte by byte, for readers that must not believe the size a
// file claims: the header says width x height, the data holds what the test gives.
#pragma once
#include <cstdint>
#include <string>

namespace pixloom::test {

inline uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::string Big32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string Chunk(const std::string& type, const std::string& data) {
    return Big32(static_cast<uint32_t>(data.size())) + type + data + Big32(Crc32(type + data));
}

// A zlib stream holding bytes in stored (uncompressed) blocks.
inline std::string StoredZlib(const std::string& bytes) {
    std::string out = "\x78\x01";
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, bytes.size() - at);
        const bool last = at + n == bytes.size();
        out += static_cast<char>(last ? 1 : 0);
        out += {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
                static_cast<char>((~n >> 8) & 0xFF)};
        out += bytes.substr(at, n);
        at += n;
    } while (at < bytes.size());
    uint32_t a = 1, b = 0;
    for (const char c : bytes) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return out + Big32(b << 16 | a);
}

// An 8-bit palette PNG of one black entry claiming width x height, whose image data
// are `rowBytes` zero bytes (filter bytes included) when that many are given.
inline std::string ClaimingPng(uint32_t width, uint32_t height, size_t rowBytes) {
    const std::string header = Big32(width) + Big32(height) + std::string("\x08\x03\x00\x00\x00", 5);
    const std::string idat = rowBytes > 0 ? Chunk("IDAT", StoredZlib(std::string(rowBytes, '\0'))) : "";
    return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + Chunk("PLTE", std::string(3, '\0')) + idat +
           Chunk("IEND", "");
}

}  // namespace pixloom::test
