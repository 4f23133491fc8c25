#pragma once
// A walk over a file tree that never follows a link and never recurses: folders are opened
// relative to their parent's descriptor, the stack of open folders is our own, and only a few
// dozen descriptors stay open however deep the tree goes (the others are opened again by name
// when the walk comes back to them, and checked to be the same folder).
//
// Deleting, copying, measuring and the properties of a folder all walk with it.

#include <atomic>
#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kf {

struct TWalkEntry {
    int iParentFd;         // the open folder that holds the entry; valid during the call
    const char *pName;     // the entry's name in that folder
    const struct stat &st; // the entry itself (a link is not followed)
    size_t iDepth;         // 0 for the walk's root
};

enum class TWalkStep { Continue, Skip, Stop };

class TWalkVisitor {
public:
    virtual ~TWalkVisitor() = default;
    // A folder, before its contents. Skip: its contents are not walked and Leave is not called.
    virtual TWalkStep Enter(const TWalkEntry &) { return TWalkStep::Continue; }
    // Anything that is not a folder.
    virtual TWalkStep Leaf(const TWalkEntry &) { return TWalkStep::Continue; }
    // A folder after its contents; follows every Enter that returned Continue, also when the
    // folder could not be opened or listed in full (Failed came first then).
    virtual TWalkStep Leave(const TWalkEntry &) { return TWalkStep::Continue; }
    // An entry that could not be examined, or a folder that could not be opened or listed.
    virtual TWalkStep Failed(const std::string & /*path*/, int /*err*/) { return TWalkStep::Continue; }
};

enum class TWalkEnd { Done, Stopped, Cancelled };

class TTreeWalk {
public:
    // Walks the entry `name` of the open folder `parentFd`; `rootPath` is its path, used only
    // in the paths handed to the visitor's messages.
    TTreeWalk(int parentFd, std::string name, std::string rootPath);
    ~TTreeWalk();
    TTreeWalk(const TTreeWalk &) = delete;
    TTreeWalk &operator=(const TTreeWalk &) = delete;

    // Cancelled when `cancel` becomes true (checked before every entry); no Leave follows then.
    TWalkEnd Run(TWalkVisitor &visitor, const std::atomic<bool> *cancel = nullptr);

    // The full path of an entry handed to the visitor (valid during its call).
    [[nodiscard]] std::string PathOf(const TWalkEntry &entry) const;

    // How many folder descriptors the walk keeps open at most.
    static constexpr size_t kMaxOpenFolders = 48;

private:
    struct Frame {
        std::string sName;
        struct stat st {};
        int fd = -1;
        std::string names; // the folder's entries, each ended by a NUL
        size_t pos = 0;
    };
    [[nodiscard]] int FdOf(size_t index, int &err);
    void Evict();
    [[nodiscard]] bool Push(int parentFd, const char *name, const struct stat &st, int &err);
    [[nodiscard]] std::string FramePath(size_t depth, const char *name) const;

    int mParentFd;
    std::string mName, mRootPath;
    std::vector<Frame> mFrames;
    size_t mOpen = 0;
    size_t mLowestOpen = 1; // no folder below it is open, but the root
    std::vector<char> mBuffer;
};

// Opens a folder for walking or for *at() calls: never through a link at its last step.
[[nodiscard]] int OpenFolderAt(int parentFd, const char *name);

} // namespace kf
