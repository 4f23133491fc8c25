#include "platform/RenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace kf {

bool IsValidEntryName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

int RenameNoReplace(const std::string &from, const std::string &to) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        // link() fails when the target exists, so nothing is ever replaced.
        if (link(from.c_str(), to.c_str()) == 0) {
            if (unlink(from.c_str()) == 0)
                return 0;
            const int err = errno;
            unlink(to.c_str());
            return err;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV)
            return errno;
    }
    // Last resort (file systems without links or no-replace renames): check, then rename.
    struct stat target {};
    if (lstat(to.c_str(), &target) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace kf
