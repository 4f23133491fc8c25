#pragma once
// What the command line prints, made safe for a terminal: names, paths and messages can hold
// any bytes, and an escape sequence among them would change the terminal's title, clear its
// screen or worse.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace kf {

// The bytes with every control character escaped: C0 controls but line feed and tab, and DEL,
// as \xHH; the C1 controls (U+0080 to U+009F, written in UTF-8) as \u00HH. Every other byte,
// UTF-8 or not, is kept.
[[nodiscard]] std::string TerminalText(std::string_view bytes);

// Passes what is written to another stream buffer through TerminalText.
class TTerminalBuf : public std::streambuf {
public:
    explicit TTerminalBuf(std::streambuf *target) : mTarget(target) {}
    ~TTerminalBuf() override;

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char *s, std::streamsize n) override;
    int sync() override;

private:
    void Put(const char *s, size_t n);
    void FlushPending();
    std::streambuf *mTarget;
    bool mPendingC2 = false; // a 0xC2 byte whose next byte decides whether it starts a C1 control
};

// A stream that writes to `target` through TerminalText.
class TTerminalStream : public std::ostream {
public:
    explicit TTerminalStream(std::ostream &target) : std::ostream(nullptr), mBuf(target.rdbuf())
    {
        rdbuf(&mBuf);
    }
    ~TTerminalStream() override { flush(); }

private:
    TTerminalBuf mBuf;
};

} // namespace kf
