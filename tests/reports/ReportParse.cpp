/*
 * Runs report_parse.py from the source tree on a written report and turns the JSON it prints into
 * values the tests compare. ParseReport is the only step that touches the file; CsvRows,
 * HtmlTableRows and XmlRoot only reshape its result. AsUtf8 and AsXmlText build the text a test
 * should expect for a name made of raw bytes.
 */
#include "ReportParse.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include "support/TempTree.h"

namespace kf::test {

QJsonObject ParseReport(const std::string &format, const std::string &file, const QString &separator)
{
    // The separator goes to the script in hex so that a tab or quote survives the shell command
    // line; a comma becomes 2c.
    const std::string hex = separator.toUtf8().toHex().toStdString();
    const std::string command = "/usr/bin/python3 " KF_SOURCE_DIR "/tests/reports/report_parse.py " + format +
                                " '" + file + "' " + hex + " 2>&1";
    const std::string out = Shell(command);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
    // On bad JSON the test is marked failed and an empty object is returned, so later lookups find
    // nothing instead of crashing.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        ADD_FAILURE() << "report_parse.py " << format << " " << file << " failed:\n" << out;
        return {};
    }
    return doc.object();
}

namespace {
std::vector<QStringList> Rows(const QJsonArray &array)
{
    std::vector<QStringList> rows;
    for (const QJsonValue &row : array) {
        QStringList fields;
        for (const QJsonValue &f : row.toArray())
            fields << f.toString();
        rows.push_back(fields);
    }
    return rows;
}

XmlNode Node(const QJsonObject &o)
{
    // Builds the tree depth first, one XmlNode per JSON object, keeping the children in the order
    // the script listed them.
    XmlNode n{o.value("tag").toString(), o.value("text").toString(), {}};
    for (const QJsonValue &c : o.value("children").toArray())
        n.children.push_back(Node(c.toObject()));
    return n;
}
} // namespace

std::vector<QStringList> CsvRows(const QJsonObject &parsed)
{
    return Rows(parsed.value("rows").toArray());
}

std::vector<QStringList> HtmlTableRows(const QJsonObject &parsed, int table)
{
    return Rows(parsed.value("tables").toArray().at(table).toArray());
}

QStringList XmlNode::ChildTags() const
{
    QStringList out;
    for (const XmlNode &c : children)
        out << c.tag;
    return out;
}

QStringList XmlNode::ChildTexts() const
{
    QStringList out;
    for (const XmlNode &c : children)
        out << c.text;
    return out;
}

XmlNode XmlRoot(const QJsonObject &parsed)
{
    return Node(parsed.value("root").toObject());
}

QString AsUtf8(const std::string &bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QString AsXmlText(const std::string &bytes)
{
    // Code points below 0x20 other than tab, LF and CR become U+FFFD; 0x7F is left alone, matching
    // the escaping tests.
    QString text = AsUtf8(bytes);
    for (QChar &ch : text)
        if (ch.unicode() < 0x20 && ch != QLatin1Char('\t') && ch != QLatin1Char('\n') &&
            ch != QLatin1Char('\r'))
            ch = QChar(0xFFFD);
    return text;
}

} // namespace kf::test
