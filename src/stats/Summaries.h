#pragma once
// The eight summary tables of a scope: by extension, attribute, size range, date range, hour,
// owner, custom type, and the list of all folders.
//
// Each Fill* function walks the scope once and returns its rows by value, unsorted, in the
// order their first file was met (sort them with SortRows, SummarySort.h). They touch no
// window and no process-wide state, so a window can run them on a worker thread. Two of them
// write records: FillOwnerInfo the owner of each file, FillAllFoldInfo the totals of folders
// never summed (the same values the folder tree would store). While either runs, nothing else
// may read or write those fields of the analysis, and no fill may run while its tree changes.
//
// Every fill takes a stop flag, polled between two records. A stopped fill returns the rows
// counted so far; the caller that set the flag throws them away.
//
// The rows' Files, Size and ASize count files (never folders), Size summing cSize and ASize
// summing cASize. Rows are made when their first file is counted, so an empty scope gives
// an empty table. The pages' computed flags (TOptions::bAttrScanned ...) are the caller's: set
// one when its fill returned rows, leave it clear after an empty table so the next showing
// computes again, and clear them all when the selection or the tree changes.

#include <atomic>
#include <vector>

#include "engine/TExtInfo.h"
#include "stats/SummaryRows.h"
#include "stats/TStatsSettings.h"
#include "stats/TSummaryScope.h"

namespace kf {

// File Types. At the analysis root: a copy of the analysis' ExtList as the scan built it
// (nothing recomputed; *subExtList set false). Below it: rows rebuilt from the scope, one per
// extension compared without regard to case (a-z), whose Ext is the lower-case form and whose
// type name (at most 80 characters) and icon are those the first file met carries from the
// scan, which asked the platform once per extension (*subExtList set true).
[[nodiscard]] std::vector<TExtInfo> FillExtInfo(const TSummaryScope &scope, const std::atomic<bool> &stop,
                                                bool *subExtList = nullptr);

// Attributes: a file counts in every row whose bit it has ("No Attribute Files" when iAttr is
// 0), so the rows' Files may add up to more than the files.
[[nodiscard]] std::vector<TAttrInfo> FillAttrInfo(const TSummaryScope &scope, const std::atomic<bool> &stop);

// Size ranges: each file in exactly one bucket (SizeBucket); SrNo is the bucket.
[[nodiscard]] std::vector<TSizeInfo> FillSizeInfo(const TSummaryScope &scope, const std::atomic<bool> &stop);

// Date ranges of the date basis (0 created, 1 modified, 2 accessed) against settings.dNow;
// a file counts in every row whose rule holds (DateBuckets). SrNo is the row number.
[[nodiscard]] std::vector<TDateInfo> FillDateInfo(const TSummaryScope &scope, int basis,
                                                  const TStatsSettings &settings,
                                                  const std::atomic<bool> &stop);

// Hours of the date basis: each file in exactly one bucket (TimeBucket). SrNo is the bucket.
[[nodiscard]] std::vector<TTimeInfo> FillTimeInfo(const TSummaryScope &scope, int basis,
                                                  const std::atomic<bool> &stop);

// Owners: each file's owner is looked up by its uid (one account lookup per uid, cached for
// the process) and kept in the record (SetOwnerLooked), which the owner drill-down relies on.
// A record without a known uid is asked for by its path; when that fails too it keeps what
// it had and counts under that text (empty for a record never looked up). Rows are keyed by
// account name; SrNo is the row's first-seen position.
[[nodiscard]] std::vector<TOwnerInfo> FillOwnerInfo(const TSummaryScope &scope,
                                                    const std::atomic<bool> &stop);

// Custom types: every file counts in each of "Internet Temporary Files", "Big Size Files",
// "Oldest Files", "Zero Size Files", "Files without Extension" that holds for it (the same
// tests as the NETTEMP, BIG, OLD, ZFILES, FILESWE lists), and under the first custom type
// definition whose extension list it matches (MatchesTypeList), if any. Rows are keyed by
// name; SrNo is the row's first-seen position.
[[nodiscard]] std::vector<TSpInfo> FillSpInfo(const TSummaryScope &scope, const TStatsSettings &settings,
                                              const std::atomic<bool> &stop);

// All folders below the scope, depth first, a folder before its contents: choice 0 all,
// 1 those whose cSize is 0, 2 the others. A folder whose totals were never computed (bRead
// false) gets them first: cSize, cASize, cFiles and cFolders of its whole subtree are stored
// in the record and bRead is set (a stopped fill stores nothing). sPath is the folder's own
// path (GetPath), ending with "/".
[[nodiscard]] std::vector<TAllFoldInfo> FillAllFoldInfo(const TSummaryScope &scope, int choice,
                                                        const std::atomic<bool> &stop);

// The first custom type definition whose list matches an extension, or -1. For the callers
// that test many files: build once, ask per file.
class TCustTypeMatcher {
public:
    explicit TCustTypeMatcher(const std::vector<TCustTypeInfo> &types);
    [[nodiscard]] int FirstMatch(std::string_view ext) const;

private:
    std::vector<std::string> mLists; // UTF-8
};

} // namespace kf
