/*
 * Measures a tree by running a TTreeWalk with a counting visitor that adds each entry's apparent
 * and allocated size into a TTreeSize, mirroring the running totals into the optional progress
 * atomics. Files with more than one link are counted once per device and inode, and with
 * skipVirtual the folders on virtual file systems are counted but not entered.
 */
#include "platform/TreeSize.h"

#include <set>
#include <unordered_set>

#include "platform/DeleteTree.h"
#include "platform/TreeWalk.h"
#include "platform/VolumeInfo.h"

namespace kf {

namespace {

struct TInodeKey {
    dev_t dev;
    ino_t ino;
    bool operator==(const TInodeKey &o) const { return dev == o.dev && ino == o.ino; }
};
struct TInodeHash {
    // Mixes inode and device into one value; operator== still tells equal hashes apart, so a
    // collision costs only speed.
    size_t operator()(const TInodeKey &k) const { return std::hash<uint64_t>()(k.ino * 1000003u ^ k.dev); }
};

class TCounter final : public TWalkVisitor {
public:
    TCounter(TTreeSize &size, TTreeSizeProgress *progress, bool skipVirtual)
        : mSize(size), mProgress(progress) {
        if (skipVirtual)
            mVirtual = VirtualFsDevices();
    }

    TWalkStep Enter(const TWalkEntry &e) override {
        ++mSize.iFolders;
        Add(e.st);
        // The folder itself is already counted; Skip keeps its contents out of the count and means
        // no Leave follows.
        return mVirtual.count(e.st.st_dev) ? TWalkStep::Skip : TWalkStep::Continue;
    }
    TWalkStep Leaf(const TWalkEntry &e) override {
        ++mSize.iFiles;
        // Only files with more than one link go into the set, which keeps it small; iFiles still
        // counts every name, but bytes are added once.
        if (e.st.st_nlink > 1 && !mSeen.insert({e.st.st_dev, e.st.st_ino}).second)
            return TWalkStep::Continue; // another name of a file already counted
        if (S_ISREG(e.st.st_mode))
            mSize.iDataBytes += static_cast<uint64_t>(e.st.st_size);
        Add(e.st);
        return TWalkStep::Continue;
    }
    TWalkStep Failed(const std::string &, int) override {
        ++mSize.iUnreadable;
        return TWalkStep::Continue;
    }

private:
    void Add(const struct stat &st) {
        mSize.iBytes += static_cast<uint64_t>(st.st_size);
        mSize.iBytesOnDisk += BytesOnDisk(st);
        if (mProgress) {
            mProgress->iEntries.fetch_add(1, std::memory_order_relaxed);
            mProgress->iBytes.store(mSize.iBytes, std::memory_order_relaxed);
        }
    }

    TTreeSize &mSize;
    TTreeSizeProgress *mProgress;
    std::set<dev_t> mVirtual;
    std::unordered_set<TInodeKey, TInodeHash> mSeen;
};

} // namespace

TTreeSize MeasureTreeAt(int parentFd, const std::string &name, const std::atomic<bool> *cancel,
                        TTreeSizeProgress *progress, bool skipVirtual) {
    TTreeSize size;
    TTreeWalk walk(parentFd, name, name);
    TCounter counter(size, progress, skipVirtual);
    // The counter never returns Stop, so only a cancel ends the walk other than Done.
    size.bComplete = walk.Run(counter, cancel) == TWalkEnd::Done;
    return size;
}

} // namespace kf
