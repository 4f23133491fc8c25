#include "reports/ContentsRows.h"

#include "engine/TFolderInfo.h"

namespace kf {

TFileRows ReadContentsRows(const TFoldInfo::List &list, double *listedTotal)
{
    const double parentTotal = ReadSize(list).cFoldSize;
    TFileRows rows;
    rows.reserve(list.size());
    double total = 0;
    for (TFoldInfo *r : list) {
        if (!r)
            continue;
        if (!r->bRead) {
            if (const TFoldInfo::List *sub = r->SubList()) {
                const TFolderInfo totals = ReadSize(*sub);
                r->cSize = totals.cFoldSize;
                r->SetcASize(totals.cASize);
                r->SetcFiles(totals.cFiles);
                r->SetcFolders(totals.cFolders);
            }
            r->bRead = true;
        }
        if (!r->bPerCalculated) {
            r->fPercent = parentTotal == 0 ? 0.0 : r->cSize * 100.0 / parentTotal;
            r->bPerCalculated = true;
        }
        total += r->cSize;
        rows.push_back(r);
    }
    if (listedTotal)
        *listedTotal = total;
    return rows;
}

} // namespace kf
