#pragma once
// Moving and copying files and folders into a folder, never losing one.
//
// Within one file system a move is a rename that never replaces. Otherwise each item is
// copied whole under a hidden name in the target folder (contents, holes, links as links,
// modes, owners where permitted, times to the nanosecond), checked, given its name, and only
// then is the original removed. A failure or a cancel on the way removes the partial copy and
// leaves the original as it was. An existing target is replaced only when the user says so,
// and then only once the new item is complete.
//
// Runs synchronously on the caller's thread: the window runs it on a worker and polls the
// progress; the clash question is asked on that same worker thread.

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileOpResult.h"
#include "platform/TransferProgress.h"

namespace kf {

enum class TTransferMode { Move, Copy };

enum class TClashChoice { Replace, Skip, KeepBoth, Cancel };

// An item whose name is taken in the target folder.
struct TClash {
    std::string sSource, sTarget; // full paths
    bool bSourceIsFolder = false, bTargetIsFolder = false;
    bool bSameItem = false; // copying an item onto itself: Replace is refused
    uint64_t iSourceSize = 0, iTargetSize = 0;
    timespec tSourceModified{}, tTargetModified{};
    std::string sKeepBothName; // the name "Keep both" would give the new item
};

struct TClashAnswer {
    TClashChoice eChoice = TClashChoice::Skip;
    bool bForAll = false; // the same answer for every later clash of this run
};

using TClashQuestion = std::function<TClashAnswer(const TClash &)>;

struct TTransferOptions {
    TTransferMode eMode = TTransferMode::Copy;
    TClashQuestion Ask;                     // empty: every clash is skipped
    TTransferProgress *pProgress = nullptr; // optional
    const std::atomic<bool> *pCancel = nullptr;
    uint64_t iFailWriteAt = 0; // a seam for tests: the Nth data write fails with EIO; 0 never
};

// Moves or copies each of `sources` into `destFolder`; one result per source, in order.
// Done: sNewPath is the item's new path (its name may differ after "Keep both").
// Skipped: a clash answered Skip, or a move onto itself. Failed and Cancelled: the source and
// the target folder are as they were. SourceLeft: moved in full, the original not removed in
// full (Errors lists what stayed). A folder into itself or one of its subfolders is refused.
[[nodiscard]] std::vector<TItemResult> TransferItems(const std::vector<std::string> &sources,
                                                     const std::string &destFolder,
                                                     const TTransferOptions &options);

// The first of "name (2).ext", "name (3).ext" ... that is free in the open folder `dirFd`
// (folders and names without an extension: "name (2)").
[[nodiscard]] std::string FreeNameIn(int dirFd, const std::string &name, bool isFolder);

} // namespace kf
