#pragma once
// The rows of one summary page, filled over a scope and sorted as the page shows them, kept
// alive for as long as the rows handed out are read.

#include <atomic>
#include <vector>

#include "reports/TSummaryRows.h"
#include "stats/SummaryRows.h"
#include "stats/TStatsSettings.h"
#include "stats/TSummaryScope.h"

namespace kf::cli {

class PageRows {
public:
    // Fills the rows of `kind` (any kind but Files): `basis` is the date basis of Date and Time
    // (0 created, 1 modified, 2 accessed), `choice` the folder choice of AllFileFold (0 all,
    // 1 empty, 2 non-empty). The rows are sorted by `column` in `order` (0 ascending, 1
    // descending); a negative column keeps the fill order. The pointers returned stay valid until
    // the next Fill or the end of this object.
    [[nodiscard]] TSummaryRows Fill(TReportKind kind, const TSummaryScope &scope, int basis, int choice,
                                    const TStatsSettings &settings, int column, int order,
                                    const std::atomic<bool> &stop);

private:
    std::vector<TExtInfo> mExt;
    std::vector<TAttrInfo> mAttr;
    std::vector<TSizeInfo> mSize;
    std::vector<TDateInfo> mDate;
    std::vector<TTimeInfo> mTime;
    std::vector<TOwnerInfo> mOwner;
    std::vector<TSpInfo> mSp;
    std::vector<TAllFoldInfo> mFold;
};

} // namespace kf::cli
