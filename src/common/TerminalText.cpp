/*
 * Escapes control characters byte by byte for terminal output. A 0xC2 byte is held back until the
 * next byte shows whether the pair is the UTF-8 form of a C1 control. TerminalText and
 * TTerminalBuf share Escape and differ only in where a held byte ends up: appended to the result,
 * or written to the target on sync or destruction.
 */
#include "common/TerminalText.h"

namespace kf {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsC0(unsigned char c)
{
    // 0x1B becomes "\x1b"; line feed and tab pass unchanged.
    return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7f;
}

// Escapes bytes[0, n) into `out`; `pendingC2` carries a 0xC2 byte across calls.
void Escape(const char *bytes, size_t n, bool &pendingC2, std::string &out)
{
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (pendingC2) {
            pendingC2 = false;
            if (c >= 0x80 && c <= 0x9f) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
                continue;
            }
            // Not a C1 control: the held byte goes out and c is handled below, where another 0xC2
            // is held again.
            out += '\xc2';
        }
        if (c == 0xc2) {
            pendingC2 = true;
        } else if (IsC0(c)) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace

std::string TerminalText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    bool pending = false;
    Escape(bytes.data(), bytes.size(), pending, out);
    if (pending)
        out += '\xc2';
    return out;
}

TTerminalBuf::~TTerminalBuf()
{
    FlushPending();
}

void TTerminalBuf::Put(const char *s, size_t n)
{
    std::string out;
    out.reserve(n);
    Escape(s, n, mPendingC2, out);
    // A 0xC2 at the end of a chunk stays in mPendingC2, so a pair split across two writes is still
    // caught.
    mTarget->sputn(out.data(), static_cast<std::streamsize>(out.size()));
}

void TTerminalBuf::FlushPending()
{
    if (mPendingC2) {
        mPendingC2 = false;
        mTarget->sputc('\xc2');
    }
}

TTerminalBuf::int_type TTerminalBuf::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    Put(&c, 1);
    return ch;
}

std::streamsize TTerminalBuf::xsputn(const char *s, std::streamsize n)
{
    Put(s, static_cast<size_t>(n));
    return n;
}

int TTerminalBuf::sync()
{
    // A held byte is written before the target flushes, so a pair split across a flush is no
    // longer caught.
    FlushPending();
    return mTarget->pubsync();
}

} // namespace kf
