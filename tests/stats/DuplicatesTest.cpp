/*
 * Tests the duplicate lists built from in-memory trees: files are placed in folders with chosen
 * sizes and creation dates, then the lists by name, by name and size and by name and creation time
 * are compared entry by entry, in the order returned. Each test builds a fresh StatsTree, walks it
 * through CollectFilterList or CollectDuplicates with a stop flag that stays false, and checks
 * names, and sometimes sizes. The cases cover empty and single-file trees, names differing only in
 * case, folders, a long run of one name, names sharing a long prefix, and the case-folded
 * comparison that orders the lists.
 */
#include <gtest/gtest.h>

#include <map>

#include "StatsTree.h"
#include "stats/Duplicates.h"

using namespace kf;
using kf::test::Day;
using kf::test::StatsTree;

namespace {
// Passed as the stop flag of every walk; it stays false, so no walk ends early.
const std::atomic<bool> kGo{false};

// "name:size" per listed file, in list order.
std::vector<std::string> Listed(StatsTree &t, TFilterKey key)
{
    std::vector<std::string> out;
    // Default settings are passed because only duplicate keys are asked for here; the size is cast
    // to an integer so a size of 10.0 prints as "a.txt:10".
    for (const TFoldInfo *f : CollectFilterList(t.Root(), key, TStatsSettings{}, kGo))
        out.push_back(std::string(f->sName()) + ":" + std::to_string(static_cast<long long>(f->cSize)));
    return out;
}

// One file to place: the folder it goes in, its name, its size in bytes and its creation day
// count.
struct FileSpec {
    const char *folder; // "" for the top
    const char *name;
    double size;
    double created;
};

// Folders are made only at the top level, one per distinct folder name, so two specs naming "x"
// put both files in the same folder record.
void Build(StatsTree &t, const std::vector<FileSpec> &files)
{
    std::map<std::string, TFoldInfo *> folders;
    for (const FileSpec &f : files) {
        TFoldInfo *parent = nullptr;
        if (*f.folder) {
            // operator[] inserts a null slot for a name not seen yet; the check below fills it
            // with a new folder on first use.
            auto &slot = folders[f.folder];
            if (!slot)
                slot = t.Folder(nullptr, f.folder);
            parent = slot;
        }
        // Only the creation date is set here; the modified and accessed dates keep what
        // StatsTree::File gave them.
        t.File(parent, f.name, f.size)->CreaDate = f.created;
    }
}
} // namespace

TEST(Duplicates, EdgeCases)
{
    const double d1 = Day(2025, 5, 1, 10, 0, 0, 0);
    // d1 and d1ms differ by one millisecond only, so the date key must compare to the millisecond:
    // in the "same second" case the pair is a size duplicate but not a date duplicate.
    const double d1ms = Day(2025, 5, 1, 10, 0, 0, 1); // same second, another millisecond
    using V = std::vector<std::string>;
    // Worked case "three a.txt, sizes 10 20 10": by name all three stay in tree order; by size
    // only the two of size 10 pair up; by date only the first two, both at d1, pair up, and the
    // third at d1ms drops out.
    const struct {
        const char *what;
        std::vector<FileSpec> files;
        V byName, bySize, byDate;
    } cases[] = {
        {"two a.txt in two folders",
         {{"x", "a.txt", 1, d1}, {"y", "a.txt", 2, d1}},
         {"a.txt:1", "a.txt:2"},
         {},
         {"a.txt:1", "a.txt:2"}},
        {"three a.txt, sizes 10 20 10",
         {{"x", "a.txt", 10, d1}, {"y", "a.txt", 20, d1}, {"z", "a.txt", 10, d1ms}},
         {"a.txt:10", "a.txt:20", "a.txt:10"},
         {"a.txt:10", "a.txt:10"},
         {"a.txt:10", "a.txt:20"}},
        {"case differs only", {{"x", "a.txt", 1, d1}, {"y", "A.TXT", 1, d1}}, {}, {}, {}},
        {"same second, not same millisecond",
         {{"x", "a.txt", 1, d1}, {"y", "a.txt", 1, d1ms}},
         {"a.txt:1", "a.txt:1"},
         {"a.txt:1", "a.txt:1"},
         {}},
        {"single file", {{"", "a.txt", 1, d1}}, {}, {}, {}},
        {"nothing", {}, {}, {}, {}},
        {"mixed case run keeps the exact pairs",
         {{"x", "Report.doc", 1, d1},
          {"y", "REPORT.DOC", 1, d1},
          {"z", "Report.doc", 1, d1},
          {"w", "b", 1, d1},
          {"v", "b", 1, d1}},
         {"b:1", "b:1", "Report.doc:1", "Report.doc:1"},
         {"b:1", "b:1", "Report.doc:1", "Report.doc:1"},
         {"b:1", "b:1", "Report.doc:1", "Report.doc:1"}},
    };
    // Each case gets its own tree so files of one case never pair with another's.
    for (const auto &c : cases) {
        StatsTree t;
        Build(t, c.files);
        EXPECT_EQ(Listed(t, TFilterKey::DUPSN), c.byName) << c.what;
        EXPECT_EQ(Listed(t, TFilterKey::DUPSS), c.bySize) << c.what;
        EXPECT_EQ(Listed(t, TFilterKey::DUPSD), c.byDate) << c.what;
    }
}

// Two folders of the same name under different parents must not be reported, since only files are
// candidates.
TEST(Duplicates, FoldersAreNeverListed)
{
    StatsTree t;
    t.Folder(t.Folder(nullptr, "a"), "same");
    t.Folder(t.Folder(nullptr, "b"), "same");
    EXPECT_TRUE(CollectDuplicates(t.Root(), TDupKind::Name, kGo).empty());
}

TEST(Duplicates, ListIsInFoldedNameOrder)
{
    StatsTree t;
    // Beta, Alpha and Zeta each occur once in that exact case, so they are left out; groups are
    // sorted by the folded name but only exact-name pairs are listed.
    for (const char *name : {"zeta", "Beta", "alpha", "beta", "Alpha", "zeta", "beta", "alpha",
                             "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", "_x", "_x", "Zeta"})
        t.File(t.Folder(nullptr, "d"), name, 1);
    std::vector<std::string> names;
    for (const TFoldInfo *f : CollectDuplicates(t.Root(), TDupKind::Name, kGo))
        names.emplace_back(f->sName());
    // Folded order: ALPHA < BETA < ZETA < _X ('Z' < '_') < bytes above ASCII.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "alpha", "beta", "beta", "zeta", "zeta", "_x", "_x",
                                               "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}));
}

TEST(Duplicates, LongRunOfOneNameIsGroupedBySize)
{
    // 20 000 files of one name: grouping within the run must not compare every pair.
    StatsTree t;
    TFoldInfo *d = t.Folder(nullptr, "d");
    // Even i gives the sizes 0, 2, 4 and so on, all distinct and never 7, so only the 10 000 odd
    // files form a size group.
    for (int i = 0; i < 20000; ++i)
        t.File(d, "index.html", i % 2 == 0 ? i : 7); // the odd ones all share size 7
    const TFileList bySize = CollectDuplicates(t.Root(), TDupKind::NameSize, kGo);
    EXPECT_EQ(bySize.size(), 10000u);
    for (const TFoldInfo *f : bySize)
        EXPECT_EQ(f->cSize, 7);
    // By name alone the whole run of 20 000 is one group.
    EXPECT_EQ(CollectDuplicates(t.Root(), TDupKind::Name, kGo).size(), 20000u);
}

TEST(Duplicates, FoldedNameComparison)
{
    EXPECT_EQ(CompareFoldedNames("abc", "ABC"), 0);
    EXPECT_LT(CompareFoldedNames("ab", "abc"), 0);
    // Lower-case letters fold to upper case, so 'z' compares as 'Z' and comes before '_'.
    EXPECT_LT(CompareFoldedNames("Z", "_"), 0);
    EXPECT_LT(CompareFoldedNames("z", "["), 0);    // 'Z' (0x5A) < '[' (0x5B)
    EXPECT_LT(CompareFoldedNames("a", "\xff"), 0); // bytes compare unsigned
}

TEST(Duplicates, LongNamesAreComparedPastTheirFirstBytes)
{
    StatsTree t;
    // Most names share a long prefix and differ only near their end; the ".txT" and upper-case
    // variants fold equal to a listed name but occur once each, and the 17-byte name differs from
    // the two 16-byte ones only by its length.
    const char *names[] = {"a-long-common-prefix-of-names-2.txt",
                           "A-LONG-COMMON-PREFIX-OF-NAMES-1.txt",
                           "a-long-common-prefix-of-names-1.txt",
                           "a-long-common-prefix-of-names-2.txt",
                           "a-long-common-prefix-of-names-1.txt",
                           "a-long-common-prefix-of-names-1.txT",
                           "sixteen-bytes-ab",
                           "sixteen-bytes-ab",
                           "sixteen-bytes-abc"};
    for (const char *name : names)
        t.File(t.Folder(nullptr, "d"), name, 1);
    std::vector<std::string> listed;
    for (const TFoldInfo *f : CollectDuplicates(t.Root(), TDupKind::Name, kGo))
        listed.emplace_back(f->sName());
    EXPECT_EQ(listed, (std::vector<std::string>{
                          "a-long-common-prefix-of-names-1.txt", "a-long-common-prefix-of-names-1.txt",
                          "a-long-common-prefix-of-names-2.txt", "a-long-common-prefix-of-names-2.txt",
                          "sixteen-bytes-ab", "sixteen-bytes-ab"}));
}
