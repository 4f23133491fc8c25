/*
 * Checks SortRows, which reorders summary rows by a column index and a direction flag (0
 * ascending, 1 descending), along with SortRowPointers and CompareFolded. Each test builds a few
 * rows whose keys give a different order in each column. It sorts a fresh copy and reads one
 * member back through Keys to compare the order.
 */
#include <gtest/gtest.h>

#include "engine/TTypeTable.h"
#include "stats/SummarySort.h"

using namespace kf;

namespace {
// Reads one member from every row through a pointer to member, keeping the rows' current order, so
// a sort result compares as a plain vector.
template <class Row, class Key> std::vector<Key> Keys(const std::vector<Row> &rows, Key Row::*key)
{
    std::vector<Key> out;
    for (const Row &r : rows)
        out.push_back(r.*key);
    return out;
}

// The type name goes through the TTypeTable singleton, so the row holds only the interned index.
TExtInfo Ext(const char *ext, const char *type, int files, double size, double asize)
{
    TExtInfo r;
    r.Ext = ext;
    r.iType = TTypeTable::Instance().Intern(QString::fromLatin1(type), 0);
    r.Files = files;
    r.Size = size;
    r.ASize = asize;
    return r;
}
} // namespace

TEST(SummarySort, FileTypesColumnsFoldedTextAndNumbers)
{
    const std::vector<TExtInfo> rows = {Ext(".b", "beta", 3, 10, 40), Ext(".A", "Alpha", 1, 30, 30),
                                        Ext(".c", "_under", 2, 20, 20)};
    using V = std::vector<std::string>;
    const struct {
        int column;
        V ascending;
    } cases[] = {
        {0, {".A", ".b", ".c"}},                          // ALPHA < BETA < _UNDER: folded, '_' after the letters
        {1, {".A", ".b", ".c"}}, {2, {".b", ".c", ".A"}}, // Size (the Percent column)
        {3, {".A", ".c", ".b"}},                          // Files
        {4, {".b", ".c", ".A"}}, {5, {".c", ".A", ".b"}}, // ASize
        {9, {".b", ".A", ".c"}},                          // no such column: order kept
    };
    for (const auto &c : cases) {
        // Each case gets a fresh copy because column 9 must keep the original order, and an
        // earlier case's sort would have changed it.
        auto sorted = rows;
        SortRows(sorted, c.column, 0);
        EXPECT_EQ(Keys(sorted, &TExtInfo::Ext), c.ascending) << "column " << c.column;
        // This sorts the already ascending copy descending. Each tested column has distinct keys,
        // so the result is the exact reverse.
        SortRows(sorted, c.column, 1);
        V descending = c.column == 9 ? c.ascending : V(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(Keys(sorted, &TExtInfo::Ext), descending) << "column " << c.column << " descending";
    }
}

TEST(SummarySort, OrdinalTextIsCaseSensitive)
{
    std::vector<TAttrInfo> rows(3);
    rows[0].Attr = QStringLiteral("b");
    rows[1].Attr = QStringLiteral("C");
    rows[2].Attr = QStringLiteral("a");
    // Ordinal comparison puts "C" (0x43) before "a" (0x61) and "b".
    SortRows(rows, 0, 0);
    EXPECT_EQ(Keys(rows, &TAttrInfo::Attr), (std::vector<QString>{"C", "a", "b"}));
    EXPECT_LT(CompareFolded(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_EQ(CompareFolded(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
    EXPECT_NE(CompareFolded(QStringLiteral("\u00e9"), QStringLiteral("\u00c9")), 0); // only a-z fold
}

TEST(SummarySort, BucketPagesSortByNumberAndWaste)
{
    std::vector<TTimeInfo> rows(3);
    const int srNo[] = {23, 0, 11};
    const double size[] = {100, 10, 50};
    const double asize[] = {4096, 4096, 4096};
    for (int i = 0; i < 3; ++i) {
        rows[i].SrNo = srNo[i];
        rows[i].Size = size[i];
        rows[i].ASize = asize[i];
        rows[i].Files = 3 - i;
    }
    SortRows(rows, 0, 0);
    EXPECT_EQ(Keys(rows, &TTimeInfo::SrNo), (std::vector<int32_t>{0, 11, 23}));
    // Every ASize is 4096, so SrNo 0 with 10 bytes leaves the most unused and leads, followed by
    // SrNo 11 (50 bytes) and SrNo 23 (100 bytes).
    SortRows(rows, 4, 1); // wasted space, most first
    EXPECT_EQ(Keys(rows, &TTimeInfo::SrNo), (std::vector<int32_t>{0, 11, 23}));
    // Files is 3 - i, so SrNo 11 has one file, SrNo 0 has two and SrNo 23 has three.
    SortRows(rows, 1, 0); // Files
    EXPECT_EQ(Keys(rows, &TTimeInfo::SrNo), (std::vector<int32_t>{11, 0, 23}));
}

TEST(SummarySort, AllFoldersColumns)
{
    std::vector<TAllFoldInfo> rows(3);
    const char *names[] = {"b", "A", "c"};
    for (int i = 0; i < 3; ++i) {
        rows[i].sName = names[i];
        rows[i].sPath = std::string("/x/") + names[i] + "/";
        // Sizes 30, 20, 10 run against Folders 0, 1, 2, and row 1's date moves to 45005, so these
        // columns each give a different order.
        rows[i].Size = 10.0 * (3 - i);
        rows[i].Folders = static_cast<uint32_t>(i);
        rows[i].LMDate = 45000.0 + (i == 1 ? 5 : i);
    }
    const struct {
        int column;
        std::vector<std::string> names;
    } cases[] = {{0, {"A", "b", "c"}}, {1, {"A", "b", "c"}}, {2, {"c", "A", "b"}},
                 {3, {"c", "A", "b"}}, {6, {"b", "A", "c"}}, {7, {"b", "c", "A"}}};
    for (const auto &c : cases) {
        auto sorted = rows;
        SortRows(sorted, c.column, 0);
        EXPECT_EQ(Keys(sorted, &TAllFoldInfo::sName), c.names) << "column " << c.column;
    }
    std::vector<const TAllFoldInfo *> view = {&rows[0], &rows[1], &rows[2]};
    // Only the pointers move. Descending on the name puts "c" ahead of "b" and "A".
    SortRowPointers(view, 0, 1);
    EXPECT_EQ(view.front()->sName, "c");
}
