// Every summary row of a scanned temporary tree, checked against counts Python makes on its
// own from os.walk and lstat; and every row's drill-down list against the row's file count.

#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>

#include "StatsTree.h"
#include "stats/DrillDown.h"
#include "stats/Summaries.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::Day;

namespace {

// Never set; it is handed to every fill and drill-down call.
const std::atomic<bool> kGo{false};

// The independent count. Arguments: root, now (ISO, local), cache prefix. Prints one line per
// row: page, key, files, size (and for folders: files, folders, size).
const char *const kOracle = R"PY(
import os, sys, stat, pwd, datetime
root, now_text, cache = sys.argv[1], sys.argv[2], sys.argv[3]
now = datetime.datetime.fromisoformat(now_text)
top = root.rstrip('/')
root = top + '/'
types = [("Docs", "*.TXT *.DOC "), ("Logs", "*.LOG "), ("Text", "*.TXT ")]
rows = {}
def count(page, key, size):
    f, s = rows.get((page, key), (0, 0))
    rows[(page, key)] = (f + 1, s + size)
attr_names = [(0x01, "Readonly Files"), (0x04, "System Files"), (0x02, "Hidden Files")]
bounds = [16384, 32768, 65536, 131072, 262144, 524288, 1048576, 10485760, 52428800, 104857600,
          524288000, 1073741824, 10737418240, 53687091200, 107374182400, 536870912000]
folders = {}
for dirpath, dirnames, filenames in os.walk(top, followlinks=False):
    names = list(filenames) + [d for d in dirnames if os.path.islink(os.path.join(dirpath, d))]
    if dirpath != top:
        folders[dirpath + '/'] = [0, 0, 0]
    for name in names:
        full = os.path.join(dirpath, name)
        st = os.lstat(full)
        size = st.st_size
        dot = name.rfind('.')
        ext = name[dot:] if dot >= 0 else ''
        count("FileTypes", ext.upper(), size)
        attr = 0
        if not st.st_mode & stat.S_IWUSR: attr |= 0x01
        if name.startswith('.'): attr |= 0x02
        if stat.S_ISFIFO(st.st_mode) or stat.S_ISSOCK(st.st_mode) or stat.S_ISCHR(st.st_mode): attr |= 0x04
        for bit, key in attr_names:
            if attr & bit: count("Attribute", key, size)
        if attr == 0: count("Attribute", "No Attribute Files", size)
        bucket = next((i for i, b in enumerate(bounds) if size < b), 16 if size <= 1099511627776 else 17)
        count("Size", str(bucket), size)
        m = datetime.datetime.fromtimestamp(st.st_mtime)
        d = (now.date() - m.date()).days
        mo = (now.year * 12 + now.month) - (m.year * 12 + m.month)
        y = now.year - m.year
        rules = [d == 0, d == 1, 0 <= d <= 7, 0 <= d <= 15, mo == 0, mo == 1, 0 <= mo <= 3 and d >= 0,
                 0 <= mo <= 6 and d >= 0, y == 0, y == 1, y >= 2]
        for i, holds in enumerate(rules):
            if holds: count("Date", str(i), size)
        count("Time", str(23 if m.hour == 0 else m.hour - 1), size)
        try:
            owner = pwd.getpwuid(st.st_uid).pw_name
        except KeyError:
            owner = str(st.st_uid)
        count("Owner", owner, size)
        if (dirpath + '/').startswith(cache): count("Sp", "Internet Temporary Files", size)
        if size >= 1048576: count("Sp", "Big Size Files", size)
        if (now - m).total_seconds() / 86400 > 30: count("Sp", "Oldest Files", size)
        if size == 0: count("Sp", "Zero Size Files", size)
        if ext == '': count("Sp", "Files without Extension", size)
        else:
            for tname, tlist in types:
                if ext.upper() + ' ' in tlist:
                    count("Sp", tname, size)
                    break
        p = dirpath + '/'
        while p != root:
            folders[p][0] += 1
            folders[p][2] += size
            p = p[:p.rstrip('/').rfind('/') + 1]
for f in folders:
    p = f[:f.rstrip('/').rfind('/') + 1]
    while p != root:
        folders[p][1] += 1
        p = p[:p.rstrip('/').rfind('/') + 1]
for (page, key), (f, s) in rows.items():
    print(f"{page}\t{key}\t{f}\t{s}")
for path, (f, d, s) in folders.items():
    print(f"AllFileFold\t{path}\t{f}\t{d}\t{s}")
)PY";

// Fixed notation with zero decimals prints a size of 16383.0 as "16383", which is the text Python
// prints for its integer sum.
std::string Line(const char *page, const std::string &key, int files, double size)
{
    std::ostringstream o;
    o.precision(0);
    o << page << '\t' << key << '\t' << files << '\t' << std::fixed << size;
    return o.str();
}

// Converts local wall-clock time to epoch seconds. The oracle reads mtimes back with
// fromtimestamp, which is also local, so both sides see the same hours and dates.
int64_t LocalSeconds(int y, int m, int d, int hh, int mm)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm)).toSecsSinceEpoch();
}

} // namespace

TEST(TreeOracle, EverySummaryRowMatchesAnIndependentCount)
{
    kf::test::TempTree t;
    struct FileCase {
        const char *path;
        uint64_t size;
        int y, mo, d, hh, mi; // local modification time
    };
    // Sizes sit on the oracle's limits: 16383 and 16384 land in size buckets 0 and 1, and 1048575
    // and 1048576 land in buckets 6 and 7 and on either side of the big-file threshold. The dates
    // cover today, yesterday, last month, last year and the leap day two years back, and
    // x/.profile is a month after now.
    const FileCase files[] = {
        {"a.txt", 0, 2026, 3, 1, 0, 15},
        {"b.TXT", 16383, 2026, 2, 28, 23, 30},
        {"docs/c.doc", 16384, 2026, 2, 22, 12, 0},
        {"docs/d.log", 1048576, 2025, 12, 31, 23, 59},
        {"docs/old/e.LOG", 1048575, 2024, 2, 29, 1, 0},
        {"docs/old/README", 5, 2023, 6, 1, 13, 0},
        {".hidden", 32768, 2026, 3, 5, 10, 0},
        {"cache/mozilla/entry1", 100, 2026, 1, 31, 7, 45},
        {"cache/mozilla/sub/entry2.bin", 104857600, 2025, 11, 30, 18, 0},
        {"ro.txt", 7, 2026, 2, 1, 12, 0},
        {"x/y/z/deep.tar.gz", 65536, 2026, 3, 1, 9, 59},
        {"x/.profile", 10, 2026, 4, 2, 12, 0},
        {"owned.dat", 3, 2026, 3, 1, 10, 0},
    };
    for (const FileCase &f : files) {
        t.File(f.path, f.size);
        const int64_t when = LocalSeconds(f.y, f.mo, f.d, f.hh, f.mi);
        t.Times(f.path, when, when);
    }
    // The oracle gives empty folders an AllFileFold row with zero files and zero size, and empty2
    // adds one to the folder count of x/.
    t.Dir("empty");
    t.Dir("x/empty2");
    chmod(t.Path("ro.txt").c_str(), 0444);
    // The oracle counts a FIFO under System Files. With size 0 and no extension, it also counts as
    // Zero Size Files and Files without Extension.
    ASSERT_EQ(mkfifo(t.Path("docs/pipe").c_str(), 0644), 0);
    // The oracle uses lstat, so the link counts as a file of its own size rather than as a.txt
    // again.
    t.Symlink("link.txt", "a.txt");
    const bool root = geteuid() == 0;
    // Only root may chown. Uid 54321 has no passwd entry, so the oracle prints the number instead
    // of a name.
    if (root) {
        ASSERT_EQ(lchown(t.Path("owned.dat").c_str(), 54321, 54321), 0); // a uid without an account
    }

    TKestrafold engine;
    engine.Analyze(t.Root());
    TStatsSettings s;
    // This must equal the now argument given to the oracle below, or every date and old-file row
    // would differ.
    s.dNow = Day(2026, 3, 1, 10);
    // This is the oracle's own 1048576 limit: docs/d.log counts, and docs/old/e.LOG, one byte
    // smaller, does not.
    s.cBigFileBytes = 1048576;
    s.SetOldFiles(QStringLiteral("Modified"), QStringLiteral("30"), QStringLiteral("Days"));
    // This matches the oracle's cache argument, so entry1 and sub/entry2.bin both count as
    // Internet Temporary Files.
    s.sInetCachePaths = {t.Root() + "cache/mozilla/"};
    // .TXT is listed under both Docs and Text. The oracle stops at the first match, so agreement
    // needs each .txt file counted under Docs only.
    s.custTypes = {{QStringLiteral("Docs"), QStringLiteral("*.TXT *.DOC ")},
                   {QStringLiteral("Logs"), QStringLiteral("*.LOG ")},
                   {QStringLiteral("Text"), QStringLiteral("*.TXT ")}};
    const TSummaryScope scope = AnalysisScope(engine);

    // A multiset, so a row produced twice must also appear twice on the oracle's side.
    std::multiset<std::string> ours;
    int drillChecks = 0;
    // Each row's drill-down must list exactly as many files as the row reports. The counter is
    // checked below to show that many rows were reached.
    auto drill = [&](const std::string &what, const TFileList &list, int files) {
        EXPECT_EQ(static_cast<int>(list.size()), files) << "drill-down of " << what;
        ++drillChecks;
    };
    for (const TExtInfo &r : FillExtInfo(scope, kGo)) {
        // The oracle keys extensions in upper case, so the .txt and .TXT files must already share
        // one row here for the file counts to match.
        std::string key = r.Ext;
        for (char &c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ours.insert(Line("FileTypes", key, r.Files, r.Size));
        drill("ext " + r.Ext, DrillDown(scope, r, 1, s, kGo).files, r.Files);
    }
    for (const TAttrInfo &r : FillAttrInfo(scope, kGo)) {
        ours.insert(Line("Attribute", r.Attr.toStdString(), r.Files, r.Size));
        drill(r.Attr.toStdString(), DrillDown(scope, r, 1, s, kGo).files, r.Files);
    }
    for (const TSizeInfo &r : FillSizeInfo(scope, kGo)) {
        // SrNo is the oracle's bucket index, which is the first bound the size is below. For
        // example, 104857600 is not below bounds[9], so it lands in bucket 10.
        ours.insert(Line("Size", std::to_string(r.SrNo), r.Files, r.Size));
        drill(r.SizeRange.toStdString(), DrillDown(scope, r, 1, s, kGo).files, r.Files);
    }
    // SrNo indexes the oracle's rule list, and one file may hold several rules. For example,
    // a.txt, modified today, counts in rows 0, 2, 3, 4, 6, 7 and 8.
    for (const TDateInfo &r : FillDateInfo(scope, 1, s, kGo)) {
        ours.insert(Line("Date", std::to_string(r.SrNo), r.Files, r.Size));
        drill(r.DateRange.toStdString(), DrillDown(scope, r, 1, s, kGo).files, r.Files);
    }
    // Hours shift down by one, with midnight wrapping to 23, so b.TXT at 23:30 lands in row 22.
    for (const TTimeInfo &r : FillTimeInfo(scope, 1, kGo)) {
        ours.insert(Line("Time", std::to_string(r.SrNo), r.Files, r.Size));
        drill(r.TimeRange.toStdString(), DrillDown(scope, r, 1, s, kGo).files, r.Files);
    }
    for (const TOwnerInfo &r : FillOwnerInfo(scope, kGo)) {
        ours.insert(Line("Owner", r.sOwner.toStdString(), r.Files, r.Size));
        drill(r.sOwner.toStdString(), DrillDown(scope, r, 1, s, kGo).files, r.Files);
    }
    for (const TSpInfo &r : FillSpInfo(scope, s, kGo)) {
        ours.insert(Line("Sp", r.sType.toStdString(), r.Files, r.Size));
        drill(r.sType.toStdString(), DrillDown(scope, r, 1, s, kGo).files, r.Files);
    }
    // Folder rows count every file and folder below, and the root has no row. For example, docs/
    // shows 5 files (the pipe included), 1 folder and 2113540 bytes.
    for (const TAllFoldInfo &r : FillAllFoldInfo(scope, 0, kGo)) {
        std::ostringstream o;
        o << "AllFileFold\t" << r.sPath << '\t' << r.Files << '\t' << r.Folders << '\t' << std::fixed
          << std::setprecision(0) << r.Size;
        ours.insert(o.str());
        drill(r.sPath, DrillDown(scope, r, 1, s, kGo).files, r.Files);
    }

    // The script goes in a second tree because the oracle walks t.Root() and would count a script
    // written there.
    kf::test::TempTree scratch;
    const std::string script = scratch.Path("oracle.py");
    // The unnamed stream closes at the end of this statement, so the script is complete before
    // python3 runs.
    std::ofstream(script) << kOracle;
    // The arguments are the scanned root, the same now as s.dNow and the same prefix as
    // sInetCachePaths.
    const std::string out = kf::test::Shell("python3 " + script + " '" + t.Root() +
                                            "' 2026-03-01T10:00:00 '" + t.Root() + "cache/mozilla/'");
    std::multiset<std::string> theirs;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        theirs.insert(line);
    ASSERT_FALSE(theirs.empty()) << "python3 printed nothing";
    EXPECT_EQ(ours, theirs);
    EXPECT_GT(drillChecks, 40);
    if (root) {
        // owned.dat, at 3 bytes, is the only file with that uid.
        EXPECT_EQ(theirs.count(Line("Owner", "54321", 1, 3)), 1u);
    }
    // Every page has rows where this tree says so (the oracle could otherwise agree on nothing).
    for (const char *page : {"Attribute\tSystem Files", "Attribute\tReadonly Files",
                             "Attribute\tHidden Files", "Date\t1\t", "Date\t5\t", "Date\t10\t", "Time\t23\t",
                             "Sp\tInternet Temporary Files", "Sp\tDocs", "Sp\tLogs", "Size\t16\t"}) {
        bool seen = false;
        for (const std::string &line : ours)
            seen = seen || line.rfind(page, 0) == 0;
        // Each listed prefix must appear except Size row 16, which needs a file of at least
        // 536870912000 bytes.
        EXPECT_EQ(seen, std::string(page) != "Size\t16\t") << page;
    }
}

TEST(TreeOracle, SubfolderScopeCountsOnlyWhatIsBelow)
{
    kf::test::TempTree t;
    t.File("top.txt", 5);
    t.File("sub/a.TXT", 10);
    t.File("sub/deeper/b.txt", 20);
    t.File("sub/deeper/c", 1);
    TKestrafold engine;
    engine.Analyze(t.Root());
    TFoldInfo *sub = FindFolder(engine, "sub");
    ASSERT_NE(sub, nullptr);
    const TSummaryScope scope = FolderScope(engine, sub);
    const auto ext = FillExtInfo(scope, kGo);
    // a.TXT and b.txt share the .txt row, and c has the empty extension. top.txt lies outside the
    // scope.
    ASSERT_EQ(ext.size(), 2u);
    std::set<std::string> exts{ext[0].Ext, ext[1].Ext};
    EXPECT_EQ(exts, (std::set<std::string>{".txt", ""}));
    const auto folders = FillAllFoldInfo(scope, 0, kGo);
    ASSERT_EQ(folders.size(), 1u);
    // Only sub/deeper/ gets a row, because the scope's own folder is left out just as the root is.
    EXPECT_EQ(folders[0].sPath, t.Root() + "sub/deeper/");
    EXPECT_EQ(folders[0].Files, 2);
    int files = 0;
    for (const TSizeInfo &r : FillSizeInfo(scope, kGo))
        files += r.Files;
    // Each file falls in exactly one size bucket, so the counts add up to the three files below
    // sub.
    EXPECT_EQ(files, 3);
}
