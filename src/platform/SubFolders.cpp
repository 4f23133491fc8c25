/*
 * Lists the folders inside a folder in one readdir pass over an open descriptor. It trusts the
 * entry type readdir gives and calls fstatat, relative to that descriptor, only for unknown types
 * and for links that are to be followed. IsFolder is a single stat that follows links.
 */
#include "platform/SubFolders.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace kf {

namespace {
struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};
} // namespace

TSubFolders ListSubFolders(const std::string &folder, bool followLinks) {
    TSubFolders out;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        out.iErrno = errno;
        return out;
    }
    // On success fdopendir owns fd and closedir releases it; on failure fd is still ours, hence
    // the close below.
    const std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        out.iErrno = errno;
        close(fd);
        return out;
    }
    for (;;) {
        // A null from readdir means either the end of the listing (errno stays 0) or an error, so
        // errno must be cleared first.
        errno = 0;
        const dirent *d = readdir(dir.get());
        if (!d) {
            out.iErrno = errno;
            break;
        }
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool folderEntry = d->d_type == DT_DIR;
        if (d->d_type == DT_UNKNOWN || (d->d_type == DT_LNK && followLinks)) {
            struct stat st {};
            // Without followLinks an unknown type is checked with AT_SYMLINK_NOFOLLOW, so a link
            // to a folder is not counted.
            const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
            folderEntry = fstatat(dirfd(dir.get()), name, &st, flags) == 0 && S_ISDIR(st.st_mode);
        }
        if (folderEntry)
            out.Names.emplace_back(name);
    }
    return out;
}

bool IsFolder(const std::string &path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace kf
