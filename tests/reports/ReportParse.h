#pragma once
// Reads a report file back with a real parser (Python's csv module, xmllint and ElementTree,
// html5lib) through report_parse.py, and gives what it found.

#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "support/FileBytes.h"

namespace kf::test {

// "csv", "xml" or "html"; the separator is for csv (one character). An empty object (and a
// test failure) when the script failed.
[[nodiscard]] QJsonObject ParseReport(const std::string &format, const std::string &file,
                                      const QString &separator = QStringLiteral(","));

// The parsed CSV records, or the rows of the first HTML table, as lists of texts.
[[nodiscard]] std::vector<QStringList> CsvRows(const QJsonObject &parsed);
[[nodiscard]] std::vector<QStringList> HtmlTableRows(const QJsonObject &parsed, int table = 0);

// An element of the parsed XML: its tag, text and children.
struct XmlNode {
    QString tag, text;
    std::vector<XmlNode> children;
    // The children's tags and texts.
    [[nodiscard]] QStringList ChildTags() const;
    [[nodiscard]] QStringList ChildTexts() const;
};
[[nodiscard]] XmlNode XmlRoot(const QJsonObject &parsed);

// A name as a report that cannot carry every character shows it: bytes decoded as UTF-8 (each
// bad byte U+FFFD) and, for XML and HTML, every character XML 1.0 does not allow as U+FFFD.
[[nodiscard]] QString AsUtf8(const std::string &bytes);
[[nodiscard]] QString AsXmlText(const std::string &bytes);

} // namespace kf::test
