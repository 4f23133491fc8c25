#pragma once
// The parallel folder walker behind the scan, the custom scan and the update.
//
// Folders are read with getdents64 and their entries examined with statx relative to the
// folder's descriptor, so no path is walked twice and trees deeper than PATH_MAX work. Each
// folder is one task; a pool of threads takes tasks from a shared stack (TFolderTasks), and
// every thread makes its records with its own TRecordBuilder into its own arena, which the
// analysis adopts at the end. Each folder's SubList keeps the enumeration order whatever the
// thread count; the extension rows are built afterwards, in one sequential pass.
//
// A folder read for the first time (kScan) gets its records as its entries come. A folder
// being updated is read in full first, then its list is brought in line with what was read in
// one step, so a stop between two entries never leaves a list half done: records of entries
// that still exist keep their identity, records of entries that are gone leave the list (their
// memory stays with the analysis), and new entries get records; a new folder is a kScan task.
// Every folder read ends with its read state on its record (TReadState): errors are data.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/TFolderTasks.h"
#include "engine/TKestrafold.h"
#include "engine/TRecordBuilder.h"
#include "platform/DirListing.h"

namespace kf {

// Faults a walk meets on chosen folders, for tests: a tree no privilege can read, or one whose
// disk fails, cannot be made on a test machine that runs as root.
struct TWalkFaults {
    static constexpr int kStop = -1;
    // Before the folder `path` is opened: an errno its opening fails with, kStop to stop the
    // walk there as the user's Stop does, 0 to open it.
    std::function<int(const std::string &path)> open;
    // After the folder `path` was listed: an errno its listing breaks off with, 0 for none.
    std::function<int(const std::string &path)> list;
};

class TFolderWalker {
public:
    // What a task does with the folder's list.
    enum Mode : unsigned {
        kScan = 0,    // the list is new: every entry gets a record
        kRefresh = 1, // refresh the records of entries that exist, drop the others, and bring
                      // every kept folder up to date (kBoth)
        kAdd = 2,     // add the entries the list does not hold
        kBoth = kRefresh | kAdd,
    };
    // Decides whether a file entry gets a record (folders are decided by ExPaths alone).
    using FileFilter = std::function<bool(const TDirEntry &)>;

    TFolderWalker(TKestrafold &engine, FileFilter includeFile);
    ~TFolderWalker();
    TFolderWalker(const TFolderWalker &) = delete;
    TFolderWalker &operator=(const TFolderWalker &) = delete;

    // Queues the folder `path` (ending with "/") whose entries `list` holds (or is to hold)
    // under `parent` (none: the analysed folder itself).
    void AddRoot(const std::string &path, TFoldInfo::List *list, TFoldInfo *parent, Mode mode);
    // Reads every queued folder and what they lead to; returns when done or stopped. Folders
    // a stop leaves unread are marked so.
    void Run();

    // The faults every walk started afterwards meets; none (the default) for none.
    static void SetFaults(std::shared_ptr<const TWalkFaults> faults);

private:
    struct Task {
        std::shared_ptr<TDirFd> parent; // none for a root: opened by path
        std::string name;               // name within parent (roots: the full path)
        std::string path;               // full path ending with "/"
        TFoldInfo::List *list = nullptr;
        TFoldInfo *folder = nullptr; // the record the entries go under; none for the top
        Mode mode = kScan;
        bool root = false;
        dev_t dev = 0; // the folder's file system: a subfolder on another is a mount point
    };
    struct Item;
    struct Worker;

    void WorkerLoop(Worker &worker);
    void ProcessFolder(Worker &worker, Task &task);
    // A folder read for the first time.
    void ScanMe(Worker &worker, Task &task, const std::shared_ptr<TDirFd> &self);
    // A folder brought up to date: its kept records refreshed (Rescan), what is new added
    // (UpdateList).
    void UpdateList(Worker &worker, Task &task, const std::shared_ptr<TDirFd> &self);
    // One directory entry the list does not hold: its record (a folder queued to be scanned),
    // or none when excluded.
    TFoldInfo *AddFoldInfo(Worker &worker, const Task &task, const TDirEntry &entry,
                           const std::shared_ptr<TDirFd> &self);
    // Adds an entry the update met unless the list held it already.
    void UpdateFoldInfo(Worker &worker, Task &task, Item &item, const std::shared_ptr<TDirFd> &self);
    void MarkRead(const Task &task, TReadState state, int error);
    // Whether the walk goes into the subfolder `rec` of `task` on the device `dev`; a folder it
    // does not enter is marked why. A mount point is noted either way.
    bool Enters(Worker &worker, const Task &task, TFoldInfo *rec, dev_t dev);
    // The mount points the workers met, with their file systems, into the analysis.
    void NoteMounts(std::vector<std::unique_ptr<Worker>> &workers);
    // The folder's totals are back at their scanned values (and, for a root, its ancestors'),
    // to be computed again when next shown.
    void ResetTotals(const Task &task);

    TKestrafold &mEngine;
    FileFilter mInclude;
    std::set<dev_t> mVirtualDevs;
    // An errno, or kStop, that the faults give for the folder; 0 without faults.
    int OpenFault(const std::string &path) const;
    int ListFault(const std::string &path) const;

    TFolderTasks<Task> mTasks;
    TTypeLookup mTypes;
    std::shared_ptr<const TWalkFaults> mFaults;
};

} // namespace kf
