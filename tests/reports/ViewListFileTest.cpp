// The file viewer's list files, read back with real parsers (html5lib, Python's csv, xmllint
// and ElementTree): the rows, the shown columns and the totals must be those of the list.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLocale>

#include "ReportParse.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "reports/ReportText.h"
#include "reports/ViewListFile.h"
#include "support/QtPrinters.h"
#include "support/TempTree.h"

using namespace kf;
using namespace kf::test;

namespace {

// Names a Linux folder may hold that break a naive writer of some format.
const std::vector<std::string> kNames = {
    "<b>bold</b>.txt",  "a,b\"c.txt",      "semi;colon.txt", "tab\there.txt", "line\nfeed.txt",
    "bad\xff name.dat", "Tom & Jerry.txt", "=SUM(A1).csv",   "-minus.txt",    "plain.txt",
};

// Column titles in view-column index order; ShownTitles keeps those whose column is on.
const QStringList kTitles = {"Name",          "Path",       "Type",         "Size",          "Size on Disk",
                             "Last Modified", "Attributes", "Created Date", "Last Accessed", "DOS Name"};
// XML element names, in the same index order as kTitles.
const QStringList kTags = {"Name",         "Path",       "Type",        "Size",         "SizeOnDisk",
                           "ModifiedDate", "Attributes", "CreatedDate", "LastAccessed", "DOSName"};

// Cuts the value to whole bytes, matching sizes printed with sSizeType "B".
QString Bytes(double v) {
    return QStringLiteral("%1 bytes").arg(qint64(v));
}

class ViewListFile : public ::testing::Test {
protected:
    // Fixed modification and access times, in seconds since the epoch, are written onto every file
    // so the date columns can be predicted.
    static constexpr qint64 kModified = 1700000000;
    static constexpr qint64 kAccessed = 1710000000;

    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        Options().registry = TReginfo{};
        // Sizes grow by 1000 per name (100, 1100, and so on), so plain.txt, the tenth name, is
        // 9100 bytes.
        uint64_t size = 100;
        for (const std::string &name : kNames) {
            tree.File("list dir/" + name, size);
            tree.Times("list dir/" + name, kModified, kAccessed);
            size += 1000;
        }
        // A 7-byte file one folder deeper, so CollectFiles must recurse to find it.
        tree.File("list dir/deeper/x.bin", 7);
        tree.Times("list dir/deeper/x.bin", kModified, kAccessed);
        // After the scan, FoldList holds the tree's top entries, and folders expose their contents
        // through SubList.
        ASSERT_TRUE(engine.Analyze(tree.Root()));
        CollectFiles(engine.FoldList);
        // The ten names plus x.bin give 11 files.
        ASSERT_EQ(files.size(), kNames.size() + 1);
        list.engine = &engine;
        list.rows = files;
        list.columns.fill(true);
        // The fixture hides DOS Name by default; its expected cell would be empty anyway.
        list.columns[kVColDosName] = false;
        // The title holds an ampersand and angle brackets, so each format must write it as text.
        list.sTitle = QStringLiteral("Big & <Size> Files");
        list.context.sPath = tree.Root();
        list.context.sSizeType = QStringLiteral("B");
        list.context.now = QDateTime(QDate(2026, 12, 12), QTime(15, 7, 45));
        file = tree.Path("list.out");
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Depth-first walk that keeps every entry that is not a folder, in the engine's order. The
    // tests expect rows back in this same order.
    void CollectFiles(const TFoldInfo::List &folder) {
        for (TFoldInfo *r : folder) {
            if (r->isFolder())
                CollectFiles(*r->SubList());
            else
                files.push_back(r);
        }
    }

    // The cells of a row in the shown columns, names and paths through `text`.
    template <class Text> QStringList Expected(const TFoldInfo &r, Text text) const {
        // Cell text of all ten columns in index order. Name and path go through `text`, which is
        // AsXmlText for HTML and XML and AsUtf8 for CSV, so each format's own conversion of raw
        // bytes applies.
        const QString all[kViewColumnCount] = {
            text(std::string(r.sName())),
            text(engine.GetPath(&r)),
            r.sType(),
            Bytes(r.cSize),
            Bytes(r.cASize()),
            QDateTime::fromSecsSinceEpoch(kModified).toString("d MMM yyyy HH:mm:ss"),
            AttrLetters(r.iAttr),
            TimestampText(r.CreaDate),
            QDateTime::fromSecsSinceEpoch(kAccessed).toString("d MMM yyyy HH:mm:ss"),
            QString()};
        QStringList out;
        // Keeps only the columns that are switched on, in index order.
        for (int c = 0; c < kViewColumnCount; ++c)
            if (list.columns[c])
                out << all[c];
        return out;
    }
    // As Python's csv reads them: formula-like names behind the apostrophe that keeps them text.
    [[nodiscard]] QStringList ExpectedCsv(const TFoldInfo &r) const {
        QStringList expected = Expected(r, AsUtf8);
        // The Name cell is first only when that column is shown; a name starting with = or - is
        // then expected with a leading apostrophe.
        if (list.columns[kVColName] && (expected[0].startsWith('=') || expected[0].startsWith('-')))
            expected[0].prepend('\'');
        return expected;
    }
    [[nodiscard]] QStringList ShownTitles(const QStringList &titles) const {
        QStringList out;
        for (int c = 0; c < kViewColumnCount; ++c)
            if (list.columns[c])
                out << titles[c];
        return out;
    }
    // Sum over the listed rows, which is the expected total of Size or of Size on Disk.
    [[nodiscard]] double Total(bool onDisk) const {
        double sum = 0;
        for (const TFoldInfo *r : list.rows)
            sum += onDisk ? r->cASize() : r->cSize;
        return sum;
    }
    [[nodiscard]] bool Save(TListFormat format) const {
        QString error;
        // Prints the writer's error text if the save fails, and still returns the result for
        // ASSERT_TRUE.
        const bool ok = SaveViewList(format, list, QString::fromStdString(file), &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    TempTree tree;
    TKestrafold engine;
    // Files found by CollectFiles in walk order; list.rows starts as a copy of this vector.
    std::vector<const TFoldInfo *> files;
    TViewList list;
    std::string file;
};

// Tables of column layouts: every column, Path hidden, only Name and Size.
struct TLayout {
    const char *name;
    std::vector<int> hidden;
};
// Each layout turns every column on and then hides its list; NameAndSize leaves only Name and Size
// shown.
const TLayout kLayouts[] = {{"DosHidden", {kVColDosName}},
                            {"PathHidden", {kVColPath, kVColDosName}},
                            {"NameAndSize",
                             {kVColPath, kVColType, kVColSizeOnDisk, kVColLastModified, kVColAttributes,
                              kVColCreated, kVColLastAccessed, kVColDosName}}};

// Runs the base SetUp, which hid DOS Name, then shows every column again and hides the layout's
// list.
class ViewListLayouts : public ViewListFile, public ::testing::WithParamInterface<TLayout> {
protected:
    void SetUp() override {
        ViewListFile::SetUp();
        list.columns.fill(true);
        for (int c : GetParam().hidden)
            list.columns[c] = false;
    }
};

TEST_P(ViewListLayouts, HtmlReadsBackCellByCell) {
    ASSERT_TRUE(Save(TListFormat::Html));
    const QJsonObject parsed = ParseReport("html", file);
    EXPECT_TRUE(parsed.value("bom").toBool());
    EXPECT_TRUE(parsed.value("crlf").toBool());
    const QJsonArray h5 = parsed.value("h5").toArray();
    ASSERT_EQ(h5.size(), 3);
    // The 12-hour clock prints 15:07:45 as 03:07:45 pm.
    EXPECT_EQ(h5[1].toString(), "Date : 12, December 2026 03:07:45 pm");
    // The title is followed by one space and reads back unescaped.
    EXPECT_EQ(h5[2].toString(), "Big & <Size> Files ");
    const auto table = HtmlTableRows(parsed);
    // One column-title row, one row per file and a totals row.
    ASSERT_EQ(table.size(), files.size() + 2);
    EXPECT_EQ(table.front(), ShownTitles(kTitles));
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(table[i + 1], Expected(*files[i], AsXmlText)) << i;
    QStringList totals;
    for (int c = 0; c < kViewColumnCount; ++c)
        if (list.columns[c])
            totals << (c == kVColSize ? Bytes(Total(false)) : c == kVColSizeOnDisk ? Bytes(Total(true)) : "");
    EXPECT_EQ(table.back(), totals);
    // Raw "<b>bold" must not appear, because the name has to be escaped.
    EXPECT_EQ(ReadBytes(file).find("<b>bold"), std::string::npos) << "a name is text, not markup";
}

TEST_P(ViewListLayouts, XmlIsWellFormedAndReadsBack) {
    ASSERT_TRUE(Save(TListFormat::Xml));
    const QJsonObject parsed = ParseReport("xml", file);
    EXPECT_EQ(parsed.value("xmllint").toObject().value("code").toInt(), 0)
        << parsed.value("xmllint").toObject().value("messages").toString().toStdString();
    const XmlNode root = XmlRoot(parsed);
    EXPECT_EQ(root.tag, "MainSec");
    ASSERT_EQ(root.ChildTags(), QStringList({"Date", "Details"}));
    EXPECT_EQ(root.children[0].text, "12 Dec 2026");
    const XmlNode &details = root.children[1];
    // XML has no totals element, so Details holds exactly one child per file.
    ASSERT_EQ(details.children.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(details.children[i].ChildTags(), ShownTitles(kTags));
        EXPECT_EQ(details.children[i].ChildTexts(), Expected(*files[i], AsXmlText)) << i;
    }
}

TEST_P(ViewListLayouts, CsvHoldsTheShownColumnsAndTotals) {
    ASSERT_TRUE(Save(TListFormat::Csv));
    const auto records = CsvRows(ParseReport("csv", file));
    // Eight heading records, one per file, the totals record and a final empty record.
    ASSERT_EQ(records.size(), 8 + files.size() + 2);
    EXPECT_EQ(records[6], ShownTitles(kTitles));
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(records[8 + i], ExpectedCsv(*files[i])) << i;
    // An empty field per shown text column, the size totals, and the closing separator.
    QStringList totals;
    // Columns after Size on Disk add no field to the totals. With NameAndSize this gives "", the
    // size total, and the trailing "".
    for (int c = kVColName; c <= kVColSizeOnDisk; ++c)
        if (list.columns[c])
            totals << (c == kVColSize ? Bytes(Total(false)) : c == kVColSizeOnDisk ? Bytes(Total(true)) : "");
    totals << "";
    EXPECT_EQ(records[8 + files.size()], totals);
    EXPECT_EQ(records.back(), QStringList{});
}

// Names each instance after its layout, so failures show which columns were hidden.
INSTANTIATE_TEST_SUITE_P(Columns, ViewListLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto &info) { return std::string(info.param.name); });

class ViewListCsv : public ViewListFile, public ::testing::WithParamInterface<const char *> {};

TEST_P(ViewListCsv, SeparatorsReadBack) {
    list.context.sCSVSep = QString::fromLatin1(GetParam());
    ASSERT_TRUE(Save(TListFormat::Csv));
    // Parsing with the separator the setting resolves to means a separator left unquoted in a name
    // shows up as an extra field.
    const QJsonObject parsed = ParseReport("csv", file, list.context.Separator());
    EXPECT_TRUE(parsed.value("bom").toBool());
    const auto records = CsvRows(parsed);
    ASSERT_EQ(records.size(), 8 + files.size() + 2);
    EXPECT_EQ(records[0], QStringList{"Disk Space Report"});
    EXPECT_EQ(records[1], QStringList{"Created with Kestrafold Personal"});
    // CSV writes a numeric date with a 12-hour time, unlike the HTML heading.
    EXPECT_EQ(records[2], QStringList{"Date : 12/12/2026 03:07:45 pm"});
    EXPECT_EQ(records[3], QStringList{});
    // The title and the scanned root are joined by " - ".
    EXPECT_EQ(records[4], QStringList{"Big & <Size> Files - " + AsUtf8(tree.Root())});
    EXPECT_EQ(records[7], QStringList{});
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(records[8 + i], ExpectedCsv(*files[i]))
            << i << ": a separator inside a name stays in its field";
}

// A space is a separator as well, so names holding a space must then be quoted.
INSTANTIATE_TEST_SUITE_P(Separators, ViewListCsv, ::testing::Values(",", ";", "Tab", " "));

// Only Name and Size, separated by tabs, so the exact bytes can be pinned.
TEST_F(ViewListFile, OrdinaryCsvFieldsStayByteIdentical) {
    list.columns.fill(false);
    list.columns[kVColName] = list.columns[kVColSize] = true;
    list.context.sCSVSep = QStringLiteral("Tab");
    ASSERT_TRUE(Save(TListFormat::Csv));
    const std::string csv = ReadBytes(file);
    // rfind(..., 0) returning 0 means the file starts with the UTF-8 byte order mark and these
    // heading lines.
    EXPECT_EQ(
        csv.rfind(
            "\xEF\xBB\xBF"
            "Disk Space Report\r\nCreated with Kestrafold Personal\r\nDate : 12/12/2026 03:07:45 pm\r\n\r\n",
            0),
        0u);
    // The column-title line is followed by an empty line.
    EXPECT_NE(csv.find("\r\nName\tSize\r\n\r\n"), std::string::npos);
    // An ordinary name and size are written unquoted.
    EXPECT_NE(csv.find("\r\nplain.txt\t9100 bytes\r\n"), std::string::npos);
    // A name holding the tab separator is quoted, with the tab kept inside the quotes.
    EXPECT_NE(csv.find("\r\n\"tab\there.txt\"\t"), std::string::npos);
    // The apostrophe prefix goes inside the quotes.
    EXPECT_NE(csv.find("\r\n\"'=SUM(A1).csv\"\t"), std::string::npos);
}

TEST_F(ViewListFile, AsciiColumnsHaveTheirWidths) {
    // Names short enough for their column, so that every field can be cut out by its width.
    list.rows.clear();
    // These three names fit inside the 50-character Name column.
    for (const TFoldInfo *r : files)
        if (r->sName() == "plain.txt" || r->sName() == "x.bin" || r->sName() == "line\nfeed.txt")
            list.rows.push_back(r);
    ASSERT_EQ(list.rows.size(), 3u);
    list.columns.fill(true);
    list.columns[kVColPath] = false; // the temporary root is long; the path column is checked below
    list.columns[kVColDosName] = false;
    ASSERT_TRUE(Save(TListFormat::Ascii));
    const std::string bytes = ReadBytes(file);
    ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    // Drops the three-byte BOM before splitting on CR LF.
    const QStringList lines = QString::fromUtf8(bytes.substr(3)).split("\r\n");
    // 19 lines: 8 heading lines, then a row and a blank line for each of the 3 files, then a dash
    // rule, a totals line and a dash rule, then 2 more lines.
    ASSERT_EQ(lines.size(), 8 + 2 * 3 + 3 + 2);
    EXPECT_EQ(lines[0], "Disk Space Report");
    // The ASCII heading uses a short date without a time.
    EXPECT_EQ(lines[2], "Date : 12 Dec 2026");
    EXPECT_EQ(lines[4], "Big & <Size> Files - " + AsUtf8(tree.Root()));
    // Column widths in order. Size on Disk appears as Allocated plus Wasted, and the widths add up
    // to 192 characters.
    const std::vector<std::pair<QString, int>> titles = {
        {"Name", 50},          {"Type", 30},      {"Size", 15},         {"Allocated", 15},    {"Wasted", 15},
        {"Modified Date", 20}, {"Attributes", 7}, {"Created Date", 20}, {"Last Accessed", 20}};
    // Splits a line into fields by the widths above and trims the padding.
    auto cut = [&](const QString &line) {
        QStringList fields;
        int at = 0;
        for (const auto &[title, width] : titles) {
            fields << line.mid(at, width).trimmed();
            at += width;
        }
        return fields;
    };
    // Titles are padded, not cut: "Attributes" runs past its 7 characters.
    QString expectedTitles;
    for (const auto &[title, width] : titles)
        expectedTitles += PadText(title, width, "LEFT");
    EXPECT_EQ(lines[6], expectedTitles);
    EXPECT_EQ(lines[7], "");
    double wasted = 0;
    for (size_t i = 0; i < 3; ++i) {
        const TFoldInfo &r = *list.rows[i];
        const QStringList got = cut(lines[8 + 2 * int(i)]);
        // The line feed in the name is written as U+FFFD.
        EXPECT_EQ(got[0], AsUtf8(std::string(r.sName())).replace('\n', QChar(0xFFFD))) << "one line per row";
        EXPECT_EQ(got[2], Bytes(r.cSize));
        EXPECT_EQ(got[3], Bytes(r.cASize()));
        // Wasted is size on disk minus size.
        EXPECT_EQ(got[4], Bytes(r.cASize() - r.cSize));
        EXPECT_EQ(lines[9 + 2 * int(i)], "");
        wasted += r.cASize() - r.cSize;
    }
    // Rules of 250 dashes enclose the totals line.
    EXPECT_EQ(lines[14], QString(250, '-'));
    const QStringList totals = cut(lines[15]);
    EXPECT_EQ(totals.mid(0, 5),
              QStringList({"", "", Bytes(Total(false)), Bytes(Total(true)), Bytes(wasted)}));
    // The first 80 characters, the Name and Type widths, are blank on the totals line.
    EXPECT_EQ(lines[15].left(80), QString(80, ' '));
    EXPECT_EQ(lines[16], QString(250, '-'));

    // Size on Disk hidden: Allocated and Wasted go together.
    list.columns[kVColSizeOnDisk] = false;
    // With Path shown again, it follows Name with a width of 100.
    list.columns[kVColPath] = true;
    ASSERT_TRUE(Save(TListFormat::Ascii));
    const QString text = QString::fromUtf8(ReadBytes(file).substr(3));
    EXPECT_FALSE(text.contains("Allocated"));
    EXPECT_FALSE(text.contains("Wasted"));
    EXPECT_TRUE(text.contains(PadText("Name", 50, "LEFT") + PadText("Path", 100, "LEFT") + "Type"));
}

TEST_F(ViewListFile, EmptyListGivesHeadingAndZeroTotals) {
    list.rows.clear();
    ASSERT_TRUE(Save(TListFormat::Html));
    const auto table = HtmlTableRows(ParseReport("html", file));
    ASSERT_EQ(table.size(), 2u);
    // With only DOS Name hidden, cells 3 and 4 are Size and Size on Disk, both summing to zero.
    EXPECT_EQ(table.back().mid(3, 2), QStringList({"0 bytes", "0 bytes"}));
    ASSERT_TRUE(Save(TListFormat::Xml));
    // An empty Details element is opened and closed on consecutive lines, right before the closing
    // MainSec.
    EXPECT_NE(ReadBytes(file).find("<Details>\r\n</Details>\r\n</MainSec>\r\n"), std::string::npos);
}

TEST(ViewListRows, SelectionRuleOfEachFormat) {
    struct TCase {
        TListFormat format;
        size_t selected;
        bool onlySelected;
    };
    // Per these cases, HTML writes only the selection with 1 selected row, CSV with 2 and XML with
    // 3; ASCII with 1 and XML with 1 write the whole list.
    const TCase cases[] = {{TListFormat::Html, 0, false},  {TListFormat::Html, 1, true},
                           {TListFormat::Csv, 1, false},   {TListFormat::Csv, 2, true},
                           {TListFormat::Ascii, 1, false}, {TListFormat::Xml, 1, false},
                           {TListFormat::Xml, 3, true}};
    for (const TCase &c : cases)
        EXPECT_EQ(ListWritesSelection(c.format, c.selected), c.onlySelected)
            << ListFormatExtension(c.format).toStdString() << " " << c.selected;
}

TEST_F(ViewListFile, StoppedOrRefusedWriteLeavesTheOldFile) {
    WriteBytes(file, "old list");
    // The cancel flag is already set, so the save must stop and report an error.
    std::atomic<bool> cancel{true};
    QString error;
    EXPECT_FALSE(
        SaveViewList(TListFormat::Csv, list, QString::fromStdString(file), &error, {nullptr, &cancel}));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(file), "old list");

    // A read-only target makes the save fail with an error that names the file, and the old
    // contents remain.
    chmod(file.c_str(), 0444);
    EXPECT_FALSE(SaveViewList(TListFormat::Html, list, QString::fromStdString(file), &error));
    EXPECT_TRUE(error.contains("list.out")) << error.toStdString();
    EXPECT_EQ(ReadBytes(file), "old list");
    // No temporary is left beside it.
    EXPECT_EQ(Shell("ls -A '" + tree.Root() + "' | wc -l"), "2\n");
}

} // namespace
