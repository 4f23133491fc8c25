/*
 * Walks a tree depth first with an explicit stack of frames, one per folder from the root down,
 * each holding the folder's listing as NUL-ended names and a cursor into it. Run takes the next
 * name of the top frame, stats it relative to the top folder's descriptor and hands it to the
 * visitor; an entered folder is pushed, and a frame whose names are used up is popped and reported
 * by Leave. Evict closes descriptors of middle frames once more than kMaxOpenFolders are open, and
 * FdOf reopens them by name from the nearest open ancestor, checking device and inode.
 */
#include "platform/TreeWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/DirListing.h"
#include "platform/FileOpResult.h"

namespace kf {

int OpenFolderAt(int parentFd, const char *name) {
    // O_NOFOLLOW makes a link standing in the folder's place fail instead of being followed, and
    // O_DIRECTORY makes anything but a folder fail.
    return openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

TTreeWalk::TTreeWalk(int parentFd, std::string name, std::string rootPath)
    : mParentFd(parentFd), mName(std::move(name)), mRootPath(std::move(rootPath)), mBuffer(64 * 1024) {}

TTreeWalk::~TTreeWalk() {
    for (Frame &f : mFrames)
        if (f.fd >= 0)
            close(f.fd);
}

void TTreeWalk::Evict() {
    // The root stays open (it is the way back to everything); the lowest other open folder
    // goes: the walk is at the top of the stack and comes back down only once.
    size_t i = std::max<size_t>(mLowestOpen, 1);
    // The bound i + 2 < size never touches the top two frames, the current folder and its parent,
    // which are needed next. Example: 50 frames all open with a limit of 48: frames 1 and 2 close,
    // mOpen becomes 48 and mLowestOpen 3.
    for (; i + 2 < mFrames.size() && mOpen > kMaxOpenFolders; ++i)
        if (mFrames[i].fd >= 0) {
            close(mFrames[i].fd);
            mFrames[i].fd = -1;
            --mOpen;
        }
    mLowestOpen = i; // below it only the root is open
}

int TTreeWalk::FdOf(size_t index, int &err) {
    if (mFrames[index].fd >= 0)
        return mFrames[index].fd;
    size_t open = index;
    while (mFrames[open].fd < 0)
        --open; // the root is always open
    for (size_t k = open + 1; k <= index; ++k) {
        Frame &f = mFrames[k];
        const int fd = OpenFolderAt(mFrames[k - 1].fd, f.sName.c_str());
        if (fd < 0) {
            err = errno;
            return -1;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || st.st_dev != f.st.st_dev || st.st_ino != f.st.st_ino) {
            // Someone put another folder in its place while we were below it.
            close(fd);
            err = ESTALE;
            return -1;
        }
        f.fd = fd;
        ++mOpen;
        mLowestOpen = std::min(mLowestOpen, k);
        Evict(); // the chain needs only the folder just opened
    }
    return mFrames[index].fd;
}

bool TTreeWalk::Push(int parentFd, const char *name, const struct stat &st, int &err) {
    const int fd = OpenFolderAt(parentFd, name);
    if (fd < 0) {
        err = errno;
        return false;
    }
    struct stat now {};
    if (fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        close(fd);
        err = ESTALE;
        return false;
    }
    Frame f;
    f.sName = name;
    f.st = st;
    f.fd = fd;
    ++mOpen;
    // The whole listing is read now, while the folder is surely open, so the walk can resume it by
    // position even after its descriptor was evicted.
    const TListing listed = ListFolder(fd, mBuffer, [&f](const char *entry) {
        f.names.append(entry, std::strlen(entry) + 1);
        return true;
    });
    // A partial listing still pushes the frame and returns true; a nonzero err tells the caller to
    // report Failed for what was missed.
    err = listed == TListing::Failed ? errno : 0;
    mFrames.push_back(std::move(f));
    Evict();
    return true;
}

std::string TTreeWalk::FramePath(size_t depth, const char *name) const {
    // Frame 0's name is the root's name in its parent, so the path starts from mRootPath and adds
    // frames 1 to depth-1. Example: root "/a" with frames for "b" and "c": FramePath(3, "x") gives
    // "/a/b/c/x".
    if (depth == 0)
        return mRootPath;
    std::string path = mRootPath;
    for (size_t k = 1; k < depth && k < mFrames.size(); ++k) {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += mFrames[k].sName;
    }
    return JoinPath(path, name);
}

std::string TTreeWalk::PathOf(const TWalkEntry &entry) const {
    return FramePath(entry.iDepth, entry.pName);
}

TWalkEnd TTreeWalk::Run(TWalkVisitor &visitor, const std::atomic<bool> *cancel) {
    const auto stopped = [&](TWalkStep step) { return step == TWalkStep::Stop; };
    struct stat st {};
    if (fstatat(mParentFd, mName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return stopped(visitor.Failed(mRootPath, errno)) ? TWalkEnd::Stopped : TWalkEnd::Done;
    const TWalkEntry root{mParentFd, mName.c_str(), st, 0};
    if (!S_ISDIR(st.st_mode))
        return stopped(visitor.Leaf(root)) ? TWalkEnd::Stopped : TWalkEnd::Done;
    const TWalkStep first = visitor.Enter(root);
    if (first != TWalkStep::Continue)
        return stopped(first) ? TWalkEnd::Stopped : TWalkEnd::Done;
    int err = 0;
    if (!Push(mParentFd, mName.c_str(), st, err)) {
        if (stopped(visitor.Failed(mRootPath, err)))
            return TWalkEnd::Stopped;
        return stopped(visitor.Leave(root)) ? TWalkEnd::Stopped : TWalkEnd::Done;
    }
    if (err != 0 && stopped(visitor.Failed(mRootPath, err)))
        return TWalkEnd::Stopped;

    while (!mFrames.empty()) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return TWalkEnd::Cancelled;
        const size_t top = mFrames.size() - 1;
        if (mFrames[top].pos < mFrames[top].names.size()) {
            // The name is copied and the cursor advanced before any call that can fail, so a
            // failing entry is never tried twice.
            const std::string child = mFrames[top].names.c_str() + mFrames[top].pos;
            mFrames[top].pos += child.size() + 1;
            const int fd = FdOf(top, err);
            if (fd < 0) {
                // Without a descriptor the rest of this folder cannot be reached: its remaining
                // names are dropped, and the next pass leaves it as usual.
                mFrames[top].pos = mFrames[top].names.size();
                if (stopped(visitor.Failed(FramePath(top, mFrames[top].sName.c_str()), err)))
                    return TWalkEnd::Stopped;
                continue;
            }
            struct stat cs {};
            if (fstatat(fd, child.c_str(), &cs, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue; // gone since the folder was listed
                if (stopped(visitor.Failed(FramePath(top + 1, child.c_str()), errno)))
                    return TWalkEnd::Stopped;
                continue;
            }
            const TWalkEntry entry{fd, child.c_str(), cs, top + 1};
            if (!S_ISDIR(cs.st_mode)) {
                if (stopped(visitor.Leaf(entry)))
                    return TWalkEnd::Stopped;
                continue;
            }
            const TWalkStep step = visitor.Enter(entry);
            if (step == TWalkStep::Stop)
                return TWalkEnd::Stopped;
            if (step == TWalkStep::Skip)
                continue;
            // A child that cannot be pushed still gets Leave after Failed, because its Enter
            // returned Continue.
            if (!Push(fd, child.c_str(), cs, err)) {
                if (stopped(visitor.Failed(FramePath(top + 1, child.c_str()), err)) ||
                    stopped(visitor.Leave(entry)))
                    return TWalkEnd::Stopped;
                continue;
            }
            if (err != 0 && stopped(visitor.Failed(FramePath(top + 1, child.c_str()), err)))
                return TWalkEnd::Stopped;
            continue;
        }
        // Every entry of the top folder was handled: leave it.
        Frame done = std::move(mFrames.back());
        mFrames.pop_back();
        if (done.fd >= 0) {
            close(done.fd);
            --mOpen;
        }
        // After the pop, mFrames.size() is the depth of the folder just left; its parent is the
        // new top frame, or the walk's own parent for the root.
        int parentFd = mParentFd;
        if (!mFrames.empty()) {
            // The parent may have been evicted while its child was walked, so it is reopened
            // before Leave gets a descriptor.
            parentFd = FdOf(mFrames.size() - 1, err);
            if (parentFd < 0) {
                if (stopped(visitor.Failed(FramePath(mFrames.size() - 1, mFrames.back().sName.c_str()), err)))
                    return TWalkEnd::Stopped;
                mFrames.back().pos = mFrames.back().names.size();
                continue;
            }
        }
        const TWalkEntry left{parentFd, done.sName.c_str(), done.st, mFrames.size()};
        if (stopped(visitor.Leave(left)))
            return TWalkEnd::Stopped;
    }
    return TWalkEnd::Done;
}

} // namespace kf
