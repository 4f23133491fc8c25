/*
 * Tests the bucket rules behind the size, attribute, date and time summaries: each pure bucket
 * function is checked against worked values, and then the filled rows are checked against the
 * drill-down lists so counting and listing agree row by row. Trees come from StatsTree with chosen
 * sizes, attribute bits and dates, and TStatsSettings fixes "now" for the date rows. SplitDay,
 * which the date buckets use, is checked on its own at the end.
 */
#include <gtest/gtest.h>

#include <set>

#include "StatsTree.h"
#include "stats/FileLists.h"
#include "stats/Summaries.h"
#include "stats/SummaryBuckets.h"

using namespace kf;
using kf::test::Day;
using kf::test::StatsTree;

namespace {
// The stop flag for every walk; false lets each walk finish.
const std::atomic<bool> kGo{false};

// Finds a row by any of its QString members, given as a pointer to member, or null when no row has
// that value.
template <class Row> const Row *RowNamed(const std::vector<Row> &rows, const QString &name, QString Row::*key)
{
    for (const Row &r : rows)
        if (r.*key == name)
            return &r;
    return nullptr;
}
} // namespace

TEST(SizeBuckets, BoundsIncludeLowerExcludeUpperAndOneTebibyteClosesBucket16)
{
    const struct {
        double size;
        int bucket;
    } cases[] = {
        {0, 0},
        {16383, 0},
        {16384, 1},
        {32767, 1},
        {65536, 3},
        {1048575, 6},
        {1048576, 7},
        {10485760, 8},
        {1073741823, 11},
        {1073741824, 12},
        {536870911999.0, 15},
        {536870912000.0, 16},
        {1099511627775.0, 16},
        {1099511627776.0, 16},
        {1099511627777.0, 17},
        {5e15, 17},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SizeBucket(c.size), c.bucket) << std::fixed << c.size;
    EXPECT_EQ(SizeRowName(0), "0..16 KB");
    EXPECT_EQ(SizeRowName(16), "500 GB..1 TB");
    EXPECT_EQ(SizeRowName(17), "more than 1 TB");
    // 18 is past the last row and has no name.
    EXPECT_TRUE(SizeRowName(18).isEmpty());
}

TEST(SizeBuckets, OneTebibyteFileIsCountedAndListedInTheSameRow)
{
    StatsTree t;
    t.File(nullptr, "huge.img", 1099511627776.0);
    t.File(nullptr, "bigger.img", 1099511627777.0);
    t.File(nullptr, "edge.bin", 16384);
    // Three files in three rows, the 1 TiB file and the one byte larger file in different rows.
    const auto rows = FillSizeInfo(t.Root(), kGo);
    ASSERT_EQ(rows.size(), 3u);
    for (const TSizeInfo &row : rows) {
        const TFileList files = CollectSizeFiles(t.Root(), row.SrNo, kGo);
        EXPECT_EQ(static_cast<int>(files.size()), row.Files) << row.SizeRange.toStdString();
    }
    const TSizeInfo *tb = RowNamed(rows, QStringLiteral("500 GB..1 TB"), &TSizeInfo::SizeRange);
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->SrNo, 16);
    EXPECT_EQ(CollectSizeFiles(t.Root(), 16, kGo).front()->sName(), "huge.img");
    EXPECT_EQ(CollectSizeFiles(t.Root(), 17, kGo).front()->sName(), "bigger.img");
    // Indexes outside 0 to 17 list nothing.
    EXPECT_TRUE(CollectSizeFiles(t.Root(), 18, kGo).empty());
    EXPECT_TRUE(CollectSizeFiles(t.Root(), -1, kGo).empty());
}

TEST(AttrRows, EachBitCountsOnceAndNormalOnlyForTheNormalBit)
{
    const struct {
        int32_t attr;
        std::set<std::string> rows;
    } cases[] = {
        {0x80, {"Normal Files"}},
        {0, {"No Attribute Files"}},
        {0x01 | 0x02 | 0x20, {"Readonly Files", "Hidden Files", "Archive Files"}},
        {0x04 | 0x800 | 0x100 | 0x1000,
         {"System Files", "Compressed Files", "Temporary Files", "Offline Files"}},
        {0x10, {}}, // a bit of no row: counted nowhere
    };
    for (const auto &c : cases) {
        StatsTree t;
        t.File(nullptr, "f", 10, c.attr);
        std::set<std::string> got;
        for (const TAttrInfo &row : FillAttrInfo(t.Root(), kGo)) {
            got.insert(row.Attr.toStdString());
            EXPECT_EQ(row.Files, 1);
            EXPECT_EQ(CollectAttrFiles(t.Root(), row.Attr, kGo).size(), 1u);
        }
        EXPECT_EQ(got, c.rows) << c.attr;
    }
    StatsTree t;
    t.File(nullptr, "f", 10, 0x80);
    // The row caption is matched exactly, so a lower-case caption lists nothing.
    EXPECT_TRUE(CollectAttrFiles(t.Root(), QStringLiteral("normal files"), kGo).empty());
}

TEST(AttrRows, RowsStandInFirstSeenOrderOfTheTestOrder)
{
    StatsTree t;
    t.File(nullptr, "a", 1, 0x20);
    t.File(nullptr, "b", 1, 0x01 | 0x02);
    const auto rows = FillAttrInfo(t.Root(), kGo);
    ASSERT_EQ(rows.size(), 3u);
    // a brings its archive row first; b's two rows follow readonly before hidden, the order the
    // bits are tested in, not their bit values.
    EXPECT_EQ(rows[0].Attr, "Archive Files");
    EXPECT_EQ(rows[1].Attr, "Readonly Files");
    EXPECT_EQ(rows[2].Attr, "Hidden Files");
}

TEST(DateBuckets, CalendarArithmeticAcrossMonthAndYearEnds)
{
    // One bit per date row, at the row's SrNo; the rows overlap, so one file can be in several.
    enum {
        Today = 1 << 0,
        Yest = 1 << 1,
        L7 = 1 << 2,
        L15 = 1 << 3,
        ThisM = 1 << 4,
        LastM = 1 << 5,
        L3M = 1 << 6,
        L6M = 1 << 7,
        ThisY = 1 << 8,
        LastY = 1 << 9,
        Old2 = 1 << 10
    };
    const struct {
        const char *what;
        double now;
        double file;
        uint32_t rows;
    } cases[] = {
        {"same moment", Day(2026, 6, 15, 12), Day(2026, 6, 15, 12),
         Today | L7 | L15 | ThisM | L3M | L6M | ThisY},
        {"midnight today", Day(2026, 6, 15, 23, 59), Day(2026, 6, 15, 0, 0),
         Today | L7 | L15 | ThisM | L3M | L6M | ThisY},
        {"yesterday on the 1st", Day(2026, 3, 1, 9), Day(2026, 2, 28, 23),
         Yest | L7 | L15 | LastM | L3M | L6M | ThisY},
        {"yesterday on the 1st, leap year", Day(2024, 3, 1, 9), Day(2024, 2, 29, 8),
         Yest | L7 | L15 | LastM | L3M | L6M | ThisY},
        {"yesterday on new year's day", Day(2026, 1, 1, 0, 30), Day(2025, 12, 31, 22),
         Yest | L7 | L15 | LastM | L3M | L6M | LastY},
        {"last month in January", Day(2026, 1, 20), Day(2025, 12, 10), LastM | L3M | L6M | LastY},
        {"14 days back over the year end", Day(2026, 1, 5), Day(2025, 12, 22),
         L15 | LastM | L3M | L6M | LastY},
        {"7 days back over a month end", Day(2026, 5, 3), Day(2026, 4, 26),
         L7 | L15 | LastM | L3M | L6M | ThisY},
        {"8 days back", Day(2026, 5, 3), Day(2026, 4, 25), L15 | LastM | L3M | L6M | ThisY},
        {"16 days back", Day(2026, 5, 3), Day(2026, 4, 17), LastM | L3M | L6M | ThisY},
        {"3 months back over the year end", Day(2026, 2, 10), Day(2025, 11, 30), L3M | L6M | LastY},
        {"4 months back", Day(2026, 2, 10), Day(2025, 10, 1), L6M | LastY},
        {"7 months back", Day(2026, 2, 10), Day(2025, 7, 1), LastY},
        {"two years", Day(2026, 2, 10), Day(2024, 12, 31), Old2},
        {"later this month", Day(2026, 6, 15, 12), Day(2026, 6, 20), ThisM | ThisY},
        {"next month", Day(2026, 6, 15, 12), Day(2026, 7, 1), ThisY},
        {"next year", Day(2026, 12, 31, 23), Day(2027, 1, 1, 0, 10), 0},
        {"1 January 1900", Day(2026, 6, 15), 2.0, Old2},
    };
    for (const auto &c : cases) {
        // The bucket function is checked alone first, then against the filled rows and their
        // drill-down lists.
        EXPECT_EQ(DateBuckets(c.file, SplitDay(c.now)), c.rows) << c.what;
        // Counting and listing agree, row by row.
        StatsTree t;
        t.File(nullptr, "f", 1, 0, c.file);
        TStatsSettings settings;
        settings.dNow = c.now;
        uint32_t counted = 0;
        for (const TDateInfo &row : FillDateInfo(t.Root(), 1, settings, kGo)) {
            // Rows are recorded by SrNo so the set of rows filled can be compared with the
            // expected bits.
            counted |= 1u << row.SrNo;
            EXPECT_EQ(row.DateRange, DateRowName(row.SrNo));
            EXPECT_EQ(CollectDateFiles(t.Root(), row.SrNo, 1, settings, kGo).size(), 1u) << c.what;
        }
        EXPECT_EQ(counted, c.rows) << c.what;
        // Each row not expected must list no file, so the lists cannot hold more than the counts.
        for (int k = 0; k < kDateRows; ++k) {
            if (!(c.rows & (1u << k))) {
                EXPECT_TRUE(CollectDateFiles(t.Root(), k, 1, settings, kGo).empty())
                    << c.what << " row " << k;
            }
        }
    }
}

TEST(DateBuckets, BasisPicksTheTimestamp)
{
    StatsTree t;
    TFoldInfo *f = t.File(nullptr, "f", 1);
    f->CreaDate = Day(2026, 6, 15);
    f->LMDate = Day(2026, 6, 14);
    f->LADate = Day(2020, 1, 1);
    TStatsSettings s;
    s.dNow = Day(2026, 6, 15, 18);
    // Basis 0 reads the creation date, 1 the modification date and 2 the access date; each places
    // the file in a different row.
    EXPECT_EQ(CollectDateFiles(t.Root(), 0, 0, s, kGo).size(), 1u);  // created today
    EXPECT_EQ(CollectDateFiles(t.Root(), 1, 1, s, kGo).size(), 1u);  // modified yesterday
    EXPECT_EQ(CollectDateFiles(t.Root(), 10, 2, s, kGo).size(), 1u); // accessed years ago
    EXPECT_EQ(DateFilesTitle(1, QStringLiteral("Today")), "Files Modified Today");
    EXPECT_EQ(DateFilesTitle(0, QStringLiteral("Today")), "Files Created Today");
    EXPECT_EQ(DateFilesTitle(2, QStringLiteral("Today")), "Files Last Accessed Today");
}

TEST(TimeBuckets, HourZeroIsTheLastBucket)
{
    const struct {
        double day;
        int bucket;
        const char *name;
    } cases[] = {
        {Day(2026, 1, 1, 0, 0), 23, "12 am - 1 am"},           {Day(2026, 1, 1, 0, 30), 23, "12 am - 1 am"},
        {Day(2026, 1, 1, 0, 59, 59, 999), 23, "12 am - 1 am"}, {Day(2026, 1, 1, 1, 0), 0, "1 am - 2 am"},
        {Day(2026, 1, 1, 11, 59), 10, "11 am - 12 pm"},        {Day(2026, 1, 1, 12, 0), 11, "12 pm - 1 pm"},
        {Day(2026, 1, 1, 23, 59, 59), 22, "11 pm - 12 am"},
    };
    StatsTree t;
    for (const auto &c : cases) {
        EXPECT_EQ(TimeBucket(c.day), c.bucket) << c.name;
        EXPECT_EQ(TimeRowName(c.bucket), c.name);
        t.File(nullptr, c.name, 1, 0, c.day);
    }
    for (const TTimeInfo &row : FillTimeInfo(t.Root(), 1, kGo))
        EXPECT_EQ(static_cast<int>(CollectTimeFiles(t.Root(), row.SrNo, 1, kGo).size()), row.Files);
    // Three of the files lie in the hour after midnight, so bucket 23 lists three.
    EXPECT_EQ(CollectTimeFiles(t.Root(), 23, 1, kGo).size(), 3u);
}

TEST(SplitDay, CalendarPartsOfDayCounts)
{
    const struct {
        double day;
        int y, m, d, h, mi;
    } cases[] = {
        {0.0, 1899, 12, 30, 0, 0},
        {2.0, 1900, 1, 1, 0, 0},
        {2.75, 1900, 1, 1, 18, 0},
        {25569.0, 1970, 1, 1, 0, 0},
        {-1.25, 1899, 12, 28, 18, 0},
        {Day(2024, 2, 29, 13, 7), 2024, 2, 29, 13, 7},
        {Day(2026, 12, 31, 23, 59, 59, 999) + 0.4 / 86400000.0, 2026, 12, 31, 23, 59},
    };
    for (const auto &c : cases) {
        const TDayParts p = SplitDay(c.day);
        EXPECT_EQ(p.year, c.y) << c.day;
        EXPECT_EQ(p.month, c.m) << c.day;
        EXPECT_EQ(p.day, c.d) << c.day;
        EXPECT_EQ(p.hour, c.h) << c.day;
        EXPECT_EQ(p.minute, c.mi) << c.day;
    }
}
