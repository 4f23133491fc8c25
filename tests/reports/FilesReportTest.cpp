/*
 * Exports the contents rows of a tree of awkward file names to HTML, XML and CSV and reads each
 * report back through ParseReport, which hands back a JSON object with the BOM flag, the
 * line-ending flag and the parsed cells. Each row's fields are compared with values built from its
 * TFoldInfo by Expected. Folder times and created dates are blanked on both sides by
 * ForgetFolderTimes before comparing, since they come from the disk. Further tests cover hidden
 * columns, an empty list, separators and quoting, and the apostrophe put before names a
 * spreadsheet would run as formulas.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "ReportParse.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "reports/ContentsRows.h"
#include "reports/ReportCSV.h"
#include "reports/ReportHTML.h"
#include "reports/ReportXML.h"
#include "support/TempTree.h"

using namespace kf;
using namespace kf::test;

namespace {

// Names a Linux folder may hold that break a naive writer of some format.
const std::vector<std::string> kHostileNames = {
    "<img src=x onerror=alert(1)>.txt",
    "a,b\"c.txt",
    "semi;colon.txt",
    "tab\there.txt",
    "line\nfeed.txt",
    "carriage\rreturn.txt",
    "ctrl\x01\x1f.txt",
    "bad\xff\xfe name.dat",
    "Tom & Jerry.txt",
    "caf\xc3\xa9 \xe2\x82\xac.txt",
    " lead and trail ",
    "plain.txt",
};
// The folder's own name holds markup, separator, quote and newline characters; it gets a file and
// a deeper folder inside it.
const std::string kHostileFolder = "dir <&> ;,\"\n";

// HTML and CSV share twelve columns that differ only in the title of the percent column.
const QStringList kHtmlTitles = {"Name",       "% of Parent",  "Size",          "Size on Disk",
                                 "Folders",    "Files",        "Type",          "Last Modified",
                                 "Attributes", "Created Date", "Last Accessed", "DOS Name"};
const QStringList kCsvTitles = {"Name",       "Percent",      "Size",          "Size on Disk",
                                "Folders",    "Files",        "Type",          "Last Modified",
                                "Attributes", "Created Date", "Last Accessed", "DOS Name"};
// XML has no percent field, so it has eleven tags.
const QStringList kXmlTags = {"Name",         "Size",       "SizeOnDisk",  "Folders",      "Files",  "Type",
                              "ModifiedDate", "Attributes", "CreatedDate", "LastAccessed", "DOSName"};

QString Bytes(double v)
{
    // Truncates to a whole number, e.g. 11100.0 gives "11100 bytes".
    return QStringLiteral("%1 bytes").arg(qint64(v));
}

// The local time of a moment, as the C locale writes it.
QString LocalText(qint64 secs)
{
    // Matches the reports only because SetUp makes the C locale the default.
    return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(QStringLiteral("d MMM yyyy HH:mm:ss"));
}

class FilesReport : public ::testing::Test {
protected:
    static constexpr qint64 kModified = 1700000000; // 14 Nov 2023, evening
    static constexpr qint64 kAccessed = 1710000000;

    void SetUp() override
    {
        // Locale-dependent text in the reports then has one fixed form.
        QLocale::setDefault(QLocale::c());
        Options().registry = TReginfo{};
        int64_t size = 100;
        // Sizes grow by 1000 per name, so plain.txt, the twelfth, has 100 + 11 * 1000 = 11100
        // bytes, the number ByteLevelConventions looks for.
        for (const std::string &name : kHostileNames) {
            tree.File(name, uint64_t(size));
            tree.Times(name, kModified, kAccessed);
            size += 1000;
        }
        tree.File(kHostileFolder + "/inner <b>.txt", 5000);
        tree.File(kHostileFolder + "/deeper/x", 7);
        ASSERT_TRUE(engine.Analyze(tree.Root()));
        // One row per file plus one for the hostile folder; the totals go into the context.
        rows = ReadContentsRows(engine.FoldList, &context.iTotSize, &context.cParentTotal);
        ASSERT_EQ(rows.size(), kHostileNames.size() + 1);
        // The path in the headings holds markup on purpose, to check that headings are escaped
        // too.
        context.sPath = tree.Root() + "sub <script>/";
        context.sSizeType = QStringLiteral("B");
        // A fixed moment, so the date headings can be compared as text.
        context.now = QDateTime(QDate(2026, 12, 12), QTime(15, 7, 45));
        file = tree.Path("report.out");
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The fields of a record in the shown columns, as text; names through `name`.
    template <class NameText>
    QStringList Expected(const TFoldInfo &r, NameText name, bool percent = true) const
    {
        // Folders show no modified or accessed time.
        const QString modified = r.isFolder() ? QString() : LocalText(kModified);
        // Fields in HTML and CSV column order: percent, created date and DOS name are empty here,
        // and the caller fills or checks the percent itself.
        QStringList f = {name(std::string(r.sName())),
                         QString(),
                         Bytes(r.cSize),
                         Bytes(r.cASize()),
                         QString::number(r.cFolders()),
                         QString::number(r.cFiles()),
                         r.sType(),
                         modified,
                         AttrLetters(r.iAttr),
                         QString(),
                         r.isFolder() ? QString() : LocalText(kAccessed),
                         QString()};
        if (!percent)
            f.removeAt(1);
        return f;
    }
    // Folder times are whatever the disk says: left out of the comparison.
    static void ForgetFolderTimes(const TFoldInfo &r, QStringList &fields, int modified, int created,
                                  int accessed)
    {
        // The created field is blanked for every row, modified and accessed only for folders; the
        // indexes differ because XML has no percent column.
        for (int i : {modified, created, accessed})
            if (r.isFolder() || i == created)
                fields[i] = QString();
    }

    TempTree tree;
    TKestrafold engine;
    TFileRows rows;
    TReportContext context;
    std::string file;
};

TEST_F(FilesReport, HtmlReadsBackCellByCell)
{
    ASSERT_TRUE(ExportFilesHTML(rows, context, QString::fromStdString(file)));
    const QJsonObject parsed = ParseReport("html", file);
    EXPECT_TRUE(parsed.value("bom").toBool());
    EXPECT_TRUE(parsed.value("crlf").toBool()) << "every line ends with CR LF, no bare CR or LF";
    const QJsonArray h5 = parsed.value("h5").toArray();
    ASSERT_EQ(h5.size(), 3);
    EXPECT_EQ(h5[1].toString(), "Date : 12, December 2026 03:07:45 pm");
    EXPECT_EQ(h5[2].toString(), "Report for Files and Folders of " + AsUtf8(context.sPath));

    const auto table = HtmlTableRows(parsed);
    // A header row, one row per record and a totals row.
    ASSERT_EQ(table.size(), rows.size() + 2);
    EXPECT_EQ(table.front(), kHtmlTitles);
    double size = 0, asize = 0;
    uint64_t folders = 0, files = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TFoldInfo &r = *rows[i];
        QStringList expected = Expected(r, AsXmlText);
        // The percent cell is copied from the table so the rest can be compared; only its " %"
        // ending is checked.
        expected[1] = table[i + 1].value(1); // checked below
        QStringList got = table[i + 1];
        ForgetFolderTimes(r, got, 7, 9, 10);
        ForgetFolderTimes(r, expected, 7, 9, 10);
        EXPECT_EQ(got, expected) << i;
        EXPECT_TRUE(table[i + 1].value(1).endsWith(" %"));
        size += r.cSize;
        asize += r.cASize();
        folders += r.cFolders();
        files += r.cFiles();
    }
    // Totals sum only the sizes and the folder and file counts; every other cell is empty.
    const QStringList totals = {
        "", "", Bytes(size), Bytes(asize), QString::number(folders), QString::number(files), "", "", "",
        "", "", ""};
    EXPECT_EQ(table.back(), totals);
    // The hostile name is text in a cell, not an element.
    EXPECT_EQ(ReadBytes(file).find("<img"), std::string::npos);
}

TEST_F(FilesReport, XmlIsWellFormedAndReadsBack)
{
    ASSERT_TRUE(ExportFilesXML(rows, context, QString::fromStdString(file)));
    const QJsonObject parsed = ParseReport("xml", file);
    EXPECT_TRUE(parsed.value("bom").toBool());
    EXPECT_TRUE(parsed.value("crlf").toBool());
    EXPECT_EQ(parsed.value("xmllint").toObject().value("code").toInt(), 0)
        << parsed.value("xmllint").toObject().value("messages").toString().toStdString();
    const XmlNode root = XmlRoot(parsed);
    EXPECT_EQ(root.tag, "MainSec");
    ASSERT_EQ(root.ChildTags(), QStringList({"Date", "Details"}));
    // XML writes only a short date.
    EXPECT_EQ(root.children[0].text, "12 Dec 2026");
    const XmlNode &details = root.children[1];
    ASSERT_EQ(details.children.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const XmlNode &d = details.children[i];
        EXPECT_EQ(d.tag, "Detail");
        EXPECT_EQ(d.ChildTags(), kXmlTags);
        QStringList got = d.ChildTexts();
        QStringList expected = Expected(*rows[i], AsXmlText, false);
        ForgetFolderTimes(*rows[i], got, 6, 8, 9);
        ForgetFolderTimes(*rows[i], expected, 6, 8, 9);
        EXPECT_EQ(got, expected) << i;
    }
}

class FilesReportCsv : public FilesReport, public ::testing::WithParamInterface<const char *> {};

TEST_P(FilesReportCsv, ReadsBackTheSameFields)
{
    const QString setting = QString::fromLatin1(GetParam());
    context.sCSVSep = setting;
    ASSERT_TRUE(ExportFilesCSV(rows, context, QString::fromStdString(file)));
    // Separator() turns the setting, e.g. "Tab", into the character the parser must split on.
    const QJsonObject parsed = ParseReport("csv", file, context.Separator());
    EXPECT_TRUE(parsed.value("bom").toBool());
    const auto records = CsvRows(parsed);
    // Eight heading records come before the rows and one totals record after them.
    ASSERT_EQ(records.size(), 8 + rows.size() + 1);
    EXPECT_EQ(records[0], QStringList{"Kestrafold Pro "});
    EXPECT_EQ(records[1], QStringList{});
    EXPECT_EQ(records[2], QStringList{"Date : 12, December 2026 03:07:45 pm"});
    EXPECT_EQ(records[4], QStringList{"File and Folders List for " + AsUtf8(context.sPath)});
    EXPECT_EQ(records[6], kCsvTitles);
    EXPECT_EQ(records[7], QStringList{});
    double size = 0, asize = 0;
    // Each row's share of everything below the listed folder.
    const double whole = ReadSize(engine.FoldList).cFoldSize;
    EXPECT_EQ(context.cParentTotal, whole);
    for (size_t i = 0; i < rows.size(); ++i) {
        const TFoldInfo &r = *rows[i];
        QStringList got = records[8 + i];
        ASSERT_EQ(got.size(), kCsvTitles.size()) << i;
        QStringList expected = Expected(r, AsUtf8);
        expected[1] = QString::number(r.cSize * 100 / whole, 'f', 2) + " %";
        ForgetFolderTimes(r, got, 7, 9, 10);
        ForgetFolderTimes(r, expected, 7, 9, 10);
        EXPECT_EQ(got, expected) << i;
        size += r.cSize;
        asize += r.cASize();
    }
    // The CSV totals record holds six fields: two empty ones, the two sizes and the two counts.
    EXPECT_EQ(records.back().mid(0, 4), QStringList({"", "", Bytes(size), Bytes(asize)}));
    EXPECT_EQ(records.back().size(), 6);
}

INSTANTIATE_TEST_SUITE_P(Separators, FilesReportCsv, ::testing::Values(",", ";", "Tab"));

TEST_F(FilesReport, ByteLevelConventions)
{
    // An ordinary CSV field stays byte-identical; the separator setting is used as it is.
    context.sCSVSep = QStringLiteral("::");
    // Only Name, Size and Type are shown.
    context.filesColumns.fill(false);
    context.filesColumns[kColName] = context.filesColumns[kColSize] = context.filesColumns[kColType] = true;
    ASSERT_TRUE(ExportFilesCSV(rows, context, QString::fromStdString(file)));
    const std::string csv = ReadBytes(file);
    // The file starts with the UTF-8 BOM, the title line, an empty line and the quoted date line,
    // all ending in CR LF.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF"
                        "Kestrafold Pro \r\n\r\n\"Date : 12, December 2026 03:07:45 pm\"\r\n",
                        0),
              0u)
        << csv.substr(0, 80);
    EXPECT_NE(csv.find("\r\nName::Size::Type\r\n\r\n"), std::string::npos);
    EXPECT_NE(csv.find("\r\nplain.txt::11100 bytes::"), std::string::npos);
    // A field holding a character of a multi-character separator is quoted.
    EXPECT_NE(csv.find("\r\n\"a,b\"\"c.txt\"::"), std::string::npos);
    // The last line also ends in CR LF.
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
}

TEST_F(FilesReport, HiddenColumnsAreLeftOutEverywhere)
{
    context.filesColumns.fill(false);
    context.filesColumns[kColName] = true;
    ASSERT_TRUE(ExportFilesHTML(rows, context, QString::fromStdString(file)));
    const auto table = HtmlTableRows(ParseReport("html", file));
    ASSERT_EQ(table.size(), rows.size() + 2);
    EXPECT_EQ(table.front(), QStringList{"Name"});
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(table[i + 1], QStringList{AsXmlText(std::string(rows[i]->sName()))});
    // The totals row keeps one empty cell for the one shown column.
    EXPECT_EQ(table.back(), QStringList{""});

    ASSERT_TRUE(ExportFilesXML(rows, context, QString::fromStdString(file)));
    const XmlNode root = XmlRoot(ParseReport("xml", file));
    for (const XmlNode &d : root.children.at(1).children)
        EXPECT_EQ(d.ChildTags(), QStringList{"Name"});

    // With Type shown, the CSV totals stop after the column titled "Files".
    context.filesColumns[kColType] = context.filesColumns[kColFiles] = true;
    ASSERT_TRUE(ExportFilesCSV(rows, context, QString::fromStdString(file)));
    const auto records = CsvRows(ParseReport("csv", file));
    EXPECT_EQ(records[6], QStringList({"Name", "Files", "Type"}));
    // Only Name and Files fall before Type, so totals give two fields.
    EXPECT_EQ(records.back().size(), 2);
}

TEST_F(FilesReport, EmptyListKeepsHeadingsAndTotals)
{
    const TFileRows none;
    ASSERT_TRUE(ExportFilesHTML(none, context, QString::fromStdString(file)));
    const auto table = HtmlTableRows(ParseReport("html", file));
    // Headings and totals are still written: two table rows, totals all zero.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.back(), QStringList({"", "", "0 bytes", "0 bytes", "0", "0", "", "", "", "", "", ""}));

    ASSERT_TRUE(ExportFilesXML(none, context, QString::fromStdString(file)));
    const std::string xml = ReadBytes(file);
    // Details is still written as an element, empty, with CR LF line ends.
    EXPECT_NE(xml.find("<Details>\r\n</Details>\r\n</MainSec>\r\n"), std::string::npos) << xml;

    ASSERT_TRUE(ExportFilesCSV(none, context, QString::fromStdString(file)));
    const auto records = CsvRows(ParseReport("csv", file));
    // The eight heading records and the totals record.
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records.back(), QStringList({"", "", "0 bytes", "0 bytes", "0", "0"}));
}

} // namespace

// Names that a spreadsheet would run as formulas come back from the CSV report, read by
// Python's csv, as text: each behind the apostrophe that keeps a spreadsheet from running it.
TEST(FilesReportFormulas, FormulaLikeNamesReadBackAsText)
{
    // Every name but the last starts with =, +, -, @, a tab or a CR.
    const std::vector<std::string> names = {"=cmd|' -C calc'!A0.txt", "+1+1.txt",   "-2+3.txt",
                                            "@SUM(1,2).txt",          "\t=tab.txt", "\r=cr.txt",
                                            "plain=name.txt"};
    TempTree tree;
    for (const std::string &name : names)
        tree.File(name, 1);
    TKestrafold engine;
    ASSERT_TRUE(engine.Analyze(tree.Root()));
    TReportContext context;
    const TFileRows rows = ReadContentsRows(engine.FoldList, &context.iTotSize);
    context.sPath = tree.Root();
    context.now = QDateTime(QDate(2026, 12, 12), QTime(15, 7, 45));
    const std::string file = tree.Path("report.csv");
    ASSERT_TRUE(ExportFilesCSV(rows, context, QString::fromStdString(file)));
    const auto records = CsvRows(ParseReport("csv", file));
    ASSERT_EQ(records.size(), 8 + rows.size() + 1);
    QStringList got;
    for (size_t i = 0; i < rows.size(); ++i)
        got << records[8 + i].value(0);
    // Sorted on both sides so the row order of the report does not matter.
    got.sort();
    QStringList want;
    for (const std::string &name : names)
        want << (name.rfind("plain", 0) == 0 ? QString() : QStringLiteral("'")) +
                    QString::fromStdString(name);
    want.sort();
    EXPECT_EQ(got, want);
}
