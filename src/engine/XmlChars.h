#pragma once
// The characters of an XML 1.0 document, for the saved-analysis writer and reader.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kf {

// Whether XML 1.0 lets a document hold the code point `c`.
[[nodiscard]] inline bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The UTF-8 sequence of two to four bytes that starts at p[0] (a byte of 0x80 or more), `left`
// bytes being readable there: its length, with its code point in `cp`; 0 when the bytes are no
// such sequence (a stray byte, a broken or overlong one); npos when it runs past `left`.
// Whether XML allows the code point is the caller's question (IsXmlChar).
[[nodiscard]] inline size_t Utf8SequenceLength(const unsigned char *p, size_t left, uint32_t &cp)
{
    const unsigned c = p[0];
    size_t len;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (left < len)
        return std::string_view::npos;
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))
        return 0; // overlong
    return len;
}

} // namespace kf
