// The drive list and the bars painted into list cells.

#include <gtest/gtest.h>

#include <set>

#include <QStorageInfo>

#include "ui/main/TBarDelegate.h"
#include "ui/main/TDriveList.h"

namespace kf::test {

// Checks the figures behind the drive list and the rows it shows. UsagePercent turns capacity and
// free bytes into a used share, and BarWidth turns a share into pixels for a cell. RealMounts
// reads the host's mounts, so that check asserts only what holds for any set of mounts.
// FillDriveList is then fed fixed rows and its texts and UsageRole values are read back.
TEST(BarFigures, UsageComesFromNumbersAndAnEmptyVolumeIsZero) {
    EXPECT_DOUBLE_EQ(ui::UsagePercent(0, 0), 0);
    EXPECT_DOUBLE_EQ(ui::UsagePercent(0, 100), 0);
    // Used is capacity minus free, as a share of capacity: (200 − 50) / 200 = 75 percent. A zero
    // capacity gives 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(ui::UsagePercent(200, 50), 75);
    EXPECT_DOUBLE_EQ(ui::UsagePercent(100, 100), 0);
    EXPECT_DOUBLE_EQ(ui::UsagePercent(100, 0), 100);
    EXPECT_DOUBLE_EQ(ui::UsagePercent(100, 150), 0); // free beyond capacity: nothing used
}

TEST(BarFigures, BarWidthRules) {
    struct Case {
        double percent;
        int cell, width;
    };
    const Case cases[] = {
        {0, 100, 1},   {2, 100, 1},      {2.4, 100, 1}, {2.5, 100, 1}, // half to even: 2
        {3.5, 100, 4}, {50, 75, 37},     {100, 75, 72},                // full: three short of the end
        {150, 75, 72}, {55.12, 100, 55},
    };
    // The table pins the edges: a zero percent still draws one pixel, and 100 and 150 both stop at
    // 72 in a 75 cell, so shares above full are clamped.
    for (const Case &c : cases)
        EXPECT_EQ(ui::BarWidth(c.percent, c.cell), c.width) << c.percent << " of " << c.cell;
}

TEST(DriveList, ListsEachRealFileSystemOnceRootFirst) {
    const auto rows = ui::RealMounts();
    std::set<QString> roots;
    for (const auto &r : rows) {
        EXPECT_TRUE(roots.insert(r.sRoot).second) << r.sRoot.toStdString();
        EXPECT_FALSE(r.sRoot.startsWith(QLatin1String("/proc")));
        EXPECT_FALSE(r.sRoot.startsWith(QLatin1String("/sys")));
        EXPECT_GE(r.cCapacity, 0);
    }
    // The root has to lead only when the host mounts it; an empty list passes as it is.
    if (!rows.empty() && roots.count(QStringLiteral("/"))) {
        EXPECT_EQ(rows.front().sRoot, QStringLiteral("/"));
    }

    ui::TDriveList list;
    // Each row is root, capacity and free bytes. A capacity of 2 × 2^30 with 0.5 × 2^30 free gives
    // the 75 percent stored under UsageRole, and the all-zero row gives 0 as in UsagePercent(0,
    // 0).
    list.FillDriveList({{QStringLiteral("/data"), 2.0 * 1073741824.0, 0.5 * 1073741824.0},
                        {QStringLiteral("/empty"), 0, 0}});
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral(" /data"));
    EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("2.00 GB"));
    EXPECT_EQ(list.topLevelItem(0)->text(3), QStringLiteral("0.50 GB"));
    EXPECT_DOUBLE_EQ(list.topLevelItem(0)->data(2, ui::TDriveList::UsageRole).toDouble(), 75.0);
    EXPECT_DOUBLE_EQ(list.topLevelItem(1)->data(2, ui::TDriveList::UsageRole).toDouble(), 0.0);
}

} // namespace kf::test
