#pragma once
// The parallel walker behind the update of an analysis.
//
// Each folder is one task: it is read in full (getdents64 and statx relative to the folder's
// descriptor, as the scanner reads it), then its list is brought in line with what was read
// in one step, so a stop between two entries never leaves a list half done. Records of
// entries that still exist keep their identity; records of entries that are gone leave the
// list but stay in their arena; new entries get records from the worker's own arena, which
// the analysis adopts at the end. A new folder is a task on an empty list, which is a scan.

#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/TFolderTasks.h"
#include "engine/TKestrafold.h"
#include "platform/DirListing.h"

namespace kf {

class TUpdater {
public:
    // What a task does with the folder's list.
    enum Mode : unsigned {
        kRefresh = 1, // refresh the records of entries that exist, drop the others, and bring
                      // every kept folder up to date (kBoth)
        kAdd = 2,     // add the entries the list does not hold; new folders are scanned
        kBoth = kRefresh | kAdd,
    };

    explicit TUpdater(TKestrafold &engine);
    ~TUpdater();
    TUpdater(const TUpdater &) = delete;
    TUpdater &operator=(const TUpdater &) = delete;

    // Queues the folder `path` (ending with "/") whose entries `list` holds under `parent`.
    void AddRoot(const std::string &path, TFoldInfo::List *list, TFoldInfo *parent, Mode mode);
    // Handles every queued folder and what they lead to; returns when done or stopped.
    void Run();

private:
    struct Task {
        std::shared_ptr<TDirFd> parent; // none for a root: opened by path
        std::string name;           // name within parent (roots: the full path)
        std::string path;           // full path ending with "/"
        TFoldInfo::List *list = nullptr;
        TFoldInfo *folder = nullptr; // the record the entries go under; none for the top
        Mode mode = kBoth;
        bool root = false;
    };
    struct Item;
    struct Worker;

    void WorkerLoop(Worker &worker);
    void ProcessFolder(Worker &worker, Task &task);
    // Reads every entry of the open folder; false when the listing failed or was stopped.
    bool ReadFolder(Worker &worker, int fd, std::vector<Item> &items);
    TFoldInfo *NewFile(Worker &worker, const Item &item, TFoldInfo *folder);

    TKestrafold &mEngine;
    std::set<dev_t> mVirtualDevs;

    TFolderTasks<Task> mTasks;
};

} // namespace kf
