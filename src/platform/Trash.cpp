/*
 * Moves items into a per-user trash made of files/ and info/ folders, and lists, measures and
 * empties such trashes. An item goes to the home trash when it lies on that trash's device.
 * Otherwise it goes to a trash at the top of its own mount: a per-user folder in a sticky shared
 * .Trash, or a .Trash-<uid> folder. Each move first creates an exclusive info file holding the
 * original path and date, then renames the item, without replacing anything, into files/ under the
 * same name. TTrasher keeps open trashes and the item's parent folder across calls, and EmptyTrash
 * deletes each item before its info file.
 */
#include "platform/Trash.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/DeleteTree.h"
#include "platform/DirListing.h"
#include "platform/PercentEncoding.h"
#include "platform/RenameNoReplace.h"
#include "platform/TreeSize.h"
#include "platform/TreeWalk.h"
#include "platform/UniqueFd.h"
#include "platform/VolumeInfo.h"

namespace kf {

namespace {

constexpr const char *kInfoSuffix = ".trashinfo";
// The length of kInfoSuffix; the two must change together.
constexpr size_t kInfoSuffixSize = 10;

std::string Quote(const std::string &path) {
    return "\"" + path + "\"";
}

// Opens the trash's own folder `name` in `parentFd`, making it (0700) when missing. It must be
// a real folder of this user: a link or someone else's folder could lead our files astray.
TUniqueFd OpenOwnFolder(int parentFd, const char *name, bool create, int &err) {
    // EEXIST from mkdirat means the folder appeared meanwhile, which is accepted. Ownership is
    // checked on the opened descriptor, so the folder checked is the folder used. A folder of
    // another user gives EPERM in err.
    TUniqueFd fd(OpenFolderAt(parentFd, name));
    if (!fd.Valid() && errno == ENOENT && create) {
        if (mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) {
            err = errno;
            return {};
        }
        fd.Reset(OpenFolderAt(parentFd, name));
    }
    if (!fd.Valid()) {
        err = errno;
        return {};
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0 || st.st_uid != getuid()) {
        err = EPERM;
        return {};
    }
    return fd;
}

// The folders of one trash, open.
struct TOpenTrash {
    // sPath is the trash folder's path, used in messages and results. sTopDir is the mount point
    // of a top-level trash and stays empty for the home trash.
    std::string sPath, sTopDir;
    TUniqueFd trash, files, info;
};

bool OpenTrashParts(TOpenTrash &t, bool create, int &err) {
    // files/ is opened before info/, and either failure returns false with err set.
    t.files = OpenOwnFolder(t.trash.Get(), "files", create, err);
    if (!t.files.Valid())
        return false;
    t.info = OpenOwnFolder(t.trash.Get(), "info", create, err);
    return t.info.Valid();
}

// Makes every missing folder of `path` (0700, as the XDG folders are made).
void MakeFolders(const std::string &path) {
    // Runs mkdir on every prefix that ends before a slash, then on the whole path. For "/h/u/T"
    // that is "/h", "/h/u", then "/h/u/T". Errors are ignored: existing folders fail with EEXIST,
    // and the opening that follows reports what matters.
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

bool OpenHomeTrash(TOpenTrash &t, bool create, int &err) {
    // With create set, the whole chain of folders is made first. The parent is then opened by
    // path, and the Trash folder through OpenOwnFolder, so that its owner is checked.
    t.sPath = HomeTrashPath();
    if (create)
        MakeFolders(t.sPath);
    std::string parent, name;
    SplitPath(t.sPath, parent, name);
    const TUniqueFd parentFd(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFd.Valid()) {
        err = errno;
        return false;
    }
    t.trash = OpenOwnFolder(parentFd.Get(), name.c_str(), create, err);
    return t.trash.Valid() && OpenTrashParts(t, create, err);
}

// The device of the home trash, or of its nearest existing folder before it is made.
bool HomeTrashDevice(dev_t &dev) {
    // Walks upwards until an ancestor exists, so a trash not yet made still has a device to
    // compare items with. Returns false when SplitPath makes no progress or yields no name.
    std::string path = HomeTrashPath();
    for (;;) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) {
            dev = st.st_dev;
            return true;
        }
        std::string parent, name;
        SplitPath(path, parent, name);
        if (parent == path || name.empty())
            return false;
        path = parent;
    }
}

bool OpenTopTrash(TOpenTrash &t, const std::string &top, bool create, int &err) {
    const TUniqueFd topFd(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.Valid()) {
        err = errno;
        return false;
    }
    const std::string uid = std::to_string(getuid());
    // Tries <top>/.Trash/<uid> first. If any part of that fails, it falls back to
    // <top>/.Trash-<uid>, and err keeps the cause from the last attempt.
    t.sTopDir = top;
    // An administrator's shared trash counts only when it is a real folder with the sticky bit,
    // so that users cannot remove each other's folders in it.
    struct stat st {};
    if (fstatat(topFd.Get(), ".Trash", &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX)) {
        const TUniqueFd shared(OpenFolderAt(topFd.Get(), ".Trash"));
        if (shared.Valid()) {
            t.trash = OpenOwnFolder(shared.Get(), uid.c_str(), create, err);
            if (t.trash.Valid() && OpenTrashParts(t, create, err)) {
                // sPath is set only after both parts opened, so a failed shared attempt leaves no
                // path behind.
                t.sPath = JoinPath(JoinPath(top, ".Trash"), uid);
                return true;
            }
        }
    }
    const std::string own = ".Trash-" + uid;
    t.trash = OpenOwnFolder(topFd.Get(), own.c_str(), create, err);
    if (!t.trash.Valid() || !OpenTrashParts(t, create, err))
        return false;
    t.sPath = JoinPath(top, own);
    return true;
}

// Local time without a zone, in the form YYYY-MM-DDThh:mm:ss.
std::string DeletionDate() {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Retries on EINTR, and after a short write continues from the byte it reached.
bool WriteAll(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// O_NOFOLLOW keeps a link from being read through. An open failure gives an empty text and a read
// error gives what was read, which the caller takes as the only earlier lines.
std::string ReadAllAt(int dirFd, const char *name) {
    std::string text;
    const TUniqueFd fd(openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return text;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd.Get(), buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    return text;
}

// Collects every name before returning, so callers may remove entries while walking the result.
// The listing's own result is ignored, so a failure yields only the names read so far.
std::vector<std::string> Entries(int dirFd) {
    std::vector<std::string> names;
    std::vector<char> buffer(64 * 1024);
    // A fresh descriptor: getdents reads from the descriptor's own position.
    const TUniqueFd fd(openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid())
        (void)ListFolder(fd.Get(), buffer, [&names](const char *name) {
            names.emplace_back(name);
            return true;
        });
    return names;
}

// The trash name for `name`: itself when free, else with ".2", ".3" ... The info file's
// name must still fit, so long names are cut (at a character boundary when they are UTF-8).
std::string TrashNameCandidate(const std::string &name, unsigned n) {
    // With NAME_MAX at 255 the room is 237 bytes. A 300-byte name is cut at 237, then moved back
    // over UTF-8 continuation bytes (10xxxxxx) so that no character is split.
    const size_t room = NAME_MAX - kInfoSuffixSize - 8;
    std::string base = name;
    if (base.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
            --cut;
        // If the backing up reaches 0, the text is not UTF-8 as expected, and the plain 237-byte
        // cut is used.
        base.resize(cut == 0 ? room : cut);
    }
    // n of 1 gives the name itself; "a.txt" with n of 3 gives "a.txt.3".
    return n == 1 ? base : base + "." + std::to_string(n);
}

// Adds the trashed folder's size to the trash's directorysizes cache, dropping the lines
// of folders no longer in the trash; replaced in one rename so readers never see half of it.
void RecordFolderSize(TOpenTrash &t, const std::string &trashName) {
    // Each line of the cache reads "<bytes on disk> <info file's mtime> <percent-encoded name>".
    // If anything fails, the old cache is left as it was.
    const TTreeSize size = MeasureTreeAt(t.files.Get(), trashName);
    struct stat info {};
    // The line carries the info file's modification time, so without the info file nothing is
    // recorded.
    if (fstatat(t.info.Get(), (trashName + kInfoSuffix).c_str(), &info, 0) != 0)
        return;
    std::string kept;
    const std::string old = ReadAllAt(t.trash.Get(), "directorysizes");
    size_t start = 0;
    while (start < old.size()) {
        size_t end = old.find('\n', start);
        if (end == std::string::npos)
            end = old.size();
        const std::string line = old.substr(start, end - start);
        start = end + 1;
        // Only the text after the last space is taken as the name. Lines without one, lines that
        // do not decode, and the line for this same folder are dropped.
        const size_t lastBlank = line.rfind(' ');
        std::string name;
        if (lastBlank == std::string::npos || !PercentDecode(line.substr(lastBlank + 1), name) ||
            name == trashName)
            continue;
        struct stat st {};
        // A line is kept only while its folder still exists in files/.
        if (fstatat(t.files.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            kept += line + "\n";
    }
    kept += std::to_string(size.iBytesOnDisk) + " " + std::to_string(static_cast<long long>(info.st_mtime)) +
            " " + PercentEncodePath(trashName) + "\n";
    // Temporary names combine the pid and a counter and are created with O_EXCL; up to 100 are
    // tried when the name is taken.
    for (unsigned n = 0; n < 100; ++n) {
        const std::string temp = "directorysizes." + std::to_string(getpid()) + "." + std::to_string(n);
        TUniqueFd fd(
            openat(t.trash.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.Valid()) {
            if (errno == EEXIST)
                continue;
            return;
        }
        const bool written = WriteAll(fd.Get(), kept);
        fd.Reset();
        // After a failed write or rename, the temporary is removed, and the old cache stays.
        if (!written || renameat(t.trash.Get(), temp.c_str(), t.trash.Get(), "directorysizes") != 0)
            unlinkat(t.trash.Get(), temp.c_str(), 0);
        return;
    }
}

// Done means the item is in the trash. Failed means writing the info file failed. RenameFailed
// means the info file was removed again and err holds the rename's error, so the caller can try
// another trash on EXDEV.
enum class TTrashStep { Done, RenameFailed, Failed };

// Puts the entry `name` of `parentFd` into the open trash `t`; `infoPath` is the path its
// info file keeps. RenameFailed leaves the item and the trash as they were (err says why).
TTrashStep TrashInto(TOpenTrash &t, int parentFd, const std::string &name, const struct stat &st,
                     const std::string &infoPath, TItemResult &result, int &err) {
    // The info file's whole content: a header, the percent-encoded original path, and the local
    // deletion date.
    const std::string content =
        "[Trash Info]\nPath=" + PercentEncodePath(infoPath) + "\nDeletionDate=" + DeletionDate() + "\n";
    // Creating the info file with O_EXCL reserves a name across processes before the item arrives.
    // EEXIST means the name is taken in this trash, so the next suffix is tried, up to 99999.
    for (unsigned n = 1; n < 100000; ++n) {
        const std::string trashName = TrashNameCandidate(name, n);
        const std::string infoName = trashName + kInfoSuffix;
        TUniqueFd info(openat(t.info.Get(), infoName.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!info.Valid()) {
            if (errno == EEXIST)
                continue;
            err = errno;
            result.sError = "cannot write in the trash " + Quote(t.sPath) + ": " + ErrnoText(err);
            return TTrashStep::Failed;
        }
        const bool written = WriteAll(info.Get(), content);
        // write's errno is saved before close can change it. err becomes write's error if the
        // write failed, otherwise close's.
        const int writeErr = errno;
        const bool closed = close(info.Release()) == 0;
        if (!written || !closed) {
            err = written ? errno : writeErr;
            unlinkat(t.info.Get(), infoName.c_str(), 0);
            result.sError = "cannot write in the trash " + Quote(t.sPath) + ": " + ErrnoText(err);
            return TTrashStep::Failed;
        }
        err = RenameNoReplaceAt(parentFd, name, t.files.Get(), trashName);
        if (err == 0) {
            result.sNewPath = JoinPath(JoinPath(t.sPath, "files"), trashName);
            result.iEntries = 1;
            // The counts cover the moved entry itself; a folder's contents go only into the
            // directorysizes cache.
            result.iBytesOnDisk = BytesOnDisk(st);
            if (S_ISDIR(st.st_mode))
                RecordFolderSize(t, trashName);
            return TTrashStep::Done;
        }
        // The reserved info file is removed on every rename failure, so no info file is left
        // naming nothing.
        unlinkat(t.info.Get(), infoName.c_str(), 0);
        if (err != EEXIST) // an orphan in files/ with this name: try the next one
            return TTrashStep::RenameFailed;
    }
    // Every candidate name was taken.
    err = EEXIST;
    return TTrashStep::RenameFailed;
}

void Merge(TItemResult &into, const TItemResult &part) {
    into.iEntries += part.iEntries;
    into.iBytesOnDisk += part.iBytesOnDisk;
    // part may count more errors than it lists. The difference is added to iErrorCount as well, so
    // the total is kept.
    for (const TEntryError &e : part.Errors)
        into.AddEntryError(e.sPath, e.iErrno);
    if (part.iErrorCount > part.Errors.size())
        into.iErrorCount += part.iErrorCount - part.Errors.size();
    // A cancelled deletion marks the whole trash result as cancelled.
    if (part.eStatus == TOpStatus::Cancelled)
        into.eStatus = TOpStatus::Cancelled;
}

bool Cancelled(const std::atomic<bool> *cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

std::string HomeTrashPath() {
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when it is absolute. Otherwise the trash is
    // HOME/.local/share/Trash, with "/" standing in for an unset or empty HOME.
    if (dataHome && dataHome[0] == '/')
        return JoinPath(dataHome, "Trash");
    const char *home = std::getenv("HOME");
    return JoinPath(home && *home ? home : "/", ".local/share/Trash");
}

namespace {

// Trashes items one after the other, keeping the trash folders it opened and the folder of
// the last item: trashing thousands of files costs little more than their renames.
class TTrasher {
public:
    TItemResult One(const std::string &path);

private:
    bool Parent(const std::string &folder, int &err);

    // mFolder is the folder as given, and mRealFolder is that folder with links resolved.
    std::string mFolder, mRealFolder;
    TUniqueFd mParent;
    // The device and inode of the open folder, so a different folder now at the same path is
    // noticed and opened afresh.
    dev_t mParentDev = 0;
    ino_t mParentIno = 0;
    // 0 means the home device has not been looked up yet.
    int mHomeKnown = 0; // 1: mHomeDev holds it, -1: there is no home trash folder
    bool mHomeOpened = false;
    int mHomeErr = 0;
    dev_t mHomeDev = 0;
    TOpenTrash mHome;
    // A null entry remembers that no trash could be made on that mount, with its cause in
    // mTopErrors, so the mount is not tried again by this TTrasher.
    std::map<std::string, std::unique_ptr<TOpenTrash>> mTops; // by mount point; null: none there
    std::map<std::string, int> mTopErrors;
};

bool TTrasher::Parent(const std::string &folder, int &err) {
    struct stat now {};
    // The open folder is reused only when the path is the same and stat still finds the same
    // device and inode.
    if (mParent.Valid() && folder == mFolder && stat(folder.c_str(), &now) == 0 && now.st_dev == mParentDev &&
        now.st_ino == mParentIno)
        return true; // still the same folder
    mParent.Reset();
    mFolder = folder;
    char *real = realpath(folder.c_str(), nullptr);
    if (!real) {
        err = errno;
        return false;
    }
    mRealFolder = real;
    std::free(real);
    mParent.Reset(open(mRealFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // err is taken right after open, so it tells the cause only when false is returned.
    err = errno;
    if (mParent.Valid() && fstat(mParent.Get(), &now) == 0) {
        mParentDev = now.st_dev;
        mParentIno = now.st_ino;
    }
    return mParent.Valid();
}

TItemResult TTrasher::One(const std::string &path) {
    TItemResult result;
    result.sPath = path;
    const auto fail = [&](int err, const std::string &why) {
        result.eStatus = TOpStatus::Failed;
        result.iErrno = err;
        result.sError = why;
        return result;
    };
    const auto noTrash = [&](int err, const std::string &why) {
        result.eStatus = TOpStatus::NoTrash;
        result.iErrno = err;
        result.sError = why;
        return result;
    };
    std::string folder, name;
    SplitPath(path, folder, name);
    // ".", ".." and an empty last part name no entry that could be renamed.
    if (name.empty() || name == "." || name == "..")
        return fail(EINVAL, Quote(path) + " cannot be moved to the trash");
    int err = 0;
    if (!Parent(folder, err))
        return fail(err, Quote(folder) + ": " + ErrnoText(err));
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW: a link is trashed as the link itself, not its target.
    if (fstatat(mParent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(errno, Quote(path) + ": " + ErrnoText(errno));
    // The home trash's info file keeps this absolute path, while a top-level trash keeps it
    // relative to its mount.
    const std::string absolute = JoinPath(mRealFolder, name);

    if (!mHomeKnown)
        mHomeKnown = HomeTrashDevice(mHomeDev) ? 1 : -1;
    if (mHomeKnown > 0 && mHomeDev == st.st_dev) {
        if (!mHomeOpened) {
            // Until it succeeds, opening and creating the home trash is tried again for each item
            // on its device.
            mHomeOpened = OpenHomeTrash(mHome, true, mHomeErr);
            if (!mHomeOpened) // its items belong in the home trash; another one on the same disk would
                              // surprise
                return noTrash(mHomeErr, "the trash " + Quote(HomeTrashPath()) +
                                             " cannot be used: " + ErrnoText(mHomeErr));
        }
        const TTrashStep step = TrashInto(mHome, mParent.Get(), name, st, absolute, result, err);
        if (step == TTrashStep::Done) {
            result.eStatus = TOpStatus::Done;
            return result;
        }
        if (step == TTrashStep::Failed)
            return fail(err, result.sError);
        if (err != EXDEV) // a bind mount of the home's file system goes on to its own trash
            return fail(err, "cannot move " + Quote(path) + " to the trash: " + ErrnoText(err));
    }

    // The mount point of the item's resolved folder chooses the top-level trash.
    const std::string top = MountOfPath(mRealFolder).sMountPoint;
    auto known = mTops.find(top);
    if (known == mTops.end()) {
        auto trash = std::make_unique<TOpenTrash>();
        if (!OpenTopTrash(*trash, top, true, err)) {
            trash.reset();
            mTopErrors[top] = err;
        }
        // The entry is stored even when null, which records the failure.
        known = mTops.emplace(top, std::move(trash)).first;
    }
    if (!known->second) {
        err = mTopErrors[top];
        return noTrash(err, "no trash can be made on the file system of " + Quote(path) + " (" + Quote(top) +
                                ": " + ErrnoText(err) + ")");
    }
    // With top "/mnt/d" and absolute "/mnt/d/x/y", this leaves "/x/y" and then "x/y". With top
    // "/", "/a" becomes "a".
    std::string relative = absolute.substr(top.size());
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    const TTrashStep step = TrashInto(*known->second, mParent.Get(), name, st, relative, result, err);
    if (step == TTrashStep::Done) {
        result.eStatus = TOpStatus::Done;
        return result;
    }
    if (step == TTrashStep::Failed)
        return fail(err, result.sError);
    if (err == EXDEV) // never a copy: the item's own file system has no trash we could rename into
        return noTrash(err, "no trash on the file system of " + Quote(path));
    return fail(err, "cannot move " + Quote(path) + " to the trash: " + ErrnoText(err));
}

} // namespace

// A fresh TTrasher per call, so nothing opened is kept between calls.
TItemResult MoveToTrash(const std::string &path) {
    TTrasher trasher;
    return trasher.One(path);
}

// One TTrasher serves every path, so opened trashes and folders are reused. After cancel is set,
// each remaining path gets a Cancelled result without being touched, and done counts only the
// paths actually tried.
std::vector<TItemResult> MoveToTrash(const std::vector<std::string> &paths, const std::atomic<bool> *cancel,
                                     std::atomic<uint64_t> *done) {
    std::vector<TItemResult> results;
    results.reserve(paths.size());
    TTrasher trasher;
    for (const std::string &path : paths) {
        if (Cancelled(cancel)) {
            TItemResult r;
            r.sPath = path;
            r.eStatus = TOpStatus::Cancelled;
            r.sError = Quote(path) + ": cancelled";
            results.push_back(std::move(r));
            continue;
        }
        results.push_back(trasher.One(path));
        if (done)
            done->fetch_add(1, std::memory_order_relaxed);
    }
    return results;
}

std::vector<TTrashDir> UserTrashes() {
    std::vector<TTrashDir> out;
    std::set<std::pair<dev_t, ino_t>> seen;
    // A trash reached twice, with the same device and inode, is listed once.
    const auto add = [&](TOpenTrash &t) {
        struct stat st {};
        if (fstat(t.trash.Get(), &st) == 0 && seen.insert({st.st_dev, st.st_ino}).second)
            out.push_back({t.sPath, t.sTopDir});
    };
    int err = 0;
    TOpenTrash home;
    // Opened without create, so only trashes that already exist are listed; mounts of virtual file
    // system types are skipped.
    if (OpenHomeTrash(home, false, err))
        add(home);
    for (const TMountEntry &m : ReadMountTable()) {
        if (IsVirtualFsType(m.sFsType))
            continue;
        TOpenTrash t;
        if (OpenTopTrash(t, m.sMountPoint, false, err))
            add(t);
    }
    return out;
}

// Adds the disk usage of everything in files/, info/ and expunged/, plus the directorysizes file.
// On cancel it returns the sums so far.
TTrashContents MeasureTrash(const std::vector<TTrashDir> &trashes, const std::atomic<bool> *cancel) {
    TTrashContents total;
    for (const TTrashDir &dir : trashes) {
        const TUniqueFd trash(open(dir.sPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!trash.Valid())
            continue;
        for (const char *part : {"files", "info", "expunged"}) {
            const TUniqueFd fd(OpenFolderAt(trash.Get(), part));
            if (!fd.Valid())
                continue;
            for (const std::string &name : Entries(fd.Get())) {
                if (Cancelled(cancel))
                    return total;
                const TTreeSize size = MeasureTreeAt(fd.Get(), name, cancel);
                total.iBytesOnDisk += size.iBytesOnDisk;
                // Among the three parts, only "files" starts with 'f', so only items count, not
                // info files.
                if (part[0] == 'f')
                    ++total.iItems;
            }
        }
        struct stat cache {};
        if (fstatat(trash.Get(), "directorysizes", &cache, AT_SYMLINK_NOFOLLOW) == 0)
            total.iBytesOnDisk += BytesOnDisk(cache);
    }
    return total;
}

// Each trash is emptied in three passes: items with their info files, then items without one, then
// leftovers in info/ and expunged/. Errors are collected per entry, and the trash is reported
// Done, Failed or Cancelled.
std::vector<TItemResult> EmptyTrash(const std::vector<TTrashDir> &trashes, const std::atomic<bool> *cancel) {
    std::vector<TItemResult> results;
    for (const TTrashDir &dir : trashes) {
        TItemResult r;
        r.sPath = dir.sPath;
        r.eStatus = TOpStatus::Done;
        const TUniqueFd trash(open(dir.sPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!trash.Valid()) {
            r.AddEntryError(dir.sPath, errno);
            r.eStatus = TOpStatus::Failed;
            results.push_back(std::move(r));
            continue;
        }
        const auto openPart = [&](const char *part) {
            TUniqueFd fd(OpenFolderAt(trash.Get(), part));
            if (!fd.Valid() && errno != ENOENT)
                r.AddEntryError(JoinPath(dir.sPath, part), errno); // a link or a file: left alone
            return fd;
        };
        const TUniqueFd files = openPart("files"), info = openPart("info"), expunged = openPart("expunged");
        const std::string filesPath = JoinPath(dir.sPath, "files"), infoPath = JoinPath(dir.sPath, "info");
        // Deletes one entry, merges its counts and errors into r, and tells whether it went fully.
        const auto remove = [&](int fd, const std::string &folder, const std::string &name) {
            const TItemResult part = DeleteEntryAt(fd, name, JoinPath(folder, name), cancel);
            Merge(r, part);
            return part.Ok();
        };
        // Each item first, then its info file: what stays keeps its info and remains listed.
        if (info.Valid()) {
            for (const std::string &infoName : Entries(info.Get())) {
                if (Cancelled(cancel))
                    break;
                // Names that do not end in the suffix, or are only the suffix, are left for the
                // last pass.
                if (infoName.size() <= kInfoSuffixSize ||
                    infoName.compare(infoName.size() - kInfoSuffixSize, kInfoSuffixSize, kInfoSuffix) != 0)
                    continue;
                const std::string item = infoName.substr(0, infoName.size() - kInfoSuffixSize);
                struct stat st {};
                // When the item exists but could not be deleted, its info file stays. An info file
                // whose item is already gone is removed as stale.
                if (files.Valid() && fstatat(files.Get(), item.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    !remove(files.Get(), filesPath, item))
                    continue;
                remove(info.Get(), infoPath, infoName);
            }
        }
        // Then what has no info file, and whatever else lies in info/ and expunged/.
        if (files.Valid())
            for (const std::string &item : Entries(files.Get())) {
                if (Cancelled(cancel))
                    break;
                struct stat st {};
                if (info.Valid() &&
                    fstatat(info.Get(), (item + kInfoSuffix).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                    continue; // its delete failed above; it stays listed
                remove(files.Get(), filesPath, item);
            }
        // The last pass over info/ removes info files without an item, and anything else in info/.
        if (info.Valid())
            for (const std::string &infoName : Entries(info.Get())) {
                if (Cancelled(cancel))
                    break;
                struct stat st {};
                const bool isInfo =
                    infoName.size() > kInfoSuffixSize &&
                    infoName.compare(infoName.size() - kInfoSuffixSize, kInfoSuffixSize, kInfoSuffix) == 0;
                if (isInfo && files.Valid() &&
                    fstatat(files.Get(), infoName.substr(0, infoName.size() - kInfoSuffixSize).c_str(), &st,
                            AT_SYMLINK_NOFOLLOW) == 0)
                    continue;
                remove(info.Get(), infoPath, infoName);
            }
        if (expunged.Valid())
            for (const std::string &name : Entries(expunged.Get())) {
                if (Cancelled(cancel))
                    break;
                remove(expunged.Get(), JoinPath(dir.sPath, "expunged"), name);
            }
        struct stat cache {};
        // The cache's size counts only when it existed and was removed. A missing cache (ENOENT)
        // is no error.
        const bool hadCache = fstatat(trash.Get(), "directorysizes", &cache, AT_SYMLINK_NOFOLLOW) == 0;
        if (unlinkat(trash.Get(), "directorysizes", 0) == 0) {
            if (hadCache)
                r.iBytesOnDisk += BytesOnDisk(cache);
        } else if (errno != ENOENT) {
            r.AddEntryError(JoinPath(dir.sPath, "directorysizes"), errno);
        }
        // Cancelled wins over Failed. Otherwise any recorded error marks the trash Failed.
        if (Cancelled(cancel))
            r.eStatus = TOpStatus::Cancelled;
        else if (r.iErrorCount > 0)
            r.eStatus = TOpStatus::Failed;
        results.push_back(std::move(r));
    }
    return results;
}

} // namespace kf
