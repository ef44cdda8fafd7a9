// COMB containers: several source files in one. "COMB", a signed 16-bit member count,
// then per member a 12-byte name padded with zero bytes, a 32-bit length and the member's
// bytes (plain or compressed). Numbers are little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace install {

constexpr size_t kCombHeaderSize = 6;
constexpr size_t kCombMemberHeaderSize = 16;
constexpr size_t kCombNameSize = 12;

bool IsCombSignature(const uint8_t* first4);

// The member count of a header; a negative count means no members.
int CombMemberCount(const uint8_t* header);

struct CombMember {
    std::string name;  // up to 12 characters; a full field has no terminator
    uint32_t size = 0;
};
CombMember ParseCombMember(const uint8_t* memberHeader);

}  // namespace install
