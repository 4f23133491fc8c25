/*
 * Splits an XML document into tokens while reading it one chunk at a time from a Source into one
 * growing buffer. Next is the driver: it looks at the bytes at mPos and hands them to TextRun,
 * StartTag (which calls ScanStartTag) or EndTag, skips processing instructions and comments
 * itself, and gives CDATA as Text. Fill moves the unread bytes to the front before each read, so
 * names, attribute values and text given as views into mBuf last only until the next call to Next.
 * Fail keeps only the first error, and every later step checks mError and stops. The names of open
 * elements are owned strings on mOpen, which is why nesting depth does not use the call stack.
 */
#include "engine/TXmlPullReader.h"

#include <algorithm>
#include <cstring>

#include "engine/XmlChars.h"

namespace kf {

namespace {

// The buffer's first size and the free space Fill aims to keep: when less than half of it (16 KiB)
// is free, the buffer doubles.
constexpr size_t kChunk = 32u << 10;

bool IsSpace(char c)
{
    // Only the four white-space characters of XML count; other control bytes are errors, not
    // space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameStart(unsigned char c)
{
    // Any byte of 0x80 or more may start a name, so every non-ASCII character is allowed; whether
    // its bytes form valid UTF-8 is checked by charAt in ScanStartTag or by Validate.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The length of the name at the start of `s` (0 when there is none).
size_t NameLength(std::string_view s)
{
    // Works byte by byte and is used only on a processing-instruction body that Validate has
    // already checked.
    if (s.empty() || !IsNameStart(static_cast<unsigned char>(s[0])))
        return 0;
    size_t n = 1;
    while (n < s.size() && IsNameChar(static_cast<unsigned char>(s[n])))
        ++n;
    return n;
}

// Encodes a code point as UTF-8. For example, 0xE9 takes the two-byte branch: 0xC0|(0xE9>>6) gives
// 0xC3 and 0x80|(0xE9&0x3F) gives 0xA9. Callers pass only code points that IsXmlChar accepted.
void AppendUtf8(std::string &out, uint32_t c)
{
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

bool StartsWith(std::string_view s, std::string_view prefix)
{
    // substr clamps to the string's length, so a string shorter than the prefix simply compares
    // unequal.
    return s.substr(0, prefix.size()) == prefix;
}

} // namespace

TXmlPullReader::TXmlPullReader(Source source) : mSource(std::move(source))
{
    mBuf.resize(kChunk);
}

bool TXmlPullReader::Fail(std::string message)
{
    // Keeps only the first message. Callers that pass "" after a nested Fail leave that first
    // message as it is. Returning false lets callers write "return Fail(...)".
    if (mError.empty())
        mError = "line " + std::to_string(mLine) + ": " + std::move(message);
    return false;
}

bool TXmlPullReader::Fill()
{
    // After the end of input or an error, no further read is tried, and callers see false just as
    // they do at the end.
    if (mEof || !mError.empty())
        return false;
    // Bytes before mPos are consumed, so the pending tail moves to the front. Any view into mBuf
    // taken before this point no longer points at the same bytes.
    if (mPos > 0) {
        std::memmove(mBuf.data(), mBuf.data() + mPos, mEnd - mPos);
        mEnd -= mPos;
        mPos = 0;
    }
    // What is left in the buffer is the start of one tag or text run that is still incomplete.
    if (mEnd > kMaxToken)
        return Fail("a tag or text longer than " + std::to_string(kMaxToken >> 20) + " MiB (a zip bomb?)");
    // Doubling is capped at kMaxToken + kChunk, and mEnd is at most kMaxToken at this point, so at
    // least one chunk is always free. For example, with a 32 KiB buffer holding 20 KiB pending, 12
    // KiB is free, which is less than 16 KiB, so the buffer grows to 64 KiB.
    if (mBuf.size() - mEnd < kChunk / 2)
        mBuf.resize(std::min(mBuf.size() * 2, kMaxToken + kChunk));
    std::string error;
    const int64_t got = mSource(mBuf.data() + mEnd, mBuf.size() - mEnd, error);
    if (got < 0) {
        // mError was empty when Fill was entered, so the source's message becomes the error.
        // mSourceFailed lets callers tell a damaged source from a document that is not well
        // formed.
        mError = error.empty() ? std::string("the document could not be read") : error;
        mSourceFailed = true;
        return false;
    }
    // A read of 0 bytes is the end of the document. Callers must look at mError to tell this end
    // apart from a failure.
    if (got == 0) {
        mEof = true;
        return false;
    }
    mEnd += static_cast<size_t>(got);
    return true;
}

size_t TXmlPullReader::Find(size_t rel, std::string_view what)
{
    for (;;) {
        // Searches only when enough bytes exist past rel. After a miss, rel moves to the first
        // start position not yet ruled out, so a match split across a refill is still found. For
        // example, with "?>" missing from 100 bytes, rel becomes 99. The result is relative to
        // mPos, which stays valid through the memmove in Fill.
        if (mEnd - mPos >= rel + what.size()) {
            const std::string_view have(mBuf.data() + mPos, mEnd - mPos);
            const size_t at = have.find(what, rel);
            if (at != std::string_view::npos)
                return at;
            rel = have.size() - what.size() + 1;
        }
        if (!Fill())
            return std::string_view::npos;
    }
}

size_t TXmlPullReader::FindTagEnd()
{
    // Starts after the "<" and remembers an open quote across refills, so a ">" inside an
    // attribute value does not end the tag. rel resumes where the last pass stopped.
    char quote = 0;
    size_t rel = 1;
    for (;;) {
        const char *p = mBuf.data() + mPos;
        const size_t n = mEnd - mPos;
        for (; rel < n; ++rel) {
            const char c = p[rel];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return rel;
            } else if (c == '<') {
                Fail("\"<\" inside a tag");
                return std::string_view::npos;
            }
        }
        if (!Fill())
            return std::string_view::npos;
    }
}

// Besides checking, this counts line feeds into mLine, so each byte range must go through Validate
// exactly once. Printable ASCII takes the fast path.
bool TXmlPullReader::Validate(const char *text, size_t n)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = p + n;
    while (p < end) {
        const unsigned c = *p;
        if (c >= 0x20 && c < 0x80) {
            ++p;
            continue;
        }
        if (c == '\n') {
            ++mLine;
            ++p;
            continue;
        }
        if (c == '\t' || c == '\r') {
            ++p;
            continue;
        }
        uint32_t cp = 0;
        const size_t len = Utf8SequenceLength(p, static_cast<size_t>(end - p), cp);
        // Bytes below 0x20 other than tab, LF and CR return 0 from Utf8SequenceLength, because
        // they are below 0xC2, and are reported as control characters.
        if (len == 0 && c < 0x20)
            return Fail("a control character XML does not allow");
        // The range given here is always complete, so a sequence that runs past its end is treated
        // as bad bytes too.
        if (len == 0 || len == std::string_view::npos)
            return Fail("bytes that are not UTF-8");
        if (!IsXmlChar(cp))
            return Fail("a character XML does not allow");
        p += len;
    }
    return true;
}

bool TXmlPullReader::Decode(std::string_view raw, bool attribute)
{
    // Appends to mScratch without clearing it: callers record where each value starts.
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            // A reference is short: look for its ";" nearby only, so that a value made of
            // many bare "&" stays linear.
            const size_t near = raw.substr(i + 1, 12).find(';');
            // The ";" is looked for only among the 12 bytes after "&", so a reference of more than
            // 11 characters before its ";" is not resolved and its "&" is kept as a literal.
            const size_t semi = near == std::string_view::npos ? near : i + 1 + near;
            const std::string_view ref =
                semi == std::string_view::npos ? std::string_view() : raw.substr(i + 1, semi - i - 1);
            if (ref.size() >= 2 && ref[0] == '#') {
                uint32_t cp = 0;
                // Only a lowercase "x" marks a hexadecimal reference; for "&#X41;" the digits
                // "X41" fail, and the "&" stays literal.
                const bool hex = ref[1] == 'x';
                const std::string_view digits = ref.substr(hex ? 2 : 1);
                bool ok = !digits.empty();
                for (char d : digits) {
                    int v;
                    if (d >= '0' && d <= '9')
                        v = d - '0';
                    else if (hex && d >= 'a' && d <= 'f')
                        v = d - 'a' + 10;
                    else if (hex && d >= 'A' && d <= 'F')
                        v = d - 'A' + 10;
                    else {
                        ok = false;
                        break;
                    }
                    cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
                    // Once cp passes 0x10FFFF, ok stays false even if later digits make cp wrap
                    // around.
                    if (cp > 0x10FFFF)
                        ok = false;
                }
                if (ok) {
                    // For example, "&#65;" gives cp 65, appends "A" and moves i to the ";". "&#0;"
                    // gives cp 0, which XML does not allow, so it is an error rather than a
                    // literal.
                    if (!IsXmlChar(cp))
                        return Fail("a character reference to a character XML does not allow");
                    AppendUtf8(mScratch, cp);
                    i = semi;
                    continue;
                }
            } else if (ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos") {
                mScratch += ref == "amp"    ? '&'
                            : ref == "lt"   ? '<'
                            : ref == "gt"   ? '>'
                            : ref == "quot" ? '"'
                                            : '\'';
                i = semi;
                continue;
            }
            // Only the "&" is copied here; the characters after it are copied one by one on the
            // following iterations.
            mScratch += '&'; // an "&" that starts no reference stands for itself
            continue;
        }
        // CRLF and a lone CR both become one line feed in text. In attributes they become a space,
        // as tab and LF do. A CR written as "&#13;" goes through the reference branch and is kept.
        if (c == '\r') {
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
            mScratch += attribute ? ' ' : '\n';
            continue;
        }
        if (attribute && (c == '\t' || c == '\n')) {
            mScratch += ' ';
            continue;
        }
        mScratch += c;
    }
    return true;
}

std::string_view TXmlPullReader::AttributeValue(size_t i) const
{
    const Attr &a = mAttrs[i];
    // A value with no "&", tab, CR or LF is a view into mBuf. Any other value is a slice of
    // mScratch, located by offset because mScratch may reallocate while later values are decoded.
    return a.decoded ? std::string_view(mScratch).substr(a.scratchOffset, a.scratchLength) : a.raw;
}

std::string_view TXmlPullReader::Attribute(std::string_view name, bool *found) const
{
    // A linear search is enough, since ScanStartTag caps the count at kMaxAttributes and refuses
    // duplicate names.
    for (size_t i = 0; i < mAttrs.size(); ++i) {
        if (mAttrs[i].name == name) {
            if (found)
                *found = true;
            return AttributeValue(i);
        }
    }
    if (found)
        *found = false;
    return {};
}

bool TXmlPullReader::Declaration(std::string_view body)
{
    // body: what follows "<?xml" up to "?>"
    const size_t enc = body.find("encoding");
    // With no encoding given, the document is taken as UTF-8.
    if (enc == std::string_view::npos)
        return true;
    size_t q = body.find_first_of("\"'", enc);
    if (q == std::string_view::npos)
        return Fail("a bad XML declaration");
    const size_t q2 = body.find(body[q], q + 1);
    if (q2 == std::string_view::npos)
        return Fail("a bad XML declaration");
    // The quote found first also closes the value. The value is upper-cased, so encoding='utf-8'
    // becomes "UTF-8" and passes.
    std::string value(body.substr(q + 1, q2 - q - 1));
    for (char &c : value)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (value != "UTF-8" && value != "UTF8" && value != "US-ASCII")
        return Fail("the document is in the encoding " + value + ", not UTF-8");
    return true;
}

// One pass over a start tag that checks and splits it at once. When the buffer ends inside
// the tag, the rest of the tag is read first (its ">" found in one linear search) and the tag
// is parsed once more: a long tag that arrives in many pieces is not parsed once per piece.
TXmlPullReader::Token TXmlPullReader::StartTag()
{
    // Each ScanStartTag call clears mAttrs and mScratch and commits mLine, mOpen and mPos only on
    // Done, so the second scan starts clean and counts no line twice.
    TagScan scan = ScanStartTag();
    if (scan == TagScan::NeedMore) {
        if (FindTagEnd() == std::string_view::npos) {
            if (mError.empty())
                Fail("the document ends inside a tag (cut short?)");
            return Token::Invalid;
        }
        // The whole tag up to its ">" is now in the buffer, so NeedMore here means the quote-aware
        // search and the scanner disagree about where the tag ends.
        scan = ScanStartTag();
        if (scan == TagScan::NeedMore)
            return Fail("a start tag that does not end where its \">\" is"), Token::Invalid;
    }
    return scan == TagScan::Done ? Token::StartElement : Token::Invalid;
}

TXmlPullReader::TagScan TXmlPullReader::ScanStartTag()
{
    // Everything is relative to p and n. State shared with the rest of the reader is changed only
    // at the end, so a NeedMore return leaves nothing to undo.
    const char *const p = mBuf.data() + mPos;
    const size_t n = mEnd - mPos;
    uint64_t lines = 0;
    mAttrs.clear();
    mScratch.clear();
    // The length of the UTF-8 character XML allows at p[i], 0 when there is none, or npos when
    // the buffer ends inside it.
    auto charAt = [&](size_t i) -> size_t {
        const auto *u = reinterpret_cast<const unsigned char *>(p + i);
        const size_t left = n - i;
        uint32_t cp = 0;
        const size_t len = Utf8SequenceLength(u, left, cp);
        // A code point XML does not allow gives 0, so callers treat it like bytes that are not
        // UTF-8.
        return len == 0 || len == std::string_view::npos || IsXmlChar(cp) ? len : 0;
    };
    // Scans a name at i; its end, or 0 (no name / bad bytes: message set), or npos (need more).
    auto name = [&](size_t i) -> size_t {
        // Running out of bytes at or inside a name gives npos, because the name may go on in the
        // next chunk.
        if (i >= n)
            return std::string_view::npos;
        if (!IsNameStart(static_cast<unsigned char>(p[i])))
            return 0;
        while (i < n) {
            const auto c = static_cast<unsigned char>(p[i]);
            if (c < 0x80) {
                if (!IsNameChar(c))
                    return i;
                ++i;
                continue;
            }
            const size_t len = charAt(i);
            if (len == std::string_view::npos)
                return len;
            if (!len) {
                Fail("bytes that are not UTF-8 in a name");
                return 0;
            }
            i += len;
        }
        return std::string_view::npos;
    };
    auto space = [&](size_t i) {
        while (i < n && IsSpace(p[i])) {
            lines += p[i] == '\n';
            ++i;
        }
        return i;
    };

    // The root has already been opened and closed, so this start tag would begin a second root.
    if (mRootSeen && mOpen.empty())
        return Fail("a second root element"), TagScan::Invalid;
    size_t i = name(1);
    if (i == std::string_view::npos)
        return TagScan::NeedMore;
    // When name() has already failed, "" is passed, and Fail keeps the earlier, more exact
    // message.
    if (!i)
        return Fail(mError.empty() ? "a tag without a valid name" : ""), TagScan::Invalid;
    // Points into mBuf and stays valid until the next call to Next.
    mName = std::string_view(p + 1, i - 1);
    bool selfClosing = false;
    for (;;) {
        // Remembered so that a second attribute with no space before it, as in a='1'b='2', is
        // caught below.
        const size_t before = i;
        i = space(i);
        if (i >= n)
            return TagScan::NeedMore;
        if (p[i] == '>')
            break;
        if (p[i] == '/') {
            if (i + 1 >= n)
                return TagScan::NeedMore;
            if (p[i + 1] != '>')
                return Fail("\"/\" inside a tag"), TagScan::Invalid;
            selfClosing = true;
            ++i;
            break;
        }
        if (i == before)
            return Fail("attributes not separated by white space"), TagScan::Invalid;
        // The limit is checked before parsing the 65th attribute, so a huge tag costs no more than
        // 64 attributes.
        if (mAttrs.size() == kMaxAttributes)
            return Fail("an element with more than " + std::to_string(kMaxAttributes) + " attributes"),
                   TagScan::Invalid;
        Attr a;
        const size_t nameEnd = name(i);
        if (nameEnd == std::string_view::npos)
            return TagScan::NeedMore;
        if (!nameEnd)
            return Fail(mError.empty() ? "an attribute without a valid name" : ""), TagScan::Invalid;
        a.name = std::string_view(p + i, nameEnd - i);
        i = space(nameEnd);
        if (i >= n)
            return TagScan::NeedMore;
        if (p[i] != '=')
            return Fail("the attribute " + std::string(a.name) + " has no value"), TagScan::Invalid;
        i = space(i + 1);
        if (i >= n)
            return TagScan::NeedMore;
        const char quote = p[i];
        if (quote != '"' && quote != '\'')
            return Fail("the value of the attribute " + std::string(a.name) + " is not quoted"),
                   TagScan::Invalid;
        const size_t valueStart = ++i;
        // Set by "&", tab, CR or LF, the characters that Decode must rewrite. For example,
        // "a&amp;b" is special and decodes to "a&b".
        bool special = false;
        for (;;) {
            if (i >= n)
                return TagScan::NeedMore;
            const auto c = static_cast<unsigned char>(p[i]);
            if (c == static_cast<unsigned char>(quote))
                break;
            if (c >= 0x80) {
                const size_t len = charAt(i);
                if (len == std::string_view::npos)
                    return TagScan::NeedMore;
                if (!len)
                    return Fail("bytes that are not UTF-8"), TagScan::Invalid;
                i += len;
                continue;
            }
            if (c == '<')
                return Fail("\"<\" inside an attribute value"), TagScan::Invalid;
            if (c < 0x20 || c == '&') {
                if (c == '\n')
                    ++lines;
                else if (c != '\t' && c != '\r' && c != '&')
                    return Fail("a control character XML does not allow"), TagScan::Invalid;
                special = true;
            }
            ++i;
        }
        a.raw = std::string_view(p + valueStart, i - valueStart);
        a.decoded = special;
        ++i;
        // The check is quadratic, but the count is bounded by kMaxAttributes.
        for (const Attr &other : mAttrs)
            if (other.name == a.name)
                return Fail("the attribute " + std::string(a.name) + " given twice"), TagScan::Invalid;
        mAttrs.push_back(a);
    }
    // i is at the closing ">".
    for (Attr &a : mAttrs) {
        // Decoding waits until the whole tag has been scanned, so it runs once per tag rather than
        // once per partial attempt.
        if (!a.decoded)
            continue;
        a.scratchOffset = mScratch.size();
        if (!Decode(a.raw, true))
            return TagScan::Invalid;
        a.scratchLength = mScratch.size() - a.scratchOffset;
    }
    // Commits the tag: its lines, the open element and the read position. mPendingEnd makes the
    // next Next report the end of a self-closing tag without reading.
    mLine += lines;
    mRootSeen = true;
    mOpen.emplace_back(mName);
    mPos += i + 1;
    mPendingEnd = selfClosing;
    return TagScan::Done;
}

TXmlPullReader::Token TXmlPullReader::EndTag(size_t end)
{
    // end is the offset of ">" from mPos. The name is validated, which counts its lines, and only
    // trailing white space is dropped, so "</a b>" does not match "a".
    std::string_view tag(mBuf.data() + mPos + 2, end - 2); // between "</" and ">"
    if (!Validate(tag.data(), tag.size()))
        return Token::Invalid;
    while (!tag.empty() && IsSpace(tag.back()))
        tag.remove_suffix(1);
    if (mOpen.empty()) {
        Fail("an end tag without a start tag");
        return Token::Invalid;
    }
    if (tag != mOpen.back()) {
        Fail("</" + std::string(tag) + "> where </" + mOpen.back() + "> was due");
        return Token::Invalid;
    }
    // The name moves into mEndName before the pop, so mName stays valid for this EndElement.
    mEndName = std::move(mOpen.back());
    mOpen.pop_back();
    mName = mEndName;
    mPos += end + 1;
    return Token::EndElement;
}

bool TXmlPullReader::TextRun(size_t end, Token &token)
{
    const std::string_view raw(mBuf.data() + mPos, end);
    token = Token::Invalid;
    // Validated before mPos moves, so the lines of each run are counted once, blank runs included.
    if (!Validate(raw.data(), raw.size()))
        return true;
    mPos += end;
    bool blank = true;
    for (char c : raw) {
        if (!IsSpace(c)) {
            blank = false;
            break;
        }
    }
    if (blank)
        return false; // the caller reads on: white space between tags is no token
    if (mOpen.empty()) {
        Fail("text outside the root element");
        return true;
    }
    // The cheap search for ">" comes first, and "]]>" is searched for only when a ">" is present.
    if (raw.find(">") != std::string_view::npos && raw.find("]]>") != std::string_view::npos) {
        Fail("\"]]>\" in text");
        return true;
    }
    // Text without "&" or CR is given as a view into mBuf, with no copy.
    if (raw.find_first_of("&\r") == std::string_view::npos) {
        mText = raw;
    } else {
        mScratch.clear();
        if (!Decode(raw, false))
            return true;
        mText = mScratch;
    }
    token = Token::Text;
    return true;
}

TXmlPullReader::Token TXmlPullReader::Next()
{
    if (!mError.empty())
        return Token::Invalid;
    // Gives the EndElement of "<a/>", with the name taken over from mOpen.
    if (mPendingEnd) {
        mPendingEnd = false;
        mEndName = std::move(mOpen.back());
        mOpen.pop_back();
        mName = mEndName;
        return Token::EndElement;
    }
    for (;;) {
        // With no bytes left, the end of the document is valid only after a root has been opened
        // and closed.
        if (mPos == mEnd && !Fill()) {
            if (!mError.empty())
                return Token::Invalid;
            if (!mRootSeen) {
                Fail("no root element");
                return Token::Invalid;
            }
            if (!mOpen.empty()) {
                Fail("the document ends inside <" + mOpen.back() + "> (cut short?)");
                return Token::Invalid;
            }
            return Token::EndDocument;
        }
        if (!mStarted) {
            mStarted = true;
            // At least three bytes are needed to recognise a byte-order mark; a shorter document
            // simply has none.
            while (mEnd - mPos < 3 && Fill()) {
            }
            if (mEnd - mPos >= 3 && std::memcmp(mBuf.data() + mPos, "\xEF\xBB\xBF", 3) == 0)
                mPos += 3; // a byte-order mark
            continue;
        }
        const bool prolog = mProlog;
        // Cleared for whatever comes first after the byte-order mark, so a declaration is accepted
        // only at the very start. " <?xml" fails because the blank text run uses up the prolog.
        mProlog = false;
        if (mBuf[mPos] != '<') {
            size_t end = Find(0, "<");
            if (end == std::string_view::npos) {
                if (!mError.empty())
                    return Token::Invalid;
                // Find gave npos only after the end of input, so the buffer holds the rest of the
                // document.
                end = mEnd - mPos; // text up to the end of the document
            }
            Token token;
            if (TextRun(end, token))
                return token;
            continue;
        }
        // Two bytes are needed to tell a start or end tag apart from the "<?" and "<!" forms.
        while (mEnd - mPos < 2 && Fill()) {
        }
        if (mEnd - mPos >= 2 && mBuf[mPos + 1] != '?' && mBuf[mPos + 1] != '!') {
            if (mBuf[mPos + 1] != '/')
                return StartTag();
            const size_t end = FindTagEnd();
            if (end == std::string_view::npos) {
                if (mError.empty())
                    Fail("the document ends inside a tag (cut short?)");
                return Token::Invalid;
            }
            return EndTag(end);
        }
        // Nine bytes are enough for the longest prefix tested, "<![CDATA[".
        while (mEnd - mPos < 9 && Fill()) {
        }
        if (!mError.empty())
            return Token::Invalid;
        const std::string_view head(mBuf.data() + mPos, std::min<size_t>(mEnd - mPos, 9));
        if (StartsWith(head, "<?")) {
            const size_t end = Find(2, "?>");
            if (end == std::string_view::npos) {
                Fail("an unterminated processing instruction");
                return Token::Invalid;
            }
            const std::string_view body(mBuf.data() + mPos + 2, end - 2);
            if (!Validate(body.data(), body.size()))
                return Token::Invalid;
            const size_t targetLen = NameLength(body);
            std::string target(body.substr(0, targetLen));
            // The target is lower-cased, so "<?XML" is taken as a declaration too. NameLength
            // keeps "xml-stylesheet" whole, so it is an ordinary processing instruction.
            for (char &c : target)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (target == "xml") {
                if (!prolog)
                    return Fail("an XML declaration that is not at the start"), Token::Invalid;
                if (!Declaration(body.substr(3)))
                    return Token::Invalid;
            } else if (!targetLen) {
                return Fail("a processing instruction without a name"), Token::Invalid;
            }
            mPos += end + 2;
            continue;
        }
        if (StartsWith(head, "<!--")) {
            const size_t end = Find(4, "--");
            // The first "--" after "<!--" must be followed by ">". "<!-- a -- b -->" is refused,
            // and Fill is called first if that next byte is not yet in the buffer.
            if (end == std::string_view::npos || (mEnd - mPos <= end + 2 && !Fill()) ||
                mBuf[mPos + end + 2] != '>') {
                Fail(end == std::string_view::npos ? "an unterminated comment" : "\"--\" inside a comment");
                return Token::Invalid;
            }
            if (!Validate(mBuf.data() + mPos + 4, end - 4))
                return Token::Invalid;
            mPos += end + 3;
            continue;
        }
        if (StartsWith(head, "<![CDATA[")) {
            if (mOpen.empty())
                return Fail("character data outside the root element"), Token::Invalid;
            const size_t end = Find(9, "]]>");
            if (end == std::string_view::npos)
                return Fail("an unterminated CDATA section"), Token::Invalid;
            if (!Validate(mBuf.data() + mPos + 9, end - 9))
                return Token::Invalid;
            // CDATA is a view into mBuf with no references resolved. It is not tested for
            // blankness, so only an empty section is skipped.
            mText = std::string_view(mBuf.data() + mPos + 9, end - 9);
            mPos += end + 3;
            if (mText.empty())
                continue;
            return Token::Text;
        }
        if (StartsWith(head, "<!")) {
            // Document type declarations are refused, so no entity is ever expanded.
            Fail(StartsWith(head, "<!DOCTYPE")
                     ? "a document type declaration, which saved analyses never have"
                     : "a markup declaration XML does not allow here");
            return Token::Invalid;
        }
        if (mBuf[mPos + 1] != '/')
            return StartTag();
        const size_t end = FindTagEnd();
        if (end == std::string_view::npos) {
            if (mError.empty())
                Fail("the document ends inside a tag (cut short?)");
            return Token::Invalid;
        }
        return EndTag(end);
    }
}

} // namespace kf
