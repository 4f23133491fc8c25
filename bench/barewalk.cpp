// kf_barewalk: the least a scanner can do, as a yardstick for one.
//
//   kf_barewalk [--threads N] DIR
//
// N threads (2 by default) share a stack of open folders; each reads a folder with getdents64
// and examines every entry with statx relative to the folder's descriptor, then counts it.
// No records are kept, nothing is followed or skipped. Prints "files F folders D bytes B".

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The record layout that getdents64 fills: d_reclen is the full size of each record and is used to
// step to the next one, and d_name is NUL-terminated.
struct Dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

class Walk {
public:
    // The root's descriptor is the first piece of work, and a worker closes it like any other
    // folder.
    explicit Walk(int rootFd) { mStack.push_back(rootFd); }

    void Worker()
    {
        // Each thread keeps its own buffer and counts, and adds them to the shared atomics only
        // once, after its last folder.
        std::vector<char> buffer(64 * 1024);
        std::vector<int> found;
        uint64_t files = 0, folders = 0, bytes = 0;
        for (int fd; (fd = Next()) >= 0;) {
            for (;;) {
                const long n = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
                // Zero means the folder has been read to its end; a negative result ends it too.
                if (n <= 0)
                    break;
                for (long off = 0; off < n;) {
                    const auto *d = reinterpret_cast<const Dirent64 *>(buffer.data() + off);
                    off += d->d_reclen;
                    const char *name = d->d_name;
                    // Skips "." and "..", so the walk never climbs back up or re-enters the same
                    // folder.
                    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                        continue;
                    struct statx sx {};
                    if (statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC,
                              STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME, &sx) != 0)
                        continue;
                    if (S_ISDIR(sx.stx_mode)) {
                        ++folders;
                        // With O_NOFOLLOW the open fails if the name is a symbolic link by now, so
                        // only real folders are descended.
                        const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
                        if (sub >= 0)
                            found.push_back(sub);
                    } else {
                        ++files;
                        bytes += sx.stx_size;
                    }
                }
            }
            close(fd);
            Done(found);
        }
        mFiles += files;
        mFolders += folders;
        mBytes += bytes;
    }

    std::atomic<uint64_t> mFiles{0}, mFolders{0}, mBytes{0};

private:
    int Next()
    {
        std::unique_lock lock(mMutex);
        // Sleeps until there is a folder to take or no worker is still reading one. With an empty
        // stack and mBusy at 0 no folder can appear any more, so each thread gets -1 and the walk
        // ends.
        mWake.wait(lock, [this] { return !mStack.empty() || mBusy == 0; });
        if (mStack.empty())
            return -1;
        const int fd = mStack.back();
        mStack.pop_back();
        ++mBusy;
        return fd;
    }

    void Done(std::vector<int> &found)
    {
        {
            std::lock_guard lock(mMutex);
            // Inserted in reverse so that the first subfolder found sits on top and is taken next:
            // found = {a, b, c} is stored as c, b, a, and a is popped first.
            mStack.insert(mStack.end(), found.rbegin(), found.rend());
            --mBusy;
        }
        found.clear();
        // Wakes every waiter, both those wanting work and, once mBusy drops to 0 with an empty
        // stack, those waiting to finish.
        mWake.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::vector<int> mStack;
    // Number of workers holding a folder; it changes only under mMutex, together with mStack.
    int mBusy = 0;
};

} // namespace

int main(int argc, char **argv)
{
    unsigned threads = 2;
    const char *dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (!dir && argv[i][0] != '-')
            dir = argv[i];
        else
            dir = nullptr, i = argc;
    }
    if (!dir) {
        std::fprintf(stderr, "usage: kf_barewalk [--threads N] DIR\n");
        return 2;
    }
    // Folders found wait open on the stack; a wide tree needs more than the default 1024.
    struct rlimit lim {};
    // Raises the soft limit to the hard one; if setrlimit fails, the walk simply runs with the old
    // limit.
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    const int root = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::fprintf(stderr, "kf_barewalk: cannot open %s: %s\n", dir, std::strerror(errno));
        return 1;
    }
    Walk walk(root);
    std::vector<std::thread> pool;
    // Starts threads minus one helpers, because the main thread is the last worker.
    for (unsigned i = 1; i < threads; ++i)
        pool.emplace_back([&walk] { walk.Worker(); });
    walk.Worker();
    for (auto &t : pool)
        t.join();
    std::printf("files %" PRIu64 " folders %" PRIu64 " bytes %" PRIu64 "\n", walk.mFiles.load(),
                walk.mFolders.load(), walk.mBytes.load());
    return 0;
}
