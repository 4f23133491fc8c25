#include "engine/TScanner.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "platform/VolumeInfo.h"

namespace kf {

namespace {

// Deep or wide trees keep many folders open at once; take what the system allows.
void RaiseDescriptorLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct rlimit lim {};
        if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
            lim.rlim_cur = lim.rlim_max;
            setrlimit(RLIMIT_NOFILE, &lim);
        }
    });
}

} // namespace

struct TScanner::Worker {
    std::unique_ptr<TRecordArena> arena = std::make_unique<TRecordArena>();
    std::unordered_map<std::string, uint32_t> types; // exact extension -> type index
    std::vector<TFoldInfo *> untyped;                // records whose type the caller completes
    bool caller = false;                             // runs on the thread that called Run
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    std::vector<TFoldInfo *> entries; // the folder being read, moved to its SubList at the end
    std::vector<Task> children;
    uint32_t folderType = 0;
};

TScanner::TScanner(TKestrafold &engine, FileFilter includeFile)
    : mEngine(engine), mInclude(std::move(includeFile)), mVirtualDevs(VirtualFsDevices())
{
    RaiseDescriptorLimit();
}

TScanner::~TScanner() = default;

void TScanner::AddRoot(const std::string &path, TFoldInfo::List *list, TFoldInfo *parent)
{
    // A folder named on purpose is read even when it is on a virtual file system; only the
    // way into one from elsewhere is closed.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        mVirtualDevs.erase(st.st_dev);
    mTasks.Add(Task{nullptr, path, path, list, parent});
}

void TScanner::Run()
{
    unsigned threads = mEngine.iThreads ? mEngine.iThreads : std::thread::hardware_concurrency();
    threads = std::max(1u, std::min(threads, 64u));
    std::vector<Worker> workers(threads);
    const uint32_t folderType = mEngine.FolderTypeIndex();
    for (auto &w : workers)
        w.folderType = folderType;
    workers[0].caller = true;
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back([this, &workers, i] { WorkerLoop(workers[i]); });
    WorkerLoop(workers[0]);
    for (auto &t : pool)
        t.join();
    for (auto &w : workers) {
        for (TFoldInfo *rec : w.untyped)
            rec->SetTypeIndex(TypeOfExt(workers[0], rec->sExt(), rec));
        mEngine.AdoptArena(std::move(w.arena));
    }
}

uint32_t TScanner::TypeOfExt(Worker &worker, std::string_view ext, TFoldInfo *rec)
{
    std::string key(ext);
    if (auto it = worker.types.find(key); it != worker.types.end())
        return it->second;
    std::unique_lock lock(mTypeMutex);
    auto known = mTypes.find(key);
    if (known == mTypes.end()) {
        if (!worker.caller) {
            // Typed later by the calling thread; until then the record has no type.
            mWanted.insert(std::move(key));
            mTypesWanted.store(true, std::memory_order_relaxed);
            worker.untyped.push_back(rec);
            return 0;
        }
        lock.unlock();
        const uint32_t type = mEngine.FileTypeIndex(ext);
        lock.lock();
        known = mTypes.emplace(key, type).first;
    }
    worker.types.emplace(std::move(key), known->second);
    return known->second;
}

void TScanner::LookUpWantedTypes()
{
    std::unordered_set<std::string> wanted;
    {
        std::lock_guard lock(mTypeMutex);
        wanted.swap(mWanted);
        mTypesWanted.store(false, std::memory_order_relaxed);
    }
    for (const std::string &ext : wanted) {
        {
            std::lock_guard lock(mTypeMutex);
            if (mTypes.count(ext))
                continue;
        }
        const uint32_t type = mEngine.FileTypeIndex(ext);
        std::lock_guard lock(mTypeMutex);
        mTypes.emplace(ext, type);
    }
}

void TScanner::WorkerLoop(Worker &worker)
{
    Task task;
    // Stopped: what is queued is dropped; folders not read keep an empty SubList.
    while (mTasks.Next(task, mEngine.Terminated)) {
        if (worker.caller && mTypesWanted.load(std::memory_order_relaxed))
            LookUpWantedTypes();
        ProcessFolder(worker, task);
        task = Task{};
        mTasks.Push(worker.children);
        mTasks.Done();
    }
}

void TScanner::ProcessFolder(Worker &worker, Task &task)
{
    TScanProgress &progress = mEngine.Progress();
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    const int fd = task.parent ? openat(task.parent->Get(), task.name.c_str(), flags) : open(task.name.c_str(), flags);
    if (fd < 0) {
        progress.cUnreadable.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    auto self = std::make_shared<TDirFd>(fd);
    task.parent.reset(); // the parent need not stay open once this folder is

    TFoldInfo::List &list = *task.list;
    TFoldInfo *folder = task.folder;
    // Gathered here and copied once, so that the SubList gets exactly its size and the heap
    // is not left with the holes of a vector grown step by step.
    std::vector<TFoldInfo *> &entries = worker.entries;
    entries.clear();
    uint64_t files = 0, folders = 0;
    bool incomplete = false; // a listing error, or entries listed that could not be examined
    const TListing listed = ListFolder(fd, worker.buffer, [&](const char *name) {
        if (mEngine.Terminated.load(std::memory_order_relaxed))
            return false;
        TDirEntry entry;
        if (!StatEntry(fd, name, entry)) {
            // Gone between listing and looking is as if never listed; anything else (a
            // folder that may be listed but not entered) leaves the folder read in part.
            incomplete = incomplete || errno != ENOENT;
            return true;
        }
        if (entry.bDirectory) {
            std::string childPath = task.path;
            childPath += name;
            childPath += '/';
            progress.SetCurrentPath(childPath);
            if (mEngine.IsExcludedPath(childPath))
                return true;
            TFolderRec *rec = worker.arena->NewFolder(entry.sName);
            rec->SetTypeIndex(worker.folderType);
            TakeEntryState(*rec, entry, mEngine.iClustSize);
            rec->iUid = entry.iUid;
            rec->PFoldInfo = folder;
            entries.push_back(rec);
            ++folders;
            if (mVirtualDevs.count(entry.dev) == 0)
                worker.children.push_back(Task{self, name, std::move(childPath), &rec->mSubList, rec});
            return true;
        }
        if (!mInclude(entry))
            return true;
        TFoldInfo *rec = worker.arena->NewFile(entry.sName);
        rec->SetTypeIndex(TypeOfExt(worker, ExtOfName(entry.sName), rec));
        TakeEntryState(*rec, entry, mEngine.iClustSize);
        rec->iUid = entry.iUid;
        rec->PFoldInfo = folder;
        if (folder)
            folder->SetcFiles(folder->cFiles() + 1);
        entries.push_back(rec);
        ++files;
        return true;
    });
    incomplete = incomplete || listed == TListing::Failed;
    if (incomplete)
        progress.cUnreadable.fetch_add(1, std::memory_order_relaxed);
    list.insert(list.end(), entries.begin(), entries.end()); // into an empty list: exactly its size
    if (list.capacity() != list.size())
        list.shrink_to_fit(); // a root's list may have held records already
    entries.clear();
    progress.cFiles.fetch_add(files, std::memory_order_relaxed);
    progress.cFolders.fetch_add(folders, std::memory_order_relaxed);
}

} // namespace kf
