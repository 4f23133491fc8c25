/*
 * Copies one file's data range by range: SEEK_DATA and SEEK_HOLE split the source into data
 * ranges, and each range goes through copy_file_range or, where the kernel refuses, through pread
 * and pwrite with a running CRC-32. One TCopyContext carries the cancel flag, progress, failure
 * seam, buffer and the device pair the kernel failed on, across all files of an operation. After
 * the data, ftruncate sets the size and the copy is checked against the source's status and
 * checksum. Extended attributes, and owner, mode and times, are copied by separate calls.
 */
#include "platform/CopyFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libdeflate.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace kf {

namespace {

constexpr size_t kBufferSize = 1 << 20;
// The most bytes asked of one copy_file_range call (16 MiB), so cancel and the seam are checked
// between chunks.
constexpr size_t kKernelChunk = 16 << 20;

bool Cancelled(const TCopyContext &ctx) {
    return ctx.pCancel && ctx.pCancel->load(std::memory_order_relaxed);
}

void Advance(TCopyContext &ctx, uint64_t bytes) {
    if (ctx.pProgress)
        ctx.pProgress->iBytesDone.fetch_add(bytes, std::memory_order_relaxed);
}

// Counts a data write for the failure seam; true when this one is to fail.
bool SeamFails(TCopyContext &ctx) {
    // iWrites counts only while the seam is armed; with iFailWriteAt 3, the third counted write
    // returns true and later ones never match again.
    return ctx.iFailWriteAt != 0 && ++ctx.iWrites == ctx.iFailWriteAt;
}

struct TRange {
    off_t from, to;
};

// Copies [from, to) by reading and writing, taking the checksum of what was read.
TCopyError CopyByHand(int in, int out, off_t from, off_t to, uint32_t &crc, TCopyContext &ctx) {
    for (off_t pos = from; pos < to;) {
        if (Cancelled(ctx))
            return {ECANCELED, {}};
        const size_t want = static_cast<size_t>(std::min<off_t>(to - pos, static_cast<off_t>(kBufferSize)));
        const ssize_t got = pread(in, ctx.buffer.data(), want, pos);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {errno, {}};
        }
        if (got == 0)
            return {EIO, "it became shorter while it was copied"};
        crc = libdeflate_crc32(crc, ctx.buffer.data(), static_cast<size_t>(got));
        // pwrite may write less than asked, so the loop writes the rest at the matching offset;
        // each attempt counts for the seam.
        for (ssize_t done = 0; done < got;) {
            if (SeamFails(ctx))
                return {EIO, {}};
            const ssize_t put =
                pwrite(out, ctx.buffer.data() + done, static_cast<size_t>(got - done), pos + done);
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return {errno, {}};
            }
            done += put;
        }
        pos += got;
        Advance(ctx, static_cast<uint64_t>(got));
    }
    return {};
}

// Copies [from, to) inside the kernel. `unsupported` when it cannot between these files
// before anything was copied: the caller copies by hand then.
TCopyError CopyInKernel(int in, int out, off_t from, off_t to, bool &unsupported, TCopyContext &ctx) {
    // Both offsets start at `from`, so the data lands at the same place in the copy and skipped
    // holes stay unwritten.
    off_t inPos = from, outPos = from;
    while (inPos < to) {
        if (Cancelled(ctx))
            return {ECANCELED, {}};
        if (SeamFails(ctx))
            return {EIO, {}};
        const size_t want =
            static_cast<size_t>(std::min<off_t>(to - inPos, static_cast<off_t>(kKernelChunk)));
        const ssize_t n = copy_file_range(in, &inPos, out, &outPos, want, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Falling back is allowed only while nothing of this range has been copied, since the
            // hand copy restarts at `from`; a refusal after progress is returned as an error.
            if (inPos == from &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                 errno == EBADF || errno == ETXTBSY || errno == EPERM)) {
                unsupported = true;
                return {};
            }
            return {errno, {}};
        }
        if (n == 0)
            return {EIO, "it became shorter while it was copied"};
        Advance(ctx, static_cast<uint64_t>(n));
    }
    return {};
}

// Re-reads the ranges of fd in buffer-sized pieces and chains one CRC-32 through them in order, as
// CopyByHand does, so bytes in holes are never compared. A read error or an early end sets err
// (errno, else EIO) and returns 0.
uint32_t ChecksumOf(int fd, const std::vector<TRange> &ranges, TCopyContext &ctx, int &err) {
    uint32_t crc = 0;
    for (const TRange &r : ranges)
        for (off_t pos = r.from; pos < r.to;) {
            const size_t want =
                static_cast<size_t>(std::min<off_t>(r.to - pos, static_cast<off_t>(kBufferSize)));
            const ssize_t got = pread(fd, ctx.buffer.data(), want, pos);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                err = got < 0 ? errno : EIO;
                return 0;
            }
            crc = libdeflate_crc32(crc, ctx.buffer.data(), static_cast<size_t>(got));
            pos += got;
        }
    return crc;
}

} // namespace

TCopyError CopyFileData(int in, int out, const struct stat &st, dev_t outDev, TCopyContext &ctx) {
    if (ctx.buffer.size() < kBufferSize)
        ctx.buffer.resize(kBufferSize);
    posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    const off_t size = st.st_size;
    // Only a file with fewer blocks than bytes can have holes worth looking for.
    const bool mayHaveHoles = static_cast<off_t>(st.st_blocks) * 512 < size;
    std::vector<TRange> ranges;
    // Builds the data ranges: a 10 MiB file with a hole from 2 to 6 MiB gives [0, 2M) and [6M,
    // 10M); a file without holes, or one whose lseek fails with anything but ENXIO, gives one
    // range to its end.
    for (off_t pos = 0; pos < size;) {
        off_t data = pos, hole = size;
        if (mayHaveHoles) {
            data = lseek(in, pos, SEEK_DATA);
            if (data < 0) {
                if (errno == ENXIO)
                    break; // only a hole is left
                data = pos;
            } else {
                hole = lseek(in, data, SEEK_HOLE);
                if (hole < 0 || hole > size)
                    hole = size;
            }
        }
        if (data >= size)
            break;
        ranges.push_back({data, hole});
        pos = hole;
    }

    bool byHandOnly = true;
    uint32_t crc = 0;
    for (const TRange &r : ranges) {
        // A device pair that already failed in the kernel goes straight to the hand copy, for this
        // file and for later files sharing ctx.
        bool unsupported = st.st_dev == ctx.iNoKernelFrom && outDev == ctx.iNoKernelTo;
        if (!unsupported) {
            if (const TCopyError e = CopyInKernel(in, out, r.from, r.to, unsupported, ctx))
                return e;
            if (!unsupported) {
                byHandOnly = false;
                continue;
            }
            ctx.iNoKernelFrom = st.st_dev;
            ctx.iNoKernelTo = outDev;
        }
        if (const TCopyError e = CopyByHand(in, out, r.from, r.to, crc, ctx))
            return e;
    }
    // The size as a whole: a hole at the end is no write.
    if (ftruncate(out, size) != 0)
        return {errno, {}};
    // data sums the range lengths; in the 10 MiB example it is 6 MiB, so 4 MiB of holes are added
    // to progress.
    off_t data = 0;
    for (const TRange &r : ranges)
        data += r.to - r.from;
    Advance(ctx, static_cast<uint64_t>(size - data)); // the holes count as done

    struct stat now {
    }, copy{};
    if (fstat(in, &now) != 0 || fstat(out, &copy) != 0)
        return {errno, {}};
    // Compares the source's status now with the one taken before the copy: size, and modification
    // time to the nanosecond.
    if (now.st_size != st.st_size || now.st_mtim.tv_sec != st.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != st.st_mtim.tv_nsec)
        return {EBUSY, "it was changed while it was copied"};
    if (copy.st_size != size)
        return {EIO, "the copy has another size"};
    int err = 0;
    // The CRC from the hand copy stands for the source only when every range went by hand, since
    // kernel-copied bytes never passed through it; otherwise the source is read again. The target
    // is read only if that read succeeded.
    const uint32_t source = byHandOnly ? crc : ChecksumOf(in, ranges, ctx, err);
    const uint32_t target = err == 0 ? ChecksumOf(out, ranges, ctx, err) : 0;
    if (err != 0)
        return {err, {}};
    if (source != target)
        return {EIO, "the copy differs from the original"};
    return {};
}

void CopyExtendedAttributes(int in, int out) {
    ssize_t size = flistxattr(in, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(size));
    size = flistxattr(in, names.data(), names.size());
    if (size <= 0)
        return;
    std::vector<char> value;
    // Steps from name to name: for the list a, NUL, bc, NUL (size 5), at goes 0, 2, 5.
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char *name = names.data() + at;
        const ssize_t length = fgetxattr(in, name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(static_cast<size_t>(length));
        const ssize_t got = fgetxattr(in, name, value.data(), value.size());
        if (got >= 0)
            (void)fsetxattr(out, name, value.data(), static_cast<size_t>(got),
                            0); // not every target takes each
    }
}

int CopyOwnerModeTimes(int fd, const struct stat &st, int dirFd, const char *name) {
    const bool isLink = S_ISLNK(st.st_mode);
    const auto chownTo = [&](uid_t uid, gid_t gid) {
        return fd >= 0 ? fchown(fd, uid, gid) : fchownat(dirFd, name, uid, gid, AT_SYMLINK_NOFOLLOW);
    };
    mode_t mode = st.st_mode & 07777;
    // chown comes before chmod, since a chown can clear set-id bits that the mode is to keep.
    if (chownTo(st.st_uid, st.st_gid) != 0) {
        // Only root gives files away; a group of our own may still be kept.
        (void)chownTo(static_cast<uid_t>(-1), st.st_gid);
        // The set-id bits are dropped whenever owner and group could not both be set, even when
        // the group-only call succeeded.
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    }
    if (!isLink) {
        // fchmodat with flag 0 would follow a link to its target, so a link's mode is left alone.
        const int changed = fd >= 0 ? fchmod(fd, mode) : fchmodat(dirFd, name, mode, 0);
        if (changed != 0)
            return errno;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    const int timed = fd >= 0 ? futimens(fd, times) : utimensat(dirFd, name, times, AT_SYMLINK_NOFOLLOW);
    return timed == 0 ? 0 : errno;
}

} // namespace kf
