#pragma once
// Text for XML 1.0 documents (reports and saved analyses).
//
// XML 1.0 cannot carry most C0 control characters, U+FFFE, U+FFFF or unpaired surrogates,
// not even as character references, yet Linux file names may hold them. Both escapers put
// U+FFFD (the replacement mark) in their place, so a document always stays well-formed; a
// writer that must keep such a name exactly checks XmlCanCarry and stores the bytes another way.

#include <QString>
#include <QStringView>

namespace kf {

// Whether XML 1.0 allows the code point in a document.
[[nodiscard]] constexpr bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether every character of the text can stand in an XML 1.0 document unchanged.
[[nodiscard]] bool XmlCanCarry(QStringView text);

// Element text: & < > as entities; CR and LF as "&#13;" and "&#10;" (a parser would turn a raw
// CR into LF, and a document keeps one record per line); TAB unchanged; characters XML cannot
// carry as U+FFFD.
[[nodiscard]] QString XmlEscapeText(QStringView text);

// Attribute value in double quotes: as element text, and also " as "&quot;" and TAB as "&#9;"
// (a parser turns raw TAB, CR and LF in attributes into blanks).
[[nodiscard]] QString XmlEscapeAttr(QStringView text);

} // namespace kf
