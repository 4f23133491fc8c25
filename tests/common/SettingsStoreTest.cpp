/*
 * Checks TSettingsStore, which reads and writes the program's options as one INI section, and
 * TIniFile, which parses and formats that file. The Store fixture ties a store to a path in a
 * temporary tree where no file exists at first, so its first Read writes the installation
 * defaults. Further tests cover values read back after Write, and defaults for blank, missing or
 * out-of-range values. They also cover path lists, masks taken from the custom types, failures
 * that leave the file untouched, and the config folder. Where python3 is present, configparser
 * serves as an independent reader of the written file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/TIniFile.h"
#include "common/TSettingsStore.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::ReadBytes;
using kf::test::WriteBytes;

namespace {

QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Reads a store with Python's configparser, undoing the quoting of values with edge blanks
// or control characters, and prints the values as one JSON object: an INI reader that owes
// nothing to ours.
const char *const kOracle = R"PY(
import configparser, json, sys
def unquote(v):
    if len(v) < 2 or v[0] != '"' or v[-1] != '"':
        return v
    out, i, end = [], 1, len(v) - 1
    simple = {'\\': '\\', '"': '"', 't': '\t', 'n': '\n', 'r': '\r'}
    while i < end:
        c = v[i]
        if c == '\\' and i + 1 < end and v[i + 1] in simple:
            out.append(simple[v[i + 1]]); i += 2; continue
        if c == '\\' and i + 3 < end and v[i + 1] == 'x':
            out.append(chr(int(v[i + 2:i + 4], 16))); i += 4; continue
        out.append(c); i += 1
    return ''.join(out)
p = configparser.ConfigParser(interpolation=None, strict=True)
p.optionxform = str
with open(sys.argv[1], encoding='utf-8') as f:
    p.read_file(f)
print(json.dumps({k: unquote(v) for k, v in p['Kestrafold30'].items()}))
)PY";

// The store as configparser sees it; an empty object (and a skip) without Python.
QJsonObject OracleRead(const kf::test::TempTree &t, const std::string &store)
{
    // command -v prints nothing when python3 is not on the path. The empty object this returns
    // makes the caller skip its oracle checks.
    if (kf::test::Shell("command -v python3").empty())
        return {};
    // The script is written into the test's own tree, so separate runs never share it.
    WriteBytes(t.Path("oracle.py"), kOracle);
    // With 2>&1, Python's errors go into the same text, so a failure shows in the message below.
    const std::string json = kf::test::Shell("python3 '" + t.Path("oracle.py") + "' '" + store + "' 2>&1");
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    EXPECT_TRUE(doc.isObject()) << json;
    return doc.object();
}

// One type for each name the store looks up, each with its own mask. This lets a test tell which
// type filled which filter field; for example, Junk Files gives sJFilter "*.BAK ".
std::vector<TCustTypeInfo> SixTypes()
{
    return {{"Compressed Files", "*.ZIP "}, {"Junk Files", "*.BAK "},  {"Temporary Files", "*.TMP "},
            {"Image Files", "*.JPG "},      {"Audio Files", "*.MP3 "}, {"Video Files", "*.MKV "}};
}

// Members start in declaration order: the tree, then the path inside it, then the store on that
// path. The fields o, history and cust receive what Read gives.
struct Store {
    kf::test::TempTree t;
    std::string path = t.Path("cfg/Kestrafold30/settings.ini");
    TSettingsStore store{Q(path)};
    TOptions o;
    QStringList history, cust;

    // Passes no types by default; tests that look at the masks pass their own.
    bool Read(const std::vector<TCustTypeInfo> &types = {}) { return store.Read(o, history, cust, types); }
    // A store holding exactly these lines below the section line.
    void Holds(const std::string &lines) { WriteBytes(path, "[Kestrafold30]\n" + lines); }
};

} // namespace

TEST(SettingsStore, FirstStartWritesTheInstallationDefaultsAndReadsThem)
{
    Store s;
    // The path does not exist yet, so this Read must create the file with the defaults and then
    // read them back.
    ASSERT_TRUE(s.Read(SixTypes())) << s.store.ErrorText().toStdString();
    // No warning is expected, because the folder could be made.
    EXPECT_TRUE(s.store.Warning().isEmpty()) << s.store.Warning().toStdString();
    ASSERT_TRUE(QFile::exists(Q(s.path)));

    const TReginfo &r = s.o.registry;
    EXPECT_EQ(s.o.sSizeType, "GEN");
    EXPECT_EQ(s.o.sFTSizeType, "MB");
    EXPECT_EQ(s.o.sSBSizeType, "GEN");
    EXPECT_EQ(s.o.iTreeFilter, 0);
    EXPECT_EQ(s.o.iTreeSort, 0);
    EXPECT_EQ(s.o.iLVSort[1], 2);
    EXPECT_EQ(s.o.iLVSortOrder[1], 1);
    EXPECT_EQ(s.o.iVSort, 3);
    EXPECT_EQ(s.o.iTheme, 0);
    EXPECT_EQ(r.sDecimals, "2");
    EXPECT_EQ(r.sShowTips, "1");
    EXPECT_EQ(r.sSIcons, "0");
    EXPECT_EQ(r.sBigFileSize, "100");
    EXPECT_EQ(r.sBigFileUnit, "MB");
    EXPECT_EQ(r.sOldFilesTime, "6");
    EXPECT_EQ(r.sOldFilesUnit, "Months");
    EXPECT_EQ(r.sOldFilesDType, "Modified");
    EXPECT_EQ(r.sFontName, "Tahoma");
    EXPECT_EQ(r.sFontSize, "8");
    EXPECT_EQ(r.sCSVSep, ",");
    // Width and visibility lists hold one comma-separated entry per column: 12, 10 and 8 for the
    // three lists.
    EXPECT_EQ(r.sColWidths.split(',').size(), 12);
    EXPECT_EQ(r.sColVisible.split(',').size(), 12);
    EXPECT_EQ(r.sVColWidths.split(',').size(), 10);
    EXPECT_EQ(r.sVColVisible.split(',').size(), 10);
    EXPECT_EQ(r.sAFColWidths.split(',').size(), 8);
    EXPECT_EQ(r.sAFColVisible.split(',').size(), 8);
    EXPECT_TRUE(r.sExPaths.isEmpty());
    EXPECT_TRUE(s.history.isEmpty());
    // These masks come from SixTypes, not from the defaults table.
    EXPECT_EQ(r.sJFilter, "*.BAK ");
    EXPECT_EQ(r.sVFilter, "*.MKV ");

    // Every value of the table is in the file, as plain text an INI reader takes as it is.
    const QJsonObject seen = OracleRead(s.t, s.path);
    if (seen.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_EQ(seen.size(), static_cast<qsizetype>(TSettingsStore::InstallDefaults().size()));
    for (const auto &[name, value] : TSettingsStore::InstallDefaults())
        EXPECT_EQ(seen.value(name).toString(), value) << name.toStdString();
}

TEST(SettingsStore, WriteThenReadGivesEveryStoredValueBack)
{
    Store s;
    TReginfo &r = s.o.registry;
    s.o.iTreeFilter = 5;
    s.o.iTreeSort = 2;
    s.o.sSizeType = "KB";
    s.o.sFTSizeType = "GB";
    s.o.sSBSizeType = "B";
    s.o.iLVSort[1] = 0;
    s.o.iLVSort[2] = 5;
    s.o.iLVSort[8] = 4;
    s.o.iLVSort[9] = 7;
    s.o.iLVSortOrder[1] = 0;
    s.o.iLVSortOrder[2] = 1;
    s.o.iLVSortOrder[8] = 0;
    s.o.iLVSortOrder[9] = 1;
    s.o.iLVSort[3] = 3; // not stored
    s.o.iVSort = 9;
    s.o.iVSortOrder = 0;
    s.o.iTheme = 6;
    s.o.iTreemapShown = 0;
    s.o.iTreemapHeight = 410;
    s.o.iTreemapMinTile = 9;
    s.o.iHardLinksOnce = 0;
    s.o.iOneFileSystem = 1;
    r.sDecimals = "0";
    r.sShowTips = "0";
    r.sQuickHelp = "0";
    r.sBigFileSize = "1.5";
    r.sBigFileUnit = "GB";
    r.sOldFilesDType = "Accessed";
    r.sOldFilesTime = "30";
    r.sOldFilesUnit = "Days";
    r.sSIcons = "1";
    r.sExPaths = "/home/u/a b/|/mnt/x=y/|";
    r.sExFiles = "*.tmp|#*|;x|[ab]*|";
    r.sFontName = "DejaVu Sans";
    r.sFontSize = "11";
    r.sCSVSep = " "; // one blank is a separator of its own
    r.sColWidths = "1,2,3";
    r.sAFColWidths = "10";
    r.sColVisible = "0,1";
    // A value made only of a quoted digit must come back with its quotes, not be taken as a quoted
    // value.
    r.sVColVisible = "\"1\"";
    // Blanks at both ends, a quote, a tab, the literal text \x41, a control character and
    // non-ASCII letters. Each must be quoted or escaped by Write to survive the round trip.
    r.sDefExpPath = QString::fromUtf8(" /tmp/\"odd\"\tname\\x41 Größe\x01 ");
    // Set only to show that Write ignores it.
    r.sJFilter = "not stored";
    s.history = {"/", "/data/", QString::fromUtf8("/home/ü/")};
    s.cust = {"/srv/"};
    // Write also rebuilds the joined path texts, putting ";" after each entry, so {"/", "/data/",
    // "/home/ü/"} becomes "/;/data/;/home/ü/;".
    ASSERT_TRUE(s.store.Write(s.o, s.history, s.cust)) << s.store.ErrorText().toStdString();
    EXPECT_EQ(r.sHistoryPaths, QString::fromUtf8("/;/data/;/home/ü/;"));
    EXPECT_EQ(r.sCustPaths, "/srv/;");

    // back supplies fresh option objects, and a second store object reads the file that s wrote,
    // so nothing held in s.store can affect the result.
    Store back;
    TSettingsStore again(Q(s.path));
    ASSERT_TRUE(again.Read(back.o, back.history, back.cust, SixTypes()));
    const TReginfo &b = back.o.registry;
    EXPECT_EQ(back.o.iTreeFilter, 5);
    EXPECT_EQ(back.o.iTreeSort, 2);
    EXPECT_EQ(back.o.sSizeType, "KB");
    EXPECT_EQ(back.o.sFTSizeType, "GB");
    EXPECT_EQ(back.o.sSBSizeType, "B");
    // Only these four list columns are stored.
    for (int i : {1, 2, 8, 9}) {
        EXPECT_EQ(back.o.iLVSort[i], s.o.iLVSort[i]) << i;
        EXPECT_EQ(back.o.iLVSortOrder[i], s.o.iLVSortOrder[i]) << i;
    }
    // Column 3 is never written, so it reads 0, not the 3 that was set above.
    EXPECT_EQ(back.o.iLVSort[3], 0);
    EXPECT_EQ(back.o.iVSort, 9);
    EXPECT_EQ(back.o.iVSortOrder, 0);
    EXPECT_EQ(back.o.iTheme, 6);
    EXPECT_EQ(back.o.iTreemapShown, 0);
    EXPECT_EQ(back.o.iTreemapHeight, 410);
    EXPECT_EQ(back.o.iTreemapMinTile, 9);
    EXPECT_EQ(back.o.iHardLinksOnce, 0);
    EXPECT_EQ(back.o.iOneFileSystem, 1);
    // Member pointers let one loop compare every stored text field, including fields left at their
    // starting values.
    for (auto field : {&TReginfo::sDecimals,     &TReginfo::sShowTips,     &TReginfo::sQuickHelp,
                       &TReginfo::sBigFileSize,  &TReginfo::sBigFileUnit,  &TReginfo::sOldFilesDType,
                       &TReginfo::sOldFilesTime, &TReginfo::sOldFilesUnit, &TReginfo::sSIcons,
                       &TReginfo::sExPaths,      &TReginfo::sExFiles,      &TReginfo::sFontName,
                       &TReginfo::sFontSize,     &TReginfo::sCSVSep,       &TReginfo::sColWidths,
                       &TReginfo::sVColWidths,   &TReginfo::sAFColWidths,  &TReginfo::sColVisible,
                       &TReginfo::sVColVisible,  &TReginfo::sAFColVisible, &TReginfo::sDefExpPath,
                       &TReginfo::sHistoryPaths, &TReginfo::sCustPaths})
        EXPECT_EQ(b.*field, r.*field) << (r.*field).toStdString();
    EXPECT_EQ(back.history, s.history);
    EXPECT_EQ(back.cust, s.cust);
    EXPECT_EQ(b.sJFilter, "*.BAK "); // from the types, never from the store

    // configparser strips blanks around a value. The lone blank of CSVSep and the edge blanks of
    // DefExpPath come through only because the store quotes them and the oracle unquotes them.
    const QJsonObject seen = OracleRead(s.t, s.path);
    if (seen.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    EXPECT_FALSE(seen.contains("JFilter"));
    EXPECT_EQ(seen.value("CSVSep").toString(), " ");
    EXPECT_EQ(seen.value("DefExpPath").toString(), r.sDefExpPath);
    EXPECT_EQ(seen.value("ExPaths").toString(), r.sExPaths);
    EXPECT_EQ(seen.value("VColVisible").toString(), r.sVColVisible);
    EXPECT_EQ(seen.value("HistoryPaths").toString(), r.sHistoryPaths);
    EXPECT_EQ(seen.value("Theme").toString(), "6");
    // Keys for list columns carry the column number, so LVSort9 holds iLVSort[9].
    EXPECT_EQ(seen.value("LVSort9").toString(), "7");
}

TEST(SettingsStore, ReadDefaultsApplyToBlankAndMissingValues)
{
    Store s;
    // Quoted values made only of blanks, empty values, and quoted values with blanks at their
    // edges.
    s.Holds("Decimals=\" \"\nShowTips=\nCSVSep=\" \"\nFontName=\"  \"\nFontSize=\nTheme=\n"
            "ExPaths=\"  /a/|/b/|  \"\nExFiles=\" *.tmp| \"\nSIcons=\" 1 \"\nDefExpPath=\" /x \"\n");
    ASSERT_TRUE(s.Read());
    const TReginfo &r = s.o.registry;
    // A value that is only blanks counts as blank, so Decimals, ShowTips, FontName and FontSize
    // take their defaults.
    EXPECT_EQ(r.sDecimals, "2");
    EXPECT_EQ(r.sShowTips, "1");
    // CSVSep is the exception: a quoted single blank is a separator of its own and is kept.
    EXPECT_EQ(r.sCSVSep, " ");
    EXPECT_EQ(r.sFontName, "Tahoma");
    EXPECT_EQ(r.sFontSize, "8");
    EXPECT_EQ(s.o.iTheme, 0);
    // Path and file lists lose their edge blanks, so "  /a/|/b/|  " becomes "/a/|/b/|".
    EXPECT_EQ(r.sExPaths, "/a/|/b/|");
    EXPECT_EQ(r.sExFiles, "*.tmp|");
    EXPECT_EQ(r.sSIcons, "1");
    EXPECT_EQ(r.sDefExpPath, " /x "); // read as it is
    // Values the store lacks read as empty text; only the numbers take a default.
    EXPECT_EQ(s.o.sSizeType, "");
    EXPECT_EQ(r.sBigFileUnit, "");
    EXPECT_EQ(r.sColWidths, "");
    // A missing LVSort1 still reads as its default, 2.
    EXPECT_EQ(s.o.iLVSort[1], 2);

    // An unquoted empty CSVSep is not a blank, so it takes the default comma.
    s.Holds("CSVSep=\n");
    ASSERT_TRUE(s.Read());
    EXPECT_EQ(s.o.registry.sCSVSep, ",");
}

TEST(SettingsStore, PathListsTakeOnlyEntriesEndedBySemicolons)
{
    const struct {
        const char *stored;
        QStringList entries;
    } cases[] = {
        {"/;/data/;", {"/", "/data/"}},
        {"/;/data/", {"/"}},
        {"", {}},
        {"/data", {}},
        {"/a/ ; /b/;", {"/a/", "/b/"}},
        {"/a b/;/c;d/;", {"/a b/", "/c", "d/"}}, // ";" in a name is a known limit of the form
    };
    // A fresh store for each case. Both lists are stored from the same text, so one table checks
    // both.
    for (const auto &c : cases) {
        Store s;
        s.Holds(std::string("HistoryPaths=") + c.stored + "\nCustPaths=" + c.stored + "\n");
        ASSERT_TRUE(s.Read());
        // Only text ended by ";" counts, so "/;/data/" gives {"/"}. The blanks in "/a/ ; /b/;" are
        // trimmed from each entry.
        EXPECT_EQ(s.history, c.entries) << c.stored;
        EXPECT_EQ(s.cust, c.entries) << c.stored;
        // The joined text is kept exactly as stored, whatever the entries parse to.
        EXPECT_EQ(s.o.registry.sHistoryPaths, QString::fromUtf8(c.stored));
    }
}

// A hand-edited store never stops the program: what does not read as its number takes the
// default.
TEST(SettingsStore, UnreadableNumbersFallBackToTheirDefaults)
{
    // Each row gives one line, the field it sets and the value Read must give. Blanks and a
    // leading plus sign are accepted. Decimals, hex, negatives, overflow and out-of-range numbers
    // fall back to the default; for example, VSort=12 gives 3, while VSort=9 is kept.
    const struct {
        const char *line;
        int32_t TOptions::*field;
        int32_t expected;
    } ints[] = {
        {"TreeFilter=abc", &TOptions::iTreeFilter, 0},
        {"TreeFilter=6", &TOptions::iTreeFilter, 0},
        {"TreeFilter= 3 ", &TOptions::iTreeFilter, 3},
        {"TreeFilter=+4", &TOptions::iTreeFilter, 4},
        {"TreeFilter=99999999999999999999", &TOptions::iTreeFilter, 0},
        {"TreeSort=-1", &TOptions::iTreeSort, 0},
        {"TreeSort=2.0", &TOptions::iTreeSort, 0},
        {"VSort=", &TOptions::iVSort, 3},
        {"VSort=0x10", &TOptions::iVSort, 3},
        {"VSort=12", &TOptions::iVSort, 3}, // the viewer has ten columns
        {"VSort=9", &TOptions::iVSort, 9},
        {"VSortOrder=one", &TOptions::iVSortOrder, 1},
        {"VSortOrder=2", &TOptions::iVSortOrder, 1},
        {"VSortOrder=0", &TOptions::iVSortOrder, 0},
        {"Theme=7", &TOptions::iTheme, 0},
        {"Theme=x", &TOptions::iTheme, 0},
        {"Theme=4", &TOptions::iTheme, 4},
        {"TreemapShown=2", &TOptions::iTreemapShown, 1},
        {"TreemapShown=0", &TOptions::iTreemapShown, 0},
        {"TreemapHeight=39", &TOptions::iTreemapHeight, 260},
        {"TreemapHeight=4000", &TOptions::iTreemapHeight, 4000},
        {"TreemapMinTile=0", &TOptions::iTreemapMinTile, 4},
        {"TreemapMinTile=65", &TOptions::iTreemapMinTile, 4},
        {"TreemapMinTile=1", &TOptions::iTreemapMinTile, 1},
        {"HardLinksOnce=", &TOptions::iHardLinksOnce, 1},
        {"HardLinksOnce=2", &TOptions::iHardLinksOnce, 1},
        {"HardLinksOnce=0", &TOptions::iHardLinksOnce, 0},
        {"OneFileSystem=yes", &TOptions::iOneFileSystem, 0},
        {"OneFileSystem=1", &TOptions::iOneFileSystem, 1},
    };
    // A fresh store for each line, so no earlier value carries into the next case.
    for (const auto &c : ints) {
        Store s;
        s.Holds(std::string(c.line) + "\n");
        ASSERT_TRUE(s.Read()) << c.line;
        EXPECT_EQ(s.o.*c.field, c.expected) << c.line;
    }
    {
        Store s;
        // Three list-column values in one file: trailing junk, empty text and a negative number.
        s.Holds("LVSort1=2x\nLVSortOrder9=\nLVSort8=-3\n");
        ASSERT_TRUE(s.Read());
        // "2x" is not a number, so column 1 keeps its default 2. The empty LVSortOrder9 gives 1.
        EXPECT_EQ(s.o.iLVSort[1], 2);
        EXPECT_EQ(s.o.iLVSortOrder[9], 1);
        EXPECT_EQ(s.o.iLVSort[8], -3); // a number; the lists treat unknown columns themselves
    }
    // Number-like text fields are checked as numbers but kept as text. Decimals and OldFilesTime
    // refuse negatives, OldFilesTime also refuses fractions, and FontSize refuses 0. BigFileSize
    // takes both "1.5" and "2,5".
    const struct {
        const char *line;
        QString TReginfo::*field;
        const char *expected;
    } texts[] = {
        {"Decimals=abc", &TReginfo::sDecimals, "2"},
        {"Decimals=-1", &TReginfo::sDecimals, "2"},
        {"Decimals=5", &TReginfo::sDecimals, "5"},
        {"FontSize=big", &TReginfo::sFontSize, "8"},
        {"FontSize=0", &TReginfo::sFontSize, "8"},
        {"FontSize=12", &TReginfo::sFontSize, "12"},
        {"BigFileSize=lots", &TReginfo::sBigFileSize, "100"},
        {"BigFileSize=", &TReginfo::sBigFileSize, "100"},
        {"BigFileSize=1.5", &TReginfo::sBigFileSize, "1.5"},
        {"BigFileSize=2,5", &TReginfo::sBigFileSize, "2,5"},
        {"OldFilesTime=6.5", &TReginfo::sOldFilesTime, "6"},
        {"OldFilesTime=-2", &TReginfo::sOldFilesTime, "6"},
        {"OldFilesTime=400", &TReginfo::sOldFilesTime, "400"},
    };
    for (const auto &c : texts) {
        Store s;
        s.Holds(std::string(c.line) + "\n");
        ASSERT_TRUE(s.Read()) << c.line;
        EXPECT_EQ(s.o.registry.*c.field, c.expected) << c.line;
    }
}

TEST(SettingsStore, MasksComeFromTheFirstTypeOfTheExactName)
{
    Store s;
    // Two types share the name Junk Files, and the first one, "*.OLD ", wins. "image files" does
    // not match Image Files.
    ASSERT_TRUE(s.Read({{"Junk Files", "*.OLD "}, {"Junk Files", "*.BAK "}, {"image files", "*.JPG "}}));
    EXPECT_EQ(s.o.registry.sJFilter, "*.OLD ");
    EXPECT_EQ(s.o.registry.sIFilter, ""); // case matters
    EXPECT_EQ(s.o.registry.sCFilter, "");
    // Read again without the types: nothing of the old masks is left.
    ASSERT_TRUE(s.Read({{"Junk Stuff", "*.BAK "}}));
    EXPECT_EQ(s.o.registry.sJFilter, "");
}

TEST(SettingsStore, AStoreThatCannotBeReadStopsTheStartAndIsLeftAlone)
{
    Store s;
    ASSERT_TRUE(QDir().mkpath(Q(s.path))); // a folder where the file should be
    // Read fails here instead of writing defaults over the folder.
    EXPECT_FALSE(s.Read());
    EXPECT_FALSE(s.store.ErrorText().isEmpty());
    // Write refuses too, so the folder is never replaced by a file.
    EXPECT_FALSE(s.store.Write(s.o, s.history, s.cust));
    EXPECT_TRUE(QFileInfo(Q(s.path)).isDir());
}

TEST(SettingsStore, AFailedWriteLeavesTheOldStoreWhole)
{
    Store s;
    // The first Read writes the defaults, giving an old file for the failed write to protect.
    ASSERT_TRUE(s.Read());
    const std::string before = ReadBytes(s.path);
    // A 4096-character value makes the new file far larger than the old one. With a limit of half
    // the old size, Write cannot finish.
    s.o.registry.sDefExpPath = QString(4096, QLatin1Char('x'));
    {
        kf::test::FileSizeLimit limit(before.size() / 2);
        EXPECT_FALSE(s.store.Write(s.o, s.history, s.cust));
    }
    EXPECT_FALSE(s.store.ErrorText().isEmpty());
    EXPECT_EQ(ReadBytes(s.path), before);
    // No half-written temporary file stays behind.
    EXPECT_EQ(QDir(Q(s.t.Path("cfg/Kestrafold30"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.ini"});
}

TEST(SettingsStore, WriteKeepsValuesItDoesNotKnow)
{
    Store s;
    // Future is a key the store does not know.
    s.Holds("Future=kept value\nDecimals=3\n");
    ASSERT_TRUE(s.Read());
    // The writer reads the old values first, which lets it carry Future over.
    ASSERT_TRUE(s.store.Write(s.o, s.history, s.cust));
    TIniFile ini;
    QString why;
    // TIniFile reads the result apart from the store; why would hold the reason if Load failed.
    ASSERT_EQ(ini.Load(Q(s.path), why), TIniFile::TLoad::Loaded);
    EXPECT_EQ(ini.Value("Future"), "kept value");
    EXPECT_EQ(ini.Value("Decimals"), "3");
    // Theme was absent before the write and is now written with its value, 0.
    EXPECT_EQ(ini.Value("Theme"), "0");
}

TEST(SettingsStore, AStoreThatCannotBeMadeStartsOnTheDefaultsWithAWarning)
{
    Store s;
    // A file named cfg means the folder cfg/Kestrafold30 cannot be made.
    WriteBytes(s.t.Path("cfg"), "a file where the folder should be");
    // Read still succeeds, on the defaults, and reports the problem as a warning rather than an
    // error.
    ASSERT_TRUE(s.Read());
    EXPECT_FALSE(s.store.Warning().isEmpty());
    EXPECT_EQ(s.o.sSizeType, "GEN");
    EXPECT_EQ(s.o.registry.sBigFileSize, "100");
}

TEST(SettingsStore, TheDefaultPlaceFollowsXdgConfigHome)
{
    kf::test::TempTree t;
    // The old value is kept so the environment can be restored for later tests. qgetenv gives a
    // null array when the variable is unset.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(t.Root() + "conf"));
    EXPECT_EQ(TSettingsStore().FilePath(), Q(t.Root() + "conf/Kestrafold30/settings.ini"));
    EXPECT_EQ(TSettingsStore::ConfigFolder(), Q(t.Root() + "conf/Kestrafold30/"));
    // A null old value means the variable was unset, so it is removed rather than set to empty.
    // Because only EXPECT is used above, this restore always runs.
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
}

TEST(IniFile, EveryTextReadsBackAsWritten)
{
    // 24 values in all: blanks at the edges, quotes, control characters, backslashes, INI syntax
    // characters and non-ASCII letters.
    const char *const values[] = {
        "",     " ",   "  ",        "a",           " a", "a ",           "\"",          "\"x\"",
        "a\"b", "x\"", "tab\there", "line\nbreak", "\r", "\x01\x1f\x7f", "back\\slash", "\\x41",
        "\\",   "=",   "a=b",       ";c",          "#d", "[e]",          "Größe ü",     "\"\\x4\"",
    };
    TIniFile ini;
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i) {
        const QString v = QString::fromUtf8(values[i]);
        // Each value must survive encoding and then decoding, and must encode to a single line.
        EXPECT_EQ(TIniFile::DecodeValue(TIniFile::EncodeValue(v)), v) << values[i];
        EXPECT_FALSE(TIniFile::EncodeValue(v).contains(QLatin1Char('\n'))) << values[i];
        // Keys V0 to V23 put every value into one file.
        ini.SetValue(QStringLiteral("V%1").arg(i), v);
    }
    TIniFile back;
    // Format writes the values under section S. Parsing that text must give the same 24 values.
    back.Parse(ini.Format("S"));
    ASSERT_EQ(back.Values().size(), std::size(values));
    EXPECT_EQ(back.Values(), ini.Values());
}

TEST(IniFile, ReadsHandEditedFilesLeniently)
{
    TIniFile ini;
    // A byte order mark, two comment styles, a padded name and value, a line without "=", a line
    // without a name, a repeated name, an unclosed quote and an unknown escape.
    ini.Parse(
        "\xef\xbb\xbf; comment\r\n# another\r\n[Any]\r\n  Name = value with blanks  \r\nno equals sign\r\n=no name\r\n"
        "Name=second wins not\r\nQuoted=\"half\r\nEsc=\"a\\qb\"\r\n");
    // Only Name, Quoted and Esc are kept. The repeat of Name is dropped, because the first value
    // wins.
    EXPECT_EQ(ini.Values().size(), 3u);
    EXPECT_EQ(ini.Value("Name"), "value with blanks");
    EXPECT_EQ(ini.Value("Quoted"), "\"half"); // no closing quote: taken as it stands
    EXPECT_EQ(ini.Value("Esc"), "a\\qb");     // not an escape of ours: the backslash stays
    EXPECT_FALSE(ini.Has("no equals sign"));
    // The literal is split because a C++ hex escape runs on while hex digits follow, so \xbf
    // directly before F would read as one escape.
    ini.Parse("\xef\xbb\xbf" "First=1\n"); // an editor's byte order mark
    EXPECT_EQ(ini.Value("First"), "1");
}
