// The analysis follows the disk after a delete, a move, a copy or a new folder: the adjusted
// tree equals a fresh scan of the same folder (records, totals of every folder, extension
// rows), whether or not the folders' totals had been computed before the change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "common/TOptions.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "support/TempTree.h"
#include "support/TreeDump.h"

using namespace kf;
using kf::test::RemoveTree;
using kf::test::Shell;
using kf::test::TempTree;

namespace {

// Fixture with one engine and a fixture tree that Fill rebuilds and re-analyses, so the
// table-driven tests can start each case from the same state.
class TreeRemovalTest : public ::testing::Test {
public:
    void SetUp() override {
        // Clears the global registry options so exclusion masks set elsewhere cannot filter the
        // fixture tree. TearDown clears them again.
        Options().registry = TReginfo{};
        Fill();
    }
    // A new fixture tree, analysed.
    void Fill() {
        // Each call builds a new temporary tree, so the disk changes of one case never reach the
        // next.
        mTree = std::make_unique<TempTree>();
        const TempTree &tree = *mTree;
        // Sizes are chosen so that sums stay distinct. For example, a/sub holds 7000 + 1 = 7001,
        // the figure later tests subtract from a's totals.
        tree.File("a/x.txt", 100);
        tree.File("a/y.TXT", 5000);
        tree.File("a/sub/z.dat", 7000);
        tree.File("a/sub/deep/w.txt", 1);
        tree.File("b/q.bin", 300);
        // The name is not UTF-8, and its extension belongs to no other file, so removing it takes
        // away that extension's last file.
        tree.File("b/\xff\xfe.only", 12);
        tree.File("top.txt", 10);
        // An empty folder, used as the destination of the moves below.
        tree.Dir("empty");
        // DeAnalyze drops the previous records before the new root is analysed.
        engine.DeAnalyze();
        engine.Analyze(tree.Root());
    }
    [[nodiscard]] const TempTree &t() const { return *mTree; }
    void TearDown() override { Options().registry = TReginfo{}; }

    // Depth-first search for the record whose full name is the path under the root. It tries both
    // with and without a trailing "/" because folder names can end in one. On no match it returns
    // nullptr and logs a non-fatal failure naming the path.
    TFoldInfo *Rec(const std::string &relative) {
        // Wrapped in std::function so the lambda can call itself.
        std::function<TFoldInfo *(TFoldInfo::List &)> walk = [&](TFoldInfo::List &list) -> TFoldInfo * {
            for (TFoldInfo *r : list) {
                if (engine.FullName(r) == t().Path(relative) ||
                    engine.FullName(r) == t().Path(relative) + "/")
                    return r;
                if (r->isFolder())
                    if (TFoldInfo *found = walk(*r->SubList()))
                        return found;
            }
            return nullptr;
        };
        TFoldInfo *found = walk(engine.FoldList);
        EXPECT_NE(found, nullptr) << relative;
        return found;
    }

    // Computes every folder's totals, as the views do when they show them.
    void Prime() {
        // Visits folders top-down, calling ReadTotals on each before its children. This puts the
        // engine in the "totals computed" state that the table test runs alongside the scanned
        // one.
        std::function<void(TFoldInfo::List &)> walk = [&](TFoldInfo::List &list) {
            for (TFoldInfo *r : list)
                if (r->isFolder()) {
                    ReadTotals(*r);
                    walk(*r->SubList());
                }
        };
        walk(engine.FoldList);
    }

    TKestrafold engine;
    std::unique_ptr<TempTree> mTree;
};

std::string Totals(TKestrafold &e) {
    return kf::test::DumpTotals(e);
}

// Scans with a separate engine, so the reference shares no records with the engine under test.
std::string Fresh(const std::string &root) {
    TKestrafold fresh;
    fresh.Analyze(root);
    return Totals(fresh);
}

} // namespace

// Each change is made on the disk first, then the analysis is told; the result must be what a
// new scan of the disk shows, both from scanned figures and from computed totals.
TEST_F(TreeRemovalTest, AnalysisEqualsAFreshScanAfterEachChange) {
    // A named change that edits the disk and then informs the engine through the fixture.
    struct Case {
        const char *name;
        std::function<void(TreeRemovalTest &)> change;
    };
    const Case cases[] = {
        {"delete a file",
         [](TreeRemovalTest &f) {
             TFoldInfo *rec = f.Rec("a/x.txt");
             // The disk is changed first. ASSERT ends this change if the removal fails, before the
             // engine is told.
             ASSERT_EQ(std::remove(f.t().Path("a/x.txt").c_str()), 0);
             EXPECT_EQ(f.engine.RemoveRecords({rec}).size(), 1u);
         }},
        {"delete the last file of a type and a name that is not UTF-8",
         [](TreeRemovalTest &f) {
             TFoldInfo *odd = f.Rec("b/\xff\xfe.only");
             TFoldInfo *bin = f.Rec("b/q.bin");
             ASSERT_EQ(std::remove(f.t().Path("b/\xff\xfe.only").c_str()), 0);
             ASSERT_EQ(std::remove(f.t().Path("b/q.bin").c_str()), 0);
             // Both records go in one call. They are the only files in b, and the last of the .bin
             // and .only extensions.
             EXPECT_EQ(f.engine.RemoveRecords({odd, bin}).size(), 2u);
         }},
        {"delete a folder with a file below it also chosen",
         [](TreeRemovalTest &f) {
             TFoldInfo *sub = f.Rec("a/sub");
             TFoldInfo *below = f.Rec("a/sub/deep/w.txt");
             RemoveTree(f.t().Path("a/sub"));
             // The file below the chosen folder comes first in the list, yet only the folder is
             // returned. A record inside another chosen record is not taken separately.
             const auto taken = f.engine.RemoveRecords({below, sub});
             ASSERT_EQ(taken.size(), 1u);
             EXPECT_EQ(taken.front(), sub);
         }},
        {"move a file into another folder of the analysis",
         [](TreeRemovalTest &f) {
             TFoldInfo *rec = f.Rec("a/y.TXT");
             TFoldInfo *b = f.Rec("b");
             // A rename within the analysed tree. MoveRecord must then reparent the record under b
             // with the same name.
             ASSERT_EQ(std::rename(f.t().Path("a/y.TXT").c_str(), f.t().Path("b/y.TXT").c_str()), 0);
             EXPECT_TRUE(f.engine.MoveRecord(rec, b, "y.TXT"));
             EXPECT_EQ(rec->PFoldInfo, b);
         }},
        {"move a folder to the top under a new name with another extension",
         [](TreeRemovalTest &f) {
             TFoldInfo *sub = f.Rec("a/sub");
             ASSERT_EQ(std::rename(f.t().Path("a/sub").c_str(), f.t().Path("sub (2)").c_str()), 0);
             // A null parent places the record at the top level of the analysis, under its new
             // name.
             EXPECT_TRUE(f.engine.MoveRecord(sub, nullptr, "sub (2)"));
             TFoldInfo *x = f.Rec("a/x.txt");
             // The move into "empty" also turns .txt into .dat, so both extensions' rows must
             // follow.
             ASSERT_EQ(std::rename(f.t().Path("a/x.txt").c_str(), f.t().Path("empty/x (2).dat").c_str()), 0);
             EXPECT_TRUE(f.engine.MoveRecord(x, f.Rec("empty"), "x (2).dat"));
         }},
        {"copy a folder into the analysis",
         [](TreeRemovalTest &f) {
             // cp -a copies a's whole subtree into b. AddEntry must then bring in the new entry
             // "a" and return its record.
             Shell("cp -a '" + f.t().Path("a") + "' '" + f.t().Path("b/a") + "'");
             EXPECT_NE(f.engine.AddEntry(f.Rec("b"), "a"), nullptr);
         }},
        {"make a new folder",
         [](TreeRemovalTest &f) {
             ASSERT_EQ(mkdir(f.t().Path("a/sub/new").c_str(), 0755), 0);
             TFoldInfo *made = f.engine.AddEntry(f.Rec("a/sub"), "new");
             ASSERT_NE(made, nullptr);
             // A newly made folder starts at zero size.
             EXPECT_EQ(made->cSize, 0);
         }},
    };
    // Every case runs twice: once on the scanned figures, and once after Prime has computed every
    // folder's totals. Both must end equal to a fresh scan.
    for (const bool primed : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (primed ? ", totals computed before" : ", as scanned"));
            // Fill gives each case the original tree and a new analysis.
            Fill();
            if (primed)
                Prime();
            c.change(*this);
            EXPECT_EQ(Totals(engine), Fresh(t().Root()));
        }
    }
}

// A file with two paths counts once: when the path it counted at goes or moves, the other
// one takes over, as a fresh scan of the disk shows.
TEST_F(TreeRemovalTest, AHardLinkedFileCountsOnceWhicheverPathGoesOrMoves) {
    // Each of the two names of one hard-linked file is deleted or moved in turn, giving four runs.
    for (const char *path : {"a/x.txt", "b/x-link.txt"}) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::string(move ? "move " : "delete ") + path);
            Fill();
            // link gives a/x.txt's data a second name in b. The tree is re-analysed because Fill's
            // scan predates it.
            ASSERT_EQ(link(t().Path("a/x.txt").c_str(), t().Path("b/x-link.txt").c_str()), 0);
            engine.DeAnalyze();
            engine.Analyze(t().Root());
            Prime();
            TFoldInfo *rec = Rec(path);
            if (move) {
                ASSERT_EQ(std::rename(t().Path(path).c_str(), t().Path("empty/moved.txt").c_str()), 0);
                EXPECT_TRUE(engine.MoveRecord(rec, Rec("empty"), "moved.txt"));
            } else {
                ASSERT_EQ(std::remove(t().Path(path).c_str()), 0);
                EXPECT_EQ(engine.RemoveRecords({rec}).size(), 1u);
            }
            EXPECT_EQ(Totals(engine), Fresh(t().Root()));
        }
    }
}

TEST_F(TreeRemovalTest, RemovedRecordsStayValidAndLeaveOnlyOnce) {
    Prime();
    TFoldInfo *a = Rec("a");
    TFoldInfo *sub = Rec("a/sub");
    TFoldInfo *z = Rec("a/sub/z.dat");
    // a holds x 100 + y 5000 + sub 7001.
    const double before = a->cSize;
    ASSERT_EQ(engine.RemoveRecords({sub}).size(), 1u);
    EXPECT_FALSE(engine.IsAttached(sub));
    // z is detached because an ancestor was taken out.
    EXPECT_FALSE(engine.IsAttached(z)); // below a record taken out
    EXPECT_TRUE(engine.IsAttached(a));
    // Still readable: the viewer may show it until it lets go.
    EXPECT_EQ(z->sName(), "z.dat");
    EXPECT_EQ(engine.FullName(z), t().Path("a/sub/z.dat"));
    // A second removal, of it or of something below it, changes nothing more.
    EXPECT_TRUE(engine.RemoveRecords({sub, z}).empty());
    EXPECT_EQ(a->cSize, before - 7001);
    // A detached record cannot be moved back.
    EXPECT_FALSE(engine.MoveRecord(z, a, "z.dat"));
    // The graveyard holds one entry for the removed folder, whatever lies below it, until
    // DeAnalyze empties it.
    ASSERT_EQ(engine.Graveyard().size(), 1u);
    engine.DeAnalyze();
    EXPECT_TRUE(engine.Graveyard().empty());
}

TEST_F(TreeRemovalTest, FolderRoutinesAdjustOnlyTheFoldersAbove) {
    Prime();
    TFoldInfo *a = Rec("a");
    TFoldInfo *sub = Rec("a/sub");
    TFoldInfo *x = Rec("a/x.txt");
    const double aSize = a->cSize;
    const uint32_t aFiles = a->cFiles(), aFolders = a->cFolders();
    // Subtracts x from the folders above it: 100 bytes and one file from a.
    engine.UpdateFileCount(x, a);
    EXPECT_EQ(a->cSize, aSize - 100);
    EXPECT_EQ(a->cFiles(), aFiles - 1);
    // Subtracts sub's totals from a: 7001 bytes, z.dat and w.txt (so with x, 3 files), and the
    // folders sub and deep.
    engine.UpdateFoldFileCount(sub);
    EXPECT_EQ(a->cSize, aSize - 100 - 7001);
    EXPECT_EQ(a->cFiles(), aFiles - 3);
    EXPECT_EQ(a->cFolders(), aFolders - 2); // sub and deep
    EXPECT_EQ(sub->cSize, 7001);            // its own totals stay
    // UpdateFoldList leaves a null slot where x stood instead of erasing it. It reports true the
    // first time, false once x is gone, and exactly one nullptr remains.
    EXPECT_TRUE(TKestrafold::UpdateFoldList(*a->SubList(), x));
    EXPECT_FALSE(TKestrafold::UpdateFoldList(*a->SubList(), x));
    EXPECT_TRUE(std::count(a->SubList()->begin(), a->SubList()->end(), nullptr) == 1);
}

TEST_F(TreeRemovalTest, MoveIntoItselfIsRefused) {
    TFoldInfo *a = Rec("a");
    TFoldInfo *deep = Rec("a/sub/deep");
    const std::string before = Totals(engine);
    // Refused moves: into the folder itself, into one of its descendants, and into a file. The
    // totals must stay unchanged.
    EXPECT_FALSE(engine.MoveRecord(a, a, "a"));
    EXPECT_FALSE(engine.MoveRecord(a, deep, "a"));
    EXPECT_FALSE(engine.MoveRecord(a, Rec("top.txt"), "a"));
    EXPECT_EQ(Totals(engine), before);
}

TEST_F(TreeRemovalTest, FolderOfPathFindsFoldersOfTheAnalysisOnly) {
    const struct {
        std::string path;
        bool found;
        const char *relative; // of the record; none for the analysed folder
    } cases[] = {
        {t().Root(), true, nullptr},
        {t().Path("a"), true, "a"},
        {t().Path("a/sub/deep/"), true, "a/sub/deep"},
        {t().Path("a/x.txt"), false, nullptr}, // a file, not a folder
        {t().Path("nothing"), false, nullptr},
        {"/", false, nullptr},
        {t().Root() + "../", false, nullptr},
    };
    for (const auto &c : cases) {
        bool found = true;
        // Starts true so that a case expecting false proves FolderOfPath set it.
        TFoldInfo *folder = engine.FolderOfPath(c.path, found);
        EXPECT_EQ(found, c.found) << c.path;
        EXPECT_EQ(folder, c.relative ? Rec(c.relative) : nullptr) << c.path;
    }
    // Reached through a link to the analysed folder.
    const std::string link = t().Root().substr(0, t().Root().size() - 1) + "-link";
    ASSERT_EQ(symlink(t().Path("a").c_str(), link.c_str()), 0);
    bool found = false;
    EXPECT_EQ(engine.FolderOfPath(link + "/sub", found), Rec("a/sub"));
    EXPECT_TRUE(found);
    // The link lies outside the temporary tree, so it is removed here.
    std::remove(link.c_str());
}
