#pragma once
// Compresses files and folders the user chose into a new zip archive, and tells which of them
// the closed archive verifiably holds, so that only those may be deleted afterwards.
//
// Three steps, each meant for a worker thread, each stopping soon after `cancel` is set:
//
//   TAddToZip zip(items, options);
//   zip.Plan(target, &cancel);                      // our own walk: explicit byte paths, no masks
//   if (zip.Write(target, &cancel, error)) ...      // a complete archive, or nothing at all
//   std::vector<std::string> safe = zip.Verified(target, &cancel);
//
// What is stored. Every selected item by its own path (names may hold "*", "?" and "[", which
// are never patterns here). A folder with its files, and with its subfolders when `bSubfolders`
// is set; links are stored as links (their target text, with the link's mode), never followed,
// so no folder outside the selection is read through one. Folders get entries of their own, so
// that empty ones come back on extraction. Devices, pipes and sockets are never stored. Names
// beginning with "." (hidden) are stored only with `bHidden`; special files only ever count as
// left out. Each entry's name is the item's entry name (TZipItem::sEntry, relative: never a
// leading "/", never a "." or ".." step) followed by the path below the item. A name that is
// valid UTF-8 is marked as such; any other is stored as its bytes. Files over 4 GiB get zip64
// records. Modes and modification times go with each entry.
//
// The archive. Write makes a temporary file beside `target` and renames it over `target` only
// once the archive is complete and on the disk: a failure or a Cancel leaves no temporary and
// `target` as it was (an existing file of that name is replaced only by a complete archive; it
// is never added to). The target and the temporary are never stored in themselves.
//
// Verified items. An item counts as held when every entry planned below it is in the closed
// archive under its name with the size and CRC-32 of what was read (its data is read back and
// checked), nothing below it was left out (unreadable, hidden, special, a subfolder not
// included, a folder that could not be listed), and it is still on the disk as it was stored: the
// same files with the same sizes and times, and no entry added since.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kf {

struct TZipItem {
    std::string sPath;  // the file, link or folder on the disk (bytes; no trailing "/")
    std::string sEntry; // its name in the archive: relative, "/" between folder names
};

struct TZipOptions {
    bool bSubfolders = true; // folders below a selected folder
    bool bHidden = false;    // names beginning with "."
    int iLevel = 6;          // deflate level, 1 (fastest) to 9
};

// Something below (or being) an item that the archive does not hold.
struct TZipLeftOut {
    std::string sPath;
    std::string sWhy; // "cannot be read: Permission denied", "hidden", ...
    size_t iItem = 0;
};

class TAddToZip {
public:
    TAddToZip(std::vector<TZipItem> items, TZipOptions options);
    ~TAddToZip();
    TAddToZip(const TAddToZip &) = delete;
    TAddToZip &operator=(const TAddToZip &) = delete;

    // Walks the items. False when cancelled. An item whose entry name is not relative, or
    // repeats another's, is left out whole.
    bool Plan(const std::string &target, const std::atomic<bool> *cancel = nullptr);

    // Writes the planned entries into `target`. False (with `error` naming the file and the
    // cause, or "cancelled") leaves nothing behind. Nothing planned is a failure too: no empty
    // archive is made.
    bool Write(const std::string &target, const std::atomic<bool> *cancel, std::string &error);

    // The selected items' paths (in item order) that the archive at `target` verifiably holds
    // and that are unchanged on the disk (see above). Empty when cancelled or when the archive
    // cannot be opened.
    [[nodiscard]] std::vector<std::string> Verified(const std::string &target,
                                                    const std::atomic<bool> *cancel = nullptr);

    [[nodiscard]] const std::vector<TZipLeftOut> &LeftOut() const { return mLeftOut; }
    [[nodiscard]] size_t EntryCount() const { return mEntries.size(); }
    [[nodiscard]] size_t FileCount() const;
    [[nodiscard]] uint64_t TotalBytes() const { return mTotalBytes; }

    // Progress, readable from any thread while a step runs.
    [[nodiscard]] uint64_t BytesDone() const { return mBytesDone.load(std::memory_order_relaxed); }
    [[nodiscard]] uint64_t EntriesDone() const { return mEntriesDone.load(std::memory_order_relaxed); }
    [[nodiscard]] std::string Current() const;

    enum class TKind { File, Link, Folder };
    struct TEntry {
        std::string sPath;  // on the disk
        std::string sEntry; // in the archive ("/" at the end for a folder)
        TKind kind = TKind::File;
        size_t iItem = 0;
        mode_t mode = 0;
        dev_t dev = 0;
        ino_t ino = 0;
        uint64_t size = 0; // a file's size when planned (at most this much is stored)
        int64_t mtimeNs = 0;
        std::string sLink;       // a link's target
        size_t iChildren = 0;    // a folder's entries at planning time
        uint64_t storedSize = 0; // what was read and stored
        uint32_t crc = 0;        // of what was stored
        bool bStored = false;    // read to its end while writing
    };
    [[nodiscard]] const std::vector<TEntry> &Entries() const { return mEntries; }

private:
    friend struct TZipFileSource;
    void SetCurrent(const std::string &path);
    void LeaveOut(std::string path, std::string why, size_t item);

    std::vector<TZipItem> mItems;
    TZipOptions mOptions;
    std::vector<TEntry> mEntries;
    std::vector<TZipLeftOut> mLeftOut;
    uint64_t mTotalBytes = 0;
    std::atomic<uint64_t> mBytesDone{0};
    std::atomic<uint64_t> mEntriesDone{0};
    mutable std::mutex mCurrentLock;
    std::string mCurrent;
    std::string mWriteFailure; // which file could not be read while writing, and why
};

// Whether an entry name may go into an archive: not empty, relative, no "." or ".." step, no
// empty step, no NUL.
[[nodiscard]] bool IsSafeEntryName(const std::string &name);

} // namespace kf
