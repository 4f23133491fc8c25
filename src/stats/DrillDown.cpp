/*
 * Turns each summary row into the files it counts by handing the row's identifying field to the
 * matching collector and title builder in the file lists. Extension, attribute, owner, custom type
 * and folder rows are found again by their text; size, date and time rows are found by SrNo, the
 * bucket index the summary stored. Every row overload sets the keep-order flag to false; only
 * FilterList takes it from FilterKeepsOrder, so only the duplicate keys keep name order.
 */
#include "stats/DrillDown.h"

namespace kf {

TFileListResult DrillDown(const TSummaryScope &scope, const TExtInfo &row, int, const TStatsSettings &,
                          const std::atomic<bool> &stop)
{
    return {CollectExtFiles(scope, row.Ext, stop), ExtFilesTitle(row.Ext), false};
}

TFileListResult DrillDown(const TSummaryScope &scope, const TAttrInfo &row, int, const TStatsSettings &,
                          const std::atomic<bool> &stop)
{
    return {CollectAttrFiles(scope, row.Attr, stop), row.Attr, false};
}

TFileListResult DrillDown(const TSummaryScope &scope, const TSizeInfo &row, int, const TStatsSettings &,
                          const std::atomic<bool> &stop)
{
    return {CollectSizeFiles(scope, row.SrNo, stop), SizeFilesTitle(row.SizeRange), false};
}

TFileListResult DrillDown(const TSummaryScope &scope, const TDateInfo &row, int basis,
                          const TStatsSettings &settings, const std::atomic<bool> &stop)
{
    // basis selects the created, modified or accessed date, and settings supplies dNow, from which
    // the date ranges are measured, so the list matches the row only under the settings the
    // summary used.
    return {CollectDateFiles(scope, row.SrNo, basis, settings, stop), DateFilesTitle(basis, row.DateRange),
            false};
}

TFileListResult DrillDown(const TSummaryScope &scope, const TTimeInfo &row, int basis, const TStatsSettings &,
                          const std::atomic<bool> &stop)
{
    return {CollectTimeFiles(scope, row.SrNo, basis, stop), TimeFilesTitle(row.TimeRange), false};
}

TFileListResult DrillDown(const TSummaryScope &scope, const TOwnerInfo &row, int, const TStatsSettings &,
                          const std::atomic<bool> &stop)
{
    return {CollectOwnerFiles(scope, row.sOwner, stop), OwnerFilesTitle(row.sOwner), false};
}

TFileListResult DrillDown(const TSummaryScope &scope, const TSpInfo &row, int, const TStatsSettings &settings,
                          const std::atomic<bool> &stop)
{
    // A fixed caption such as Junk Files reaches CollectFilterList through CollectSpFiles, yet the
    // flag stays false, since none of the six fixed captions maps to a duplicate key.
    return {CollectSpFiles(scope, row.sType, settings, stop), SpFilesTitle(row.sType), false};
}

TFileListResult DrillDown(const TSummaryScope &scope, const TAllFoldInfo &row, int, const TStatsSettings &,
                          const std::atomic<bool> &stop)
{
    return {CollectPathList(scope, row.sPath, stop), PathListTitle(row.sPath), false};
}

TFileListResult FilterList(const TSummaryScope &scope, TFilterKey key, const TStatsSettings &settings,
                           const std::atomic<bool> &stop)
{
    return {CollectFilterList(scope, key, settings, stop), FilterTitle(key), FilterKeepsOrder(key)};
}

} // namespace kf
