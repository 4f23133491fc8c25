/*
 * Tests the statistics lists built on in-memory trees: filter lists selected by key and settings,
 * custom-type and fixed category rows, extension, folder, owner and drill-down pages, scopes and
 * the stop flag. Each test builds a StatsTree, fills a TStatsSettings where a case needs
 * thresholds, type lists or a fixed "now", and checks both the summary rows (FillSpInfo,
 * FillExtInfo, FillAllFoldInfo, FillOwnerInfo) and that the drill-down list for a row holds as
 * many files as the row counts. One test also reads the global options record, so it restores that
 * record before checking anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include "StatsTree.h"
#include "common/TOptions.h"
#include "platform/OwnerLookup.h"
#include "stats/DrillDown.h"
#include "stats/Summaries.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::Day;
using kf::test::StatsTree;

namespace {
// Passed as the stop flag; false lets every walk run to its end, while true (see
// StopFlagEndsTheWalk) yields empty results.
const std::atomic<bool> kGo{false};

// Names in the order the list returns them, so order is part of every comparison.
std::vector<std::string> Names(const TFileList &files)
{
    std::vector<std::string> out;
    for (const TFoldInfo *f : files)
        out.emplace_back(f->sName());
    return out;
}

// A null result means FillSpInfo made no row of that caption; the tests use this to check that
// categories with no files get no row.
const TSpInfo *SpRow(const std::vector<TSpInfo> &rows, const char *name)
{
    for (const TSpInfo &r : rows)
        if (r.sType == QLatin1String(name))
            return &r;
    return nullptr;
}
} // namespace

// The extension is upper-cased and followed by a blank, then looked up in the list as it stands;
// so ".TX" is not found because ".TX " does not occur, and ".XT" fails because "*.TXT " holds "XT
// " but not ".XT ".
TEST(MatchesTypeList, UpperCasedExtensionFollowedByABlank)
{
    const struct {
        const char *ext;
        const char *list;
        bool match;
    } cases[] = {
        {".TXT", "*.DOC *.TXT ", true},
        {".txt", "*.DOC *.TXT ", true},
        {".Txt", "*.DOC *.TXT ", true},
        {".TXT", "*.doc *.txt ", false}, // the list is not upper-cased
        {".TXT", "*.DOC *.TXT", false},  // nor given a final blank
        {".TX", "*.DOC *.TXT ", false},
        {".XT", "*.DOC *.TXT ", false}, // ".XT " does not occur
        {"", "*.DOC *.TXT ", false},    // no extension never matches
        {".", "*. ", true},
        {".é", "*.é ", true}, // bytes beyond ASCII compare as they are
        {".É", "*.é ", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchesTypeList(c.ext, c.list), c.match) << c.ext << " in \"" << c.list << "\"";
    // The record overload never matches a folder, even one whose name ends in a listed extension.
    StatsTree t;
    TFoldInfo *folder = t.Folder(nullptr, "x.TXT");
    TFoldInfo *file = t.File(nullptr, "notes.txt");
    EXPECT_FALSE(MatchesTypeList(folder, QStringLiteral("*.TXT ")));
    EXPECT_TRUE(MatchesTypeList(file, QStringLiteral("*.TXT ")));
}

// 100 MB is 100 × 1048576 = 104857600 bytes and 1.5 GB is 1.5 × 1073741824; KB and an empty unit
// both give 1048576 whatever the number, while a number that does not parse under MB or GB gives
// infinity, so no file is big.
TEST(FilterSettings, BigFileThreshold)
{
    const struct {
        const char *size;
        const char *unit;
        double bytes;
    } cases[] = {
        {"100", "MB", 104857600.0}, {"1.5", "GB", 1610612736.0}, {"1", "GB", 1073741824.0},
        {"500", "KB", 1048576.0},   {"7", "", 1048576.0},        {"abc", "", 1048576.0},
        {"abc", "MB", INFINITY},    {"", "GB", INFINITY},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TStatsSettings::BigFileThreshold(QString::fromLatin1(c.size), QString::fromLatin1(c.unit)),
                  c.bytes)
            << c.size << " " << c.unit;

    StatsTree t;
    // The threshold is inclusive: a file of exactly 104857600 bytes is big, one byte less is not.
    t.File(nullptr, "exact", 104857600.0);
    t.File(nullptr, "below", 104857599.0);
    TStatsSettings s;
    s.cBigFileBytes = TStatsSettings::BigFileThreshold(QStringLiteral("100"), QStringLiteral("MB"));
    EXPECT_EQ(Names(CollectFilterList(t.Root(), TFilterKey::BIG, s, kGo)), std::vector<std::string>{"exact"});
    // The summary row must count the same one file the filter list holds.
    const auto rows = FillSpInfo(t.Root(), s, kGo);
    const TSpInfo *big = SpRow(rows, "Big Size Files");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->Files, 1);
}

// A file is old only when its age in days is strictly greater than the time times the unit's days:
// 6 Months gives 180, so 180.5 days is old and 180.0 is not; 1 Years gives 365. With the unit
// Weeks or the time "x", even 9999 days is not old.
TEST(FilterSettings, OldFilesAgeIsStrictlyGreater)
{
    const struct {
        const char *dtype;
        const char *time;
        const char *unit;
        double age;
        bool old;
    } cases[] = {
        {"Modified", "6", "Months", 180.5, true},  {"Modified", "6", "Months", 180.0, false},
        {"Modified", "10", "Days", 10.0, false},   {"Modified", "10", "Days", 10.01, true},
        {"Modified", "1", "Years", 365.0, false},  {"Modified", "1", "Years", 366.0, true},
        {"Modified", "1", "Weeks", 9999.0, false}, {"Modified", "x", "Days", 9999.0, false},
        {"Accessed", "10", "Days", 11.0, true},
    };
    // A fixed now makes every age exact, since the settings compare dates against dNow.
    const double now = Day(2026, 6, 15, 12);
    for (const auto &c : cases) {
        StatsTree t;
        TFoldInfo *f = t.File(nullptr, "f", 1);
        // Only the date named by the case is aged; IsOldFile must read LADate for "Accessed" and
        // LMDate otherwise.
        const bool byAccess = QLatin1String(c.dtype) == QLatin1String("Accessed");
        (byAccess ? f->LADate : f->LMDate) = now - c.age;
        (byAccess ? f->LMDate : f->LADate) = now; // the other date is never old
        TStatsSettings s;
        s.dNow = now;
        s.SetOldFiles(QString::fromLatin1(c.dtype), QString::fromLatin1(c.time), QString::fromLatin1(c.unit));
        EXPECT_EQ(IsOldFile(*f, s), c.old) << c.dtype << " " << c.time << " " << c.unit << " " << c.age;
        // The predicate, the filter list and the summary row are checked to agree on each case.
        EXPECT_EQ(CollectFilterList(t.Root(), TFilterKey::OLD, s, kGo).size(), c.old ? 1u : 0u);
        const auto rows = FillSpInfo(t.Root(), s, kGo);
        EXPECT_EQ(SpRow(rows, "Oldest Files") != nullptr, c.old);
    }
}

TEST(FilterLists, ExtensionlessZeroSizeAndNeverFolders)
{
    StatsTree t;
    TFoldInfo *empty = t.Folder(nullptr, "empty");
    TFoldInfo *sub = t.Folder(nullptr, "sub");
    t.File(sub, "README", 5);
    t.File(sub, ".profile", 0);
    t.File(nullptr, "a.txt", 0);
    t.Folder(empty, "deeper");
    TStatsSettings s;
    // ".profile" is not counted as extensionless, so only README is; both zero-size files are
    // listed whatever their extension.
    EXPECT_EQ(Names(CollectFilterList(t.Root(), TFilterKey::FILESWE, s, kGo)),
              std::vector<std::string>{"README"});
    EXPECT_EQ(Names(CollectFilterList(t.Root(), TFilterKey::ZFILES, s, kGo)),
              (std::vector<std::string>{".profile", "a.txt"}));
    // Folders, including the empty one and its subfolder, never appear; sub's files come before
    // the top-level a.txt because sub precedes it in the top list.
    EXPECT_EQ(Names(CollectFilterList(t.Root(), TFilterKey::ALLFILES, s, kGo)),
              (std::vector<std::string>{"README", ".profile", "a.txt"}));
    // A folder scope sees only what is below the folder.
    EXPECT_EQ(Names(CollectFilterList(FolderScope(t.engine, sub), TFilterKey::ALLFILES, s, kGo)),
              (std::vector<std::string>{"README", ".profile"}));
}

TEST(FilterLists, ExtensionListKeysUseTheirOwnLists)
{
    StatsTree t;
    for (const char *name : {"a.ZIP", "b.log", "c.tmp", "d.jpg", "e.mp3", "f.avi", "g.doc"})
        t.File(nullptr, name, 1, 0x800 | 0x100); // attributes play no part
    TStatsSettings s;
    // Lists are given upper-case with a final blank, as MatchesTypeList needs; c.tmp appears under
    // both JUNK and TEMP because each key reads only its own list.
    s.sCFilter = "*.ZIP ";
    s.sJFilter = "*.LOG *.TMP ";
    s.sTFilter = "*.TMP ";
    s.sIFilter = "*.JPG *.PNG ";
    s.sAFilter = "*.MP3 ";
    s.sVFilter = "*.AVI ";
    const struct {
        TFilterKey key;
        std::vector<std::string> names;
    } cases[] = {
        {TFilterKey::COMPRESSED, {"a.ZIP"}}, {TFilterKey::JUNK, {"b.log", "c.tmp"}},
        {TFilterKey::TEMP, {"c.tmp"}},       {TFilterKey::IMAGE, {"d.jpg"}},
        {TFilterKey::AUD, {"e.mp3"}},        {TFilterKey::VID, {"f.avi"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Names(CollectFilterList(t.Root(), c.key, s, kGo)), c.names) << FilterKeyName(c.key);
}

TEST(FilterLists, EmptyInternetCacheListMatchesNothing)
{
    StatsTree t("/home/u/");
    TFoldInfo *cache = t.Folder(t.Folder(nullptr, ".cache"), "mozilla");
    t.File(cache, "entry", 10);
    t.File(nullptr, "plain.txt", 10);
    TStatsSettings s;
    // Both an empty list and a list holding one empty prefix must match nothing, so an empty
    // prefix is not taken as matching every path.
    for (const auto &prefixes : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
        s.sInetCachePaths = prefixes;
        EXPECT_TRUE(CollectFilterList(t.Root(), TFilterKey::NETTEMP, s, kGo).empty());
        const auto rows = FillSpInfo(t.Root(), s, kGo);
        EXPECT_EQ(SpRow(rows, "Internet Temporary Files"), nullptr);
    }
    // The prefix is compared with the folder path built from the drive, so "/home/u/" plus
    // ".cache/mozilla/" selects the file "entry" only.
    s.sInetCachePaths = {"/home/u/.cache/mozilla/"};
    EXPECT_EQ(Names(CollectFilterList(t.Root(), TFilterKey::NETTEMP, s, kGo)),
              std::vector<std::string>{"entry"});
    const auto rows = FillSpInfo(t.Root(), s, kGo);
    const TSpInfo *row = SpRow(rows, "Internet Temporary Files");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Files, 1);
}

TEST(FilterLists, PathListIsAnExactPrefixOfTheFolderPath)
{
    StatsTree t("/srv/");
    TFoldInfo *data = t.Folder(nullptr, "Data");
    t.File(data, "in-data", 1);
    t.File(t.Folder(data, "Old"), "in-old", 1);
    t.File(t.Folder(nullptr, "Database"), "in-database", 1);
    t.File(nullptr, "top", 1);
    const struct {
        const char *path;
        std::vector<std::string> names;
    } cases[] = {
        {"/srv/Data/", {"in-data", "in-old"}},
        {"/srv/Data", {"in-data", "in-old", "in-database"}},
        {"/srv/data/", {}},
        {"/srv/", {"in-data", "in-old", "in-database", "top"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Names(CollectPathList(t.Root(), c.path, kGo)), c.names) << c.path;
    EXPECT_EQ(PathListTitle("/srv/Data/"), "All Files from /srv/Data/");
}

TEST(FilterLists, KeysTitlesAndOrder)
{
    EXPECT_EQ(FilterKeyOf("BIG"), TFilterKey::BIG);
    // Key names are matched exactly, so a lower-case or empty name gives no key.
    EXPECT_FALSE(FilterKeyOf("big").has_value());
    EXPECT_FALSE(FilterKeyOf("").has_value());
    // Every key from 0 to kFilterKeyCount - 1 must round-trip through its name.
    for (int i = 0; i < kFilterKeyCount; ++i) {
        const auto key = static_cast<TFilterKey>(i);
        EXPECT_EQ(FilterKeyOf(FilterKeyName(key)), key);
    }
    EXPECT_EQ(FilterTitle(TFilterKey::DUPSS), "Duplicate Files (Same Name && Size)");
    EXPECT_EQ(FilterTitle(TFilterKey::IMAGE), "Image/Graphics Files");
    // Duplicate lists keep the order the collector gave them; other lists do not.
    EXPECT_TRUE(FilterKeepsOrder(TFilterKey::DUPSD));
    EXPECT_FALSE(FilterKeepsOrder(TFilterKey::ALLFILES));
}

TEST(CustomTypes, CountedUnderTheFirstTypeListedUnderEvery)
{
    StatsTree t;
    t.File(nullptr, "a.txt", 10);
    t.File(nullptr, "b.doc", 10);
    t.File(nullptr, "README", 0);
    TStatsSettings s;
    // Each file is counted under the first listed type whose list matches it, so a.txt counts
    // under Documents and "Text Files" gets no row; "Nothing" matches no file and gets no row
    // either.
    s.custTypes = {{QStringLiteral("Documents"), QStringLiteral("*.DOC *.TXT ")},
                   {QStringLiteral("Text Files"), QStringLiteral("*.TXT ")},
                   {QStringLiteral("Nothing"), QStringLiteral("*.XYZ ")}};
    const auto rows = FillSpInfo(t.Root(), s, kGo);
    const TSpInfo *docs = SpRow(rows, "Documents");
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->Files, 2);
    EXPECT_EQ(SpRow(rows, "Text Files"), nullptr); // a.txt went to the first type
    EXPECT_EQ(SpRow(rows, "Nothing"), nullptr);
    // README is both extensionless and zero-size, so it is counted in both fixed rows.
    const TSpInfo *noExt = SpRow(rows, "Files without Extension");
    ASSERT_NE(noExt, nullptr);
    EXPECT_EQ(noExt->Files, 1);
    EXPECT_EQ(SpRow(rows, "Zero Size Files")->Files, 1);
    // The drill-down lists every file of the type, whatever type came first.
    EXPECT_EQ(Names(CollectSpFiles(t.Root(), QStringLiteral("Text Files"), s, kGo)),
              std::vector<std::string>{"a.txt"});
    EXPECT_EQ(Names(CollectSpFiles(t.Root(), QStringLiteral("Documents"), s, kGo)),
              (std::vector<std::string>{"a.txt", "b.doc"}));
    // Type names are looked up exactly: an unknown or differently cased name gives an empty list.
    EXPECT_TRUE(CollectTypeList(t.Root(), QStringLiteral("Gone"), s, kGo).empty());
    EXPECT_TRUE(CollectTypeList(t.Root(), QStringLiteral("documents"), s, kGo).empty());
}

TEST(CustomTypes, FixedCaptionsOpenTheirFilters)
{
    const struct {
        const char *caption;
        std::optional<TFilterKey> key;
        const char *title;
    } cases[] = {
        {"Junk Files", TFilterKey::JUNK, "Junk Files"},
        {"Big Size Files", TFilterKey::BIG, "Big Size Files"},
        {"Oldest Files", TFilterKey::OLD, "Oldest Files"},
        {"Files without Extension", TFilterKey::FILESWE, "Files without Extension"},
        {"Zero Size Files", TFilterKey::ZFILES, "Zero Size Files"},
        {"Internet Temporary Files", TFilterKey::NETTEMP, "Internet Temporary Files"},
        {"Image Files", std::nullopt, "Image Files"},
    };
    // Fixed captions map to their filter key, any other caption to none; the page title is the
    // caption itself in every case shown.
    for (const auto &c : cases) {
        EXPECT_EQ(SpRowFilter(QString::fromLatin1(c.caption)), c.key) << c.caption;
        EXPECT_EQ(SpFilesTitle(QString::fromLatin1(c.caption)), c.title);
    }
}

TEST(CustomTypes, EmptyDefinitionListStillCountsTheFixedCategories)
{
    StatsTree t;
    t.File(nullptr, "x", 0);
    TStatsSettings s;
    // With no custom types the fixed categories are still counted, zero-size before extensionless.
    const auto rows = FillSpInfo(t.Root(), s, kGo);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sType, "Zero Size Files");
    EXPECT_EQ(rows[1].sType, "Files without Extension");
}

TEST(ExtRows, SubfolderRowsFoldCaseAndDrillDownMatches)
{
    StatsTree t;
    TFoldInfo *sub = t.Folder(nullptr, "sub");
    t.File(sub, "a.TXT", 10);
    t.File(sub, "b.txt", 20);
    t.File(sub, "c", 1);
    t.File(nullptr, "d.txt", 5); // outside the scope
    bool sublist = false;
    // A subfolder scope builds its rows afresh, folding the case of extensions and setting
    // sublist.
    const auto rows = FillExtInfo(FolderScope(t.engine, sub), kGo, &sublist);
    EXPECT_TRUE(sublist);
    ASSERT_EQ(rows.size(), 2u);
    // ".TXT" and ".txt" join as one ".txt" row: 2 files of 10 + 20 = 30 bytes; the extensionless
    // "c" forms the second row with an empty extension.
    EXPECT_EQ(rows[0].Ext, ".txt");
    EXPECT_EQ(rows[0].Files, 2);
    EXPECT_EQ(rows[0].Size, 30);
    EXPECT_EQ(rows[1].Ext, "");
    for (const TExtInfo &row : rows)
        EXPECT_EQ(static_cast<int>(CollectExtFiles(FolderScope(t.engine, sub), row.Ext, kGo).size()),
                  row.Files);
    // The extension is matched without regard to case, so at the root ".Txt" finds a.TXT, b.txt
    // and d.txt.
    EXPECT_EQ(CollectExtFiles(t.Root(), ".Txt", kGo).size(), 3u);
    EXPECT_EQ(ExtFilesTitle(".txt"), "Files with extension .txt");
}

TEST(ExtRows, AnalysisRootShowsTheScanRows)
{
    StatsTree t;
    t.File(nullptr, "a.TXT", 10);
    // The root rows come from the ExtList RebuildExtList made, so a file added later is not seen
    // and the extension keeps the case it had.
    t.engine.RebuildExtList();
    t.File(nullptr, "late.txt", 10); // not in ExtList: the root rows are not recomputed
    bool sublist = true;
    const auto rows = FillExtInfo(t.Root(), kGo, &sublist);
    EXPECT_FALSE(sublist);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Ext, ".TXT");
    EXPECT_EQ(rows[0].Files, 1);
}

TEST(AllFolders, PathsTotalsChoicesAndStoredTotals)
{
    StatsTree t("/srv/");
    TFoldInfo *a = t.Folder(nullptr, "a");
    TFoldInfo *b = t.Folder(a, "b");
    TFoldInfo *zero = t.Folder(a, "zero");
    t.File(zero, "z", 0);
    t.File(b, "x", 100);
    t.File(a, "y", 50);
    TFoldInfo *summed = t.Folder(nullptr, "summed");
    summed->cSize = 7; // totals computed before (by the folder tree): kept as they are
    summed->bRead = true;
    // Rows come one per folder, depth first, with full paths; files and subfolders are counted
    // over the whole subtree, so a has 3 files (x, y, z), 2 folders (b, zero) and 100 + 50 + 0 =
    // 150 bytes.
    const auto all = FillAllFoldInfo(t.Root(), 0, kGo);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].sPath, "/srv/a/");
    EXPECT_EQ(all[0].sName, "a");
    EXPECT_EQ(all[0].Files, 3);
    EXPECT_EQ(all[0].Folders, 2u);
    EXPECT_EQ(all[0].Size, 150);
    EXPECT_EQ(all[1].sPath, "/srv/a/b/");
    EXPECT_EQ(all[2].sPath, "/srv/a/zero/");
    // The preset total of summed is kept because its bRead was already set.
    EXPECT_EQ(all[3].Size, 7);
    // Totals computed here are stored back into the record, which is then marked read.
    EXPECT_TRUE(a->bRead);
    EXPECT_EQ(a->cSize, 150);
    EXPECT_EQ(a->cFiles(), 3u);
    // Choice 1 keeps only "zero", whose one file has no bytes; choice 2 keeps three of the four
    // rows.
    const auto empty = FillAllFoldInfo(t.Root(), 1, kGo);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].sName, "zero"); // holds only a zero-byte file
    EXPECT_EQ(FillAllFoldInfo(t.Root(), 2, kGo).size(), 3u);
    // The row's files are what the row's path lists.
    for (const TAllFoldInfo &row : all) {
        // summed is skipped because its total of 7 was set by hand and no file lies below it.
        if (row.sName != "summed") {
            EXPECT_EQ(static_cast<int>(CollectPathList(t.Root(), row.sPath, kGo).size()), row.Files)
                << row.sPath;
        }
    }
    // The scope of a lists only the folders below a, not a itself.
    EXPECT_EQ(FillAllFoldInfo(FolderScope(t.engine, a), 0, kGo).size(), 2u);
}

TEST(Scope, FindFolderByRelativePath)
{
    StatsTree t;
    TFoldInfo *a = t.Folder(nullptr, "a");
    TFoldInfo *b = t.Folder(a, "b");
    t.File(a, "f", 1);
    // Paths are relative to the drive, may end in a slash, name folders only and are matched with
    // case.
    EXPECT_EQ(FindFolder(t.engine, "a/b"), b);
    EXPECT_EQ(FindFolder(t.engine, "a/b/"), b);
    EXPECT_EQ(FindFolder(t.engine, "a"), a);
    EXPECT_EQ(FindFolder(t.engine, "a/f"), nullptr);
    EXPECT_EQ(FindFolder(t.engine, "A"), nullptr);
    EXPECT_EQ(FindFolder(t.engine, "a/c"), nullptr);
    EXPECT_EQ(FolderScope(t.engine, b).Path(), "/data/a/b/");
    EXPECT_EQ(t.Root().Path(), "/data/");
}

TEST(Scope, StopFlagEndsTheWalk)
{
    StatsTree t;
    for (int i = 0; i < 10; ++i)
        t.File(nullptr, "f" + std::to_string(i), 1);
    // A stop flag already set makes each walk return nothing.
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(CollectFilterList(t.Root(), TFilterKey::ALLFILES, TStatsSettings{}, stop).empty());
    EXPECT_TRUE(FillSizeInfo(t.Root(), stop).empty());
    EXPECT_TRUE(FillAllFoldInfo(t.Root(), 0, stop).empty());
}

TEST(Owners, RecordsWithoutAUidAreAskedByPathOrCountedUnderTheirText)
{
    kf::test::TempTree disk;
    disk.File("there.txt", 5);
    StatsTree t(disk.Root());
    TFoldInfo *there = t.File(nullptr, "there.txt", 5);
    TFoldInfo *gone = t.File(nullptr, "gone.txt", 7);
    TFoldInfo *known = t.File(nullptr, "known.txt", 9);
    // there.txt exists on disk, so its owner can be asked by path; gone.txt does not exist and
    // ends up counted under an empty owner text.
    there->SetUid(TFoldInfo::kNoUid); // as a record made without one
    gone->SetUid(TFoldInfo::kNoUid);
    known->SetUid(getuid());
    const auto rows = FillOwnerInfo(t.Root(), kGo);
    const QString me = OwnerOfUid(getuid()).sAccount;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sOwner, me);
    // The path lookup is stored on the record (bOwnerLooked and sOwner), while a failed lookup
    // leaves the record unmarked.
    EXPECT_EQ(rows[0].Files, 2); // there.txt by its path, known.txt by its uid
    EXPECT_EQ(rows[1].sOwner, "");
    EXPECT_EQ(rows[1].Files, 1);
    EXPECT_TRUE(there->bOwnerLooked());
    EXPECT_EQ(there->sOwner(), me);
    EXPECT_FALSE(gone->bOwnerLooked());
    // Each owner row, including the empty one, lists as many files as it counts.
    for (const TOwnerInfo &row : rows)
        EXPECT_EQ(static_cast<int>(CollectOwnerFiles(t.Root(), row.sOwner, kGo).size()), row.Files);
    EXPECT_EQ(OwnerFilesTitle(me), "Files of " + me);
}

TEST(DrillDown, TitlesAndOrderOfEveryPage)
{
    StatsTree t("/srv/");
    // 20000 bytes lies in size row 1 (16384 to 32767 bytes) and a time half an hour after midnight
    // lies in row 23, so the rows below each select this one file.
    TFoldInfo *f = t.File(t.Folder(nullptr, "Data"), "a.txt", 20000, 0x02, Day(2026, 6, 15, 0, 30));
    f->SetOwnerLooked(getuid());
    TStatsSettings s;
    s.dNow = Day(2026, 6, 15, 12);
    const TSummaryScope root = t.Root();
    TExtInfo ext;
    ext.Ext = ".TXT";
    TAttrInfo attr;
    attr.Attr = QStringLiteral("Hidden Files");
    TSizeInfo size;
    size.SrNo = 1;
    size.SizeRange = QStringLiteral("16..32 KB");
    TDateInfo date;
    date.SrNo = 0;
    date.DateRange = QStringLiteral("Today");
    TTimeInfo time;
    time.SrNo = 23;
    time.TimeRange = QStringLiteral("12 am - 1 am");
    TOwnerInfo owner;
    owner.sOwner = f->sOwner();
    TSpInfo sp;
    sp.sType = QStringLiteral("Files without Extension");
    TAllFoldInfo folder;
    folder.sPath = "/srv/Data/";
    const struct {
        TFileListResult result;
        const char *title;
        size_t files;
    } cases[] = {
        {DrillDown(root, ext, 1, s, kGo), "Files with extension .TXT", 1},
        {DrillDown(root, attr, 1, s, kGo), "Hidden Files", 1},
        {DrillDown(root, size, 1, s, kGo), "Files with size between 16..32 KB", 1},
        {DrillDown(root, date, 1, s, kGo), "Files Modified Today", 1},
        {DrillDown(root, date, 0, s, kGo), "Files Created Today", 1},
        {DrillDown(root, time, 1, s, kGo), "Files having file time between 12 am - 1 am", 1},
        {DrillDown(root, sp, 1, s, kGo), "Files without Extension", 0},
        {DrillDown(root, folder, 1, s, kGo), "All Files from /srv/Data/", 1},
        {FilterList(root, TFilterKey::ALLFILES, s, kGo), "All Files (including subfolders files)", 1},
        {FilterList(root, TFilterKey::DUPSN, s, kGo), "Duplicate Files (Same Name)", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.result.title, c.title);
        EXPECT_EQ(c.result.files.size(), c.files) << c.title;
        // bKeepOrder must be set exactly for the duplicate pages.
        EXPECT_EQ(c.result.bKeepOrder, c.result.title.startsWith(QStringLiteral("Duplicate"))) << c.title;
    }
    const TFileListResult mine = DrillDown(root, owner, 1, s, kGo);
    EXPECT_EQ(mine.title, "Files of " + f->sOwner());
    EXPECT_EQ(mine.files.size(), 1u);
}

TEST(FilterSettings, FromTheSettingsRecordAndTheCustomTypes)
{
    // FromOptions reads the global options record and custom-type list; both are restored right
    // after the call, before any check, so a failed expectation cannot leave them changed for
    // other tests.
    const TReginfo savedRegistry = Options().registry;
    const std::vector<TCustTypeInfo> savedTypes = CustTypeList();
    TReginfo &reg = Options().registry;
    reg.sBigFileSize = QStringLiteral("2");
    reg.sBigFileUnit = QStringLiteral("GB");
    reg.sOldFilesDType = QStringLiteral("Accessed");
    reg.sOldFilesTime = QStringLiteral("3");
    reg.sOldFilesUnit = QStringLiteral("Years");
    reg.sJFilter = QStringLiteral("*.BAK ");
    reg.sTFilter.clear();
    CustTypeList() = {{QStringLiteral("Temporary Files"), QStringLiteral("*.TMP ")},
                      {QStringLiteral("Mine"), QStringLiteral("*.MINE ")}};
    const TStatsSettings s = TStatsSettings::FromOptions(45000.5);
    Options().registry = savedRegistry;
    CustTypeList() = savedTypes;
    EXPECT_EQ(s.dNow, 45000.5);
    // 2 GB is 2 × 1073741824 bytes; 3 Years gives a divisor of 365 and a time of 3.
    EXPECT_EQ(s.cBigFileBytes, 2.0 * 1073741824);
    EXPECT_TRUE(s.bOldByAccess);
    EXPECT_EQ(s.fOldDivisor, 365);
    EXPECT_EQ(s.iOldFilesTime, 3);
    EXPECT_EQ(s.sJFilter, "*.BAK ");
    // An empty temporary-file setting takes the list of the custom type named "Temporary Files".
    EXPECT_EQ(s.sTFilter, "*.TMP "); // an empty setting: the type of that name
    ASSERT_EQ(s.custTypes.size(), 2u);
    EXPECT_EQ(s.custTypes[1].sName, "Mine");
    // Every internet cache prefix must end in a slash so it matches whole folder names, not the
    // start of a longer name.
    for (const std::string &prefix : s.sInetCachePaths)
        EXPECT_EQ(prefix.back(), '/');
}
