#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "support/TempTree.h"
#include "support/TreeDump.h"

using namespace kf;
using kf::test::CheckInvariants;
using kf::test::DumpTree;
using kf::test::RemoveTree;
using kf::test::TempTree;

namespace {

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override { Options().registry = TReginfo{}; }
    void TearDown() override { Options().registry = TReginfo{}; }
};

// Every record of the tree by its full name.
std::map<std::string, TFoldInfo *> Records(TKestrafold &e)
{
    std::map<std::string, TFoldInfo *> out;
    std::function<void(TFoldInfo::List &)> walk = [&](TFoldInfo::List &list) {
        for (TFoldInfo *r : list) {
            out[e.FullName(r)] = r;
            if (r->isFolder())
                walk(*r->SubList());
        }
    };
    walk(e.FoldList);
    return out;
}

// The dump with its lines sorted: the same tree whatever the order of the lists. A folder
// record keeps its own dates through an update while adding and removing entries moves the
// folder's times on disk, so folder dates are left out.
std::string SortedDump(const TKestrafold &e)
{
    std::istringstream in(DumpTree(e));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, '|');)
            fields.push_back(f);
        if (fields.size() > 7 && fields[1] == "D")
            fields[6] = fields[7] = "-";
        std::string joined;
        for (const auto &f : fields)
            joined += (joined.empty() ? "" : "|") + f;
        lines.push_back(joined);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

std::string FreshDump(const std::string &root)
{
    TKestrafold fresh;
    fresh.Analyze(root);
    return SortedDump(fresh);
}

void Grow(const TempTree &t, const std::string &rel, off_t size)
{
    // Written, not truncated: the file takes the blocks of its new size.
    t.File(rel, static_cast<uint64_t>(size));
}

} // namespace

TEST_F(UpdateTest, EqualsAFreshScanAndKeepsSurvivingRecords)
{
    TempTree t;
    t.File("grow.bin", 10);
    t.File("same.txt", 3);
    t.File("gone.txt", 7);
    t.File("keep/b.txt", 1);
    t.File("keep/sub/c.txt", 2);
    t.File("keep/sub/gone.log", 2);
    t.File("gone/x.txt", 1);
    t.File("gone/deeper/y.txt", 1);
    t.File("flip", 1); // a file that becomes a folder
    t.Dir("flop");     // a folder that becomes a file
    t.Dir("empty");
    Options().registry.sExFiles = "*.bak|";
    TKestrafold e;
    e.Analyze(t.Root());
    const auto before = Records(e);
    const std::vector<const TFoldInfo *> oldTop(e.FoldList.begin(), e.FoldList.end());
    TFoldInfo *goneFile = before.at(t.Path("gone.txt"));
    TFoldInfo *goneDeep = before.at(t.Path("gone/deeper/y.txt"));
    // The folder tree computed totals; the update must have them computed again.
    TFoldInfo *keep = before.at(t.Path("keep/"));
    keep->bRead = true;
    keep->cSize = 3;
    keep->SetcFiles(2);
    keep->SetcFolders(1);

    Grow(t, "grow.bin", 5000);
    ASSERT_EQ(unlink(t.Path("gone.txt").c_str()), 0);
    ASSERT_EQ(unlink(t.Path("keep/sub/gone.log").c_str()), 0);
    RemoveTree(t.Path("gone"));
    ASSERT_EQ(unlink(t.Path("flip").c_str()), 0);
    t.File("flip/inside.txt", 4);
    ASSERT_EQ(rmdir(t.Path("flop").c_str()), 0);
    t.File("flop", 9);
    t.File("new.txt", 100);
    t.File("keep/new.log", 200);
    t.File("keep/sub/new.dat", 300);
    t.File("newdir/x/y.txt", 400);
    t.Dir("newdir/empty");
    t.File("empty/now.txt", 1);
    t.File("excluded.bak", 1); // ExFiles: not brought in

    EXPECT_TRUE(e.Update());
    EXPECT_EQ(CheckInvariants(e), "");
    EXPECT_EQ(SortedDump(e), FreshDump(t.Root()));

    // Entries that still exist kept their records.
    const auto after = Records(e);
    for (const char *rel :
         {"grow.bin", "same.txt", "keep/", "keep/b.txt", "keep/sub/", "keep/sub/c.txt", "empty/"})
        EXPECT_EQ(after.at(t.Path(rel)), before.at(t.Path(rel))) << rel;
    EXPECT_EQ(after.count(t.Path("gone.txt")), 0u);
    EXPECT_EQ(after.count(t.Path("gone/")), 0u);
    EXPECT_NE(after.at(t.Path("flip/")), before.at(t.Path("flip")));
    EXPECT_TRUE(after.at(t.Path("flop"))->cSize == 9);
    // Dropped records are out of the tree but still readable by whoever held them.
    EXPECT_EQ(goneFile->sName(), "gone.txt");
    EXPECT_EQ(goneDeep->sName(), "y.txt");

    const TFoldInfo *grown = after.at(t.Path("grow.bin"));
    EXPECT_EQ(grown->cSize, 5000);
    struct stat st {};
    ASSERT_EQ(lstat(t.Path("grow.bin").c_str(), &st), 0);
    EXPECT_EQ(grown->cASize(), static_cast<double>(st.st_blocks) * 512); // what the file system allocated
    EXPECT_GE(grown->cASize(), 5000);

    EXPECT_FALSE(keep->bRead);
    EXPECT_EQ(keep->cFiles(), 2u); // b.txt and new.log, directly in it
    EXPECT_EQ(keep->cSize, 0);

    // Survivors keep their order; new entries come after them.
    std::vector<const TFoldInfo *> expected;
    for (const TFoldInfo *r : oldTop)
        if (std::find(e.FoldList.begin(), e.FoldList.end(), r) != e.FoldList.end())
            expected.push_back(r);
    ASSERT_EQ(expected.size(), 4u); // grow.bin, same.txt, keep, empty
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), e.FoldList.begin()));
}

TEST_F(UpdateTest, ExclusionsAreWholeEntries)
{
    TempTree t;
    t.File("a.txt", 1);
    TKestrafold e;
    e.Analyze(t.Root());
    t.File("data/new.txt", 1);
    t.File("home/u/data/old.txt", 1);
    t.File("skip/z.txt", 1);
    // "data/" is the end of an excluded entry, not an entry: it is brought in.
    Options().registry.sExPaths = QString::fromStdString(t.Root() + "home/u/data/|" + t.Root() + "skip/|");
    e.TakeSettings(); // as whoever starts an update does
    e.Update();
    const auto recs = Records(e);
    EXPECT_EQ(recs.count(t.Path("data/new.txt")), 1u);
    EXPECT_EQ(recs.count(t.Path("home/u/")), 1u);
    EXPECT_EQ(recs.count(t.Path("home/u/data/")), 0u);
    EXPECT_EQ(recs.count(t.Path("skip/")), 0u);
    EXPECT_EQ(CheckInvariants(e), "");
}

TEST_F(UpdateTest, ExcludedBeforeStaysOut_ScannedBeforeStays)
{
    TempTree t;
    t.File("old.bak", 1);
    t.File("keep.tmp", 1);
    Options().registry.sExFiles = "*.bak|";
    TKestrafold e;
    e.Analyze(t.Root());
    // A mask added since: what was scanned stays, what is new is left out.
    Options().registry.sExFiles = "*.bak|*.tmp|";
    e.LoadFilters();
    t.File("new.tmp", 1);
    t.File("new.txt", 1);
    e.Update();
    const auto recs = Records(e);
    EXPECT_EQ(recs.count(t.Path("old.bak")), 0u);
    EXPECT_EQ(recs.count(t.Path("keep.tmp")), 1u);
    EXPECT_EQ(recs.count(t.Path("new.tmp")), 0u);
    EXPECT_EQ(recs.count(t.Path("new.txt")), 1u);
}

TEST_F(UpdateTest, RescanAndUpdateListInTurn)
{
    TempTree t;
    t.File("a.txt", 1);
    t.File("gone.txt", 1);
    t.File("dir/b.txt", 1);
    TKestrafold e;
    e.Analyze(t.Root());
    ASSERT_EQ(unlink(t.Path("gone.txt").c_str()), 0);
    t.File("top-new.txt", 1);
    t.File("dir/new.txt", 1);
    // Rescan refreshes and drops at its level and brings kept folders fully up to date...
    e.Rescan(e.FoldList);
    auto recs = Records(e);
    EXPECT_EQ(recs.count(t.Path("gone.txt")), 0u);
    EXPECT_EQ(recs.count(t.Path("top-new.txt")), 0u);
    EXPECT_EQ(recs.count(t.Path("dir/new.txt")), 1u);
    // ...and UpdateList adds what is new at the top.
    e.UpdateList(e.FoldList, e.sDrive, nullptr);
    e.RebuildExtList();
    EXPECT_EQ(SortedDump(e), FreshDump(t.Root()));
}

TEST_F(UpdateTest, VanishedRootEmptiesTheAnalysis)
{
    auto t = std::make_unique<TempTree>();
    t->File("a/b.txt", 1);
    TKestrafold e;
    e.Analyze(t->Root());
    const std::string root = t->Root();
    t.reset();
    e.sDrive = root;
    e.Update();
    EXPECT_TRUE(e.FoldList.empty());
    EXPECT_TRUE(e.ExtList.empty());
}

TEST_F(UpdateTest, NothingToUpdateWithoutAnAnalysedPath)
{
    TKestrafold idle; // an empty path must not become "/"
    EXPECT_FALSE(idle.Update());
    idle.bCustScan = true;
    EXPECT_FALSE(idle.Update());
    idle.sDrive = "relative/";
    EXPECT_FALSE(idle.Update());
    EXPECT_TRUE(idle.FoldList.empty());
}

TEST_F(UpdateTest, StopBeforeStartChangesNothing)
{
    TempTree t;
    t.File("a.txt", 1);
    t.File("d/b.txt", 1);
    TKestrafold e;
    e.Analyze(t.Root());
    const std::string dump = DumpTree(e);
    t.File("new.txt", 1);
    ASSERT_EQ(unlink(t.Path("a.txt").c_str()), 0);
    e.Terminated = true;
    e.Update();
    EXPECT_EQ(DumpTree(e), dump);
}

TEST_F(UpdateTest, StopMidUpdateLeavesAConsistentTree)
{
    TempTree t;
    const int folders = 300, files = 20;
    for (int d = 0; d < folders; ++d)
        for (int f = 0; f < files; ++f)
            t.File("d" + std::to_string(d / 20) + "/e" + std::to_string(d) + "/f" + std::to_string(f) +
                       ".txt",
                   f);
    TKestrafold e;
    e.iThreads = 2;
    e.Analyze(t.Root());
    std::set<const TFoldInfo *> old;
    for (const auto &[path, rec] : Records(e))
        old.insert(rec);
    // Every other file goes, every folder gains one.
    for (int d = 0; d < folders; ++d) {
        const std::string dir = "d" + std::to_string(d / 20) + "/e" + std::to_string(d) + "/";
        for (int f = 0; f < files; f += 2)
            ASSERT_EQ(unlink(t.Path(dir + "f" + std::to_string(f) + ".txt").c_str()), 0);
        t.File(dir + "new.log", 1);
    }
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done && e.Progress().cFolders.load() < 40)
            std::this_thread::yield();
        e.Terminated = true;
    });
    e.Update();
    done = true;
    stopper.join();
    EXPECT_EQ(CheckInvariants(e), "");
    // Each folder is either untouched or fully up to date, never half done.
    int updated = 0;
    for (const auto &[path, rec] : Records(e)) {
        if (!rec->isFolder() || rec->PFoldInfo == nullptr)
            continue;
        const size_t n = rec->SubList()->size();
        EXPECT_TRUE(n == static_cast<size_t>(files) || n == static_cast<size_t>(files / 2 + 1))
            << path << " " << n;
        updated += n != static_cast<size_t>(files);
        for (const TFoldInfo *child : *rec->SubList())
            if (child->sName() != "new.log") {
                EXPECT_TRUE(old.count(child)) << e.FullName(child);
            }
    }
    std::cout << "stopped after " << updated << " of " << folders << " folders\n";
    // A second, whole update finishes the job.
    e.Terminated = false;
    e.Update();
    EXPECT_EQ(SortedDump(e), FreshDump(t.Root()));
}

TEST_F(UpdateTest, LoadedAnalysisIsUpdatedAtItsPath)
{
    TempTree t, store;
    t.File("a.txt", 10);
    t.File("gone/b.txt", 1);
    std::string error;
    {
        TKestrafold scanned;
        scanned.Analyze(t.Root());
        ASSERT_TRUE(scanned.SaveToFile(store.Path("x.mxf"), error)) << error;
    }
    TKestrafold e;
    std::string message;
    ASSERT_EQ(e.LoadFromFile(store.Path("x.mxf"), message), TLoadResult::Loaded) << message;
    TFoldInfo *a = Records(e).at(t.Path("a.txt"));
    Grow(t, "a.txt", 5000);
    RemoveTree(t.Path("gone"));
    t.File("new/c.txt", 3);
    EXPECT_TRUE(e.Update());
    EXPECT_EQ(CheckInvariants(e), "");
    EXPECT_EQ(Records(e).at(t.Path("a.txt")), a);
    EXPECT_EQ(a->cSize, 5000);
    EXPECT_EQ(SortedDump(e), FreshDump(t.Root()));
}
