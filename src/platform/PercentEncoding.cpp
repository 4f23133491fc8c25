/*
 * Percent-encoding and decoding of paths one byte at a time, with FileUri built on the encoder.
 * Every byte outside the kept set becomes "%" and two upper-case hex digits, so PercentDecode
 * gives back the original bytes of anything PercentEncodePath produced.
 */
#include "platform/PercentEncoding.h"

namespace kf {

namespace {
bool Unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string PercentEncodePath(const std::string &path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Leaves room for the result to grow by half; a longer result simply reallocates.
    out.reserve(path.size() + path.size() / 2);
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c) || c == '/') {
            out += ch;
        } else {
            out += '%';
            // The high and low four bits each pick one hex digit: a space (0x20) becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool PercentDecode(const std::string &text, std::string &out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A "%" in the last or second-to-last place has no room for two digits and gets -1, so it
        // fails; both upper and lower case hex are accepted.
        const int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        // Any byte value is produced, "/" and NUL included: "%2F" decodes to "/".
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string FileUri(const std::string &absolutePath) {
    return "file://" + PercentEncodePath(absolutePath);
}

} // namespace kf
