/*
 * Collects the non-null records of a contents list. Each record's subtree totals are brought up to
 * date before its counted size is summed, and the listed and parent totals are optionally
 * reported.
 */
#include "reports/ContentsRows.h"

#include "engine/TFolderInfo.h"

namespace kf {

TFileRows ReadContentsRows(const TFoldInfo::List &list, double *listedTotal, double *parentTotal)
{
    TFileRows rows;
    rows.reserve(list.size());
    double total = 0;
    for (TFoldInfo *r : list) {
        if (!r)
            continue;
        ReadTotals(*r);
        total += CountedSize(*r);
        rows.push_back(r);
    }
    if (listedTotal)
        *listedTotal = total;
    if (parentTotal)
        *parentTotal = ListTotalSize(list);
    return rows;
}

} // namespace kf
