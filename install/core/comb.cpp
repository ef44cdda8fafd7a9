/*
 * Decodes COMB headers byte by byte, so the host's byte order doesn't matter; callers must supply
 * the full header, as no length is checked.
 */
#include "install/core/comb.h"

#include <cstring>

namespace install {

bool IsCombSignature(const uint8_t* first4) { return std::memcmp(first4, "COMB", 4) == 0; }

int CombMemberCount(const uint8_t* header) {
    const int16_t n = static_cast<int16_t>(header[4] | (header[5] << 8));
    return n < 0 ? 0 : n;
}

CombMember ParseCombMember(const uint8_t* h) {
    CombMember m;
    size_t length = 0;
    while (length < kCombNameSize && h[length] != 0) ++length;
    m.name.assign(reinterpret_cast<const char*>(h), length);
    // Widening before the shift keeps a top byte of 0x80 or more out of int's sign bit.
    m.size = static_cast<uint32_t>(h[12]) | (static_cast<uint32_t>(h[13]) << 8) |
             (static_cast<uint32_t>(h[14]) << 16) | (static_cast<uint32_t>(h[15]) << 24);
    return m;
}

}  // namespace install
