#include "engine/TFolderWalker.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "platform/VolumeInfo.h"

namespace kf {

namespace {

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;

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

bool IsGone(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

std::mutex gFaultsMutex;
std::shared_ptr<const TWalkFaults> gFaults;

} // namespace

void TFolderWalker::SetFaults(std::shared_ptr<const TWalkFaults> faults)
{
    std::lock_guard lock(gFaultsMutex);
    gFaults = std::move(faults);
}

int TFolderWalker::OpenFault(const std::string &path) const
{
    return mFaults && mFaults->open ? mFaults->open(path) : 0;
}

int TFolderWalker::ListFault(const std::string &path) const
{
    return mFaults && mFaults->list ? mFaults->list(path) : 0;
}

struct TFolderWalker::Item {
    std::string name;
    TDirEntry entry;      // its sName is pointed at `name` only where it is used: items move
    bool examined = true; // false: listed, but what it is could not be found out
    bool held = false;    // the list holds a record of it
};

struct TFolderWalker::Worker {
    Worker(TKestrafold &engine, TTypeLookup &types, bool onCaller)
        : arena(std::make_unique<TRecordArena>()), builder(engine, *arena, types, onCaller), caller(onCaller)
    {
    }
    std::unique_ptr<TRecordArena> arena;
    TRecordBuilder builder;
    bool caller; // runs on the thread that called Run: the one that may ask the MIME database
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    std::vector<TFoldInfo *> entries; // the folder being scanned, moved to its SubList at the end
    std::vector<Item> items;          // the folder being updated
    std::vector<Task> children;
    std::vector<Task> dropped;
    std::vector<TFoldInfo *> mounts; // folders on another file system than their parent's
};

TFolderWalker::TFolderWalker(TKestrafold &engine, FileFilter includeFile)
    : mEngine(engine), mInclude(std::move(includeFile)), mVirtualDevs(VirtualFsDevices()), mTypes(engine.OwnIcons())
{
    RaiseDescriptorLimit();
    std::lock_guard lock(gFaultsMutex);
    mFaults = gFaults;
}

TFolderWalker::~TFolderWalker() = default;

void TFolderWalker::AddRoot(const std::string &path, TFoldInfo::List *list, TFoldInfo *parent, Mode mode)
{
    // A folder named on purpose is read even when it is on a virtual file system; only the
    // way into one from elsewhere is closed.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        mVirtualDevs.erase(st.st_dev);
    mTasks.Add(Task{nullptr, path, path, list, parent, mode, true, st.st_dev});
}

void TFolderWalker::Run()
{
    unsigned threads = mEngine.iThreads ? mEngine.iThreads : std::thread::hardware_concurrency();
    threads = std::max(1u, std::min(threads, 64u));
    std::vector<std::unique_ptr<Worker>> workers;
    for (unsigned i = 0; i < threads; ++i)
        workers.push_back(std::make_unique<Worker>(mEngine, mTypes, i == 0));
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back([this, &workers, i] { WorkerLoop(*workers[i]); });
    WorkerLoop(*workers[0]);
    for (auto &t : pool)
        t.join();
    NoteMounts(workers);
    // The hard links of every thread in one list, which the analysis sorts once.
    TLinkList links;
    for (auto &w : workers) {
        w->builder.Finish(); // on this thread, which may ask the database
        TLinkList &more = w->builder.Links();
        if (links.empty())
            links = std::move(more);
        else
            links.insert(links.end(), more.begin(), more.end());
        more = {};
        mEngine.AdoptArena(std::move(w->arena));
    }
    mEngine.MergeLinks(links);
}

void TFolderWalker::WorkerLoop(Worker &worker)
{
    Task task;
    while (mTasks.Next(task, mEngine.Terminated, worker.dropped)) {
        for (const Task &d : worker.dropped)
            MarkRead(d, TReadState::Stopped, 0);
        worker.dropped.clear();
        if (worker.caller && mTypes.HasQueued())
            mTypes.AnswerQueued();
        ProcessFolder(worker, task);
        task = Task{};
        // Only now may other threads touch the subfolders' records.
        mTasks.Push(worker.children);
        mTasks.Done();
    }
    // Stopped: folders not read keep what they held (an empty list, for a scan).
    for (const Task &d : worker.dropped)
        MarkRead(d, TReadState::Stopped, 0);
    worker.dropped.clear();
}

bool TFolderWalker::Enters(Worker &worker, const Task &task, TFoldInfo *rec, dev_t dev)
{
    const bool mount = dev != task.dev;
    if (mount)
        worker.mounts.push_back(rec);
    if (mVirtualDevs.count(dev) != 0) {
        rec->SetReadState(TReadState::NotEntered);
        return false;
    }
    if (mount && mEngine.bOneFileSystem) {
        rec->SetReadState(TReadState::OtherFs);
        return false;
    }
    return true;
}

void TFolderWalker::NoteMounts(std::vector<std::unique_ptr<Worker>> &workers)
{
    std::vector<TMountEntry> table;
    for (auto &w : workers) {
        for (TFoldInfo *rec : w->mounts) {
            if (table.empty())
                table = ReadMountTable();
            const std::string path = mEngine.GetPath(rec);
            TMountInfo info;
            // The mount whose point is this folder; the path's own mount when the table has none.
            std::string point = path.size() > 1 ? path.substr(0, path.size() - 1) : path;
            for (const TMountEntry &m : table)
                if (m.sMountPoint == point)
                    info.sFsType = m.sFsType; // the last one mounted there is the one seen
            if (info.sFsType.empty())
                info.sFsType = MountOfPath(point).sFsType;
            struct statvfs vfs {};
            if (statvfs(path.c_str(), &vfs) == 0) {
                info.cTotal = static_cast<double>(vfs.f_blocks) * vfs.f_frsize;
                info.cUsed = static_cast<double>(vfs.f_blocks - vfs.f_bfree) * vfs.f_frsize;
            }
            mEngine.SetMount(rec, std::move(info));
        }
        w->mounts.clear();
    }
}

void TFolderWalker::MarkRead(const Task &task, TReadState state, int error)
{
    if (IsReadError(state))
        mEngine.Progress().cUnreadable.fetch_add(1, std::memory_order_relaxed);
    if (task.folder)
        task.folder->SetReadState(state, error);
    else if (task.list == &mEngine.FoldList)
        mEngine.SetRootReadState(state, error);
}

void TFolderWalker::ResetTotals(const Task &task)
{
    for (TFoldInfo *folder = task.folder; folder; folder = task.root ? folder->PFoldInfo : nullptr) {
        const TFoldInfo::List &list = folder == task.folder ? *task.list : *folder->SubList();
        uint32_t direct = 0;
        for (const TFoldInfo *rec : list)
            direct += rec && !rec->isFolder() ? 1 : 0;
        folder->bRead = false;
        folder->cSize = 0;
        folder->SetcASize(0);
        folder->SetcFolders(0);
        folder->SetcUnreadable(0);
        folder->SetcFiles(direct);
    }
}

void TFolderWalker::ProcessFolder(Worker &worker, Task &task)
{
    const int fault = OpenFault(task.path);
    if (fault == TWalkFaults::kStop)
        mEngine.Terminated = true;
    int fd = -1;
    if (fault > 0)
        errno = fault;
    else
        fd = task.parent ? openat(task.parent->Get(), task.name.c_str(), kOpenFlags)
                         : open(task.name.c_str(), kOpenFlags);
    if (fd < 0) {
        const int error = errno;
        if ((task.mode & kRefresh) && task.root && IsGone(error)) {
            // The folder itself is gone, and with it everything it held.
            task.list->clear();
            task.list->shrink_to_fit();
            ResetTotals(task);
        }
        // Otherwise it exists but cannot be listed: its records stay as they are.
        MarkRead(task, TReadState::NotOpened, error);
        return;
    }
    auto self = std::make_shared<TDirFd>(fd);
    task.parent.reset(); // the parent need not stay open once this folder is
    if (task.mode == kScan)
        ScanMe(worker, task, self);
    else
        UpdateList(worker, task, self);
}

TFoldInfo *TFolderWalker::AddFoldInfo(Worker &worker, const Task &task, const TDirEntry &entry,
                                      const std::shared_ptr<TDirFd> &self)
{
    if (entry.bDirectory) {
        std::string childPath = task.path;
        childPath.append(entry.sName);
        childPath += '/';
        mEngine.Progress().SetCurrentPath(childPath);
        if (mEngine.IsExcludedPath(childPath))
            return nullptr;
        TFolderRec *rec = worker.builder.Folder(entry, task.folder);
        if (Enters(worker, task, rec, entry.dev))
            worker.children.push_back(Task{self, std::string(entry.sName), std::move(childPath),
                                           &rec->mSubList, rec, kScan, false, entry.dev});
        return rec;
    }
    if (!mInclude(entry))
        return nullptr;
    return worker.builder.File(entry, task.folder);
}

void TFolderWalker::ScanMe(Worker &worker, Task &task, const std::shared_ptr<TDirFd> &self)
{
    const int fd = self->Get();
    // Gathered here and copied once, so that the SubList gets exactly its size and the heap
    // is not left with the holes of a vector grown step by step.
    std::vector<TFoldInfo *> &entries = worker.entries;
    entries.clear();
    uint64_t files = 0, folders = 0;
    int unexamined = 0; // the error of an entry listed that could not be examined
    TListing listed = ListFolder(fd, worker.buffer, [&](const char *name) {
        if (mEngine.Terminated.load(std::memory_order_relaxed))
            return false;
        TDirEntry entry;
        if (!StatEntry(fd, name, entry)) {
            // Gone between listing and looking is as if never listed; anything else (a
            // folder that may be listed but not entered) leaves the folder read in part.
            if (errno != ENOENT)
                unexamined = errno;
            return true;
        }
        if (TFoldInfo *rec = AddFoldInfo(worker, task, entry, self)) {
            entries.push_back(rec);
            ++(rec->isFolder() ? folders : files);
        }
        return true;
    });
    int listError = listed == TListing::Failed ? errno : 0;
    if (listed == TListing::Done && (listError = ListFault(task.path)) > 0)
        listed = TListing::Failed;
    TFoldInfo::List &list = *task.list;
    list.insert(list.end(), entries.begin(), entries.end()); // into an empty list: exactly its size
    if (list.capacity() != list.size())
        list.shrink_to_fit(); // a root's list may have held records already
    entries.clear();
    if (listed == TListing::Stopped)
        MarkRead(task, TReadState::Stopped, 0);
    else if (listed == TListing::Failed || unexamined)
        MarkRead(task, TReadState::BrokeOff, listed == TListing::Failed ? listError : unexamined);
    else
        MarkRead(task, TReadState::Complete, 0);
    TScanProgress &progress = mEngine.Progress();
    progress.cFiles.fetch_add(files, std::memory_order_relaxed);
    progress.cFolders.fetch_add(folders, std::memory_order_relaxed);
}

void TFolderWalker::UpdateFoldInfo(Worker &worker, Task &task, Item &item, const std::shared_ptr<TDirFd> &self)
{
    if (item.held || !item.examined)
        return;
    item.entry.sName = item.name;
    if (TFoldInfo *rec = AddFoldInfo(worker, task, item.entry, self))
        task.list->push_back(rec);
}

void TFolderWalker::UpdateList(Worker &worker, Task &task, const std::shared_ptr<TDirFd> &self)
{
    const int fd = self->Get();
    TScanProgress &progress = mEngine.Progress();
    progress.SetCurrentPath(task.path);

    // Read everything first, so that a failed or stopped listing changes nothing.
    std::vector<Item> &items = worker.items;
    items.clear();
    int unexamined = 0;
    TListing listed = ListFolder(fd, worker.buffer, [&](const char *name) {
        if (mEngine.Terminated.load(std::memory_order_relaxed))
            return false;
        Item item;
        item.name = name;
        if (!StatEntry(fd, name, item.entry)) {
            if (errno == ENOENT)
                return true; // gone between listing and looking: as if never listed
            unexamined = errno;
            item.examined = false;
        }
        item.entry.sName = {};
        items.push_back(std::move(item));
        return true;
    });
    int error = listed == TListing::Failed ? errno : 0;
    if (listed == TListing::Done && (error = ListFault(task.path)) > 0)
        listed = TListing::Failed;
    if (listed != TListing::Done) {
        MarkRead(task, listed == TListing::Stopped ? TReadState::Stopped : TReadState::BrokeOff, error);
        return;
    }

    TFoldInfo::List &list = *task.list;
    uint64_t files = 0, folders = 0;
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
            Item *item = it == byName.end() ? nullptr : &items[it->second];
            // An entry that could not be examined may still be what the record says it is.
            const bool exists = item && (!item->examined || item->entry.bDirectory == rec->isFolder());
            if (exists)
                item->held = true;
            if (!(task.mode & kRefresh))
                continue;
            if (!exists) {
                // The record leaves the tree; its memory stays with the analysis.
                slot = nullptr;
                dropped = true;
                continue;
            }
            if (!item->examined)
                continue; // what it is now cannot be seen: the record stays as it was
            if (rec->isFolder()) {
                // Its own attributes and dates stay; its contents are brought up to date.
                ++folders;
                if (Enters(worker, task, rec, item->entry.dev))
                    worker.children.push_back(Task{self, item->name, task.path + item->name + "/",
                                                   rec->SubList(), rec, kBoth, false, item->entry.dev});
                continue;
            }
            // Name, type, icon and owner stay; what the disk says now replaces the rest.
            worker.builder.Refresh(*rec, item->entry);
            ++files;
        }
        if (dropped) {
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            list.shrink_to_fit();
        }
    }

    if (task.mode & kAdd) {
        const size_t before = list.size();
        for (Item &item : items)
            UpdateFoldInfo(worker, task, item, self);
        for (size_t i = before; i < list.size(); ++i)
            ++(list[i]->isFolder() ? folders : files);
    }

    MarkRead(task, unexamined ? TReadState::BrokeOff : TReadState::Complete, unexamined);
    ResetTotals(task);
    progress.cFiles.fetch_add(files, std::memory_order_relaxed);
    progress.cFolders.fetch_add(folders, std::memory_order_relaxed);
}

} // namespace kf
