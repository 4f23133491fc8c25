#pragma once
// Reading a folder's entries straight from the kernel, relative to an open descriptor, as the
// scan and the update both do.

#include <cstring>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace kf {

// An open folder, closed with its last holder: a subfolder being read keeps its parent's
// descriptor alive until it has opened itself from it.
class TDirFd {
public:
    explicit TDirFd(int fd) : mFd(fd) {}
    ~TDirFd()
    {
        if (mFd >= 0)
            close(mFd);
    }
    TDirFd(const TDirFd &) = delete;
    TDirFd &operator=(const TDirFd &) = delete;
    [[nodiscard]] int Get() const { return mFd; }

private:
    int mFd;
};

enum class TListing { Done, Failed, Stopped };

// Calls `each(name)` for every entry of the open folder `fd` except "." and "..", in the order
// the file system lists them; `each` returns false to stop. `buffer` is the caller's, so that
// a thread reading many folders allocates it once.
template <class Each> TListing ListFolder(int fd, std::vector<char> &buffer, Each &&each)
{
    struct linux_dirent64 {
        ino64_t d_ino;
        off64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[];
    };
    for (;;) {
        const long n = syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
        if (n == 0)
            return TListing::Done;
        if (n < 0)
            return TListing::Failed;
        for (long off = 0; off < n;) {
            const auto *d = reinterpret_cast<const linux_dirent64 *>(buffer.data() + off);
            off += d->d_reclen;
            const char *name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (!each(name))
                return TListing::Stopped;
        }
    }
}

} // namespace kf
