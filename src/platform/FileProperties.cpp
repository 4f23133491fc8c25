/*
 * Gathers what the Properties window shows of one item. ReadFileProperties takes one statx of the
 * item itself (a link is not followed), fills type, owner, group, mode, times and device numbers,
 * and finds the mount from a canonical path. CountFolderContents then replaces a folder's sizes
 * with the totals measured below it. They run in that order on the same TFileProperties, since
 * ReadFileProperties resets it.
 */
#include "platform/FileProperties.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

#include "platform/FileOpResult.h"
#include "platform/MimeApps.h"
#include "platform/OwnerLookup.h"
#include "platform/UniqueFd.h"
#include "platform/VolumeInfo.h"

namespace kf {

namespace {

TFileTime TimeOf(const struct statx_timestamp &t, bool known = true) {
    return {t.tv_sec, t.tv_nsec, known};
}

// Falls back to the number as text when the group has no entry or the lookup fails.
std::string GroupName(gid_t gid) {
    std::vector<char> buf(16384);
    struct group g {};
    struct group *found = nullptr;
    if (getgrgid_r(gid, &g, buf.data(), buf.size(), &found) == 0 && found)
        return found->gr_name;
    return std::to_string(gid);
}

} // namespace

// Bit 0400 >> i is read, write, execute for owner, group and other in turn. Example: 04755 gives
// "rwxr-xr-x", then set-uid over the 'x' at index 2 makes "rwsr-xr-x"; sticky on 0644 finds '-' at
// index 8 and writes 'T'.
std::string PermissionText(uint32_t mode) {
    std::string text = "---------";
    const char letters[] = "rwx";
    for (int i = 0; i < 9; ++i)
        if (mode & (0400u >> i))
            text[i] = letters[i % 3];
    const auto special = [&](uint32_t bit, int at, char set, char unset) {
        if (mode & bit)
            text[at] = text[at] == 'x' ? set : unset;
    };
    special(S_ISUID, 2, 's', 'S');
    special(S_ISGID, 5, 's', 'S');
    special(S_ISVTX, 8, 't', 'T');
    return text;
}

bool ReadFileProperties(const std::string &path, TFileProperties &props, std::string &error) {
    // Cleared first, so nothing from an earlier call survives a failure.
    props = {};
    props.sPath = path;
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        error = "\"" + path + "\": " + ErrnoText(errno);
        return false;
    }
    const mode_t mode = sx.stx_mode;
    struct TKind {
        mode_t type;
        TFileKind kind;
        const char *text;
    };
    static const TKind kKinds[] = {{S_IFREG, TFileKind::File, "Regular file"},
                                   {S_IFDIR, TFileKind::Folder, "Folder"},
                                   {S_IFLNK, TFileKind::Link, "Symbolic link"},
                                   {S_IFCHR, TFileKind::CharDevice, "Character device"},
                                   {S_IFBLK, TFileKind::BlockDevice, "Block device"},
                                   {S_IFIFO, TFileKind::Fifo, "Named pipe"},
                                   {S_IFSOCK, TFileKind::Socket, "Socket"}};
    props.sKindText = "Unknown";
    // A type that matches no row keeps Unknown and its text.
    for (const TKind &k : kKinds)
        if ((mode & S_IFMT) == k.type) {
            props.eKind = k.kind;
            props.sKindText = k.text;
        }
    if (props.eKind == TFileKind::Link) {
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n >= 0)
            props.sLinkTarget.assign(target.data(), static_cast<size_t>(n));
    }
    props.sMimeType = MimeTypeOfPath(path);
    props.iSize = sx.stx_size;
    // statx counts blocks in 512-byte units, whatever the file system's block size.
    props.iSizeOnDisk = sx.stx_blocks * 512;
    props.iUid = sx.stx_uid;
    props.iGid = sx.stx_gid;
    props.sOwner = OwnerOfUid(sx.stx_uid).sAccount.toStdString();
    props.sGroup = GroupName(sx.stx_gid);
    props.iMode = mode & 07777;
    props.sPermissions = PermissionText(mode);
    props.tAccess = TimeOf(sx.stx_atime);
    props.tModify = TimeOf(sx.stx_mtime);
    props.tChange = TimeOf(sx.stx_ctime);
    // The birth time is marked unknown unless statx reports it in its mask.
    props.tBirth = TimeOf(sx.stx_btime, (sx.stx_mask & STATX_BTIME) != 0);
    props.iLinks = sx.stx_nlink;
    props.iDevMajor = sx.stx_dev_major;
    props.iDevMinor = sx.stx_dev_minor;
    props.iInode = sx.stx_ino;

    // The mount: from the item's canonical place (a link is looked at, not followed).
    std::string folder, name, canonical;
    SplitPath(path, folder, name);
    // A folder or "/" is canonicalized whole; anything else only through its parent, with its own
    // name joined back, so a link's mount is that of the link and not of its target. When realpath
    // fails the mount fields stay empty.
    const bool whole = props.eKind == TFileKind::Folder || name.empty();
    if (char *real = realpath((whole ? path : folder).c_str(), nullptr)) {
        canonical = whole ? std::string(real) : JoinPath(real, name);
        std::free(real);
        const TMountEntry mount = MountOfPath(canonical);
        props.sMountPoint = mount.sMountPoint;
        props.sFsType = mount.sFsType;
        props.sDevice = mount.sSource;
    }
    return true;
}

void CountFolderContents(TFileProperties &props, const std::atomic<bool> *cancel,
                         TTreeSizeProgress *progress) {
    if (props.eKind != TFileKind::Folder)
        return;
    std::string folder, name;
    SplitPath(props.sPath, folder, name);
    // "/" has no last name, so it is measured as "." inside "/" itself; any other folder is
    // measured as its name inside its parent.
    const TUniqueFd parent(open(name.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.Valid())
        return;
    const TTreeSize size = MeasureTreeAt(parent.Get(), name.empty() ? "." : name, cancel, progress, true);
    props.bCounted = true;
    props.bCountComplete = size.bComplete;
    props.iSize = size.iBytes;
    props.iSizeOnDisk = size.iBytesOnDisk;
    props.iContainedFiles = size.iFiles;
    props.iContainedFolders = size.iFolders > 0 ? size.iFolders - 1 : 0; // not the folder itself
    props.iUnreadable = size.iUnreadable;
}

} // namespace kf
