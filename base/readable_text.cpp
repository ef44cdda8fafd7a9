/*
 * Turns text of uncertain encoding into UTF-8 and writes control characters as visible escapes.
 * DecodeAt is the shared base: it validates one sequence and returns its length, with 0 meaning
 * malformed. ShownText first converts the whole text through LegacyToUtf8, while TerminalText
 * works on the bytes as given and escapes the malformed ones singly.
 */
#include "base/readable_text.h"

#include <cstdint>
#include <cstdio>

namespace pixloom {
namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page defines nothing.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The leading byte carries the length and the top bits, and each further byte six more: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at text[i] and its code point; 0 when
// the bytes there are not one.
size_t DecodeAt(std::string_view text, size_t i, char32_t& c) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    size_t length;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, c = b0 & 0x07;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
    // counts as malformed.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // The min test rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void AppendEscape(std::string& out, char32_t c, bool byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, byte || c < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
    out += buffer;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    char32_t c;
    for (size_t i = 0; i < text.size();) {
        const size_t n = DecodeAt(text, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string LegacyToUtf8(std::string_view text) {
    // Decided for the whole text: a single malformed byte elsewhere makes even a valid C3 A9 pair
    // come out as two characters.
    if (IsUtf8(text)) return std::string(text);
    std::string out;
    for (const char ch : text) {
        const uint8_t b = static_cast<uint8_t>(ch);
        char32_t c = b;
        // 0x80 becomes U+20AC, while 0x81 has a zero entry and stays U+0081.
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0) c = kCp1252High[b - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

std::string ShownText(std::string_view text, bool keepLineBreaks) {
    const std::string utf8 = LegacyToUtf8(text);
    std::string out;
    char32_t c;
    for (size_t i = 0; i < utf8.size();) {
        // The converted text is well-formed, so n is at least 1 and the loop advances.
        const size_t n = DecodeAt(utf8, i, c);
        if (IsControl(c) && !(keepLineBreaks && (c == '\n' || c == '\t')))
            AppendEscape(out, c, false);
        else
            out.append(utf8, i, n);
        i += n;
    }
    return out;
}

std::string TerminalText(std::string_view text, bool keepLineBreaks) {
    std::string out;
    char32_t c;
    for (size_t i = 0; i < text.size();) {
        const size_t n = DecodeAt(text, i, c);
        if (n == 0) {
            AppendEscape(out, static_cast<uint8_t>(text[i]), true);
            // Skips just one byte, so decoding resumes at the next: E2 41 gives \xE2 followed by
            // A.
            ++i;
            continue;
        }
        if (IsControl(c) && !(keepLineBreaks && (c == '\n' || c == '\t')))
            AppendEscape(out, c, false);
        else
            out.append(text, i, n);
        i += n;
    }
    return out;
}

}  // namespace pixloom
