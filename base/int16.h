// The program's integers are 16-bit: a sum, difference or product of two of them is
// itself 16-bit and wraps before it is clamped, compared or divided.
#pragma once
#include <cstdint>

namespace pixloom {

// The low 16 bits of an exact result, as a signed 16-bit integer: Wrap16(40 + 32767)
// is -32729.
constexpr int16_t Wrap16(int32_t value) { return static_cast<int16_t>(value); }

}  // namespace pixloom
