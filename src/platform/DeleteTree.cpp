/*
 * Deletes a tree from the bottom up through a TTreeWalk: TRemover unlinks each leaf and removes
 * each folder in Leave, recording failures in the shared TItemResult, and DeleteEntryAt turns the
 * walk's end and the error count into the item's status. DeletePermanently checks the name and
 * opens the parent folder first.
 */
#include "platform/DeleteTree.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/TreeWalk.h"
#include "platform/UniqueFd.h"

namespace kf {

namespace {

class TRemover final : public TWalkVisitor {
public:
    TRemover(TTreeWalk &walk, TItemResult &result) : mWalk(walk), mResult(result) {}

    TWalkStep Enter(const TWalkEntry &e) override {
        // The root fixes the device; any deeper entry on another device is reported and skipped.
        if (e.iDepth == 0)
            mDev = e.st.st_dev;
        else if (e.st.st_dev != mDev) {
            // Another file system is mounted here: deleting through it would surprise anyone.
            Fail(mWalk.PathOf(e), EBUSY);
            return TWalkStep::Skip;
        }
        // The error count on entering a folder; Leave pops it to see whether entries inside
        // failed, e.g. 2 on entering and 3 on leaving means a child stayed.
        mFailuresAtEnter.push_back(mResult.iErrorCount);
        return TWalkStep::Continue;
    }

    TWalkStep Leaf(const TWalkEntry &e) override {
        if (unlinkat(e.iParentFd, e.pName, 0) != 0) {
            // An entry that is already gone counts as neither removed nor failed.
            if (errno != ENOENT)
                Fail(mWalk.PathOf(e), errno);
            return TWalkStep::Continue;
        }
        Count(e.st);
        return TWalkStep::Continue;
    }

    TWalkStep Leave(const TWalkEntry &e) override {
        const uint64_t before = mFailuresAtEnter.back();
        mFailuresAtEnter.pop_back();
        if (unlinkat(e.iParentFd, e.pName, AT_REMOVEDIR) != 0) {
            // A folder that keeps an entry that could not go is no news of its own.
            const bool known = (errno == ENOTEMPTY || errno == EEXIST) && mResult.iErrorCount > before;
            if (errno != ENOENT && !known)
                Fail(mWalk.PathOf(e), errno);
            return TWalkStep::Continue;
        }
        Count(e.st);
        return TWalkStep::Continue;
    }

    TWalkStep Failed(const std::string &path, int err) override {
        Fail(path, err);
        return TWalkStep::Continue;
    }

private:
    void Fail(const std::string &path, int err) { mResult.AddEntryError(path, err); }
    void Count(const struct stat &st) {
        ++mResult.iEntries;
        // A file with other names elsewhere keeps its blocks: nothing was freed by this one.
        if (S_ISDIR(st.st_mode) || st.st_nlink <= 1)
            mResult.iBytesOnDisk += BytesOnDisk(st);
    }

    TTreeWalk &mWalk;
    TItemResult &mResult;
    dev_t mDev = 0;
    std::vector<uint64_t> mFailuresAtEnter;
};

} // namespace

TItemResult DeleteEntryAt(int parentFd, const std::string &name, const std::string &path,
                          const std::atomic<bool> *cancel) {
    TItemResult result;
    result.sPath = path;
    TTreeWalk walk(parentFd, name, path);
    TRemover remover(walk, result);
    const TWalkEnd end = walk.Run(remover, cancel);
    // A cancel outranks any errors: the status is Cancelled, and an error already recorded keeps
    // its text.
    if (end == TWalkEnd::Cancelled) {
        result.eStatus = TOpStatus::Cancelled;
        if (result.sError.empty())
            result.sError = "\"" + path + "\": the delete was cancelled";
    } else if (result.iErrorCount == 0) {
        result.eStatus = TOpStatus::Done;
    } else {
        result.eStatus = TOpStatus::Failed;
        // With three errors, sError gains " (and 2 more)".
        if (result.iErrorCount > 1)
            result.sError += " (and " + std::to_string(result.iErrorCount - 1) + " more)";
    }
    return result;
}

TItemResult DeletePermanently(const std::string &path, const std::atomic<bool> *cancel) {
    std::string folder, name;
    SplitPath(path, folder, name);
    // These names do not name an entry of `folder` to delete, so they fail with EINVAL before
    // anything is opened.
    if (name.empty() || name == "." || name == "..") {
        TItemResult result;
        result.sPath = path;
        result.iErrno = EINVAL;
        result.sError = "\"" + path + "\": " + ErrnoText(EINVAL);
        return result;
    }
    // The walk works from this open folder, which TUniqueFd holds until DeleteEntryAt returns.
    const TUniqueFd parent(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.Valid()) {
        TItemResult result;
        result.sPath = path;
        result.iErrno = errno;
        result.sError = "\"" + folder + "\": " + ErrnoText(errno);
        return result;
    }
    return DeleteEntryAt(parent.Get(), name, path, cancel);
}

} // namespace kf
