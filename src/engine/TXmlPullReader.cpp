#include "engine/TXmlPullReader.h"

#include <cstring>

namespace kf {

namespace {

constexpr size_t kChunk = 256u << 10;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsNameStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The length of the name at the start of `s` (0 when there is none).
size_t NameLength(std::string_view s)
{
    if (s.empty() || !IsNameStart(static_cast<unsigned char>(s[0])))
        return 0;
    size_t n = 1;
    while (n < s.size() && IsNameChar(static_cast<unsigned char>(s[n])))
        ++n;
    return n;
}

bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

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

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

TXmlPullReader::TXmlPullReader(Source source) : mSource(std::move(source)) { mBuf.resize(kChunk); }

bool TXmlPullReader::Fail(std::string message)
{
    if (mError.empty())
        mError = "line " + std::to_string(mLine) + ": " + std::move(message);
    return false;
}

bool TXmlPullReader::Fill()
{
    if (mEof || !mError.empty())
        return false;
    if (mPos > 0) {
        std::memmove(mBuf.data(), mBuf.data() + mPos, mEnd - mPos);
        mEnd -= mPos;
        mPos = 0;
    }
    if (mBuf.size() - mEnd < kChunk / 2) {
        if (mEnd > kMaxToken)
            return Fail("a tag or text longer than " + std::to_string(kMaxToken >> 20) + " MiB");
        mBuf.resize(mBuf.size() * 2);
    }
    std::string error;
    const int64_t got = mSource(mBuf.data() + mEnd, mBuf.size() - mEnd, error);
    if (got < 0) {
        mError = error.empty() ? std::string("the document could not be read") : error;
        return false;
    }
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
        size_t len;
        uint32_t cp;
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
            return Fail(c < 0x20 ? "a control character XML does not allow" : "bytes that are not UTF-8");
        }
        if (static_cast<size_t>(end - p) < len)
            return Fail("bytes that are not UTF-8");
        for (size_t i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return Fail("bytes that are not UTF-8");
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))
            return Fail("bytes that are not UTF-8");
        if (!IsXmlChar(cp))
            return Fail("a character XML does not allow");
        p += len;
    }
    return true;
}

bool TXmlPullReader::Decode(std::string_view raw, bool attribute)
{
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '&') {
            const size_t semi = raw.find(';', i + 1);
            const std::string_view ref =
                semi == std::string_view::npos || semi - i > 12 ? std::string_view() : raw.substr(i + 1, semi - i - 1);
            if (ref.size() >= 2 && ref[0] == '#') {
                uint32_t cp = 0;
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
                    if (cp > 0x10FFFF)
                        ok = false;
                }
                if (ok) {
                    if (!IsXmlChar(cp))
                        return Fail("a character reference to a character XML does not allow");
                    AppendUtf8(mScratch, cp);
                    i = semi;
                    continue;
                }
            } else if (ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos") {
                mScratch += ref == "amp" ? '&' : ref == "lt" ? '<' : ref == "gt" ? '>' : ref == "quot" ? '"' : '\'';
                i = semi;
                continue;
            }
            mScratch += '&'; // an "&" that starts no reference stands for itself
            continue;
        }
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
    return a.decoded ? std::string_view(mScratch).substr(a.scratchOffset, a.scratchLength) : a.raw;
}

std::string_view TXmlPullReader::Attribute(std::string_view name, bool *found) const
{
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
    if (enc == std::string_view::npos)
        return true;
    size_t q = body.find_first_of("\"'", enc);
    if (q == std::string_view::npos)
        return Fail("a bad XML declaration");
    const size_t q2 = body.find(body[q], q + 1);
    if (q2 == std::string_view::npos)
        return Fail("a bad XML declaration");
    std::string value(body.substr(q + 1, q2 - q - 1));
    for (char &c : value)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (value != "UTF-8" && value != "UTF8" && value != "US-ASCII")
        return Fail("the document is in the encoding " + value + ", not UTF-8");
    return true;
}

TXmlPullReader::Token TXmlPullReader::StartTag(size_t end)
{
    const std::string_view tag(mBuf.data() + mPos + 1, end - 1); // between "<" and ">"
    if (!Validate(tag.data(), tag.size()))
        return Token::Invalid;
    if (mRootSeen && mOpen.empty()) {
        Fail("a second root element");
        return Token::Invalid;
    }
    const size_t nameLen = NameLength(tag);
    if (!nameLen) {
        Fail("a tag without a valid name");
        return Token::Invalid;
    }
    mName = tag.substr(0, nameLen);
    mAttrs.clear();
    mScratch.clear();
    size_t i = nameLen;
    bool selfClosing = false;
    for (;;) {
        const size_t before = i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i == tag.size())
            break;
        if (tag[i] == '/') {
            if (i + 1 != tag.size()) {
                Fail("\"/\" inside a tag");
                return Token::Invalid;
            }
            selfClosing = true;
            break;
        }
        if (i == before) {
            Fail("attributes not separated by white space");
            return Token::Invalid;
        }
        const size_t len = NameLength(tag.substr(i));
        if (!len) {
            Fail("an attribute without a valid name");
            return Token::Invalid;
        }
        Attr a;
        a.name = tag.substr(i, len);
        i += len;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i == tag.size() || tag[i] != '=') {
            Fail("the attribute " + std::string(a.name) + " has no value");
            return Token::Invalid;
        }
        ++i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        if (i == tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
            Fail("the value of the attribute " + std::string(a.name) + " is not quoted");
            return Token::Invalid;
        }
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) {
            Fail("an unterminated attribute value");
            return Token::Invalid;
        }
        a.raw = tag.substr(i + 1, close - i - 1);
        i = close + 1;
        if (a.raw.find('<') != std::string_view::npos) {
            Fail("\"<\" inside an attribute value");
            return Token::Invalid;
        }
        for (const Attr &other : mAttrs) {
            if (other.name == a.name) {
                Fail("the attribute " + std::string(a.name) + " given twice");
                return Token::Invalid;
            }
        }
        if (a.raw.find_first_of("&\t\n\r") != std::string_view::npos) {
            a.decoded = true;
            a.scratchOffset = mScratch.size();
            if (!Decode(a.raw, true))
                return Token::Invalid;
            a.scratchLength = mScratch.size() - a.scratchOffset;
        }
        mAttrs.push_back(a);
    }
    mRootSeen = true;
    mOpen.emplace_back(mName);
    mPos += end + 1;
    mPendingEnd = selfClosing;
    return Token::StartElement;
}

TXmlPullReader::Token TXmlPullReader::EndTag(size_t end)
{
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
    mEndName = std::move(mOpen.back());
    mOpen.pop_back();
    mName = mEndName;
    mPos += end + 1;
    return Token::EndElement;
}

TXmlPullReader::Token TXmlPullReader::TextRun(size_t end)
{
    const std::string_view raw(mBuf.data() + mPos, end);
    if (!Validate(raw.data(), raw.size()))
        return Token::Invalid;
    mPos += end;
    bool blank = true;
    for (char c : raw) {
        if (!IsSpace(c)) {
            blank = false;
            break;
        }
    }
    if (blank)
        return Next();
    if (mOpen.empty()) {
        Fail("text outside the root element");
        return Token::Invalid;
    }
    if (raw.find(">") != std::string_view::npos && raw.find("]]>") != std::string_view::npos) {
        Fail("\"]]>\" in text");
        return Token::Invalid;
    }
    if (raw.find_first_of("&\r") == std::string_view::npos) {
        mText = raw;
    } else {
        mScratch.clear();
        if (!Decode(raw, false))
            return Token::Invalid;
        mText = mScratch;
    }
    return Token::Text;
}

TXmlPullReader::Token TXmlPullReader::Next()
{
    if (!mError.empty())
        return Token::Invalid;
    if (mPendingEnd) {
        mPendingEnd = false;
        mEndName = std::move(mOpen.back());
        mOpen.pop_back();
        mName = mEndName;
        return Token::EndElement;
    }
    for (;;) {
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
            if (mEnd - mPos >= 3 && std::memcmp(mBuf.data() + mPos, "\xEF\xBB\xBF", 3) == 0)
                mPos += 3; // a byte-order mark
            continue;
        }
        const bool prolog = mProlog;
        mProlog = false;
        if (mBuf[mPos] != '<') {
            size_t end = Find(0, "<");
            if (end == std::string_view::npos) {
                if (!mError.empty())
                    return Token::Invalid;
                end = mEnd - mPos; // text up to the end of the document
            }
            return TextRun(end);
        }
        if (mEnd - mPos < 9)
            Fill();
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
            mText = std::string_view(mBuf.data() + mPos + 9, end - 9);
            mPos += end + 3;
            if (mText.empty())
                continue;
            return Token::Text;
        }
        if (StartsWith(head, "<!")) {
            Fail(StartsWith(head, "<!DOCTYPE") ? "a document type declaration, which saved analyses never have"
                                               : "a markup declaration XML does not allow here");
            return Token::Invalid;
        }
        const size_t end = FindTagEnd();
        if (end == std::string_view::npos) {
            if (mError.empty())
                Fail("the document ends inside a tag (cut short?)");
            return Token::Invalid;
        }
        if (mBuf[mPos + 1] == '/')
            return EndTag(end);
        return StartTag(end);
    }
}

} // namespace kf
