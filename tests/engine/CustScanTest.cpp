/*
 * Runs the custom scan of TKestrafold over small trees made with TempTree and compares the files
 * and folders it keeps with what GNU find selects there. Each test fills the criteria fields
 * (masks, size, date range, attributes) and calls CustAnalyze on the tree's root. Names then
 * flattens FoldList into relative paths, which are checked, often against Find, and with
 * CheckInvariants. CustFilter is also called directly on hand-made TDirEntry values, for attribute
 * bits and timestamps a Linux scan does not produce. The fixture clears the shared registry
 * options around every test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include <QDateTime>

#include "common/CustPathList.h"
#include "common/TOptions.h"
#include "common/Timestamp.h"
#include "engine/TKestrafold.h"
#include "support/TempTree.h"
#include "support/TreeDump.h"

using namespace kf;
using kf::test::CheckInvariants;
using kf::test::Shell;
using kf::test::TempTree;

namespace {

class CustScanTest : public ::testing::Test {
protected:
    // Options() is shared between tests, so starting and ending with an empty TReginfo keeps
    // exclusions set in one test out of the others.
    void SetUp() override { Options().registry = TReginfo{}; }
    void TearDown() override { Options().registry = TReginfo{}; }
};

// Engine with the criteria of an unrestricted custom scan: every name, size, date, attribute.
void AllCriteria(TKestrafold &e, const QString &masks)
{
    // The three AllFiles flags switch off the size, date and attribute conditions, so only the
    // masks decide.
    e.sCriteria = masks;
    e.bFAllFiles = true;
    e.bDAllFiles = true;
    e.bAAllFiles = true;
}

// Relative paths of the files (and, with folders, of the folders, ending "/") in the tree.
std::set<std::string> Names(const TKestrafold &e, bool folders = false)
{
    std::set<std::string> out;
    // A std::function lets the lambda call itself for each subfolder.
    std::function<void(const TFoldInfo::List &)> walk = [&](const TFoldInfo::List &list) {
        for (const TFoldInfo *r : list) {
            // Only entries of the requested kind are recorded, but every folder is descended into
            // either way. FullName begins with sDrive, the scanned root, so cutting that prefix
            // leaves a path relative to it.
            if (r->isFolder() == folders)
                out.insert(e.FullName(r).substr(e.sDrive.size()));
            if (r->isFolder())
                walk(*r->SubList());
        }
    };
    walk(e.FoldList);
    return out;
}

// What find selects below root with the given test, as relative paths.
std::set<std::string> Find(const TempTree &t, const std::string &test, bool folders = false)
{
    // -printf '%P' prints each path without the starting point, giving the same relative form as
    // Names. Folders get a trailing slash to match, and -mindepth 1 leaves the root itself out.
    std::istringstream lines(Shell("cd '" + t.Root() + "' && find . -mindepth 1 " +
                                   (folders ? "-type d " : "! -type d ") + test + " -printf '%P" +
                                   (folders ? "/" : "") + "\\n'"));
    std::set<std::string> out;
    for (std::string line; std::getline(lines, line);)
        out.insert(line);
    return out;
}

double LocalDay(int y, int m, int d)
{
    // Local midnight of the date, as a day count, the unit of dFromDate and dToDate.
    return DayOfDateTime(QDateTime(QDate(y, m, d), QTime(0, 0)));
}
int64_t LocalSeconds(int y, int m, int d, int h, int min, int s)
{
    // Local wall time converted to epoch seconds, for setting file times.
    return QDateTime(QDate(y, m, d), QTime(h, min, s)).toSecsSinceEpoch();
}

std::string Joined(const std::set<std::string> &names)
{
    // A std::set iterates in sorted order, so equal sets give equal strings, and a mismatch prints
    // readably.
    std::string out;
    for (const auto &n : names)
        out += n + " ";
    return out;
}

} // namespace

TEST_F(CustScanTest, MasksSelectWhatFindSelects)
{
    TempTree t;
    // Mixed-case extensions, names without a dot, a dotted hidden name, a name with an unmatched
    // bracket and one with several dots make the masks select different sets.
    for (const char *name :
         {"report.doc", "letter.DOCX", "notes.txt", "README", "a.log", "b.LOG", "archive.tar.gz", "sub/x.txt",
          "sub/deeper/y.doc", "sub/deeper/Beta.txt", ".profile", "[abc", "c.d.e"})
        t.File(name, 1);
    // An empty folder, so the folder check includes one that no mask can fill.
    t.Dir("empty");
    const struct {
        const char *criteria;
        const char *findTest;
    } cases[] = {
        {"*.doc *.docx", "\\( -iname '*.doc' -o -iname '*.docx' \\)"},
        {"*.*", "-name '*.*'"},
        {"*", "-true"},
        {"*.LOG", "-iname '*.log'"},
        {"readme", "-iname readme"},
        {"[a-c]*", "-iname '[a-c]*'"},
        {"?.*", "-name '?.*'"},
        {"*.gz *.GZ", "-iname '*.gz'"},
        {"[abc", "-name '[[]abc'"}, // a "[" that opens no set stands for itself
        {"*.none", "-false"},
        {"", "-false"}, // no mask: nothing passes
        {"  *.txt  ", "-iname '*.txt'"},
    };
    // Masks whose result can depend on case match case-insensitively and pair with -iname.
    // Blank-separated masks are alternatives, and surrounding blanks are dropped. "*" also passes
    // names without a dot such as README, which "*.*" does not.
    for (const auto &c : cases) {
        TKestrafold e;
        AllCriteria(e, QString::fromUtf8(c.criteria));
        e.CustAnalyze(t.Root());
        EXPECT_EQ(Joined(Names(e)), Joined(Find(t, c.findTest))) << "criteria \"" << c.criteria << "\"";
        // Every folder stays, matching files or not.
        EXPECT_EQ(Joined(Names(e, true)), Joined(Find(t, "-true", true))) << c.criteria;
        EXPECT_EQ(CheckInvariants(e), "") << c.criteria;
        // CustAnalyze marks the engine as holding a custom scan.
        EXPECT_TRUE(e.bCustScan);
    }
}

TEST_F(CustScanTest, SizeConditionsMatchFindByteCounts)
{
    TempTree t;
    // Sizes sit on both sides of each unit edge: 1 KB is 1024, 1 MB is 1048576 and 1 GB is
    // 1073741824 bytes.
    const uint64_t sizes[] = {0,       1,       1023,    1024,       1025,      1048575,
                              1048576, 1048577, 2097152, 1073741824, 1073741825};
    for (uint64_t s : sizes)
        t.File("f" + std::to_string(s), s);
    const struct {
        const char *op;
        double limit;
        const char *unit;
    } cases[] = {
        {"=", 1, "MB"}, {">", 1, "MB"}, {"<", 1, "MB"},     {">=", 1, "MB"}, {"<=", 1, "MB"},
        {"=", 1, "KB"}, {">", 1, "KB"}, {"<=", 1, "KB"},    {"=", 2, "MB"},  {"<", 1, "GB"},
        {"=", 1, "GB"}, {">", 1, "GB"}, {">=", 1024, "KB"},
    };
    for (const auto &c : cases) {
        const double unitBytes = QString(c.unit) == "KB"   ? 1024.0
                                 : QString(c.unit) == "MB" ? 1048576.0
                                                           : 1073741824.0;
        // The limit in bytes, with find's c suffix so find compares exact byte counts; "=" 2 MB
        // gives -size 2097152c.
        const std::string n = std::to_string(static_cast<uint64_t>(c.limit * unitBytes)) + "c";
        const std::string op = c.op;
        // find has only equal, greater and less, so >= becomes "not less" and <= becomes "not
        // greater". For >= 1024 KB that is ! -size -1048576c, which passes 1048576 bytes and
        // above.
        const std::string test = op == "="    ? "-size " + n
                                 : op == ">"  ? "-size +" + n
                                 : op == "<"  ? "-size -" + n
                                 : op == ">=" ? "! -size -" + n
                                              : "! -size +" + n;
        TKestrafold e;
        AllCriteria(e, "*");
        // Only the size condition is switched on; dates and attributes stay unrestricted.
        e.bFAllFiles = false;
        e.sFileGLE = c.op;
        e.iFileSize = c.limit;
        e.sFileUnit = c.unit;
        e.CustAnalyze(t.Root());
        EXPECT_EQ(Joined(Names(e)), Joined(Find(t, test))) << c.op << " " << c.limit << " " << c.unit;
    }
    // The two edges named outright: "=" 1 MB is exactly 1048576 bytes, ">" 1 MB starts at 1048577.
    TKestrafold eq;
    AllCriteria(eq, "*");
    eq.bFAllFiles = false;
    eq.sFileGLE = "=";
    eq.iFileSize = 1;
    eq.sFileUnit = "MB";
    eq.CustAnalyze(t.Root());
    EXPECT_EQ(Names(eq), std::set<std::string>{"f1048576"});
}

TEST_F(CustScanTest, OneDayRangePassesTheWholeDayAndNothingElse)
{
    TempTree t;
    const struct {
        const char *name;
        int d, h, m, s;
    } files[] = {{"may31-late", 31, 23, 59, 59},
                 {"jun1-midnight", 1, 0, 0, 0},
                 {"jun1-noon", 1, 12, 0, 0},
                 {"jun1-late", 1, 23, 59, 59},
                 {"jun2-midnight", 2, 0, 0, 0}};
    for (const auto &f : files) {
        t.File(f.name, 1);
        // Day 31 is the only May file; the others are in June.
        const int month = f.d == 31 ? 5 : 6;
        const int64_t secs = LocalSeconds(2024, month, f.d, f.h, f.m, f.s);
        // Modification time as named; access time a year later, so the date type matters.
        t.Times(f.name, secs, secs + 365 * 86400);
    }
    TKestrafold e;
    AllCriteria(e, "*");
    e.bDAllFiles = false;
    e.sDateType = "LM";
    e.dFromDate = LocalDay(2024, 6, 1);
    e.dToDate = LocalDay(2024, 6, 1) + 0.75; // the time of day of the bounds does not count
    e.CustAnalyze(t.Root());
    // Midnight of 1 June through 23:59:59 that day pass, even though the upper bound sits at
    // 18:00; the second before and midnight of 2 June do not.
    const std::set<std::string> want{"jun1-midnight", "jun1-noon", "jun1-late"};
    EXPECT_EQ(Names(e), want);
    // -newermt tests modification time, and bounds just after 23:59:59 include both 00:00:00 of 1
    // June and 23:59:59 of 1 June.
    EXPECT_EQ(Names(e),
              Find(t, "-newermt '2024-05-31 23:59:59.999999999' ! -newermt '2024-06-01 23:59:59.999999999'"));

    // Last accessed: the same files a year on; the June 2024 range passes none of them.
    TKestrafold la;
    AllCriteria(la, "*");
    la.bDAllFiles = false;
    la.sDateType = "LA";
    la.dFromDate = LocalDay(2024, 6, 1);
    la.dToDate = LocalDay(2024, 6, 1);
    la.CustAnalyze(t.Root());
    EXPECT_TRUE(Names(la).empty());
    // 365 days after 1 June 2024 is 1 June 2025, so a range on that day catches the access times
    // of the same three files.
    la.dFromDate = la.dToDate = LocalDay(2025, 6, 1);
    la.CustAnalyze(t.Root());
    EXPECT_EQ(Names(la), want);
}

TEST_F(CustScanTest, DateTypeChoosesTheTimestamp)
{
    TKestrafold e;
    // CustAnalyze fills sCustCriteria from sCriteria; it is set directly here because CustFilter
    // is called without a scan.
    e.sCustCriteria = QStringList{"*"};
    e.bFAllFiles = true;
    e.bAAllFiles = true;
    e.bDAllFiles = false;
    e.dFromDate = e.dToDate = 45000;
    TDirEntry entry;
    entry.sName = "x";
    // 45000.99 lies inside day 45000, 45001.0 is the first moment of the next day and 44999.5 is
    // the day before, so only LM passes.
    entry.LMDate = 45000.99;
    entry.LADate = 45001.0;
    entry.CreaDate = 44999.5;
    const struct {
        const char *type;
        bool pass;
    } cases[] = {{"LM", true}, {"LA", false}, {"LC", false}};
    for (const auto &c : cases) {
        e.sDateType = c.type;
        EXPECT_EQ(e.CustFilter(entry), c.pass) << c.type;
    }
    // With the date condition off, the access time outside the range no longer matters.
    e.bDAllFiles = true;
    e.sDateType = "LA";
    EXPECT_TRUE(e.CustFilter(entry));
}

TEST_F(CustScanTest, AttributeFlagsAreAllRequired)
{
    // Bits a Linux scan never sets (archive, temporary, offline) tested on entries directly.
    const int32_t all = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrCompressed |
                        kAttrTemporary | kAttrOffline;
    const struct {
        int32_t attr;
        std::vector<int32_t> wanted;
        bool pass;
    } cases[] = {
        {all,
         {kAttrReadOnly, kAttrHidden, kAttrSystem, kAttrArchive, kAttrCompressed, kAttrTemporary,
          kAttrOffline},
         true},
        {all & ~kAttrOffline,
         {kAttrReadOnly, kAttrHidden, kAttrSystem, kAttrArchive, kAttrCompressed, kAttrTemporary,
          kAttrOffline},
         false},
        {kAttrHidden, {kAttrHidden}, true},
        {kAttrHidden | kAttrReadOnly, {kAttrHidden}, true},
        {kAttrReadOnly, {kAttrHidden}, false},
        {kAttrArchive | kAttrTemporary, {kAttrArchive, kAttrTemporary}, true},
        {kAttrArchive, {kAttrArchive, kAttrTemporary}, false},
        {0, {}, true}, // no flag set: nothing is tested
        {kAttrCompressed, {kAttrCompressed}, true},
        {kAttrSystem, {kAttrOffline}, false},
    };
    for (const auto &c : cases) {
        TKestrafold e;
        e.sCustCriteria = QStringList{"*"};
        e.bFAllFiles = e.bDAllFiles = true;
        e.bAAllFiles = false;
        // Each wanted bit turns on its flag. An entry passes only when it has every wanted bit,
        // and any extra bits it has are ignored.
        for (int32_t bit : c.wanted) {
            e.bAReadOnly |= bit == kAttrReadOnly;
            e.bAHidden |= bit == kAttrHidden;
            e.bASystem |= bit == kAttrSystem;
            e.bAArchive |= bit == kAttrArchive;
            e.bACompressed |= bit == kAttrCompressed;
            e.bATemporary |= bit == kAttrTemporary;
            e.bAOffline |= bit == kAttrOffline;
        }
        TDirEntry entry;
        entry.sName = "x";
        entry.iAttr = c.attr;
        EXPECT_EQ(e.CustFilter(entry), c.pass) << "attr " << c.attr;
        // With the attribute condition switched off, the entry passes whatever its bits.
        e.bAAllFiles = true;
        EXPECT_TRUE(e.CustFilter(entry)) << "all attributes, attr " << c.attr;
    }
}

TEST_F(CustScanTest, AttributeCombinationsOnDisk)
{
    TempTree t;
    // The find tests below pair a leading dot with hidden, a missing owner write bit with
    // read-only, and a named pipe with system.
    t.File("plain.txt", 1);
    t.File(".hidden.txt", 1);
    t.File("ro.txt", 1);
    t.File(".hidden-ro.txt", 1);
    ASSERT_EQ(chmod(t.Path("ro.txt").c_str(), 0444), 0);
    ASSERT_EQ(chmod(t.Path(".hidden-ro.txt").c_str(), 0444), 0);
    // The FIFO is the only entry that is neither a regular file nor a folder, so system selects
    // just it.
    ASSERT_EQ(mkfifo(t.Path("pipe").c_str(), 0644), 0);
    const struct {
        bool r, h, s, a;
        const char *findTest;
    } cases[] = {
        {false, true, false, false, "-name '.*'"},
        {true, false, false, false, "! -perm -u+w"},
        {true, true, false, false, "-name '.*' ! -perm -u+w"},
        {false, false, true, false, "-type p"},
        {true, true, true, false, "-false"},
        {false, false, false, true, "-false"}, // no archive bit on Linux
    };
    // Several flags must all hold: hidden with read-only needs both, and hidden, read-only and
    // system together find nothing, since the pipe's name has no dot.
    for (const auto &c : cases) {
        TKestrafold e;
        AllCriteria(e, "*");
        e.bAAllFiles = false;
        e.bAReadOnly = c.r;
        e.bAHidden = c.h;
        e.bASystem = c.s;
        e.bAArchive = c.a;
        e.CustAnalyze(t.Root());
        EXPECT_EQ(Joined(Names(e)), Joined(Find(t, c.findTest))) << c.findTest;
    }
}

TEST_F(CustScanTest, ExclusionsOfThePlainScan)
{
    TempTree t;
    t.File("keep.bak", 1);
    t.File("skipped/a.bak", 1);
    t.File("data/b.bak", 1);
    t.File("home/u/data/c.bak", 1);
    // ExFiles has no say in a custom scan; ExPaths leaves folders out, as whole entries.
    Options().registry.sExFiles = "*.bak|";
    // The exclusions are full paths ending in a slash, so data/ at the top stays while
    // home/u/data/ goes, leaving its parents home/ and home/u/ as folders.
    Options().registry.sExPaths = QString::fromStdString(t.Root() + "skipped/|" + t.Root() + "home/u/data/|");
    TKestrafold e;
    // The upper-case mask still finds the .bak files, and the ExFiles pattern does not remove
    // them.
    AllCriteria(e, "*.BAK");
    e.CustAnalyze(t.Root());
    EXPECT_EQ(Names(e), (std::set<std::string>{"keep.bak", "data/b.bak"}));
    EXPECT_EQ(Names(e, true), (std::set<std::string>{"data/", "home/", "home/u/"}));
}

TEST_F(CustScanTest, FoldersStayWithoutMatchingFiles)
{
    TempTree t;
    t.File("top.txt", 1);
    t.Dir("a/b");
    TKestrafold e;
    AllCriteria(e, "*.doc");
    // sDrive receives the trailing slash the argument lacks.
    e.CustAnalyze(t.Root().substr(0, t.Root().size() - 1)); // a path without its "/"
    EXPECT_EQ(e.sDrive, t.Root());
    EXPECT_EQ(Names(e), std::set<std::string>{});
    EXPECT_EQ(Names(e, true), (std::set<std::string>{"a/", "a/b/"}));
    // Only a is at the top: top.txt matches no mask, so it is not listed, and a holds no files.
    ASSERT_EQ(e.FoldList.size(), 1u);
    EXPECT_EQ(e.FoldList[0]->cFiles(), 0u);
    EXPECT_TRUE(e.ExtList.empty());
    // Both a and a/b are counted as scanned folders although no file matched.
    EXPECT_EQ(e.Progress().cFolders.load(), 2u);

    // Only non-matching files at the top: nothing found.
    TempTree flat;
    flat.File("x.txt", 1);
    TKestrafold f;
    AllCriteria(f, "*.doc");
    f.CustAnalyze(flat.Root());
    // With no matching file and no folder at the top, nothing is kept at all.
    EXPECT_TRUE(f.FoldList.empty());
}

TEST_F(CustScanTest, StoppedScanKeepsAConsistentTree)
{
    TempTree t;
    t.File("a/x.txt", 1);
    TKestrafold e;
    AllCriteria(e, "*");
    // With Terminated set before the call, the scan keeps nothing, yet it still reports success
    // and leaves a tree that passes the invariants.
    e.Terminated = true;
    EXPECT_TRUE(e.CustAnalyze(t.Root()));
    EXPECT_EQ(CheckInvariants(e), "");
    EXPECT_TRUE(e.FoldList.empty());
}

TEST_F(CustScanTest, SplitStrKeepsEveryMaskWhole)
{
    QStringList list{"first"};
    // SplitStr appends to the list it is given rather than replacing its contents.
    TKestrafold::SplitStr("*.doc *.docx", list, " ");
    EXPECT_EQ(list, (QStringList{"first", "*.doc", "*.docx"}));
    QStringList none;
    // Blanks alone may leave empty strings or nothing at all, but never a mask.
    TKestrafold::SplitStr("   ", none, " ");
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](const QString &s) { return s.isEmpty(); }));
}

TEST_F(CustScanTest, CustRescanScansAgainUnderTheStoredCriteria)
{
    TempTree t;
    t.File("a.log", 1);
    t.File("b.txt", 1);
    TKestrafold e;
    AllCriteria(e, "*.log");
    e.CustAnalyze(t.Root());
    EXPECT_EQ(Names(e), std::set<std::string>{"a.log"});
    // Changes after the first scan: a new upper-case match in a new folder, a new non-match, and
    // the old match removed.
    t.File("sub/c.LOG", 5);
    t.File("sub/d.txt", 5);
    ASSERT_EQ(unlink(t.Path("a.log").c_str()), 0);
    // Update scans again under the stored masks, so c.LOG matches *.log and a.log is gone.
    EXPECT_TRUE(e.Update()); // a custom analysis is scanned again
    EXPECT_EQ(Names(e), std::set<std::string>{"sub/c.LOG"});
    EXPECT_EQ(e.sCustCriteria, QStringList{"*.log"});
    EXPECT_EQ(CheckInvariants(e), "");
    // CustRescan repeats the scan and gives the same result.
    EXPECT_TRUE(e.CustRescan());
    EXPECT_EQ(Names(e), std::set<std::string>{"sub/c.LOG"});
}

TEST(CustPathList, KeepsTenPathsOldestOutFirst)
{
    QStringList list;
    // Ten distinct paths fill the list to its limit.
    for (int i = 0; i < 10; ++i)
        AddCustPath(list, QString("/p%1/").arg(i));
    ASSERT_EQ(list.size(), 10);
    // Duplicates are found regardless of case, and blank paths are ignored, so neither call
    // changes the list.
    AddCustPath(list, "/P3/"); // already there, other case
    AddCustPath(list, "  ");   // blank
    EXPECT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), "/p0/");
    // The new path is trimmed and added at the back, and the oldest, /p0/, leaves from the front,
    // keeping the count at ten.
    AddCustPath(list, " /new/ ");
    EXPECT_EQ(list.size(), 10);
    EXPECT_EQ(list.front(), "/p1/");
    EXPECT_EQ(list.back(), "/new/");
}
