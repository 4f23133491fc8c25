/*
 * Renames without replacing, trying three ways in turn: renameat2 with RENAME_NOREPLACE, then a
 * hard link plus unlink for anything but a folder, then a check for the target followed by a plain
 * rename. Each returns 0 or an errno value, and a later way is tried only on errors that mean the
 * earlier one is unsupported.
 */
#include "platform/RenameNoReplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
// The kernel's flag values, for headers that do not define them.
#define RENAME_NOREPLACE (1 << 0)
#endif
#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace kf {

bool IsValidEntryName(const std::string &name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

int RenameNoReplace(const std::string &from, const std::string &to) {
    return RenameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

int RenameNoReplaceAt(int fromDirFd, const std::string &from, int toDirFd, const std::string &to) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, fromDirFd, from.c_str(), toDirFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these codes mean the call or flag is unsupported; EEXIST and every other failure is
    // final.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    // AT_SYMLINK_NOFOLLOW makes a symbolic link count as itself, not its target, so a link to a
    // folder takes the link path.
    struct stat st {};
    if (fstatat(fromDirFd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        // link() fails when the target exists, so nothing is ever replaced.
        if (linkat(fromDirFd, from.c_str(), toDirFd, to.c_str(), 0) == 0) {
            if (unlinkat(fromDirFd, from.c_str(), 0) == 0)
                return 0;
            // The unlink failed, so the extra link is removed again and the entry is left with
            // only its old name.
            const int err = errno;
            unlinkat(toDirFd, to.c_str(), 0);
            return err;
        }
        // EPERM, EOPNOTSUPP and EXDEV mean links cannot be used here, so the last resort runs;
        // EEXIST is returned as is.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EXDEV)
            return errno;
    }
    // Last resort (file systems without links or no-replace renames): check, then rename.
    struct stat target {};
    if (fstatat(toDirFd, to.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return renameat(fromDirFd, from.c_str(), toDirFd, to.c_str()) == 0 ? 0 : errno;
}

int ExchangeEntriesAt(int dirFdA, const std::string &a, int dirFdB, const std::string &b) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, dirFdA, a.c_str(), dirFdB, b.c_str(), RENAME_EXCHANGE) == 0)
        return 0;
    // ENOSYS becomes EOPNOTSUPP so callers see one code for "cannot swap here".
    return errno == ENOSYS ? EOPNOTSUPP : errno;
#else
    return EOPNOTSUPP;
#endif
}

} // namespace kf
