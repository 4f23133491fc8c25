// Sizes checked against the file system's own word: Python's os.lstat over the tree (each file
// once by device and inode, or once per path), du, and the tree order for which path of a
// hard-linked file counts.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

#include "CliRun.h"
#include "common/TOptions.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "stats/Summaries.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;
using kf::test::Shell;
using kf::test::TempTree;

namespace {

// Passed to FillAttrInfo as its flag argument. It is const, so it stays false for the whole run.
const std::atomic<bool> kGo{false};

// Sums over the non-folders below a root, as the file system reports them.
const char *const kOracle = R"PY(
import os, sys
root = sys.argv[1]
seen = set()
unique_size = unique_disk = path_size = path_disk = paths = linked = 0
for top, dirs, files in os.walk(root, followlinks=False):
    for name in files + [d for d in dirs if os.path.islink(os.path.join(top, d))]:
        st = os.lstat(os.path.join(top, name))
        paths += 1
        path_size += st.st_size
        path_disk += st.st_blocks * 512
        if st.st_nlink > 1:
            linked += 1
        key = (st.st_dev, st.st_ino)
        if key in seen:
            continue
        seen.add(key)
        unique_size += st.st_size
        unique_disk += st.st_blocks * 512
print(unique_size, unique_disk, path_size, path_disk, paths, linked)
)PY";

// The fields come in the order the Python script prints them. The unique sums count each (device,
// inode) once, and the path sums count every path. Disk figures are st_blocks * 512. They are
// doubles so they compare directly with what SummaryBytes and DuFilesOnly return.
struct Oracle {
    double uniqueSize = 0, uniqueDisk = 0, pathSize = 0, pathDisk = 0;
    uint64_t paths = 0, linked = 0;
};

// Writes the script into a scratch tree, runs python3 with the root as its argument, and reads the
// six printed numbers. If nothing is printed, the fields stay zero, which the first test catches
// with its paths > 0 check.
Oracle AskPython(const std::string &root) {
    TempTree scratch;
    std::ofstream(scratch.Path("oracle.py")) << kOracle;
    std::istringstream in(Shell("python3 '" + scratch.Path("oracle.py") + "' '" + root + "'"));
    Oracle o;
    in >> o.uniqueSize >> o.uniqueDisk >> o.pathSize >> o.pathDisk >> o.paths >> o.linked;
    return o;
}

// An empty shell output maps to -1 rather than reaching std::stod, which throws on an empty
// string. A failed command then yields a value no real size equals.
double Number(const std::string &text) {
    return text.empty() ? -1 : std::stod(text);
}

// du's total less the folders' own share, which the analysis does not count.
double DuFilesOnly(const std::string &root, bool apparent) {
    // du counts each inode once. -b gives apparent bytes and -B1 gives bytes on disk; cut keeps
    // only the number before the tab.
    const std::string du =
        Shell(std::string("du -s ") + (apparent ? "-b" : "-B1") + " '" + root + "' | cut -f1");
    // Sums the folders' own sizes, the root included. With apparent sizes that is %s bytes;
    // otherwise it is %b, counted in 512-byte blocks.
    const std::string dirs = Shell("find '" + root + "' -type d -printf '" + (apparent ? "%s" : "%b") +
                                   "\\n' | awk '{s+=$1} END {printf \"%d\", s}'");
    // Blocks are turned into bytes here. For example, three folders of 8 blocks each take 24 * 512
    // = 12288 off du's total.
    return Number(du) - Number(dirs) * (apparent ? 1 : 512);
}

// The value of a summary line such as "Size:               123 bytes".
double SummaryBytes(const std::string &out, const std::string &label) {
    // The label is looked for right after a newline, so a label on the very first line of the
    // output is not found. "Size:" does not match "Size on disk:", because the colon follows
    // "Size" directly.
    const size_t at = out.find("\n" + label);
    if (at == std::string::npos)
        return -1;
    // The text after the label, such as "   123 bytes", is read with >>, which skips the spaces
    // and stops at the space after 123.
    std::istringstream in(out.substr(at + 1 + label.size()));
    double v = -1;
    in >> v;
    return v;
}

// A hard link made with link(2). A failing ASSERT here returns only from this helper, so the
// calling test goes on.
void Link(const std::string &from, const std::string &to) {
    ASSERT_EQ(link(from.c_str(), to.c_str()), 0) << from << " -> " << to;
}

// Sparse and fully written files, a file with three paths across folders, a pair in two
// folders, a link whose other path is outside the tree, and a symbolic link.
void MakeTree(const TempTree &t, const TempTree &outside) {
    t.File("full/written.bin", 100000);
    // 64u << 20 is 67108864 bytes, sparse.
    t.Sparse("full/sparse.img", 64u << 20);
    {
        // Mostly hole, one block of data in the middle.
        std::ofstream f(t.Path("full/mostly-hole.img"), std::ios::binary);
        // Seeks to 5 MiB (5242880) and writes 4096 bytes. The byte written at 10 MiB - 1 then
        // makes the size 10485760, while only the written parts take blocks.
        f.seekp(5 << 20);
        f << std::string(4096, 'd');
        f.seekp((10 << 20) - 1);
        f << 'e';
    }
    t.File("a/orig.dat", 20000);
    // orig.dat ends up with three paths: two in a and one in b/deep, so its link count is 3.
    Link(t.Path("a/orig.dat"), t.Path("a/same-folder.dat"));
    t.Dir("b/deep");
    Link(t.Path("a/orig.dat"), t.Path("b/deep/across.dat"));
    t.File("b/pair1", 5000);
    t.Dir("c");
    // pair1 and c/pair2 share one inode with a link count of 2.
    Link(t.Path("b/pair1"), t.Path("c/pair2"));
    outside.File("ext.bin", 30000);
    t.Dir("in");
    // ext.bin keeps a path outside the tree. Inside the tree the file has a link count of 2 but
    // only one path, so that path is never a duplicate.
    Link(outside.Path("ext.bin"), t.Path("in/ext-link.bin"));
    // The oracle counts the symbolic link itself through lstat, not the file it points to.
    t.Symlink("in/sym", "../a/orig.dat");
}

class SizesTest : public ::testing::Test {
protected:
    // Each test starts with a default TReginfo as the registry option, whatever an earlier test
    // set.
    void SetUp() override { Options().registry = TReginfo{}; }
};

// Paths of the records that add nothing to totals, by full name.
std::set<std::string> Dups(const TKestrafold &e) {
    std::set<std::string> out;
    // A std::function lets the lambda call itself for sub-lists. Only non-folder records with
    // bLinkDup set are collected.
    std::function<void(const TFoldInfo::List &)> walk = [&](const TFoldInfo::List &list) {
        for (const TFoldInfo *r : list) {
            if (r->isFolder())
                walk(*r->SubList());
            else if (r->bLinkDup)
                out.insert(e.FullName(r));
        }
    };
    walk(e.FoldList);
    return out;
}

// The paths that must count: the first of each file in depth-first list order, found by lstat.
std::set<std::string> ExpectedDups(const TKestrafold &e) {
    // Walks the same list order as the analysis. Only files whose link count is above 1 enter
    // seen. The first path of each (dev, ino) counts; every later one goes into the result. For
    // example, if a/orig.dat comes first, a/same-folder.dat and b/deep/across.dat are the
    // duplicates.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::set<std::string> out;
    std::function<void(const TFoldInfo::List &)> walk = [&](const TFoldInfo::List &list) {
        for (const TFoldInfo *r : list) {
            if (r->isFolder()) {
                walk(*r->SubList());
                continue;
            }
            struct stat st {};
            // If lstat fails, st stays zeroed with a link count of 0, so the path is not added.
            EXPECT_EQ(lstat(e.FullName(r).c_str(), &st), 0);
            if (st.st_nlink > 1 && !seen.insert({st.st_dev, st.st_ino}).second)
                out.insert(e.FullName(r));
        }
    };
    walk(e.FoldList);
    return out;
}

} // namespace

TEST_F(SizesTest, TotalsAgreeWithLstatAndDu) {
    TempTree t, outside;
    MakeTree(t, outside);
    const Oracle o = AskPython(t.Root());
    ASSERT_GT(o.paths, 0u) << "python3 printed nothing";
    // Holes make the unique disk total smaller than the unique size. This checks that the file
    // system kept the sparse files sparse.
    ASSERT_LT(o.uniqueDisk, o.uniqueSize) << "the sparse files should take less than their size";
    // du also counts each inode once, so it checks the Python figures themselves before the
    // program is compared with them.
    EXPECT_EQ(o.uniqueSize, DuFilesOnly(t.Root(), true));
    EXPECT_EQ(o.uniqueDisk, DuFilesOnly(t.Root(), false));

    // The default run and a one-thread run expect the unique sums; --count-links expects the
    // per-path sums.
    const struct {
        std::vector<std::string> extra;
        double size, disk;
    } cases[] = {
        {{}, o.uniqueSize, o.uniqueDisk},
        {{"--threads", "1"}, o.uniqueSize, o.uniqueDisk},
        {{"--count-links"}, o.pathSize, o.pathDisk},
    };
    for (const auto &c : cases) {
        // --unit B makes the summary print exact byte counts for SummaryBytes to read.
        cli::Args args{"scan", t.Root(), "--unit", "B"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun r = RunCli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(SummaryBytes(r.out, "Size:"), c.size) << r.out;
        EXPECT_EQ(SummaryBytes(r.out, "Size on disk:"), c.disk) << r.out;
        // The file count is every path in all three cases, even when sizes count links once.
        EXPECT_EQ(SummaryBytes(r.out, "Files:"), static_cast<double>(o.paths)) << r.out;
        // A "Hard links:" line is expected only when links are counted once.
        const bool once = c.extra.empty() || c.extra[0] != "--count-links";
        EXPECT_EQ(r.out.find("Hard links:") != std::string::npos, once) << r.out;
    }
}

TEST_F(SizesTest, TheFirstPathInTreeOrderCountsWhateverTheThreads) {
    TempTree t, outside;
    MakeTree(t, outside);
    // More paths of the pair, in folders that different threads are likely to read.
    for (int i = 0; i < 6; ++i) {
        const std::string folder = "d" + std::to_string(i);
        t.Dir(folder);
        Link(t.Path("b/pair1"), t.Path(folder + "/p"));
    }
    std::set<std::string> first;
    for (unsigned threads : {1u, 2u, 8u}) {
        TKestrafold e;
        e.iThreads = threads;
        e.Analyze(t.Root());
        const std::set<std::string> dups = Dups(e);
        EXPECT_EQ(dups, ExpectedDups(e)) << threads << " threads";
        // 9 duplicates: orig.dat's 3 paths give 2 and the pair's 8 give 7. ext-link.bin has one
        // path in the tree and gives none.
        EXPECT_EQ(dups.size(), 2u + 7u) << threads << " threads"; // orig: 3 paths, pair: 8 paths
        // The one-thread run sets the reference, and the 2- and 8-thread runs must match it.
        if (first.empty())
            first = dups;
        EXPECT_EQ(dups, first) << threads << " threads";
        // Folder totals, extension rows and the attribute summary agree with the file system.
        const Oracle o = AskPython(t.Root());
        // ReadSize sums the top-level list. cFoldSize is compared with the unique size and cASize
        // with the unique disk use.
        const TFolderInfo totals = ReadSize(e.FoldList);
        EXPECT_EQ(totals.cFoldSize, o.uniqueSize);
        EXPECT_EQ(totals.cASize, o.uniqueDisk);
        double rowSize = 0;
        for (const auto &row : e.ExtList)
            rowSize += row->Size;
        EXPECT_EQ(rowSize, o.uniqueSize);
        uint64_t linkRow = 0;
        // The "Hard Links" row counts paths whose link count is above 1: 3 for orig.dat, 8 for the
        // pair and 1 for ext-link.bin, making 12, the same as the oracle's linked.
        for (const TAttrInfo &row : FillAttrInfo(AnalysisScope(e), kGo))
            if (row.Attr == QLatin1String("Hard Links"))
                linkRow = static_cast<uint64_t>(row.Files);
        EXPECT_EQ(linkRow, o.linked);
    }
}

TEST_F(SizesTest, SavedAndUpdatedAnalysesKeepCountingOnce) {
    TempTree t, outside, store;
    MakeTree(t, outside);
    const std::string file = store.Path("tree.mxf");
    ASSERT_EQ(RunCli({"scan", t.Root(), "--save", file}).code, 0);

    // Loaded: the same paths count.
    TKestrafold scanned;
    // A fresh in-process analysis of the unchanged tree is the reference for the loaded file.
    scanned.Analyze(t.Root());
    TKestrafold loaded;
    std::string message;
    ASSERT_EQ(loaded.LoadFromFile(file, message), TLoadResult::Loaded) << message;
    EXPECT_EQ(Dups(loaded), Dups(scanned));
    EXPECT_EQ(ReadSize(loaded.FoldList).cFoldSize, ReadSize(scanned.FoldList).cFoldSize);

    // A file saved before links were recorded counts every path, as it did.
    const std::string old = store.Path("old.mxf");
    // Strips the Dev and Ino attributes from the archive's tree.xml and zips the result as
    // old.mxf, holding old.xml.
    Shell("cd '" + store.Root() +
          "' && unzip -p tree.mxf tree.xml | sed -E 's/ Dev=\"[0-9]+\" Ino=\"[0-9]+\"//' > old.xml"
          " && zip -q old.mxf old.xml && rm old.xml");
    TKestrafold older;
    ASSERT_EQ(older.LoadFromFile(old, message), TLoadResult::Loaded) << message;
    // Without device and inode, no record can be matched as a duplicate, so the total equals the
    // Python per-path size.
    EXPECT_TRUE(Dups(older).empty());
    EXPECT_EQ(ReadSize(older.FoldList).cFoldSize, AskPython(t.Root()).pathSize);

    // The path that counted is deleted: another path of the file counts after the update.
    const std::set<std::string> dups = Dups(loaded);
    std::string counted;
    // Of orig.dat's three paths, the one not marked as a duplicate is the one that counted.
    for (const char *p : {"a/orig.dat", "a/same-folder.dat", "b/deep/across.dat"})
        if (!dups.count(t.Path(p)))
            counted = t.Path(p);
    ASSERT_FALSE(counted.empty());
    // Deleting it leaves two paths of orig.dat. Update must then pick one of them to count.
    ASSERT_EQ(unlink(counted.c_str()), 0);
    loaded.Terminated = false;
    ASSERT_TRUE(loaded.Update());
    // ExpectedDups runs lstat again on the updated list, so the remaining first path in list order
    // must be the counting one.
    EXPECT_EQ(Dups(loaded), ExpectedDups(loaded));
    const Oracle now = AskPython(t.Root());
    const TFolderInfo totals = ReadSize(loaded.FoldList);
    EXPECT_EQ(totals.cFoldSize, now.uniqueSize);
    EXPECT_EQ(totals.cASize, now.uniqueDisk);
}

// A tmpfs mounted inside the tree, where the test may mount one.
class TmpfsMount {
public:
    // mount(2) needs privilege. Failure is kept in mMounted instead of being thrown, and the tests
    // skip on it.
    explicit TmpfsMount(const std::string &at) : mAt(at) {
        mMounted = mount("kftest", at.c_str(), "tmpfs", 0, "size=8m") == 0;
    }
    ~TmpfsMount() {
        // Unmounts only what this object mounted.
        if (mMounted)
            umount(mAt.c_str());
    }
    [[nodiscard]] bool Mounted() const { return mMounted; }

private:
    std::string mAt;
    bool mMounted = false;
};

TEST_F(SizesTest, MountPointsAreMarkedAndLeftAloneOnOneFileSystem) {
    TempTree t;
    t.File("here.bin", 10000);
    t.Dir("mnt");
    TmpfsMount mounted(t.Path("mnt"));
    if (!mounted.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs CAP_SYS_ADMIN)";
    t.File("mnt/there.bin", 50000);
    // The mount point is marked with or without one-file-system. Only the read state and whether
    // there.bin is listed change.
    for (const bool oneFs : {false, true}) {
        TKestrafold e;
        e.bOneFileSystem = oneFs;
        e.Analyze(t.Root());
        const TFoldInfo *mnt = nullptr;
        // Only the top-level list is searched, since mnt sits directly under the root.
        for (const TFoldInfo *r : e.FoldList)
            if (r->isFolder() && r->sName() == "mnt")
                mnt = r;
        ASSERT_NE(mnt, nullptr);
        const TMountInfo *info = e.MountOf(mnt);
        ASSERT_NE(info, nullptr) << "marked as a mount point either way";
        EXPECT_EQ(info->sFsType, "tmpfs");
        // 8 << 20 = 8388608, the size=8m given to mount.
        EXPECT_EQ(info->cTotal, 8 << 20);
        EXPECT_EQ(mnt->ReadState(), oneFs ? TReadState::OtherFs : TReadState::Complete);
        EXPECT_EQ(mnt->SubList()->size(), oneFs ? 0u : 1u);
    }
    // -x keeps the scan on one file system, so only here.bin's 10000 bytes count. Without it,
    // 10000 + 50000 = 60000.
    const CliRun r = RunCli({"scan", t.Root(), "-x", "--unit", "B"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(SummaryBytes(r.out, "Size:"), 10000) << r.out;
    EXPECT_NE(r.out.find("Other file systems: 1 mount point(s) listed, not entered"), std::string::npos)
        << r.out;
    const CliRun all = RunCli({"scan", t.Root(), "--unit", "B"});
    EXPECT_EQ(SummaryBytes(all.out, "Size:"), 60000) << all.out;
}

TEST_F(SizesTest, AMountRootShowsWhatTheFileSystemUses) {
    TempTree t;
    t.Dir("mnt");
    TmpfsMount mounted(t.Path("mnt"));
    if (!mounted.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs CAP_SYS_ADMIN)";
    t.File("mnt/a.bin", 40960);
    const CliRun r = RunCli({"scan", t.Path("mnt"), "--unit", "B"});
    ASSERT_EQ(r.code, 0) << r.err;
    // df -B1 reports the tmpfs use in bytes, and tail -1 drops the header line.
    const double used = Number(Shell("df -B1 --output=used '" + t.Path("mnt") + "' | tail -1"));
    EXPECT_EQ(SummaryBytes(r.out, "File system used:"), used) << r.out;
    EXPECT_NE(r.out.find("(tmpfs, mounted at the analysed folder)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Not in the analysis:"), std::string::npos) << r.out;
    // The tree root is not a mount root, so no file system use line is printed.
    const CliRun sub = RunCli({"scan", t.Root(), "--unit", "B"});
    EXPECT_EQ(sub.out.find("File system used:"), std::string::npos) << "not a mount root: " << sub.out;
    // A saved analysis is no measure of what the file system holds now.
    TempTree store;
    ASSERT_EQ(RunCli({"scan", t.Path("mnt"), "--save", store.Path("m.mxf")}).code, 0);
    // The loaded analysis must not print the file system use line either.
    const CliRun loaded = RunCli({"load", store.Path("m.mxf"), "--unit", "B"});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_EQ(loaded.out.find("File system used:"), std::string::npos) << loaded.out;
}
