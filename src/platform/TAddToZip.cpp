/*
 * Builds a zip archive in three calls that share one entry list. Plan walks each item with
 * TTreeWalk and a TZipPlanVisitor, which turns every folder, link and readable regular file into a
 * TEntry and everything else into a left-out record. Write gives those entries to libzip; each
 * file is read only when zip_close gets to it, through a TZipFileSource callback that writes its
 * stored size and CRC-32 back into its TEntry. Verified reopens the closed archive, reads each
 * entry back and compares it, and the disk, with those records, so it needs Write to have run
 * after Plan.
 */
#include "platform/TAddToZip.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include <zip.h>
#include <zlib.h>

#include "platform/DirListing.h"
#include "platform/FileOpResult.h"
#include "platform/TReplaceFile.h"
#include "platform/TreeWalk.h"
#include "platform/UniqueFd.h"
#include "platform/ZipFileSink.h"

namespace kf {

namespace {

// Size of the buffer Verified reads entries back into.
constexpr size_t kReadBlock = 256 * 1024;

// Accepts only well-formed UTF-8. For example "é" as C3 A9: lead C3 gives len 2 and cp 0x03, then
// (0x03<<6)|0x29 is 0xE9, which passes. Lead bytes C0, C1 and F5 to FF fail at once, which rules
// out two-byte overlongs without decoding them.
bool IsValidUtf8(const std::string &s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the string fails.
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Nanoseconds since the epoch, so Verified can compare times exactly.
int64_t MtimeNs(const struct stat &st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool IsHidden(const char *name) {
    return name[0] == '.';
}

// readlinkat neither terminates the text nor reports truncation, so a result that fills the buffer
// may be cut short. The buffer starts one byte over the expected size (at least 65) and is doubled
// until the text is shorter. For example, expected size 10 gives 65; a result of 65 doubles it to
// 130. On failure it returns an empty string with errno set.
std::string ReadLinkAt(int fd, const char *name, size_t size) {
    std::string text(std::max<size_t>(size, 64) + 1, '\0');
    for (;;) {
        const ssize_t n = readlinkat(fd, name, text.data(), text.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < text.size()) {
            text.resize(static_cast<size_t>(n));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

} // namespace

bool IsSafeEntryName(const std::string &name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The loop runs while start <= size, so a trailing "/" yields a last empty step and fails.
    // "a//b" fails on its empty step, "a/./b" on ".", and "docs/x" passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string_view step(name.data() + start, end - start);
        if (step.empty() || step == "." || step == "..")
            return false;
        start = end + 1;
    }
    return true;
}

TAddToZip::TAddToZip(std::vector<TZipItem> items, TZipOptions options)
    : mItems(std::move(items)), mOptions(options) {}

TAddToZip::~TAddToZip() = default;

size_t TAddToZip::FileCount() const {
    // Links count as files here; only folders are excluded.
    return static_cast<size_t>(std::count_if(mEntries.begin(), mEntries.end(),
                                             [](const TEntry &e) { return e.kind != TKind::Folder; }));
}

std::string TAddToZip::Current() const {
    // Current is read from other threads while a step updates mCurrent, hence the lock.
    const std::lock_guard lock(mCurrentLock);
    return mCurrent;
}

void TAddToZip::SetCurrent(const std::string &path) {
    const std::lock_guard lock(mCurrentLock);
    mCurrent = path;
}

void TAddToZip::LeaveOut(std::string path, std::string why, size_t item) {
    mLeftOut.push_back({std::move(path), std::move(why), item});
}

// Collects one item's entries during the walk.
class TZipPlanVisitor : public TWalkVisitor {
public:
    // Every argument is held by reference, so the visitor lives only while Plan walks one item.
    TZipPlanVisitor(std::vector<TAddToZip::TEntry> &entries, const TTreeWalk &walk, size_t item,
                    const std::string &itemPath, const std::string &itemEntry, const struct stat *target,
                    const TZipOptions &options)
        : mEntries(entries), mWalk(walk), mItem(item), mItemPath(itemPath), mItemEntry(itemEntry),
          mTarget(target), mOptions(options) {}

    // Called for a folder before its contents. Depth 0 is the item itself, so bSubfolders only
    // stops deeper folders. Skip means the folder is not descended into, and nothing below it
    // becomes an entry.
    TWalkStep Enter(const TWalkEntry &e) override {
        // Counted before any check, so a folder's iChildren includes children left out and matches
        // a plain listing of the folder.
        CountChild(e);
        const std::string path = mWalk.PathOf(e);
        if (e.iDepth > 0 && !mOptions.bSubfolders) {
            mLeaveOut(path, "subfolders are not included");
            return TWalkStep::Skip;
        }
        if (IsHidden(e.pName) && !mOptions.bHidden) {
            mLeaveOut(path, "hidden");
            return TWalkStep::Skip;
        }
        TAddToZip::TEntry entry = Make(e, path, TAddToZip::TKind::Folder);
        // A folder's archive name ends in "/", and Verified looks it up in that form.
        entry.sEntry += '/';
        // Its index, not a pointer, is kept because mEntries may reallocate as entries below it
        // are added.
        mFolders.push_back(mEntries.size());
        mEntries.push_back(std::move(entry));
        return TWalkStep::Continue;
    }

    TWalkStep Leave(const TWalkEntry &) override {
        if (!mFolders.empty())
            mFolders.pop_back();
        return TWalkStep::Continue;
    }

    TWalkStep Leaf(const TWalkEntry &e) override {
        CountChild(e);
        const std::string path = mWalk.PathOf(e);
        if (IsHidden(e.pName) && !mOptions.bHidden) {
            mLeaveOut(path, "hidden");
            return TWalkStep::Continue;
        }
        if (S_ISLNK(e.st.st_mode)) {
            TAddToZip::TEntry entry = Make(e, path, TAddToZip::TKind::Link);
            // errno is cleared so that an empty text with no error reported still gets a cause,
            // EINVAL.
            errno = 0;
            entry.sLink = ReadLinkAt(e.iParentFd, e.pName, static_cast<size_t>(e.st.st_size));
            if (entry.sLink.empty()) {
                mLeaveOut(path, "cannot be read: " + ErrnoText(errno ? errno : EINVAL));
                return TWalkStep::Continue;
            }
            mEntries.push_back(std::move(entry));
            return TWalkStep::Continue;
        }
        if (!S_ISREG(e.st.st_mode)) {
            mLeaveOut(path, "a device, pipe or socket cannot be stored");
            return TWalkStep::Continue;
        }
        // Only an archive that already existed when Plan stat'ed the target is matched here, by
        // device and inode.
        if (mTarget && e.st.st_dev == mTarget->st_dev && e.st.st_ino == mTarget->st_ino) {
            mLeaveOut(path, "the archive being written");
            return TWalkStep::Continue;
        }
        // Whether it can be read is found out now, so that a file we may not read is left out
        // (and kept on the disk) rather than failing the whole archive later.
        const int fd = openat(e.iParentFd, e.pName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            mLeaveOut(path, "cannot be read: " + ErrnoText(errno));
            return TWalkStep::Continue;
        }
        // Only the check is needed now; TZipFileSource opens the file again by its path while
        // writing.
        close(fd);
        TAddToZip::TEntry entry = Make(e, path, TAddToZip::TKind::File);
        // The size at planning time caps how much Write will read.
        entry.size = static_cast<uint64_t>(e.st.st_size);
        mEntries.push_back(std::move(entry));
        return TWalkStep::Continue;
    }

    TWalkStep Failed(const std::string &path, int err) override {
        mLeaveOut(path, "cannot be read: " + ErrnoText(err));
        return TWalkStep::Continue;
    }

    // Plan sets this so each report carries the index of the item being walked.
    std::function<void(const std::string &, const std::string &)> mLeaveOut;

private:
    void CountChild(const TWalkEntry &e) {
        // The item itself (depth 0) has no enclosing entry to count it.
        if (e.iDepth > 0 && !mFolders.empty())
            ++mEntries[mFolders.back()].iChildren;
    }

    TAddToZip::TEntry Make(const TWalkEntry &e, const std::string &path, TAddToZip::TKind kind) const {
        TAddToZip::TEntry entry;
        entry.sPath = path;
        // Below the item, the path past the item's path and its "/" is appended to the item's
        // entry name. For example, item "/home/u/docs" with entry "docs" and file
        // "/home/u/docs/a/b.txt" gives "docs/a/b.txt".
        entry.sEntry = e.iDepth == 0 ? mItemEntry : mItemEntry + '/' + path.substr(mItemPath.size() + 1);
        entry.kind = kind;
        entry.iItem = mItem;
        entry.mode = e.st.st_mode;
        entry.dev = e.st.st_dev;
        entry.ino = e.st.st_ino;
        entry.mtimeNs = MtimeNs(e.st);
        return entry;
    }

    std::vector<TAddToZip::TEntry> &mEntries;
    const TTreeWalk &mWalk;
    size_t mItem;
    const std::string &mItemPath;
    const std::string &mItemEntry;
    const struct stat *mTarget;
    const TZipOptions &mOptions;
    std::vector<size_t> mFolders; // the folders entered, innermost last
};

// Clears earlier results, so Plan can be run again. If the target does not exist yet, no file is
// excluded as the archive.
bool TAddToZip::Plan(const std::string &target, const std::atomic<bool> *cancel) {
    mEntries.clear();
    mLeftOut.clear();
    mTotalBytes = 0;
    struct stat targetSt {};
    const bool haveTarget = stat(target.c_str(), &targetSt) == 0;
    std::unordered_set<std::string> names;
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (cancel && cancel->load())
            return false;
        const TZipItem &item = mItems[i];
        std::string path = item.sPath;
        // Trailing slashes are dropped, but "/" alone is kept.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        std::string entryName = item.sEntry;
        while (!entryName.empty() && entryName.back() == '/')
            entryName.pop_back();
        // Trailing slashes are stripped before the check, so "a/" is tried as "a". An unsafe or
        // repeated name leaves the whole item out; of two equal names the first item wins.
        if (!IsSafeEntryName(entryName)) {
            LeaveOut(path, "its name cannot be stored safely", i);
            continue;
        }
        if (!names.insert(entryName).second) {
            LeaveOut(path, "another selected item has the same name", i);
            continue;
        }
        std::string folder, name;
        SplitPath(path, folder, name);
        if (name.empty()) {
            LeaveOut(path, "not a file or folder", i);
            continue;
        }
        SetCurrent(path);
        // The parent folder is opened so that the walk starts from a descriptor and the item's own
        // name.
        const TUniqueFd parent(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parent.Get() < 0) {
            LeaveOut(path, "cannot be read: " + ErrnoText(errno), i);
            continue;
        }
        TTreeWalk walk(parent.Get(), name, path);
        TZipPlanVisitor visitor(mEntries, walk, i, path, entryName, haveTarget ? &targetSt : nullptr,
                                mOptions);
        visitor.mLeaveOut = [this, i](const std::string &p, const std::string &why) { LeaveOut(p, why, i); };
        // A cancel returns with mEntries partly filled and mTotalBytes still 0.
        if (walk.Run(visitor, cancel) == TWalkEnd::Cancelled)
            return false;
    }
    for (const TEntry &e : mEntries)
        mTotalBytes += e.size;
    return !(cancel && cancel->load());
}

// One planned file as a libzip source: read by its path when libzip gets to it, never through
// a link, checked to be the file planned, at most its planned size, with the CRC-32 of what
// was read kept for the check after writing.
struct TZipFileSource {
    // e refers into mEntries, which Write does not resize while libzip holds these sources.
    TAddToZip &zip;
    TAddToZip::TEntry &e;
    const std::atomic<bool> *cancel;
    int fd = -1;
    uint64_t done = 0;
    uint32_t crc = 0;
    // libzip fetches this through ZIP_SOURCE_ERROR after a call returns -1.
    zip_error_t error;

    TZipFileSource(TAddToZip &owner, TAddToZip::TEntry &entry, const std::atomic<bool> *c)
        : zip(owner), e(entry), cancel(c) {
        zip_error_init(&error);
    }
    ~TZipFileSource() {
        if (fd >= 0)
            close(fd);
        zip_error_fini(&error);
    }
    TZipFileSource(const TZipFileSource &) = delete;
    TZipFileSource &operator=(const TZipFileSource &) = delete;

    // Records a readable cause for Write to report, except for a cancel, which Write reports as
    // "cancelled" itself.
    zip_int64_t Fail(int code, int err) {
        if (code != ZIP_ER_CANCELLED)
            zip.mWriteFailure = "cannot read \"" + e.sPath + "\": " + ErrnoText(err);
        zip_error_set(&error, code, err);
        return -1;
    }

    // Opens the file again by path, with O_NOFOLLOW on its last component, and compares device and
    // inode with the plan. A file replaced since planning fails with ZIP_ER_CHANGED instead of
    // being stored. done and crc are reset, so a reopen starts over.
    zip_int64_t Open() {
        zip.SetCurrent(e.sPath);
        fd = open(e.sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return Fail(ZIP_ER_OPEN, errno);
        struct stat st {};
        if (fstat(fd, &st) != 0)
            return Fail(ZIP_ER_OPEN, errno);
        if (!S_ISREG(st.st_mode) || st.st_dev != e.dev || st.st_ino != e.ino)
            return Fail(ZIP_ER_CHANGED, ESTALE);
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        done = 0;
        crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
        e.bStored = false;
        return 0;
    }

    zip_int64_t Read(void *out, zip_uint64_t len) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return Fail(ZIP_ER_CANCELLED, 0);
        // Never reads past the planned size. For a 1000-byte plan on a file now 1500 bytes, want
        // reaches 0 after 1000 bytes, and the entry ends with storedSize 1000.
        const uint64_t want = std::min<uint64_t>(len, e.size - done);
        if (want == 0) {
            e.storedSize = done;
            e.crc = crc;
            e.bStored = true;
            return 0;
        }
        for (;;) {
            const ssize_t n = read(fd, out, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Fail(ZIP_ER_READ, errno);
            // A shrunk file ends early with a smaller storedSize; Verified then finds storedSize
            // != size and does not count the item.
            if (n == 0) { // shorter than planned: stored as it is now
                e.storedSize = done;
                e.crc = crc;
                e.bStored = true;
                return 0;
            }
            // The CRC covers exactly the bytes given to libzip, which Verified compares with the
            // archive's own CRC.
            crc =
                static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef *>(out), static_cast<size_t>(n)));
            done += static_cast<uint64_t>(n);
            zip.mBytesDone.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
            return n;
        }
    }

    // Entry point libzip calls for every command on this source. ZIP_SOURCE_CLOSE advances the
    // entry count. ZIP_SOURCE_FREE does nothing, because the object belongs to Write's sources
    // vector.
    static zip_int64_t Callback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto *self = static_cast<TZipFileSource *>(userdata);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            return self->Open();
        case ZIP_SOURCE_READ:
            return self->Read(data, len);
        case ZIP_SOURCE_CLOSE:
            if (self->fd >= 0)
                close(self->fd);
            self->fd = -1;
            self->zip.mEntriesDone.fetch_add(1, std::memory_order_relaxed);
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &self->error);
            if (!st)
                return -1;
            zip_stat_init(st);
            st->size = self->e.size; // decides whether the entry needs zip64 records
            st->mtime = static_cast<time_t>(self->e.mtimeNs / 1000000000);
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Tells libzip which commands this source answers; anything else reaches the default
            // and fails.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// Adds every planned entry in order: folders with zip_dir_add, links as a stored buffer of their
// target text, and files as TZipFileSource function sources compressed with deflate. No file data
// is read until zip_close.
bool TAddToZip::Write(const std::string &target, const std::atomic<bool> *cancel, std::string &error) {
    error.clear();
    mWriteFailure.clear();
    mBytesDone = 0;
    mEntriesDone = 0;
    const auto fail = [&](const std::string &cause) {
        error = "cannot write \"" + target + "\": " + cause;
        return false;
    };
    if (mEntries.empty())
        return fail("none of the chosen files can be stored");
    TReplaceFile out;
    std::string cause;
    if (!out.Open(target, cause))
        return fail(cause);
    ZipFileSink sink(out.Descriptor());
    zip_t *zip = OpenZipOnSink(sink, cause);
    if (!zip)
        return fail(cause);
    // zip_discard frees the archive without writing it, so the sink holds no complete archive.
    const auto discard = [&](const std::string &why) {
        zip_discard(zip);
        return fail(why);
    };

    // Owns the sources that libzip keeps raw pointers to. It is declared after zip, so every
    // return path discards or closes zip before the sources are destroyed.
    std::vector<std::unique_ptr<TZipFileSource>> sources;
    sources.reserve(mEntries.size());
    for (TEntry &e : mEntries) {
        if (cancel && cancel->load())
            return discard("cancelled");
        // Names that are UTF-8 say so; any other is stored as its bytes.
        const zip_flags_t enc = IsValidUtf8(e.sEntry) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS;
        zip_int64_t index = -1;
        zip_uint32_t attributes = 0;
        if (e.kind == TKind::Folder) {
            index = zip_dir_add(zip, e.sEntry.c_str(), enc);
            // The Unix mode goes in the high 16 bits. 0x10 is the MS-DOS directory bit, so a 0755
            // folder gives (S_IFDIR|0755)<<16 | 0x10.
            attributes = static_cast<zip_uint32_t>(S_IFDIR | (e.mode & 07777)) << 16 | 0x10;
        } else if (e.kind == TKind::Link) {
            // The buffer is not copied or freed by libzip, so the link text must stay in place
            // until zip_close; mEntries is not changed before then.
            zip_source_t *src = zip_source_buffer(zip, e.sLink.data(), e.sLink.size(), 0);
            if (!src)
                return discard(zip_strerror(zip));
            index = zip_file_add(zip, e.sEntry.c_str(), src, enc);
            // A source that zip_file_add did not take must be freed here.
            if (index < 0)
                zip_source_free(src);
            else
                zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
            attributes = static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16;
        } else {
            sources.push_back(std::make_unique<TZipFileSource>(*this, e, cancel));
            zip_source_t *src = zip_source_function(zip, &TZipFileSource::Callback, sources.back().get());
            if (!src)
                return discard(zip_strerror(zip));
            index = zip_file_add(zip, e.sEntry.c_str(), src, enc);
            if (index < 0)
                zip_source_free(src);
            else
                zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                         static_cast<zip_uint32_t>(std::clamp(mOptions.iLevel, 1, 9)));
            attributes = static_cast<zip_uint32_t>(S_IFREG | (e.mode & 07777)) << 16;
        }
        if (index < 0)
            return discard("\"" + e.sEntry + "\": " + zip_strerror(zip));
        const auto at = static_cast<zip_uint64_t>(index);
        zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, attributes);
        zip_file_set_mtime(zip, at, static_cast<time_t>(e.mtimeNs / 1000000000), 0);
    }
    // libzip reads and compresses every file here.
    if (zip_close(zip) != 0) {
        // A cancel is reported before a read failure recorded by TZipFileSource::Fail, and that
        // before libzip's own message.
        const std::string why = cancel && cancel->load() ? std::string("cancelled")
                                : !mWriteFailure.empty() ? mWriteFailure
                                                         : std::string(zip_strerror(zip));
        // After a failed zip_close the archive is still open, so it is discarded.
        return discard(why);
    }
    if (cancel && cancel->load())
        return fail("cancelled"); // the temporary goes with `out`
    // Commit puts the finished temporary in place of target.
    if (!out.Commit(cause))
        return fail(cause);
    return true;
}

// An item is reported only if it had at least one planned entry (any), nothing below it was left
// out (held), and every one of its entries passes both checks below. planned holds every disk
// path, for the folder check.
std::vector<std::string> TAddToZip::Verified(const std::string &target, const std::atomic<bool> *cancel) {
    mBytesDone = 0;
    mEntriesDone = 0;
    int zerr = 0;
    zip_t *zip = zip_open(target.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
    if (!zip)
        return {};
    const std::unique_ptr<zip_t, decltype(&zip_discard)> closer(zip, &zip_discard);

    // Starts from each item being held; any left-out record under an item clears it.
    std::vector<char> held(mItems.size(), 1);
    std::vector<char> any(mItems.size(), 0);
    for (const TZipLeftOut &l : mLeftOut)
        held[l.iItem] = 0;
    std::unordered_set<std::string> planned;
    for (const TEntry &e : mEntries) {
        planned.insert(e.sPath);
        any[e.iItem] = 1;
    }

    std::vector<char> buffer(kReadBlock);
    // The entry as the archive holds it: under its name, with the size and CRC of what was
    // read, its data read back whole (libzip checks the CRC again at the end).
    const auto inArchive = [&](const TEntry &e) {
        // ZIP_FL_ENC_RAW matches the name as bytes, as it was added, whatever encoding flag was
        // used.
        const zip_int64_t index = zip_name_locate(zip, e.sEntry.c_str(), ZIP_FL_ENC_RAW);
        if (index < 0)
            return false;
        const auto at = static_cast<zip_uint64_t>(index);
        if (e.kind == TKind::Folder)
            return true;
        zip_stat_t st;
        if (zip_stat_index(zip, at, 0, &st) != 0)
            return false;
        const uint64_t size = e.kind == TKind::Link ? e.sLink.size() : e.storedSize;
        // bStored false means the source never reached its end, so the stored CRC means nothing.
        if (e.kind == TKind::File && (!e.bStored || st.crc != e.crc))
            return false;
        if (!(st.valid & ZIP_STAT_SIZE) || st.size != size)
            return false;
        zip_file_t *file = zip_fopen_index(zip, at, 0);
        if (!file)
            return false;
        uint64_t total = 0;
        auto crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
        std::string data;
        bool ok = true;
        for (;;) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                ok = false;
                break;
            }
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            crc = static_cast<uint32_t>(
                crc32_z(crc, reinterpret_cast<const Bytef *>(buffer.data()), static_cast<size_t>(n)));
            if (e.kind == TKind::Link)
                data.append(buffer.data(), static_cast<size_t>(n));
            total += static_cast<uint64_t>(n);
            mBytesDone.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
        }
        if (zip_fclose(file) != 0)
            ok = false;
        if (e.kind == TKind::Link)
            return ok && data == e.sLink;
        return ok && total == e.storedSize && crc == e.crc;
    };
    // The entry on the disk as it was stored: the same object, size and time, and for a
    // folder nothing added since.
    const auto unchanged = [&](const TEntry &e) {
        // lstat, so a link is compared as itself and never followed.
        struct stat st {};
        if (lstat(e.sPath.c_str(), &st) != 0 || st.st_dev != e.dev || st.st_ino != e.ino)
            return false;
        switch (e.kind) {
        case TKind::File:
            // storedSize == size also rejects a file that shrank while being written.
            return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) == e.storedSize &&
                   e.storedSize == e.size && MtimeNs(st) == e.mtimeNs;
        case TKind::Link:
            return S_ISLNK(st.st_mode) && ReadLinkAt(AT_FDCWD, e.sPath.c_str(), e.sLink.size()) == e.sLink;
        case TKind::Folder: {
            const TUniqueFd fd(open(e.sPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (fd.Get() < 0)
                return false;
            std::vector<char> names(64 * 1024);
            size_t count = 0;
            bool known = true;
            // Each name in the folder must be a planned path, and the count must equal iChildren;
            // a file added since fails the first test and one removed fails the count.
            const TListing listed = ListFolder(fd.Get(), names, [&](const char *name) {
                ++count;
                known = planned.count(JoinPath(e.sPath, name)) != 0;
                return known;
            });
            return listed == TListing::Done && known && count == e.iChildren;
        }
        }
        return false;
    };

    for (const TEntry &e : mEntries) {
        if (cancel && cancel->load())
            return {};
        // Entries of an item already rejected are not read back.
        if (!held[e.iItem])
            continue;
        SetCurrent(e.sPath);
        if (!inArchive(e) || !unchanged(e))
            held[e.iItem] = 0;
        mEntriesDone.fetch_add(1, std::memory_order_relaxed);
    }
    std::vector<std::string> result;
    for (size_t i = 0; i < mItems.size(); ++i)
        if (held[i] && any[i]) {
            // Paths are stripped the same way as in Plan and returned in item order.
            std::string path = mItems[i].sPath;
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            result.push_back(std::move(path));
        }
    return result;
}

} // namespace kf
