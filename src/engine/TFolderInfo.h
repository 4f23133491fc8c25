#pragma once
// Totals of a subtree, and the walk that fills them.

#include <atomic>
#include <cstdint>

#include "engine/TFoldInfo.h"

namespace kf {

struct TFolderInfo {
    double cFoldSize = 0;     // sum of cSize of every file record in the list and below
    uint32_t cFolders = 0;    // folder records in the list and below
    uint32_t cFiles = 0;      // file records in the list and below
    double cASize = 0;        // sum of their cASize
    double cWSize = 0;        // wasted: sum of cASize - cSize over those files that take more than their size
    uint32_t cUnreadable = 0; // folder records in the list and below that could not be read
    uint32_t cStopped = 0;    // ... that a stop left unread, or read in part
    uint32_t cNotEntered = 0; // ... on virtual file systems, not entered
    uint32_t cOtherFs = 0;    // ... mount points of other file systems, not entered
    uint32_t cLinkDups = 0;   // file records that are hard links counted at another path
    double cLinkASize = 0;    // the size on disk those records would add if counted at every path
};

// Walks `list` depth first. Folder records count only through their children. Empty slots
// (nullptr) are passed over. `stop`, when given, ends the walk early.
[[nodiscard]] TFolderInfo ReadSize(const TFoldInfo::List &list, const std::atomic<bool> *stop = nullptr);

// Brings a record's totals up to date when they are not (bRead clear): a folder's cSize,
// cASize, cFiles, cFolders and cUnreadable become those of its whole subtree; bRead is set.
void ReadTotals(TFoldInfo &record);

// The total size of the files in `list` and below, from the folders' totals where they are up
// to date: what a record's share of its folder is taken against.
[[nodiscard]] double ListTotalSize(const TFoldInfo::List &list);

// A record's size as a percentage of `total` (0 when the total is 0).
[[nodiscard]] inline double ShareOf(double size, double total)
{
    return total > 0 ? size * 100.0 / total : 0.0;
}

} // namespace kf
