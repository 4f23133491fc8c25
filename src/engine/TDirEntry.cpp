/*
 * StatEntry reads one name of an open folder with statx and turns its mode, size, times, owner and
 * allocation into a TDirEntry, mapping mode bits onto the record attribute bits. TakeEntryState
 * then copies that entry onto a record, so a caller stats an entry before handing it over.
 * CreationTimestamp picks the creation date that StatEntry stores.
 */
#include "engine/TDirEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "common/Timestamp.h"
#include "engine/TFoldInfo.h"

namespace kf {

namespace {
// Size on disk of `size` bytes in whole clusters of `clusterSize` (4 KB when it is unknown).
double AllocatedSize(uint64_t size, uint32_t clusterSize)
{
    const uint64_t clust = clusterSize ? clusterSize : 4096;
    // Rounds up to whole clusters: size 5000 with 4096-byte clusters gives (5000 + 4095) / 4096 =
    // 2 clusters, 8192 bytes; size 0 gives 0.
    return static_cast<double>((size + clust - 1) / clust * clust);
}
} // namespace

void TakeEntryState(TFoldInfo &rec, const TDirEntry &entry, uint32_t clusterSize)
{
    if (!rec.isFolder()) {
        // cSize is set before SetcASize because SetcASize compares the value with cSize to decide
        // whether a cluster rule can stand for it.
        rec.cSize = static_cast<double>(entry.cSize);
        rec.SetcASize(entry.bHasAlloc ? static_cast<double>(entry.cAlloc)
                                      : AllocatedSize(entry.cSize, clusterSize));
    }
    rec.iAttr = static_cast<uint16_t>(entry.iAttr);
    rec.LADate = entry.LADate;
    rec.LMDate = entry.LMDate;
    rec.CreaDate = entry.CreaDate;
}

bool StatEntry(int dirFd, const char *name, TDirEntry &entry)
{
    struct statx sx {};
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_SIZE | STATX_ATIME | STATX_MTIME |
                          STATX_BTIME | STATX_BLOCKS | STATX_INO | STATX_NLINK;
    if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, mask, &sx) != 0)
        return false;
    // The view points at the caller's name bytes, so they must outlive the entry.
    entry.sName = name;
    const mode_t mode = sx.stx_mode;
    entry.bDirectory = S_ISDIR(mode);
    // A directory counts no bytes of its own.
    entry.cSize = entry.bDirectory ? 0 : sx.stx_size;
    int32_t attr = 0;
    if (!(mode & S_IWUSR))
        attr |= kAttrReadOnly;
    if (name[0] == '.')
        attr |= kAttrHidden;
    if (S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode))
        attr |= kAttrSystem;
    if (entry.bDirectory)
        attr |= kAttrDirectory;
    if ((sx.stx_attributes_mask & STATX_ATTR_COMPRESSED) && (sx.stx_attributes & STATX_ATTR_COMPRESSED))
        attr |= kAttrCompressed;
    entry.iAttr = attr;
    entry.LADate = LocalTimestamp(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    entry.LMDate = LocalTimestamp(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    entry.CreaDate = CreationTimestamp(sx.stx_mask & STATX_BTIME, sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec,
                                       entry.LMDate);
    entry.iUid = sx.stx_uid;
    entry.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    entry.bHasAlloc = (sx.stx_mask & STATX_BLOCKS) != 0;
    entry.cAlloc = entry.bHasAlloc ? sx.stx_blocks * 512 : 0; // st_blocks counts 512-byte units everywhere
    entry.ino = sx.stx_ino;
    // Where the link count is not reported, one link is assumed.
    entry.nLinks = (sx.stx_mask & STATX_NLINK) ? sx.stx_nlink : 1;
    return true;
}

double CreationTimestamp(bool hasBirthTime, int64_t birthSec, uint32_t birthNsec, double modifiedTimestamp)
{
    if (!hasBirthTime || (birthSec == 0 && birthNsec == 0))
        return modifiedTimestamp;
    return LocalTimestamp(birthSec, birthNsec);
}

} // namespace kf
