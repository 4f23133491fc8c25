#pragma once
// The rows of the folder contents list, brought up to date as that list shows them: every
// folder record carries the totals of its subtree.

#include "engine/TFoldInfo.h"
#include "reports/TSummaryRows.h"

namespace kf {

// For each record of `list` in order: a folder whose totals were never read gets cSize,
// cASize, cFiles and cFolders of its whole subtree (ReadTotals). Returns the records in list
// order, empty slots left out. `listedTotal`, when given, receives the sum of the rows' cSize
// (the listed-contents total); `parentTotal` the total size of the list's files and everything
// below (what a row's "% of Parent" is taken against).
TFileRows ReadContentsRows(const TFoldInfo::List &list, double *listedTotal = nullptr, double *parentTotal = nullptr);

} // namespace kf
