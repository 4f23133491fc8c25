#pragma once
// The rows of the folder contents list, brought up to date as that list shows them: every
// folder record carries the totals of its subtree and every record its share of the list.

#include "engine/TFoldInfo.h"
#include "reports/TSummaryRows.h"

namespace kf {

// For each record of `list` in order: a folder whose totals were never read gets cSize,
// cASize, cFiles and cFolders of its whole subtree, a file 0 files and folders (bRead is then
// set); a record without a percentage gets cSize × 100 / the list's total size (0 when that
// total is 0). Returns the records in list order, empty slots left out. `listedTotal`, when
// given, receives the sum of the rows' cSize (the listed-contents total).
TFileRows ReadContentsRows(const TFoldInfo::List &list, double *listedTotal = nullptr);

} // namespace kf
