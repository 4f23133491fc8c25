#pragma once
// The parallel folder walker behind every scan.
//
// Folders are read with getdents64 and their entries examined with statx relative to the
// folder's descriptor, so no path is walked twice and trees deeper than PATH_MAX work.
// Each folder is one task; a pool of threads takes tasks from a shared stack (TFolderTasks).
// Each folder's SubList keeps the enumeration order whatever the thread count; the extension
// rows are built afterwards, in one sequential pass (TKestrafold::RebuildExtList).
//
// Type names come from Qt's MIME database, and Qt keeps data of its own for every thread
// that calls into it, which a pool thread Qt did not start may leave behind when it ends.
// So only the thread that calls Run looks types up: the pool's threads take the types it has
// published and leave it the records whose extension it has not looked up yet.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/TFolderTasks.h"
#include "engine/TKestrafold.h"
#include "platform/DirListing.h"

namespace kf {

class TScanner {
public:
    // Decides whether a file entry gets a record (folders are decided by ExPaths alone).
    using FileFilter = std::function<bool(const TDirEntry &)>;

    TScanner(TKestrafold &engine, FileFilter includeFile);
    ~TScanner();
    TScanner(const TScanner &) = delete;
    TScanner &operator=(const TScanner &) = delete;

    // Queues the folder `path` (ending with "/") to be read into `list` under `parent`.
    void AddRoot(const std::string &path, TFoldInfo::List *list, TFoldInfo *parent);
    // Reads every queued folder and everything below; returns when done or stopped.
    // The records' memory goes to the engine.
    void Run();

private:
    struct Task {
        std::shared_ptr<TDirFd> parent; // none for a root: opened by path
        std::string name;           // name within parent (roots: the full path)
        std::string path;           // full path ending with "/"
        TFoldInfo::List *list = nullptr;
        TFoldInfo *folder = nullptr; // the record the entries go under; none for the top
    };
    struct Worker;

    void WorkerLoop(Worker &worker);
    void ProcessFolder(Worker &worker, Task &task);
    [[nodiscard]] uint32_t TypeOfExt(Worker &worker, std::string_view ext, TFoldInfo *rec);
    void LookUpWantedTypes();

    TKestrafold &mEngine;
    FileFilter mInclude;
    std::set<dev_t> mVirtualDevs;

    TFolderTasks<Task> mTasks;

    // Extension (exact bytes) -> type index, written by the calling thread alone.
    std::mutex mTypeMutex;
    std::unordered_map<std::string, uint32_t> mTypes;
    std::unordered_set<std::string> mWanted; // met by pool threads, not yet looked up
    std::atomic<bool> mTypesWanted{false};
};

} // namespace kf
