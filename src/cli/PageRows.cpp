/*
 * Fills the summary rows of one report page. Each kind is filled into its own member vector,
 * sorted only when a column of 0 or above is given, and returned as TSummaryRows. Each call
 * refills only the member for its kind; the others keep what an earlier call left.
 */
#include "cli/PageRows.h"

#include "stats/Summaries.h"
#include "stats/SummarySort.h"

namespace kf::cli {

namespace {

// A negative column leaves the rows in the order the Fill function produced.
template <class Row> TSummaryRows Sorted(std::vector<Row> &rows, int column, int order)
{
    if (column >= 0)
        SortRows(rows, column, order);
    return SummaryRowsOf(rows);
}

} // namespace

TSummaryRows PageRows::Fill(TReportKind kind, const TSummaryScope &scope, int basis, int choice,
                            const TStatsSettings &settings, int column, int order,
                            const std::atomic<bool> &stop)
{
    // Only Date and Time use `basis`, only the folder list uses `choice`, and only Date and Sp use
    // `settings`.
    switch (kind) {
    case TReportKind::FileTypes:
        mExt = FillExtInfo(scope, stop);
        return Sorted(mExt, column, order);
    case TReportKind::Attribute:
        mAttr = FillAttrInfo(scope, stop);
        return Sorted(mAttr, column, order);
    case TReportKind::Size:
        mSize = FillSizeInfo(scope, stop);
        return Sorted(mSize, column, order);
    case TReportKind::Date:
        mDate = FillDateInfo(scope, basis, settings, stop);
        return Sorted(mDate, column, order);
    case TReportKind::Time:
        mTime = FillTimeInfo(scope, basis, stop);
        return Sorted(mTime, column, order);
    case TReportKind::Owner:
        mOwner = FillOwnerInfo(scope, stop);
        return Sorted(mOwner, column, order);
    case TReportKind::Sp:
        mSp = FillSpInfo(scope, settings, stop);
        return Sorted(mSp, column, order);
    // Any kind not named above, Files included, falls through to the folder list. The summary and
    // report commands never pass Files here.
    default:
        mFold = FillAllFoldInfo(scope, choice, stop);
        return Sorted(mFold, column, order);
    }
}

} // namespace kf::cli
