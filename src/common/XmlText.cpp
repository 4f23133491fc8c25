/*
 * Escapes text for XML content and attributes, and tests whether a text can be carried at all.
 * Both walk UTF-16 units, keep a valid surrogate pair whole, and treat a lone surrogate or a
 * character IsXmlChar rejects as uncarriable: Escape writes U+FFFD in its place, XmlCanCarry
 * returns false.
 */
#include "common/XmlText.h"

namespace kf {

namespace {

constexpr QChar kReplacement(0xFFFD);

QString Escape(QStringView text, bool attribute) {
    QString out;
    // An eighth extra room for entities, e.g. 80 units reserve 90.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        char32_t code = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += ch;
            out += text[++i];
            continue;
        }
        if (ch.isSurrogate() || !IsXmlChar(code)) {
            out += kReplacement;
            continue;
        }
        switch (code) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        // CR and LF always become references, since XML readers turn a literal CR into LF and turn
        // line ends in attribute values into spaces.
        case '\r':
            out += QLatin1String("&#13;");
            break;
        // Double quotes and tabs are escaped only in attributes: the quote ends the value, and a
        // literal tab there would be read as a space.
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        case '\t':
            out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

} // namespace

bool XmlCanCarry(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (ch.isSurrogate() || !IsXmlChar(ch.unicode()))
            return false;
    }
    return true;
}

QString XmlEscapeText(QStringView text) {
    return Escape(text, false);
}

QString XmlEscapeAttr(QStringView text) {
    return Escape(text, true);
}

} // namespace kf
