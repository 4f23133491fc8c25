#include "engine/TUpdater.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "platform/VolumeInfo.h"

namespace kf {

namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;

} // namespace

struct TUpdater::Item {
    std::string name;
    TDirEntry entry; // its sName is pointed at `name` only where it is used: items move
    bool held = false;
};

struct TUpdater::Worker {
    std::unique_ptr<TRecordArena> arena = std::make_unique<TRecordArena>();
    std::unordered_map<std::string, uint32_t> types; // exact extension -> type index
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    std::vector<Task> children;
    uint32_t folderType = 0;
};

TUpdater::TUpdater(TKestrafold &engine) : mEngine(engine), mVirtualDevs(VirtualFsDevices()) {}

TUpdater::~TUpdater() = default;

void TUpdater::AddRoot(const std::string &path, TFoldInfo::List *list, TFoldInfo *parent, Mode mode)
{
    // As in the scan: a folder named on purpose is read even on a virtual file system.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        mVirtualDevs.erase(st.st_dev);
    mTasks.Add(Task{nullptr, path, path, list, parent, mode, true});
}

void TUpdater::Run()
{
    unsigned threads = mEngine.iThreads ? mEngine.iThreads : std::thread::hardware_concurrency();
    threads = std::max(1u, std::min(threads, 64u));
    std::vector<Worker> workers(threads);
    const uint32_t folderType = mEngine.FolderTypeIndex();
    for (auto &w : workers)
        w.folderType = folderType;
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back([this, &workers, i] { WorkerLoop(workers[i]); });
    WorkerLoop(workers[0]);
    for (auto &t : pool)
        t.join();
    for (auto &w : workers)
        mEngine.AdoptArena(std::move(w.arena));
}

void TUpdater::WorkerLoop(Worker &worker)
{
    Task task;
    // Stopped: folders not handled yet keep their records as they were.
    while (mTasks.Next(task, mEngine.Terminated)) {
        ProcessFolder(worker, task);
        task = Task{};
        // Only now may other threads touch the subfolders' records.
        mTasks.Push(worker.children);
        mTasks.Done();
    }
}

bool TUpdater::ReadFolder(Worker &worker, int fd, std::vector<Item> &items)
{
    const TListing listed = ListFolder(fd, worker.buffer, [&](const char *name) {
        if (mEngine.Terminated.load(std::memory_order_relaxed))
            return false;
        Item item;
        if (!StatEntry(fd, name, item.entry))
            return true; // gone between listing and looking: as if never listed
        item.name = name;
        item.entry.sName = {};
        items.push_back(std::move(item));
        return true;
    });
    if (listed == TListing::Failed)
        mEngine.Progress().cUnreadable.fetch_add(1, std::memory_order_relaxed);
    return listed == TListing::Done;
}

TFoldInfo *TUpdater::NewFile(Worker &worker, const Item &item, TFoldInfo *folder)
{
    const TDirEntry &entry = item.entry;
    TFoldInfo *rec = worker.arena->NewFile(item.name);
    const std::string_view ext = ExtOfName(item.name);
    auto it = worker.types.find(std::string(ext));
    if (it == worker.types.end())
        it = worker.types.emplace(std::string(ext), mEngine.FileTypeIndex(ext)).first;
    rec->SetTypeIndex(it->second);
    TakeEntryState(*rec, entry, mEngine.iClustSize);
    rec->iUid = entry.iUid;
    rec->PFoldInfo = folder;
    return rec;
}

void TUpdater::ProcessFolder(Worker &worker, Task &task)
{
    TScanProgress &progress = mEngine.Progress();
    TFoldInfo::List &list = *task.list;
    TFoldInfo *folder = task.folder;
    progress.SetCurrentPath(task.path);
    const int fd = task.parent ? openat(task.parent->Get(), task.name.c_str(), kOpenFlags)
                               : open(task.name.c_str(), kOpenFlags);
    if (fd < 0) {
        const int err = errno;
        if (task.root && (err == ENOENT || err == ENOTDIR || err == ELOOP)) {
            // The folder itself is gone, and with it everything it held.
            if (task.mode & kRefresh) {
                list.clear();
                list.shrink_to_fit();
                if (folder && !folder->bRead)
                    folder->SetcFiles(0);
            }
            return;
        }
        // It exists but cannot be listed: its records stay as they are and nothing is added.
        progress.cUnreadable.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    auto self = std::make_shared<TDirFd>(fd);
    task.parent.reset();

    // Read everything first, so that a failed or stopped listing changes nothing.
    std::vector<Item> items;
    if (!ReadFolder(worker, fd, items))
        return;

    uint64_t files = 0, folders = 0;
    uint32_t added = 0;
    bool dropped = false;
    if (!list.empty()) {
        std::unordered_map<std::string_view, size_t> byName;
        byName.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            byName.emplace(items[i].name, i);
        for (TFoldInfo *&slot : list) {
            TFoldInfo *rec = slot;
            if (!rec) {
                dropped = true;
                continue;
            }
            const auto it = byName.find(rec->sName());
            const bool exists = it != byName.end() && items[it->second].entry.bDirectory == rec->isFolder();
            if (exists)
                items[it->second].held = true;
            if (!(task.mode & kRefresh))
                continue;
            if (!exists) {
                // The record leaves the tree; its memory stays with the analysis.
                slot = nullptr;
                dropped = true;
                continue;
            }
            const TDirEntry &entry = items[it->second].entry;
            if (rec->isFolder()) {
                // Its own attributes and dates stay; its contents are brought up to date.
                ++folders;
                if (mVirtualDevs.count(entry.dev) == 0)
                    worker.children.push_back(Task{self, items[it->second].name,
                                                   task.path + items[it->second].name + "/", rec->SubList(),
                                                   rec, kBoth, false});
                continue;
            }
            // Name, type, icon and owner stay; what the disk says now replaces the rest.
            TakeEntryState(*rec, entry, mEngine.iClustSize);
            ++files;
        }
        if (dropped) {
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            list.shrink_to_fit();
        }
    }

    if (task.mode & kAdd) {
        for (Item &item : items) {
            if (item.held)
                continue;
            item.entry.sName = item.name;
            if (item.entry.bDirectory) {
                std::string childPath = task.path;
                childPath += item.name;
                childPath += '/';
                progress.SetCurrentPath(childPath);
                if (mEngine.IsExcludedPath(childPath))
                    continue;
                TFolderRec *rec = worker.arena->NewFolder(item.name);
                rec->SetTypeIndex(worker.folderType);
                TakeEntryState(*rec, item.entry, mEngine.iClustSize);
                rec->iUid = item.entry.iUid;
                rec->PFoldInfo = folder;
                list.push_back(rec);
                ++folders;
                // A new folder is a task on an empty list: a scan of it.
                if (mVirtualDevs.count(item.entry.dev) == 0)
                    worker.children.push_back(
                        Task{self, item.name, std::move(childPath), &rec->mSubList, rec, kBoth, false});
                continue;
            }
            if (mEngine.IsExcludedFile(item.name))
                continue;
            list.push_back(NewFile(worker, item, folder));
            ++files;
            ++added;
        }
    }

    if (folder) {
        if (!task.root) {
            // A folder the update keeps (or a new one): its totals are computed again when
            // next listed, from the scanned values.
            folder->bRead = false;
            folder->bPerCalculated = false;
            folder->cSize = 0;
            folder->SetcASize(0);
            folder->SetcFolders(0);
        }
        if (!folder->bRead) {
            uint32_t direct = 0;
            for (const TFoldInfo *rec : list)
                direct += rec->isFolder() ? 0 : 1;
            folder->SetcFiles(direct);
        } else {
            folder->SetcFiles(folder->cFiles() + added);
        }
    }
    progress.cFiles.fetch_add(files, std::memory_order_relaxed);
    progress.cFolders.fetch_add(folders, std::memory_order_relaxed);
}

} // namespace kf
