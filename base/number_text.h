// Decimal text as the program reads and writes it: in fields, records and scripts.
// Independent of the C locale, so a desktop session in any language reads and writes
// the same files as pixloom-batch.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pixloom {

// Leading blanks, an optional sign, then digits; stops at the first other character;
// no digits give 0. The value wraps modulo 2^32 (callers keep the bits they need).
int32_t ParseInteger(std::string_view text);
// ParseInteger kept to its low 16 bits, as a 16-bit integer variable receives it.
int16_t ParseInt16(std::string_view text);

// Leading blanks, an optional sign, digits with an optional fraction and exponent;
// no number gives 0. Only decimal notation is accepted (no hex, "inf" or "nan").
double ParseReal(std::string_view text);

// printf-style "%.Nf" in the C locale.
std::string FormatFixed(double value, int decimals);

// "%2.4f", trailing zeros removed, a final "." completed with one "0": 2 -> "2.0".
std::string FormatReal(double value);

// A real truncated toward zero and kept to its low 16 bits, as a 16-bit integer
// variable receives it. NaN gives 0; values beyond the 32-bit range saturate first.
namespace number_detail {
int16_t TruncToInt16Wide(double value);
}
inline int16_t TruncToInt16(double value) {
    // The usual small values take the short way.
    if (value > -32768.0 && value < 32768.0) return static_cast<int16_t>(static_cast<int>(value));
    return number_detail::TruncToInt16Wide(value);
}

// Case-insensitive comparison and upper-casing of ASCII text.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string_view text);

}  // namespace pixloom
