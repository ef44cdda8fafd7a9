/*
 * Converts between numbers and decimal text without consulting the locale, and folds the case of
 * ASCII text. The integer and real parsers both take the sign off first through SkipBlanksAndSign,
 * convert the digits as a magnitude and negate last. Input out of range gives a wrapped, saturated
 * or infinite value instead of an error.
 */
#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace pixloom {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips leading blanks and an optional sign; returns where the number starts.
size_t SkipBlanksAndSign(std::string_view text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

}  // namespace

int32_t ParseInteger(std::string_view text) {
    bool negative;
    size_t i = SkipBlanksAndSign(text, negative);
    // Unsigned arithmetic makes the wrap well defined, where signed overflow would not be:
    // "4294967297" gives 1.
    uint32_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

int16_t ParseInt16(std::string_view text) {
    // "40000" becomes 40000 - 65536 = -25536.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(ParseInteger(text))));
}

double ParseReal(std::string_view text) {
    bool negative;
    size_t i = SkipBlanksAndSign(text, negative);
    const size_t start = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // An exponent counts only with a digit in it; for "2e+" end stays behind the 2 and the
        // result is 2.0.
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            end = j;
        }
    }
    double value = 0.0;
    auto result = std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow or underflow; a negative
        // exponent means underflow.
        size_t e = text.find_first_of("eE", start);
        // e lies before end only when an exponent was accepted, so text[e + 1] exists. "1e-999"
        // gives 0.0 and "1e999" infinity.
        const bool tiny = e < end && text[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::string FormatFixed(double value, int decimals) {
    // The largest double has 309 digits before the point, so a sign, the point and 89 decimals
    // still fit.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

std::string FormatReal(double value) {
    // The four decimals guarantee a point in finite values, which stops the stripping of zeros:
    // 100 goes from "100.0000" over "100." to "100.0".
    std::string text = FormatFixed(value, 4);
    if (text.size() < 2) text.insert(0, 2 - text.size(), ' ');  // the "2" of "%2.4f"
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.push_back('0');
    return text;
}

int16_t number_detail::TruncToInt16Wide(double value) {
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    // Converting a double outside the int32_t range is undefined, so the clamp comes first. 3e9
    // becomes 2147483647, whose low 16 bits are -1.
    if (t > 2147483647.0) t = 2147483647.0;
    if (t < -2147483648.0) t = -2147483648.0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(t))));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only a to z are folded; bytes beyond ASCII must match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::string ToUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

}  // namespace pixloom
