#pragma once
// The orders of the summary tables: one comparator per row type, by the page's column index
// (the columns the summary pages show, so a "Percent" column sorts by Size).
//
//   TExtInfo      0 sType folded, 1 Ext folded, 2 Size, 3 Files, 4 Size, 5 ASize
//   TAttrInfo     0 Attr, 1 Files, 2 Size, 3 ASize
//   TSizeInfo     0 SrNo, 1 Files, 2 Size, 3 Size, 4 ASize
//   TDateInfo     0 SrNo, 1 Files, 2 Size, 3 ASize
//   TTimeInfo     0 SrNo, 1 Files, 2 Size, 3 ASize, 4 ASize - Size
//   TOwnerInfo    0 sOwner, 1 sDomain, 2 Files, 3 Size, 4 Size, 5 ASize
//   TSpInfo       0 sType, 1 Files, 2 Size, 3 ASize, 4 ASize - Size
//   TAllFoldInfo  0 sName, 1 sPath, 2 Size, 3 Size, 4 ASize, 5 Files, 6 Folders, 7 LMDate
//
// Numbers compare as numbers; text compares by character codes, "folded" text after turning
// a-z into A-Z and nothing else. A column without an entry leaves all rows equal. Order 0
// ascends, 1 descends. The sorts are stable, so equal rows keep their order.

#include <algorithm>
#include <vector>

#include "stats/SummaryRows.h"
#include "engine/TExtInfo.h"

namespace kf {

// Negative, zero or positive, ascending sense.
[[nodiscard]] int CompareRows(const TExtInfo &a, const TExtInfo &b, int column);
[[nodiscard]] int CompareRows(const TAttrInfo &a, const TAttrInfo &b, int column);
[[nodiscard]] int CompareRows(const TSizeInfo &a, const TSizeInfo &b, int column);
[[nodiscard]] int CompareRows(const TDateInfo &a, const TDateInfo &b, int column);
[[nodiscard]] int CompareRows(const TTimeInfo &a, const TTimeInfo &b, int column);
[[nodiscard]] int CompareRows(const TOwnerInfo &a, const TOwnerInfo &b, int column);
[[nodiscard]] int CompareRows(const TSpInfo &a, const TSpInfo &b, int column);
[[nodiscard]] int CompareRows(const TAllFoldInfo &a, const TAllFoldInfo &b, int column);

// Compares text after folding a-z to A-Z (UTF-16 code units otherwise).
[[nodiscard]] int CompareFolded(const QString &a, const QString &b);

template <class Row> void SortRows(std::vector<Row> &rows, int column, int order)
{
    std::stable_sort(rows.begin(), rows.end(), [column, order](const Row &a, const Row &b) {
        const int c = CompareRows(a, b, column);
        return order == 1 ? c > 0 : c < 0;
    });
}

// The same for a list of row pointers or indices a view keeps (rows stay where they are).
template <class Row> void SortRowPointers(std::vector<const Row *> &rows, int column, int order)
{
    std::stable_sort(rows.begin(), rows.end(), [column, order](const Row *a, const Row *b) {
        const int c = CompareRows(*a, *b, column);
        return order == 1 ? c > 0 : c < 0;
    });
}

} // namespace kf
