/*
 * Moves and copies items into one folder for TransferItems. TTransfer opens the target folder
 * once, counts the work for progress, then takes each source in order: it settles a name clash
 * (asking through the options), tries a plain rename for a move, and otherwise walks the tree with
 * TCopier into a hidden temporary name and renames that into place, removing the original
 * afterwards for a move. A Replace that involves a folder goes through an exchange of entries.
 * Across items the transfer keeps a remembered answer for all clashes, a cancel-all flag and what
 * was left of a replaced item.
 */
#include "platform/FileTransfer.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/CopyFile.h"
#include "platform/DeleteTree.h"
#include "platform/RenameNoReplace.h"
#include "platform/TreeSize.h"
#include "platform/TreeWalk.h"
#include "platform/UniqueFd.h"

namespace kf {

namespace {

std::string Quote(const std::string &path) {
    return "\"" + path + "\"";
}

// Any fstatat failure other than ENOENT counts as present, so an entry that cannot be examined is
// never taken for a free name; `out` then holds a zeroed stat, which Settle reads as st_mode 0.
bool Exists(int dirFd, const std::string &name, struct stat *out = nullptr) {
    struct stat st {};
    const bool there = fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    if (out)
        *out = st;
    return there;
}

// Cuts a name to `room` bytes, at a character boundary when it is UTF-8.
std::string Cut(const std::string &name, size_t room) {
    if (name.size() <= room)
        return name;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to a lead byte. Example: "aé" is 61 C3
    // A9; with room 2, byte 2 is a continuation, so the cut lands at 1 and gives "a". With only
    // continuation bytes before the cut, it falls back to `room` bytes.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut == 0 ? room : cut);
}

// A free hidden name beside the target, for a copy in the making or an item being replaced.
std::string TempNameIn(int dirFd, const std::string &name) {
    // Shared by every call in the process; with the process id in the prefix a name does not
    // repeat within it, and the loop still skips names that are taken.
    static std::atomic<unsigned> counter{0};
    for (;;) {
        const std::string prefix = ".kf-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-";
        // The name is shortened so that prefix and name together fit in NAME_MAX bytes.
        const std::string temp = prefix + Cut(name, NAME_MAX - prefix.size());
        if (!Exists(dirFd, temp))
            return temp;
    }
}

// Whether the folder (dev, ino) is `dirFd` itself or one of the folders above it.
bool IsSelfOrAbove(dev_t dev, ino_t ino, int dirFd) {
    // A duplicate is walked, so moving up never closes the caller's descriptor. Each level
    // compares device and inode, then opens ".."; the root is reached when ".." is the folder
    // itself. A failure or more than 65536 levels answers false.
    TUniqueFd fd(fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    for (int level = 0; fd.Valid() && level < 65536; ++level) {
        struct stat st {};
        if (fstat(fd.Get(), &st) != 0)
            return false;
        if (st.st_dev == dev && st.st_ino == ino)
            return true;
        TUniqueFd up(openat(fd.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat upSt {};
        if (!up.Valid() || fstat(up.Get(), &upSt) != 0 ||
            (upSt.st_dev == st.st_dev && upSt.st_ino == st.st_ino))
            return false; // the root
        fd = std::move(up);
    }
    return false;
}

// The folders made so far in a copy, opened again by name when the walk comes back to them,
// so that a deep tree does not hold a descriptor per level.
class TTargetFolders {
public:
    explicit TTargetFolders(int rootFd) : mRootFd(rootFd) {}
    void Push(const std::string &name, TUniqueFd fd) {
        mFrames.push_back({name, std::move(fd)});
        ++mOpen;
        Evict();
    }
    void Pop() {
        if (mFrames.back().fd.Valid())
            --mOpen;
        mFrames.pop_back();
    }
    [[nodiscard]] bool Empty() const { return mFrames.empty(); }
    // The innermost folder, open; -1 with errno set when it cannot be opened again.
    [[nodiscard]] int Top() {
        // Frames after the last open one are reopened in order by name, each from the frame before
        // it and the first from mRootFd.
        size_t open = mFrames.size();
        while (open > 0 && !mFrames[open - 1].fd.Valid())
            --open;
        for (size_t k = open; k < mFrames.size(); ++k) {
            const int parent = k == 0 ? mRootFd : mFrames[k - 1].fd.Get();
            mFrames[k].fd.Reset(OpenFolderAt(parent, mFrames[k].sName.c_str()));
            if (!mFrames[k].fd.Valid())
                return -1;
            ++mOpen;
            Evict();
        }
        return mFrames.back().fd.Get();
    }
    // The path of the innermost folder relative to the root folder.
    [[nodiscard]] std::string RelativePath() const {
        // Example: frames named t, a and b give "t/a/b", a path relative to the target folder that
        // linkat can use.
        std::string path;
        for (const Frame &f : mFrames)
            path = path.empty() ? f.sName : path + "/" + f.sName;
        return path;
    }

private:
    void Evict() {
        // Closes the outermost open frames until at most TTreeWalk::kMaxOpenFolders stay open; the
        // innermost two are never closed.
        for (size_t i = 0; i + 2 < mFrames.size() && mOpen > TTreeWalk::kMaxOpenFolders; ++i)
            if (mFrames[i].fd.Valid()) {
                mFrames[i].fd.Reset();
                --mOpen;
            }
    }

    struct Frame {
        std::string sName;
        TUniqueFd fd;
    };
    int mRootFd;
    std::vector<Frame> mFrames;
    size_t mOpen = 0;
};

// Copies one tree, entry by entry, into the new entry `tempName` of the target folder.
class TCopier final : public TWalkVisitor {
public:
    TCopier(TTreeWalk &walk, int destFd, dev_t destDev, std::string tempName, bool forMove, TCopyContext &ctx)
        : mWalk(walk), mDestFd(destFd), mDestDev(destDev), mTempName(std::move(tempName)), mForMove(forMove),
          mCtx(ctx), mTargets(destFd) {}

    // True once the temporary root entry exists, so that a failed copy knows there is something to
    // remove.
    [[nodiscard]] bool Created() const { return mCreated; }
    [[nodiscard]] const std::string &FailedPath() const { return mFailedPath; }
    [[nodiscard]] const TCopyError &Error() const { return mError; }
    [[nodiscard]] uint64_t Entries() const { return mEntries; }
    [[nodiscard]] uint64_t BytesOnDisk() const { return mBytesOnDisk; }

    TWalkStep Enter(const TWalkEntry &e) override {
        // The source tree's device is taken from the root; for a move, a folder below it on
        // another device is a mount point and is refused.
        if (e.iDepth == 0)
            mRootDev = e.st.st_dev;
        else if (mForMove && e.st.st_dev != mRootDev)
            return Fail(e, {EBUSY, "another file system is mounted there"});
        // A move also checks up front that each source folder can be emptied, since the original
        // is removed only after the copy.
        if (mForMove && faccessat(e.iParentFd, e.pName, W_OK | X_OK, AT_EACCESS) != 0)
            return Fail(e, {errno, "its contents could not be removed after the move"});
        int parentFd = -1;
        std::string name;
        if (!Target(e, parentFd, name))
            return TWalkStep::Stop;
        // Made 0700 so the copy can be filled whatever the source's mode; the real owner, mode and
        // times follow in Leave.
        if (mkdirat(parentFd, name.c_str(), 0700) != 0)
            return Fail(e, {errno, {}});
        if (e.iDepth == 0)
            mCreated = true;
        TUniqueFd fd(OpenFolderAt(parentFd, name.c_str()));
        if (!fd.Valid())
            return Fail(e, {errno, {}});
        mTargets.Push(name, std::move(fd));
        Count();
        return TWalkStep::Continue;
    }

    TWalkStep Leave(const TWalkEntry &e) override {
        // Top may reopen the folder by name if it was closed while its contents were copied.
        const int fd = mTargets.Top();
        if (fd < 0)
            return Fail(e, {errno, {}});
        const TUniqueFd source(OpenFolderAt(e.iParentFd, e.pName));
        if (source.Valid())
            CopyExtendedAttributes(source.Get(), fd);
        // Owner, mode and times are set only after the contents are written, since adding entries
        // would change the folder's times and a read-only mode would block them.
        if (const int err = CopyOwnerModeTimes(fd, e.st))
            return Fail(e, {err, {}});
        struct stat st {};
        if (fstat(fd, &st) == 0)
            mBytesOnDisk += kf::BytesOnDisk(st);
        mTargets.Pop();
        return TWalkStep::Continue;
    }

    TWalkStep Leaf(const TWalkEntry &e) override {
        int parentFd = -1;
        std::string name;
        if (!Target(e, parentFd, name))
            return TWalkStep::Stop;
        if (mCtx.pProgress)
            mCtx.pProgress->SetCurrentPath(mWalk.PathOf(e));
        // Several names of one file stay names of one file.
        if (e.st.st_nlink > 1 && !S_ISDIR(e.st.st_mode)) {
            // A second name of a file already copied becomes a hard link to the copy, looked up by
            // source device and inode; the map holds paths relative to the target folder.
            const auto known = mLinks.find({e.st.st_dev, e.st.st_ino});
            if (known != mLinks.end()) {
                if (linkat(mDestFd, known->second.c_str(), parentFd, name.c_str(), 0) != 0)
                    return Fail(e, {errno, {}});
                Count();
                return TWalkStep::Continue;
            }
        }
        TCopyError err;
        // Regular files and links have their own copiers; anything else (devices, pipes, sockets)
        // is recreated with mknodat from its type, mode bits and device number, then given owner
        // and times by name.
        if (S_ISREG(e.st.st_mode))
            err = CopyRegular(e, parentFd, name);
        else if (S_ISLNK(e.st.st_mode))
            err = CopyLink(e, parentFd, name);
        else if (mknodat(parentFd, name.c_str(), e.st.st_mode & (S_IFMT | 07777), e.st.st_rdev) != 0)
            err = {errno, {}};
        else
            err = {CopyOwnerModeTimes(-1, e.st, parentFd, name.c_str()), {}};
        if (err)
            return Fail(e, err);
        if (e.iDepth == 0)
            mCreated = true;
        // Recorded only once the first copy succeeded, so a failed copy never becomes a link
        // target.
        if (e.st.st_nlink > 1)
            mLinks[{e.st.st_dev, e.st.st_ino}] =
                mTargets.Empty() ? name : JoinPath(mTargets.RelativePath(), name);
        struct stat st {};
        if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            mBytesOnDisk += kf::BytesOnDisk(st);
        Count();
        return TWalkStep::Continue;
    }

    // Failures the walk reports stop the copy too; as in Fail, only the first one is kept.
    TWalkStep Failed(const std::string &path, int err) override {
        if (mFailedPath.empty()) {
            mFailedPath = path;
            mError = {err, {}};
        }
        return TWalkStep::Stop;
    }

private:
    bool Target(const TWalkEntry &e, int &parentFd, std::string &name) {
        // The root goes to the temporary name in the target folder; anything deeper keeps its own
        // name inside the innermost copied folder.
        if (e.iDepth == 0) {
            parentFd = mDestFd;
            name = mTempName;
            return true;
        }
        parentFd = mTargets.Top();
        name = e.pName;
        if (parentFd < 0) {
            Fail(e, {errno, {}});
            return false;
        }
        return true;
    }

    TCopyError CopyRegular(const TWalkEntry &e, int parentFd, const std::string &name) {
        // Opened without following links and checked against the walk's device and inode, so an
        // entry swapped since the walk saw it is refused.
        const TUniqueFd in(openat(e.iParentFd, e.pName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.Valid())
            return {errno, {}};
        struct stat st {};
        if (fstat(in.Get(), &st) != 0)
            return {errno, {}};
        if (st.st_dev != e.st.st_dev || st.st_ino != e.st.st_ino)
            return {EBUSY, "it was replaced while it was copied"};
        // Read and write: the copy is read back to be checked.
        TUniqueFd out(
            openat(parentFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        // O_EXCL never overwrites an entry; mode 0600 keeps the partial copy private until
        // CopyOwnerModeTimes sets the real one.
        if (!out.Valid())
            return {errno, {}};
        if (e.iDepth == 0)
            mCreated = true;
        if (TCopyError err = CopyFileData(in.Get(), out.Get(), st, mDestDev, mCtx))
            return err;
        CopyExtendedAttributes(in.Get(), out.Get());
        if (const int err = CopyOwnerModeTimes(out.Get(), st))
            return {err, {}};
        // close is checked because a delayed write error can be reported there; Release hands the
        // descriptor over so it is not closed twice.
        if (close(out.Release()) != 0)
            return {errno, {}};
        return {};
    }

    TCopyError CopyLink(const TWalkEntry &e, int parentFd, const std::string &name) {
        // The link's size sets the buffer, 256 bytes when it reports none. readlinkat adds no
        // terminator and a result that fills the buffer may be cut, so the buffer doubles until a
        // byte is left over. Example: st_size 10 gives 11 bytes, and n = 10 ends the loop.
        std::string target(static_cast<size_t>(e.st.st_size > 0 ? e.st.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t n = readlinkat(e.iParentFd, e.pName, target.data(), target.size());
            if (n < 0)
                return {errno, {}};
            if (static_cast<size_t>(n) < target.size()) {
                target.resize(static_cast<size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        if (symlinkat(target.c_str(), parentFd, name.c_str()) != 0)
            return {errno, {}};
        return {CopyOwnerModeTimes(-1, e.st, parentFd, name.c_str()), {}};
    }

    TWalkStep Fail(const TWalkEntry &e, const TCopyError &err) {
        if (mFailedPath.empty()) {
            mFailedPath = mWalk.PathOf(e);
            mError = err;
        }
        return TWalkStep::Stop;
    }

    void Count() {
        ++mEntries;
        if (mCtx.pProgress)
            mCtx.pProgress->iItemsDone.fetch_add(1, std::memory_order_relaxed);
    }

    TTreeWalk &mWalk;
    int mDestFd;
    dev_t mDestDev;
    std::string mTempName;
    bool mForMove;
    TCopyContext &mCtx;
    TTargetFolders mTargets;
    bool mCreated = false;
    dev_t mRootDev = 0;
    std::string mFailedPath;
    TCopyError mError;
    uint64_t mEntries = 0, mBytesOnDisk = 0;
    std::map<std::pair<dev_t, ino_t>, std::string> mLinks;
};

class TTransfer {
public:
    TTransfer(const std::string &destFolder, const TTransferOptions &options)
        : mDestFolder(destFolder), mOptions(options) {
        // The options' cancel flag, progress and iFailWriteAt go into the context the copiers
        // share.
        mCtx.pCancel = options.pCancel;
        mCtx.pProgress = options.pProgress;
        mCtx.iFailWriteAt = options.iFailWriteAt;
    }

    std::vector<TItemResult> Run(const std::vector<std::string> &sources) {
        std::vector<TItemResult> results(sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
            results[i].sPath = sources[i];
        mDest.Reset(open(mDestFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat dest {};
        if (!mDest.Valid() || fstat(mDest.Get(), &dest) != 0) {
            // errno is saved once, since building each message can change it.
            const int err = errno;
            for (TItemResult &r : results)
                Fail(r, err, "cannot open the folder " + Quote(mDestFolder) + ": " + ErrnoText(err));
            return results;
        }
        mDestDev = dest.st_dev;
        Count(sources);
        if (mOptions.pProgress)
            mOptions.pProgress->Start();
        for (TItemResult &r : results) {
            // After a Cancel answer on a clash, or once the cancel flag is set, every remaining
            // item is marked Cancelled without being touched.
            if (mCancelAll || Cancelled()) {
                r.eStatus = TOpStatus::Cancelled;
                r.sError = Quote(r.sPath) + ": cancelled";
                continue;
            }
            One(r);
        }
        return results;
    }

private:
    bool Cancelled() const { return mOptions.pCancel && mOptions.pCancel->load(std::memory_order_relaxed); }
    bool Moving() const { return mOptions.eMode == TTransferMode::Move; }

    static void Fail(TItemResult &r, int err, const std::string &why) {
        r.eStatus = TOpStatus::Failed;
        r.iErrno = err;
        r.sError = why;
    }

    // What there is to do: every entry of what will be copied, one step per rename.
    void Count(const std::vector<std::string> &sources) {
        // A move on the target's device counts one step, the rename it will be; anything else
        // counts its files, folders and data bytes. Sources that cannot be examined add nothing
        // here, and One reports them.
        TTransferProgress *p = mOptions.pProgress;
        if (!p)
            return;
        p->bCounting = true;
        for (const std::string &source : sources) {
            std::string folder, name;
            SplitPath(source, folder, name);
            const TUniqueFd parent(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            struct stat st {};
            if (!parent.Valid() || fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (Moving() && st.st_dev == mDestDev) {
                p->iItemsTotal += 1;
                continue;
            }
            const TTreeSize size = MeasureTreeAt(parent.Get(), name, mOptions.pCancel);
            p->iItemsTotal += size.iFiles + size.iFolders;
            p->iBytesTotal += size.iDataBytes;
        }
        p->bCounting = false;
    }

    void One(TItemResult &r) {
        const std::string &source = r.sPath;
        std::string folder, name;
        SplitPath(source, folder, name);
        if (!IsValidEntryName(name)) {
            Fail(r, EINVAL, Quote(source) + " cannot be moved or copied");
            return;
        }
        const TUniqueFd parent(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (!parent.Valid() || fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            Fail(r, errno, Quote(source) + ": " + ErrnoText(errno));
            return;
        }
        if (mOptions.pProgress)
            mOptions.pProgress->SetCurrentPath(source);
        // Refused when the source folder is the target folder or one of its parents, which would
        // put a tree inside itself.
        if (S_ISDIR(st.st_mode) && IsSelfOrAbove(st.st_dev, st.st_ino, mDest.Get())) {
            Fail(r, EINVAL,
                 "the folder " + Quote(source) + " cannot be " + (Moving() ? "moved" : "copied") +
                     " into itself");
            return;
        }
        // A move needs write and search permission in the source's parent to remove the original,
        // checked before anything changes.
        if (Moving() && faccessat(parent.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
            Fail(r, errno, Quote(source) + " cannot be moved: " + ErrnoText(errno) + " in " + Quote(folder));
            return;
        }

        std::string target = name;
        bool replace = false;
        // A move first tries a rename. If a target appears between Settle and the rename (EEXIST),
        // the clash is settled once more and a second EEXIST fails; EXDEV, another file system,
        // falls through to a copy, and a copy always goes there.
        for (int attempt = 0;; ++attempt) {
            if (!Settle(r, parent.Get(), st, target, replace))
                return;
            if (Moving()) {
                const int err = Rename(parent.Get(), name, st, target, replace);
                if (err == 0) {
                    Done(r, target, 1, BytesOnDisk(st));
                    if (mOptions.pProgress)
                        mOptions.pProgress->iItemsDone += 1;
                    return;
                }
                if (err == EEXIST && attempt == 0)
                    continue; // a target appeared meanwhile: ask again
                if (err != EXDEV) {
                    Fail(r, err, "cannot move " + Quote(source) + ": " + ErrnoText(err));
                    return;
                }
            }
            break;
        }
        CopyThenCommit(r, parent.Get(), name, st, target, replace);
    }

    // Resolves a clash on `target`, asking when needed. False when the item is finished
    // (skipped, cancelled or refused).
    bool Settle(TItemResult &r, int parentFd, const struct stat &st, std::string &target, bool &replace) {
        struct stat tst {};
        if (!Exists(mDest.Get(), target, &tst))
            return true;
        if (tst.st_mode == 0) { // it could not be examined
            Fail(r, errno, Quote(JoinPath(mDestFolder, target)) + ": " + ErrnoText(errno));
            return false;
        }
        TClash clash;
        clash.sSource = r.sPath;
        clash.sTarget = JoinPath(mDestFolder, target);
        clash.bSourceIsFolder = S_ISDIR(st.st_mode);
        clash.bTargetIsFolder = S_ISDIR(tst.st_mode);
        clash.bSameItem = st.st_dev == tst.st_dev && st.st_ino == tst.st_ino;
        clash.iSourceSize = static_cast<uint64_t>(st.st_size);
        clash.iTargetSize = static_cast<uint64_t>(tst.st_size);
        clash.tSourceModified = st.st_mtim;
        clash.tTargetModified = tst.st_mtim;
        // The Keep both name is worked out before asking, so the question can offer it.
        clash.sKeepBothName = FreeNameIn(mDest.Get(), target, clash.bSourceIsFolder);
        // Moving an item onto itself is nothing to do: it is skipped and reported where it already
        // is.
        if (Moving() && clash.bSameItem) {
            r.eStatus = TOpStatus::Skipped;
            r.sNewPath = clash.sTarget;
            r.sError = Quote(r.sPath) + " is already in that folder";
            return false;
        }
        TClashAnswer answer;
        // An answer marked for all is reused for every later clash of this transfer without
        // asking.
        if (mForAll)
            answer = *mForAll;
        else if (mOptions.Ask) {
            answer = mOptions.Ask(clash);
            if (answer.bForAll)
                mForAll = answer;
        }
        switch (answer.eChoice) {
        case TClashChoice::Skip:
            r.eStatus = TOpStatus::Skipped;
            r.sError = Quote(clash.sTarget) + " exists and was kept";
            return false;
        case TClashChoice::Cancel:
            mCancelAll = true;
            r.eStatus = TOpStatus::Cancelled;
            r.sError = Quote(r.sPath) + ": cancelled";
            return false;
        case TClashChoice::KeepBoth:
            target = clash.sKeepBothName;
            return true;
        case TClashChoice::Replace:
            break;
        }
        // Replace is refused for the item itself, and for a target folder that is the source's
        // parent or above it, since removing it would remove the source too.
        if (clash.bSameItem) {
            Fail(r, EINVAL, Quote(r.sPath) + " cannot replace itself");
            return false;
        }
        if (clash.bTargetIsFolder && IsSelfOrAbove(tst.st_dev, tst.st_ino, parentFd)) {
            Fail(r, EINVAL,
                 Quote(clash.sTarget) + " holds " + Quote(r.sPath) + " and cannot be replaced by it");
            return false;
        }
        replace = true;
        return true;
    }

    // Puts the entry `from` (in `fromFd`) at `target` in the target folder in one step: a
    // rename that never replaces, or, for Replace, one that swaps and then removes the old item.
    int Rename(int fromFd, const std::string &from, const struct stat &st, const std::string &target,
               bool replace) {
        // Without Replace the rename never overwrites, so a target that appeared meanwhile gives
        // EEXIST.
        if (!replace)
            return RenameNoReplaceAt(fromFd, from, mDest.Get(), target);
        struct stat tst {};
        if (fstatat(mDest.Get(), target.c_str(), &tst, AT_SYMLINK_NOFOLLOW) != 0)
            return RenameNoReplaceAt(fromFd, from, mDest.Get(), target); // gone meanwhile
        // Two non-folders: renameat replaces the target in one step.
        if (!S_ISDIR(st.st_mode) && !S_ISDIR(tst.st_mode))
            return renameat(fromFd, from.c_str(), mDest.Get(), target.c_str()) == 0 ? 0 : errno;
        // With a folder on either side renameat refuses a non-empty folder or a change of type, so
        // the source is parked under a temporary name, exchanged with the target, and the old
        // item, now under the temporary name, is deleted. If the exchange fails the source is
        // moved back.
        const std::string temp = TempNameIn(mDest.Get(), target);
        if (const int err = RenameNoReplaceAt(fromFd, from, mDest.Get(), temp))
            return err;
        if (const int err = ExchangeEntriesAt(mDest.Get(), temp, mDest.Get(), target)) {
            (void)RenameNoReplaceAt(mDest.Get(), temp, fromFd, from);
            return err;
        }
        // What could not be removed of the old item is kept for Done to report; the rename itself
        // counts as done.
        mReplacedLeft = DeleteEntryAt(mDest.Get(), temp, JoinPath(mDestFolder, temp));
        return 0;
    }

    void CopyThenCommit(TItemResult &r, int parentFd, const std::string &name, const struct stat &st,
                        const std::string &target, bool replace) {
        const std::string source = r.sPath;
        // The copy is built under a hidden temporary name, so a partial copy never appears under
        // the target name.
        const std::string temp = TempNameIn(mDest.Get(), target);
        TTreeWalk walk(parentFd, name, source);
        TCopier copier(walk, mDest.Get(), mDestDev, temp, Moving(), mCtx);
        const TWalkEnd end = walk.Run(copier, mOptions.pCancel);
        // undo also checks the disk, since a link or special file can be made and then fail on its
        // owner or times before Created is set.
        const auto undo = [&]() {
            // The name is ours alone (process id and a counter), whatever made it.
            if (copier.Created() || Exists(mDest.Get(), temp))
                (void)DeleteEntryAt(mDest.Get(), temp, JoinPath(mDestFolder, temp));
        };
        // A cancel shows up either as the walk's end or as ECANCELED in the copier's error; both
        // undo and report Cancelled, not Failed.
        if (end == TWalkEnd::Cancelled || copier.Error().iErrno == ECANCELED) {
            undo();
            r.eStatus = TOpStatus::Cancelled;
            r.sError = Quote(source) + ": cancelled";
            return;
        }
        if (end != TWalkEnd::Done || copier.Error()) {
            undo();
            const TCopyError &e = copier.Error();
            // The copier's own reason wins over the errno text; with no errno at all the item
            // fails with EIO.
            const std::string why = e.sWhy.empty() ? ErrnoText(e.iErrno) : e.sWhy;
            Fail(r, e.iErrno ? e.iErrno : EIO,
                 "cannot " + std::string(Moving() ? "move " : "copy ") + Quote(copier.FailedPath()) + ": " +
                     why);
            return;
        }
        // Cleared so Done reports only what this commit's Rename leaves of a replaced item.
        mReplacedLeft = {};
        const int err = Rename(mDest.Get(), temp, st, target, replace);
        if (err != 0) {
            undo();
            Fail(r, err,
                 "cannot put the copy of " + Quote(source) + " at " + Quote(JoinPath(mDestFolder, target)) +
                     ": " + ErrnoText(err));
            return;
        }
        Done(r, target, copier.Entries(), copier.BytesOnDisk());
        if (!Moving())
            return;
        // The copy must be on the disk before the original goes.
        syncfs(mDest.Get());
        // The original is removed only after the copy is in place; a failure there gives
        // SourceLeft, keeping the copy's new path and the removal's errors.
        const TItemResult removed = DeleteEntryAt(parentFd, name, source);
        if (!removed.Ok()) {
            r.eStatus = TOpStatus::SourceLeft;
            r.Errors = removed.Errors;
            r.iErrorCount = removed.iErrorCount;
            r.iErrno = removed.iErrno;
            r.sError = "moved to " + Quote(r.sNewPath) +
                       ", but the original could not be removed in full: " + removed.sError;
        }
    }

    void Done(TItemResult &r, const std::string &target, uint64_t entries, uint64_t bytes) {
        r.eStatus = TOpStatus::Done;
        r.sNewPath = JoinPath(mDestFolder, target);
        r.iEntries = entries;
        r.iBytesOnDisk = bytes;
        // A replaced item that could not be removed in full is reported as errors and a message,
        // while the status stays Done.
        if (mReplacedLeft.iErrorCount > 0) {
            r.Errors = mReplacedLeft.Errors;
            r.iErrorCount = mReplacedLeft.iErrorCount;
            r.sError = "the replaced item could not be removed in full: " + mReplacedLeft.sError;
        }
        mReplacedLeft = {};
    }

    std::string mDestFolder;
    const TTransferOptions &mOptions;
    TUniqueFd mDest;
    dev_t mDestDev = 0;
    TCopyContext mCtx;
    // The answer reused for every clash once one was given for all.
    std::optional<TClashAnswer> mForAll;
    bool mCancelAll = false;
    TItemResult mReplacedLeft;
};

} // namespace

// Files keep their extension after the number; folders, and names whose only dot is first or last,
// do not. Numbers start at 2, and the stem is cut so the whole name fits in NAME_MAX. Example:
// "report.pdf" tries "report (2).pdf", then "report (3).pdf"; ".bashrc" gives ".bashrc (2)".
std::string FreeNameIn(int dirFd, const std::string &name, bool isFolder) {
    std::string stem = name, ext;
    const size_t dot = name.rfind('.');
    if (!isFolder && dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
    for (unsigned n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        const size_t room = NAME_MAX > suffix.size() + ext.size() ? NAME_MAX - suffix.size() - ext.size() : 1;
        const std::string candidate = Cut(stem, room) + suffix + Cut(ext, NAME_MAX - suffix.size() - 1);
        if (!Exists(dirFd, candidate))
            return candidate;
    }
}

std::vector<TItemResult> TransferItems(const std::vector<std::string> &sources, const std::string &destFolder,
                                       const TTransferOptions &options) {
    // A new TTransfer per call, so an answer for all and a cancel reach only the items of this
    // call.
    TTransfer transfer(destFolder, options);
    return transfer.Run(sources);
}

} // namespace kf
