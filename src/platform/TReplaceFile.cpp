/*
 * Replaces a file by writing a hidden temporary in the same folder and renaming it over the target
 * only once the temporary is complete and synced. Open checks the target through ReplaceRefusal,
 * resolves a link to the file it names, and records the old mode, owner and group. It then creates
 * the temporary exclusively. Write buffers, Flush hands the buffer to the descriptor, and Commit
 * flushes, syncs, restores the metadata, closes and renames. Each live temporary's path is also
 * copied into a fixed table of atomic slots, so RemovePendingTemporaries can unlink it without
 * locks or allocation. Discard undoes whatever Open made; the destructor and every failing step of
 * Commit call it.
 */
#include "platform/TReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QRandomGenerator>

namespace kf {

namespace {

// The temporaries being written, for a signal handler: fixed slots of plain bytes, each taken
// and given back with atomics only.
constexpr int kSlots = 8;
// The state goes from 0 to 1 while the path bytes are copied, and reaches 2 only afterwards. A
// reader that sees 2 therefore finds a complete, NUL-terminated path.
struct Slot {
    std::atomic<int> state{0}; // 0 free, 1 being filled or emptied, 2 holds a path
    char path[PATH_MAX];
};
// Global so that a signal handler can reach it without allocating. At most kSlots temporaries are
// listed at one time.
Slot gSlots[kSlots];

// Claims the first free slot by a compare-exchange from 0 to 1, copies the path with its
// terminator, then publishes it as 2. Returns -1 when the path does not fit in PATH_MAX or all
// slots are busy; the temporary then still works but is not listed.
int TakeSlot(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (gSlots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
            gSlots[i].state.store(2);
            return i;
        }
    }
    return -1;
}

// Storing 0 frees the slot and hides its path from RemovePendingTemporaries. A slot of -1 means
// none was taken and is ignored.
void GiveSlot(int slot)
{
    if (slot >= 0)
        gSlots[slot].state.store(0);
}

// Examples: "a" gives ".", "/a" gives "/", and "x/y/z" gives "x/y".
std::string FolderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Everything after the last slash: "x/y/z" gives "z", and "z" stays "z".
std::string FileNameOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool InGroup(gid_t gid)
{
    if (gid == getegid())
        return true;
    // The first call asks only for the count. If the list changed before the second call, only the
    // number actually returned is scanned, and a failure returns -1, so nothing is scanned.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    return false;
}

// Whether the permission bits let this process write the file, as they would for a user who
// is not root.
bool BitsAllowWriting(const struct stat &st)
{
    // Only one class of bits applies. An owner whose file has mode 0466 is refused, even though
    // its group and others could write.
    if (st.st_uid == geteuid())
        return st.st_mode & S_IWUSR;
    if (InGroup(st.st_gid))
        return st.st_mode & S_IWGRP;
    return st.st_mode & S_IWOTH;
}

const char *KindName(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Loops because write may take fewer bytes than asked. It retries on EINTR and stops at any other
// error, leaving errno for the caller.
bool WriteAll(int fd, const char *data, size_t size)
{
    while (size) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string ReplaceRefusal(const std::string &path, std::string *resolved)
{
    std::string file = path;
    struct stat st {};
    // lstat rather than stat, so that a link is seen as a link and not as its target.
    if (lstat(path.c_str(), &st) != 0)
        return {}; // nothing there yet (or an unreachable folder, which making the file reports)
    const bool link = S_ISLNK(st.st_mode);
    if (link) {
        // With a null buffer, realpath allocates the result, which is freed once copied.
        char *real = realpath(path.c_str(), nullptr);
        if (!real)
            return errno == ENOENT
                       ? "it is a link to nothing (its target does not exist)"
                       : "it is a link that cannot be followed (" + std::string(std::strerror(errno)) + ")";
        file = real;
        std::free(real);
        if (stat(file.c_str(), &st) != 0)
            return std::strerror(errno);
    }
    // resolved is set only when something exists at the path, so for a new file Open keeps the
    // path as given.
    if (resolved)
        *resolved = file;
    // Examples: a link to a folder gives "it is a link to a folder", and a FIFO gives "it is a
    // FIFO (named pipe), not a regular file".
    if (!S_ISREG(st.st_mode))
        return std::string(link ? "it is a link to " : "it is ") + KindName(st.st_mode) +
               (S_ISDIR(st.st_mode) ? "" : ", not a regular file");
    if (!BitsAllowWriting(st))
        return st.st_uid == geteuid() ? "it is read-only" : "it is read-only and belongs to another user";
    return {};
}

void RemovePendingTemporaries()
{
    // A slot in state 1 is being copied or emptied and is skipped. Only atomic loads and unlink
    // are used here.
    for (Slot &slot : gSlots)
        if (slot.state.load() == 2)
            unlink(slot.path);
}

TReplaceFile::~TReplaceFile()
{
    Discard();
}

// Can be called any number of times, because each member is reset to its empty value. After a
// successful Commit, mTemp is already empty, so the renamed file is not unlinked.
void TReplaceFile::Discard()
{
    if (mFd >= 0)
        close(mFd);
    mFd = -1;
    if (!mTemp.empty())
        unlink(mTemp.c_str());
    mTemp.clear();
    GiveSlot(mSlot);
    mSlot = -1;
}

bool TReplaceFile::Open(const std::string &path, std::string &error)
{
    Discard();
    // A trailing slash names a folder, not a file.
    if (path.empty() || path.back() == '/') {
        error = "no file name given";
        return false;
    }
    mTarget = path;
    error = ReplaceRefusal(path, &mTarget);
    if (!error.empty())
        return false;
    struct stat st {};
    // For a new file, stat fails and st stays zeroed with mExists false, so Commit leaves the
    // temporary's own mode and owner.
    mExists = stat(mTarget.c_str(), &st) == 0;
    mMode = st.st_mode & 0777;
    mUid = st.st_uid;
    mGid = st.st_gid;

    const std::string folder = FolderOf(mTarget);
    const std::string base = FileNameOf(mTarget);
    // Up to 100 random names are tried. Only EEXIST (the name is taken) moves on to the next; any
    // other failure ends at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tag[20];
        // Eight hex digits of a random 32-bit value, with the base name cut to 200 bytes. For
        // "notes.txt" this gives, for instance, ".notes.txt.1a2b3c4d.tmp".
        std::snprintf(tag, sizeof tag, "%08x", QRandomGenerator::system()->generate());
        std::string candidate = folder + "/." + base.substr(0, 200) + "." + tag + ".tmp";
        // Made and listed with signals held back, so that no interrupt can end the process
        // between the two and leave the file behind.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old);
        // 0666 under the umask: the mode a new file of the user gets.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // errno is saved before TakeSlot and pthread_sigmask can change it.
        const int cause = errno;
        const int slot = fd >= 0 ? TakeSlot(candidate) : -1;
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (fd >= 0) {
            mFd = fd;
            mTemp = std::move(candidate);
            mSlot = slot;
            return true;
        }
        if (cause != EEXIST) {
            error = "cannot write in the folder \"" + folder + "\": " + std::strerror(cause);
            return false;
        }
    }
    error = "cannot find a free temporary name in \"" + folder + "\"";
    return false;
}

void TReplaceFile::Write(std::string_view bytes)
{
    // Input is dropped once a write has failed, or when nothing is open.
    if (!mWriteError.empty() || mFd < 0)
        return;
    mBuffer.append(bytes);
    // Flushes whenever the buffer reaches 1 MiB, so three 400 KiB writes flush on the third one.
    if (mBuffer.size() >= (1u << 20))
        Flush();
}

bool TReplaceFile::Flush()
{
    // A write error sticks in mWriteError: every later Flush and Commit returns false.
    if (!mWriteError.empty())
        return false;
    if (mFd < 0) {
        mWriteError = "the file is not open";
        return false;
    }
    if (!WriteAll(mFd, mBuffer.data(), mBuffer.size()))
        mWriteError = std::strerror(errno);
    // The buffer is dropped even after a failed write, because its bytes can no longer be placed
    // correctly.
    mBuffer.clear();
    return mWriteError.empty();
}

// The steps run in this order so that the target's name only ever points at synced, complete data.
// Any failure before the rename discards the temporary and leaves the target untouched.
bool TReplaceFile::Commit(std::string &error)
{
    if (!Flush()) {
        error = mWriteError;
        Discard();
        return false;
    }
    if (fsync(mFd) != 0) {
        error = std::strerror(errno);
        Discard();
        return false;
    }
    if (mExists) {
        // The owner first: changing it may clear mode bits.
        if (fchown(mFd, mUid, mGid) != 0) {
            // Only root may give a file away: another user's file that we may write becomes
            // ours, in its group where we belong to it.
            const int ignored = fchown(mFd, static_cast<uid_t>(-1), mGid);
            (void)ignored;
        }
        // mMode holds only the 0777 bits; the other mode bits were masked off in Open.
        if (fchmod(mFd, mMode) != 0) {
            error = std::strerror(errno);
            Discard();
            return false;
        }
    }
    // mFd is cleared before close, so Discard never closes the same descriptor again, whatever
    // close returns.
    const int fd = mFd;
    mFd = -1;
    if (close(fd) != 0) {
        error = std::strerror(errno);
        Discard();
        return false;
    }
    // The temporary shares the target's folder, so rename swaps the name in one step.
    if (rename(mTemp.c_str(), mTarget.c_str()) != 0) {
        error = std::strerror(errno);
        Discard();
        return false;
    }
    // mTemp is cleared at once, so Discard and the destructor do not unlink the file that now
    // bears the target's name.
    mTemp.clear();
    GiveSlot(mSlot);
    mSlot = -1;
    // Syncs the folder so that the rename itself reaches the disk. A failure here is ignored,
    // because the file is already in place.
    const int dir = open(FolderOf(mTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

} // namespace kf
