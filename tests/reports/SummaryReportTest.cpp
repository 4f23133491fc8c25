/*
 * Exports each summary kind (file types, attributes, sizes, dates, times, owners, custom types and
 * all folders) to HTML, XML and CSV, then reads each file back through ReportParse and compares
 * headings and cells with expected strings. Rows supplies two rows per kind, one of 300 bytes and
 * one empty, with keys that hold markup, quotes, separators, line breaks, a control character and
 * a byte that is not UTF-8. KindCase holds what each reader must find, and Cases() feeds one
 * KindCase per kind to the parameterised fixture. The fixture's SetUp pins the C locale, the
 * selected path, a 1200-byte total and a fixed clock, so percentages and dates come out the same
 * every run. Separate shape tests cover a zero total, hidden all-folder columns and a
 * decimal-comma locale.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "ReportParse.h"
#include "common/Timestamp.h"
#include "engine/TTypeTable.h"
#include "reports/ReportCSV.h"
#include "reports/ReportHTML.h"
#include "reports/ReportXML.h"
#include "support/TempTree.h"

using namespace kf;
using namespace kf::test;

namespace {

// Keys with every character some format cannot take as it is.
const QString kImg = QStringLiteral("<img src=x onerror=alert(1)>");
// The comma, quote, semicolon and tab put every CSV separator the tests use inside one key, so a
// writer that does not quote it splits the field.
const QString kQuoted = QStringLiteral("a,b\"c;d\te");
// A line feed, a carriage return and an ampersand must come back as text after CSV quoting and
// after HTML or XML escaping.
const QString kBreaks = QStringLiteral("line\nfeed\rreturn & more");
// Holds a control character that XML cannot carry; the HTML and XML readers are expected to return
// kControlXml, with U+FFFD in its place, while CSV keeps the character as it is.
const QString kControl = QString::fromUtf16(u"ctl\x01 caf\xe9");
const QString kControlXml = QString::fromUtf16(u"ctl\xfffd caf\xe9");

// A row of the File Types page; its type is a row of the type table.
TExtInfo ExtRow(const QString &type, const std::string &ext, int32_t files, double size, double asize)
{
    TExtInfo row;
    row.Ext = ext;
    // The row stores only an index into the singleton type table, so the type name the reports
    // print is looked up there.
    row.iType = TTypeTable::Instance().Intern(type, 0);
    row.Files = files;
    row.Size = size;
    row.ASize = asize;
    return row;
}

// Every kind with two rows: one of 300 bytes (25 % of 1200), one of 0 bytes.
struct Rows {
    // The second File Types row has a blank type name and no extension: HTML keeps the two spaces,
    // but XML is expected to show "No Type".
    std::vector<TExtInfo> ext{ExtRow(kImg, ".t,x\"t", 3, 300, 4096), ExtRow(QStringLiteral("  "), "", 1, 0, 0)};
    // The inner triple becomes the file count, size and size on disk cells, "3", 300 bytes and
    // 4096 bytes, in the expectations below; the zero row expects 0 bytes in both size columns.
    std::vector<TAttrInfo> attr{{{3, 300, 4096}, kQuoted}, {{1, 0, 0}, QStringLiteral("Hidden Files")}};
    std::vector<TSizeInfo> size{{{3, 300, 4096}, QStringLiteral("0..16 KB"), 0}, {{1, 0, 0}, kBreaks, 17}};
    std::vector<TDateInfo> date{{{3, 300, 4096}, QStringLiteral("Today"), 0}, {{1, 0, 0}, kControl, 10}};
    std::vector<TTimeInfo> time{{{3, 300, 4096}, QStringLiteral("12 am - 1 am"), 23}, {{1, 0, 0}, kImg, 0}};
    std::vector<TOwnerInfo> owner{{{3, 300, 4096}, kImg, kQuoted, 0}, {{1, 0, 0}, kBreaks, QString(), 1}};
    std::vector<TSpInfo> sp{{{3, 300, 4096}, kQuoted, 0}, {{1, 0, 0}, kControl, 1}};
    // The second folder name holds the byte 0xFF, which is never valid UTF-8; readers are expected
    // to see U+FFFD there (badName, badPath). SetUp overwrites LMDate in both rows.
    std::vector<TAllFoldInfo> fold{{"dir <&> ;,\"", "/data/dir <&> ;,\"/", 3, 2, 300, 4096, 0},
                                   {"bad\xff\n", "/data/bad\xff\n/", 1, 0, 0, 0, 0}};
};

// What a reader must find for one kind: section names, titles and cells of each row.
struct KindCase {
    // Printed by PrintTo, so the test output labels each parameter with it.
    const char *name;
    // Puts the kind's vector from a Rows into the TSummaryRows variant. NoRowsGiveHeadingsOnly
    // also uses it to get an empty list of the right alternative.
    std::function<TSummaryRows(const Rows &)> rows;
    // HTML, CSV and XML each carry their own title, column names and cells because the formats
    // differ per kind. For example, Date titles its CSV "File Datewise Report", and only the owner
    // CSV adds a Percent column.
    QString htmlTitle;
    QStringList htmlHeader;
    std::vector<QStringList> htmlCells;
    QString csvTitle;
    QStringList csvHeader;
    std::vector<QStringList> csvCells;
    // Tag of the XML section element, and tag of each row element inside it.
    QString xmlSection, xmlRow;
    QStringList xmlTags;
    std::vector<QStringList> xmlTexts;
};

// The kind's keyword: the test lists name each case by it.
void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << c.name;
}

// With sSizeType "B", sizes are printed as whole bytes with this suffix.
const QString kB300 = QStringLiteral("300 bytes"), kB4096 = QStringLiteral("4096 bytes"),
              kB0 = QStringLiteral("0 bytes");
// Text expected for the last-modified time that SetUp stores in every folder row.
const QString kModified = QStringLiteral("9 Dec 2011 15:07:45");

// Percentages divide by context.iTotSize, which is 1200: 300 bytes gives 25.00 %, and 0 bytes
// gives 0.00 % (".00 %" in the File Types CSV).
std::vector<KindCase> Cases()
{
    // What the 0xFF byte of the second folder row reads as after decoding.
    const QString badName = QString::fromUtf16(u"bad\xfffd\n");
    const QString badPath = QString::fromUtf16(u"/data/bad\xfffd\n/");
    // Only the all-folders HTML table ends in a totals row. It sums the two rows: 300 + 0 bytes, 3
    // + 1 = 4 files and 2 + 0 = 2 folders, with empty name, path, percent and date cells.
    return {
        {"FileTypes",
         [](const Rows &r) { return SummaryRowsOf(r.ext); },
         "File Types Report for ",
         {"Type", "Extension", "Percent", "No of files", "Size", "Size on Disk"},
         {{kImg, ".t,x\"t", "25.00 %", "3", kB300, kB4096}, {"  ", "", "0.00 %", "1", kB0, kB0}},
         "File Types Report for ",
         {"Type", "Percent", "No. of files", "Size", "Size on Disk"},
         {{kImg, "25.00 %", "3", kB300, kB4096}, {"  ", ".00 %", "1", kB0, kB0}},
         "FileTypes",
         "FileType",
         {"Name", "NoOfFiles", "Size", "SizeOnDisk"},
         {{kImg, "3", kB300, kB4096}, {"No Type", "1", kB0, kB0}}},
        {"Attribute",
         [](const Rows &r) { return SummaryRowsOf(r.attr); },
         "File Attribute Report for ",
         {"Attributes", "No of files", "Size", "Size on Disk"},
         {{kQuoted, "3", kB300, kB4096}, {"Hidden Files", "1", kB0, kB0}},
         "File Attribute Report for ",
         {"Attribute", "No. of files", "Size", "Size on Disk"},
         {{kQuoted, "3", kB300, kB4096}, {"Hidden Files", "1", kB0, kB0}},
         "Attributes",
         "Attribute",
         {"Name", "NoOfFiles", "Size", "SizeOnDisk"},
         {{kQuoted, "3", kB300, kB4096}, {"Hidden Files", "1", kB0, kB0}}},
        {"Size",
         [](const Rows &r) { return SummaryRowsOf(r.size); },
         "File Size Report for ",
         {"Size Range", "No of files", "Percent", "Size", "Size on Disk"},
         {{"0..16 KB", "3", "25.00 %", kB300, kB4096}, {kBreaks, "1", "0.00 %", kB0, kB0}},
         "File Size Report for ",
         {"Size", "Percent", "No. of files", "Size", "Size on Disk"},
         {{"0..16 KB", "25.00 %", "3", kB300, kB4096}, {kBreaks, "0.00 %", "1", kB0, kB0}},
         "FSizes",
         "FSize",
         {"Name", "NoOfFiles", "Size", "SizeOnDisk"},
         {{"0..16 KB", "3", kB300, kB4096}, {kBreaks, "1", kB0, kB0}}},
        {"Date",
         [](const Rows &r) { return SummaryRowsOf(r.date); },
         "File Date Report for ",
         {"DateRange", "No of files", "Size", "Size on Disk"},
         {{"Today", "3", kB300, kB4096}, {kControlXml, "1", kB0, kB0}},
         "File Datewise Report for ",
         {"Date Range", "No. of files", "Size", "Size on Disk"},
         {{"Today", "3", kB300, kB4096}, {kControl, "1", kB0, kB0}},
         "Dates",
         "Date",
         {"Name", "NoOfFiles", "Size", "SizeOnDisk"},
         {{"Today", "3", kB300, kB4096}, {kControlXml, "1", kB0, kB0}}},
        {"Time",
         [](const Rows &r) { return SummaryRowsOf(r.time); },
         "File Time Report for ",
         {"Time Range", "No of files", "Size", "Size on Disk"},
         {{"12 am - 1 am", "3", kB300, kB4096}, {kImg, "1", kB0, kB0}},
         "File Time Report for ",
         {"Time Range", "No. of files", "Size", "Size on Disk"},
         {{"12 am - 1 am", "3", kB300, kB4096}, {kImg, "1", kB0, kB0}},
         "Times",
         "Time",
         {"Name", "NoOfFiles", "Size", "SizeOnDisk"},
         {{"12 am - 1 am", "3", kB300, kB4096}, {kImg, "1", kB0, kB0}}},
        {"Owner",
         [](const Rows &r) { return SummaryRowsOf(r.owner); },
         "Owner / User Report for ",
         {"Owner Name", "Domain Name", "No of files", "Size", "Size on Disk"},
         {{kImg, kQuoted, "3", kB300, kB4096}, {kBreaks, "", "1", kB0, kB0}},
         "Owner/User Disk Report for ",
         {"Owner", "Domain", "Percent", "No. of files", "Size", "Size on Disk"},
         {{kImg, kQuoted, "25.00 %", "3", kB300, kB4096}, {kBreaks, "", "0.00 %", "1", kB0, kB0}},
         "Owners",
         "Owner",
         {"Name", "Domain", "NoOfFiles", "Size", "SizeOnDisk"},
         {{kImg, kQuoted, "3", kB300, kB4096}, {kBreaks, "", "1", kB0, kB0}}},
        {"Sp",
         [](const Rows &r) { return SummaryRowsOf(r.sp); },
         "Custom Types Report for ",
         {"Type", "No of files", "Size", "Size on Disk"},
         {{kQuoted, "3", kB300, kB4096}, {kControlXml, "1", kB0, kB0}},
         "Custom Types Report for ",
         {"Type", "No. of files", "Size", "Size on Disk"},
         {{kQuoted, "3", kB300, kB4096}, {kControl, "1", kB0, kB0}},
         "Spl",
         "Spe",
         {"Type", "NoOfFiles", "Size", "SizeOnDisk"},
         {{kQuoted, "3", kB300, kB4096}, {kControlXml, "1", kB0, kB0}}},
        {"AllFileFold",
         [](const Rows &r) { return SummaryRowsOf(r.fold); },
         "All Folders and SubFolders Report for ",
         {"Name", "Path", "Percent", "Size", "Size on Disk", "Files", "Folders", "Last Modified"},
         {{"dir <&> ;,\"", "/data/dir <&> ;,\"/", "25.00 %", kB300, kB4096, "3", "2", kModified},
          {badName, badPath, "0.00 %", kB0, kB0, "1", "0", kModified},
          {"", "", "", kB300, kB4096, "4", "2", ""}},
         "All Folders and SubFolders Report for ",
         {"Name", "Path", "Percent", "Size", "Size on Disk", "Files", "Folders", "Last Modified"},
         {{"dir <&> ;,\"", "/data/dir <&> ;,\"/", "25.00 %", kB300, kB4096, "3", "2", kModified},
          {badName, badPath, "0.00 %", kB0, kB0, "1", "0", kModified}},
         "AllFoldSub",
         "Fold",
         {"Name", "Path", "Size", "SizeOnDisk", "NoOfFiles", "NoOfFolders", "ModifiedDate"},
         {{"dir <&> ;,\"", "/data/dir <&> ;,\"/", kB300, kB4096, "3", "2", kModified},
          {badName, badPath, kB0, kB0, "1", "0", kModified}}},
    };
}

// Each test writes every format into the same temporary file, so each export overwrites the one
// before.
class SummaryReport : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        // The C locale fixes the decimal point and month names that the expected strings assume.
        // DecimalCommaWithCommaSeparator changes it and then puts it back.
        QLocale::setDefault(QLocale::c());
        // Both folder rows get the same last-modified time, so both expect kModified.
        for (auto &f : rows.fold)
            f.LMDate = DayOfDateTime(QDateTime(QDate(2011, 12, 9), QTime(15, 7, 45)));
        // The selected path holds markup, an ampersand and a quote, so the report heading must
        // escape them and read back unchanged.
        context.sPath = "/data/sel <b>&\"/";
        // Denominator of every percentage in these tests.
        context.iTotSize = 1200;
        context.sSizeType = QStringLiteral("B");
        // HTML and CSV print this clock as a long date with a 12-hour time; XML prints only a
        // short date.
        context.now = QDateTime(QDate(2026, 12, 12), QTime(9, 30, 0));
        file = tree.Path("summary.out");
    }

    // Declared first, so it is built before SetUp takes a path in it and destroyed after the other
    // members.
    TempTree tree;
    Rows rows;
    TReportContext context;
    std::string file;
};

TEST_P(SummaryReport, HtmlReadsBack)
{
    const KindCase &c = GetParam();
    ASSERT_TRUE(ExportSummaryHTML(c.rows(rows), context, QString::fromStdString(file)));
    const QJsonObject parsed = ParseReport("html", file);
    EXPECT_TRUE(parsed.value("bom").toBool());
    EXPECT_TRUE(parsed.value("crlf").toBool());
    const QJsonArray h5 = parsed.value("h5").toArray();
    // Three h5 headings: the second holds the date, and the third holds the kind's title followed
    // by the selected path, read back unescaped.
    ASSERT_EQ(h5.size(), 3);
    EXPECT_EQ(h5[1].toString(), "Date : 12, December 2026 09:30:00 am");
    EXPECT_EQ(h5[2].toString(), c.htmlTitle + "/data/sel <b>&\"/");
    const auto table = HtmlTableRows(parsed);
    // One column-title row plus one row per expected entry; for AllFileFold the expected entries
    // include the totals row.
    ASSERT_EQ(table.size(), c.htmlCells.size() + 1);
    EXPECT_EQ(table[0], c.htmlHeader);
    for (size_t i = 0; i < c.htmlCells.size(); ++i)
        EXPECT_EQ(table[i + 1], c.htmlCells[i]) << i;
    // No raw "<img" in the bytes shows that kImg was written as escaped text and not as markup.
    EXPECT_EQ(ReadBytes(file).find("<img"), std::string::npos);
}

TEST_P(SummaryReport, XmlReadsBack)
{
    const KindCase &c = GetParam();
    ASSERT_TRUE(ExportSummaryXML(c.rows(rows), context, QString::fromStdString(file)));
    const QJsonObject parsed = ParseReport("xml", file);
    EXPECT_TRUE(parsed.value("bom").toBool());
    EXPECT_TRUE(parsed.value("crlf").toBool());
    // A zero xmllint exit code means the file parsed as well formed; its messages are printed if
    // it did not.
    EXPECT_EQ(parsed.value("xmllint").toObject().value("code").toInt(), 0)
        << parsed.value("xmllint").toObject().value("messages").toString().toStdString();
    const XmlNode root = XmlRoot(parsed);
    // The root holds Date and then the kind's section, in that order and nothing else.
    ASSERT_EQ(root.ChildTags(), QStringList({"Date", c.xmlSection}));
    EXPECT_EQ(root.children[0].text, "12 Dec 2026");
    const XmlNode &section = root.children[1];
    // XML has no totals row, so the section holds exactly one element per data row.
    ASSERT_EQ(section.children.size(), c.xmlTexts.size());
    for (size_t i = 0; i < c.xmlTexts.size(); ++i) {
        EXPECT_EQ(section.children[i].tag, c.xmlRow);
        EXPECT_EQ(section.children[i].ChildTags(), c.xmlTags) << i;
        EXPECT_EQ(section.children[i].ChildTexts(), c.xmlTexts[i]) << i;
    }
}

TEST_P(SummaryReport, CsvReadsBackWithEverySeparator)
{
    const KindCase &c = GetParam();
    // "Tab" is the setting's name for the tab character; context.Separator() turns the setting
    // into the character that ParseReport splits on.
    for (const char *setting : {",", ";", "Tab"}) {
        context.sCSVSep = QString::fromLatin1(setting);
        ASSERT_TRUE(ExportSummaryCSV(c.rows(rows), context, QString::fromStdString(file)));
        const QJsonObject parsed = ParseReport("csv", file, context.Separator());
        EXPECT_TRUE(parsed.value("bom").toBool());
        const auto records = CsvRows(parsed);
        // Seven heading records come first, with the product line, date, title and column titles
        // at 0, 2, 4 and 6. One record per row follows; CSV has no totals row.
        ASSERT_EQ(records.size(), 7 + c.csvCells.size()) << setting;
        EXPECT_EQ(records[0], QStringList{"Kestrafold Pro "});
        EXPECT_EQ(records[2], QStringList{"Date : 12, December 2026 09:30:00 am"});
        EXPECT_EQ(records[4], QStringList{c.csvTitle + "/data/sel <b>&\"/"});
        EXPECT_EQ(records[6], c.csvHeader) << setting;
        for (size_t i = 0; i < c.csvCells.size(); ++i)
            EXPECT_EQ(records[7 + i], c.csvCells[i]) << setting << " " << i;
    }
}

TEST_P(SummaryReport, NoRowsGiveHeadingsOnly)
{
    const KindCase &c = GetParam();
    // Rows{} still carries the two default rows of every kind, so the visit clears whichever
    // vector the variant holds.
    TSummaryRows none = c.rows(Rows{});
    std::visit([](auto &list) { list.clear(); }, none);
    ASSERT_TRUE(ExportSummaryHTML(none, context, QString::fromStdString(file)));
    const auto table = HtmlTableRows(ParseReport("html", file));
    // The all-folders table keeps its totals line.
    ASSERT_EQ(table.size(), std::string(c.name) == "AllFileFold" ? 2u : 1u);
    EXPECT_EQ(table[0], c.htmlHeader);

    ASSERT_TRUE(ExportSummaryCSV(none, context, QString::fromStdString(file)));
    const auto records = CsvRows(ParseReport("csv", file));
    // With no rows, the CSV ends at the column-title record.
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records.back(), c.csvHeader);

    ASSERT_TRUE(ExportSummaryXML(none, context, QString::fromStdString(file)));
    const std::string xml = ReadBytes(file);
    const std::string section = c.xmlSection.toStdString();
    // The empty XML section is opened and closed on consecutive CRLF lines, right before the
    // closing MainSec.
    EXPECT_NE(xml.find("\r\n<" + section + ">\r\n</" + section + ">\r\n</MainSec>\r\n"), std::string::npos)
        << xml;
}

// Runs every TEST_P of the fixture once per kind.
INSTANTIATE_TEST_SUITE_P(Kinds, SummaryReport, ::testing::ValuesIn(Cases()));

TEST(SummaryReportShape, ZeroTotalGivesZeroPercentages)
{
    QLocale::setDefault(QLocale::c());
    TempTree tree;
    const std::string file = tree.Path("r.csv");
    TReportContext context;
    // A zero total must still give percentages instead of failing the export.
    context.iTotSize = 0;
    const std::vector<TExtInfo> ext{ExtRow(QStringLiteral("Text"), ".txt", 1, 0, 0)};
    const std::vector<TSizeInfo> size{{{1, 0, 0}, "0..16 KB", 0}};
    ASSERT_TRUE(ExportSummaryCSV(SummaryRowsOf(ext), context, QString::fromStdString(file)));
    // value(1) is the Percent column. The File Types CSV writes it as ".00 %", while the size
    // report below writes "0.00 %"; both forms are pinned.
    EXPECT_EQ(CsvRows(ParseReport("csv", file)).back().value(1), ".00 %");
    ASSERT_TRUE(ExportSummaryCSV(SummaryRowsOf(size), context, QString::fromStdString(file)));
    EXPECT_EQ(CsvRows(ParseReport("csv", file)).back().value(1), "0.00 %");
}

TEST(SummaryReportShape, AllFoldersHiddenColumns)
{
    QLocale::setDefault(QLocale::c());
    TempTree tree;
    const std::string file = tree.Path("r.out");
    TReportContext context;
    context.sSizeType = QStringLiteral("B");
    // Every all-folders column is switched off, then only Path and Folders are shown.
    context.allFoldColumns.fill(false);
    context.allFoldColumns[kAfPath] = context.allFoldColumns[kAfFolders] = true;
    // One folder with 1 file, 5 subfolders and 10 bytes. The HTML totals row keeps only the shown
    // columns: an empty path and the folder sum, 5.
    const std::vector<TAllFoldInfo> fold{{"a", "/x/a/", 1, 5, 10, 4096, 0}};
    ASSERT_TRUE(ExportSummaryHTML(SummaryRowsOf(fold), context, QString::fromStdString(file)));
    const auto table = HtmlTableRows(ParseReport("html", file));
    EXPECT_EQ(table, (std::vector<QStringList>{{"Path", "Folders"}, {"/x/a/", "5"}, {"", "5"}}));
    ASSERT_TRUE(ExportSummaryCSV(SummaryRowsOf(fold), context, QString::fromStdString(file)));
    const auto records = CsvRows(ParseReport("csv", file));
    // The CSV keeps the same two columns and has no totals row, so its last record is the folder
    // itself.
    EXPECT_EQ(records.back(), QStringList({"/x/a/", "5"}));
    ASSERT_TRUE(ExportSummaryXML(SummaryRowsOf(fold), context, QString::fromStdString(file)));
    const XmlNode root = XmlRoot(ParseReport("xml", file));
    // XML rows follow the same column choice under their own tag names.
    EXPECT_EQ(root.children.at(1).children.at(0).ChildTags(), QStringList({"Path", "NoOfFolders"}));
}

} // namespace

namespace {

// A decimal comma meets the comma separator: the size fields are quoted and read back whole.
TEST(SummaryReportShape, DecimalCommaWithCommaSeparator)
{
    // The German locale writes decimals with a comma, the same character as the CSV separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TempTree tree;
    const std::string file = tree.Path("r.csv");
    TReportContext context;
    context.sSizeType = QStringLiteral("KB");
    // Worked numbers: 1536 of 3000 is 51.2 %, printed "51,20 %". In KB, 1536 is 1.5 and 4096 is 4,
    // printed "1,50 KB" and "4,00 KB".
    context.iTotSize = 3000;
    const std::vector<TOwnerInfo> owner{{{2, 1536, 4096}, "root", "host", 0}};
    ASSERT_TRUE(ExportSummaryCSV(SummaryRowsOf(owner), context, QString::fromStdString(file)));
    // The C locale is restored before reading back, and for the tests that follow.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(CsvRows(ParseReport("csv", file)).back(),
              QStringList({"root", "host", "51,20 %", "2", "1,50 KB", "4,00 KB"}));
    // In the raw bytes, only the fields holding a comma are quoted; the name, domain and count are
    // not.
    EXPECT_NE(ReadBytes(file).find("\r\nroot,host,\"51,20 %\",2,\"1,50 KB\",\"4,00 KB\"\r\n"),
              std::string::npos);
}

} // namespace
