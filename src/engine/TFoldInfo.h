#pragma once
// One file or folder of an analysis.
//
// Tuned for size: a user scans millions of entries, so a file record is a fixed 48-byte
// header with its name bytes stored right behind it in the same arena block (no pointer,
// no separate allocation). Type names and icons live once per type in TTypeTable, owners
// once per uid in the owner cache, and a record names its owner by a one-byte slot of a table
// of the uids met (a tree holds few owners); folder-only fields (and how far the folder was read) live
// in TFolderRec. The flags share one word with the type index, and the narrow fields are as
// wide as their values need. A record's share of its folder is not kept: it follows from the
// sizes whenever it is shown, so no change to the tree can leave it stale.
// A file's size on disk is nearly always its size rounded up to whole clusters, so the
// record keeps only which cluster size that was; any other value is kept aside.
//
// Records are created only by TRecordArena and owned by the analysis (TKestrafold);
// every other holder keeps plain non-owning pointers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "engine/TReadState.h"

namespace kf {

class TFolderRec;
class TRecordArena;

// Packed to 4 bytes: the header's fields already sit at their natural places, and it lets the
// name bytes of the next record follow with less padding.
class __attribute__((packed, aligned(4))) TFoldInfo {
public:
    using List = std::vector<TFoldInfo *>;

    TFoldInfo(const TFoldInfo &) = delete;
    TFoldInfo &operator=(const TFoldInfo &) = delete;

    // The folder test every reader uses: the record's kind, fixed at creation.
    [[nodiscard]] bool isFolder() const { return mKind == kFolder; }

    // Name bytes exactly as the directory listed them (not necessarily UTF-8).
    [[nodiscard]] std::string_view sName() const;
    // From the last "." to the end, dot included; empty without a dot and for folders.
    [[nodiscard]] std::string_view sExt() const;
    // The type name: shared by the records of a type, or spelt from the extension for a type
    // the MIME database does not know.
    [[nodiscard]] QString sType() const;
    [[nodiscard]] int32_t iIconIndex() const;
    [[nodiscard]] uint32_t iTypeIndex() const { return mTypeIndex; }
    void SetTypeIndex(uint32_t index) { mTypeIndex = index; }

    // Folder-only fields; a file reads 0 / none and ignores writes.
    [[nodiscard]] List *SubList();
    [[nodiscard]] const List *SubList() const;
    [[nodiscard]] TFolderRec *AsFolder();
    [[nodiscard]] const TFolderRec *AsFolder() const;
    [[nodiscard]] uint32_t cFiles() const;
    [[nodiscard]] uint32_t cFolders() const;
    void SetcFiles(uint32_t value);
    void SetcFolders(uint32_t value);
    // Folder: once computed, the number of folders below it that could not be read
    // (IsReadError); 0 as scanned. File: 0.
    [[nodiscard]] uint32_t cUnreadable() const;
    void SetcUnreadable(uint32_t value);

    // How far a folder's entries were read, and the errno behind an error (0 when none is
    // known). A file reads Complete and ignores writes.
    [[nodiscard]] TReadState ReadState() const;
    [[nodiscard]] int iReadError() const;
    void SetReadState(TReadState state, int error = 0);

    // Owner: empty until the ownership summary looks it up (SetOwnerLooked), then the
    // account of iUid. kNoUid means the owner could not be found.
    static constexpr uint32_t kNoUid = UINT32_MAX;
    [[nodiscard]] bool bOwnerLooked() const { return mOwnerLooked; }
    void SetOwnerLooked(uint32_t uid)
    {
        SetUid(uid);
        mOwnerLooked = true;
    }
    // The owner's uid as scanned; kNoUid when not known.
    [[nodiscard]] uint32_t iUid() const;
    void SetUid(uint32_t uid);
    void ClearOwner() { mOwnerLooked = false; }
    [[nodiscard]] QString sOwner() const;
    [[nodiscard]] QString sDomain() const;

    // Size on disk. A file's follows its cSize when it is cSize rounded up to a power-of-two
    // cluster (what a scan gives), so set cSize first; other values are kept as given.
    [[nodiscard]] double cASize() const;
    void SetcASize(double value);

    TFoldInfo *PFoldInfo = nullptr; // non-owning: the folder whose SubList holds this record
    double cSize = 0;
    double LADate = 0;
    double LMDate = 0;
    double CreaDate = 0;

private:
    friend class TRecordArena;
    friend class TFolderRec;
    friend class TKestrafold;
    enum Kind : uint8_t { kFile, kFolder };
    explicit TFoldInfo(Kind kind) : mKind(kind) {}
    ~TFoldInfo() = default;
    // Where the name bytes sit when they are in line: right behind the header for a file,
    // right behind the folder fields for a folder. After a rename that did not fit, that
    // place holds a pointer to the bytes instead.
    [[nodiscard]] static constexpr size_t FileNameOffset();
    [[nodiscard]] char *InlineArea();
    [[nodiscard]] const char *NameBytes() const;

    // How a file's cASize is kept: 0, cSize rounded up to a cluster of 2^(8+n) bytes for n in
    // 1..14, or a value kept aside.
    enum AllocMode : uint8_t { kAllocZero = 0, kAllocExplicit = 15 };
    [[nodiscard]] double ExplicitASize() const;
    // The owner's slot in the table of uids: a uid, kUidUnknown, or kUidAside for a uid kept
    // aside when the table is full.
    static constexpr uint8_t kUidUnknown = 254;
    static constexpr uint8_t kUidAside = 255;

    // One word for the type index and every flag. The type table never holds more than
    // TTypeTable::kMaxEntries (2^22) entries, so 22 bits keep any index it hands out.
    uint32_t mTypeIndex : 22 = 0;
    Kind mKind : 1;
    bool mOwnerLooked : 1 = false;
    bool mNameOutOfLine : 1 = false; // after a rename that did not fit: a pointer is stored in place
    uint8_t mAlloc : 4 = kAllocZero;

public:
    // cSize, cASize, cFiles and cFolders of a folder hold its subtree's totals (they are the
    // scanned values while it is clear); a change below the folder clears it again.
    bool bRead : 1 = false;
    // A file with more than one hard link: the analysis keeps its device and inode aside
    // (TKestrafold::LinkIdOf).
    bool bLinked : 1 = false;
    // A hard link whose file is counted at another of its paths (the first in depth-first list
    // order): it stays listed but adds nothing to totals.
    bool bLinkDup : 1 = false;
    // Attribute bits: read-only 1, hidden 2, system 4, directory 16, archive 32,
    // temporary 256, compressed 2048, offline 4096; all of them fit in 16 bits.
    uint16_t iAttr = 0;

private:
    uint8_t mNameLen = 0; // no file system allows a name longer than 255 bytes
    uint8_t mUidSlot = kUidUnknown;
};

// A folder record: a TFoldInfo whose folder-only fields are paid for by folders alone.
class TFolderRec final : public TFoldInfo {
public:
    // In the room the header leaves before the 8-byte aligned list.
    TReadState mReadState = TReadState::Complete;
    uint8_t mReadError = 0;    // errno values fit a byte
    uint32_t mcUnreadable = 0; // once computed: the folders below that could not be read
    List mSubList;
    double mcASize = 0;
    uint32_t mcFiles = 0;   // as scanned: files directly in SubList; once computed: all below
    uint32_t mcFolders = 0; // once computed: all folders below

private:
    friend class TRecordArena;
    TFolderRec() : TFoldInfo(kFolder) {}
    ~TFolderRec() = default;
};

constexpr size_t TFoldInfo::FileNameOffset() { return sizeof(TFoldInfo); }

// A file record needs only 4-byte alignment (its name packs closer behind it), but the arena
// places every folder record on an 8-byte boundary, so the step down to one is aligned.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Waddress-of-packed-member"
inline TFolderRec *TFoldInfo::AsFolder() { return isFolder() ? static_cast<TFolderRec *>(this) : nullptr; }
inline const TFolderRec *TFoldInfo::AsFolder() const
{
    return isFolder() ? static_cast<const TFolderRec *>(this) : nullptr;
}
#pragma GCC diagnostic pop
inline TFoldInfo::List *TFoldInfo::SubList() { return isFolder() ? &AsFolder()->mSubList : nullptr; }
inline const TFoldInfo::List *TFoldInfo::SubList() const
{
    return isFolder() ? &AsFolder()->mSubList : nullptr;
}
inline double TFoldInfo::cASize() const
{
    if (isFolder())
        return AsFolder()->mcASize;
    if (mAlloc == kAllocZero)
        return 0;
    if (mAlloc == kAllocExplicit)
        return ExplicitASize();
    if (!(cSize > 0))
        return 0;
    if (cSize >= 0x1p62) // far beyond any file; keeps the rounding below in range
        return cSize;
    const uint64_t cluster = uint64_t{1} << (8 + mAlloc);
    return static_cast<double>((static_cast<uint64_t>(cSize) + cluster - 1) / cluster * cluster);
}
inline uint32_t TFoldInfo::cFiles() const { return isFolder() ? AsFolder()->mcFiles : 0; }
inline uint32_t TFoldInfo::cFolders() const { return isFolder() ? AsFolder()->mcFolders : 0; }
inline void TFoldInfo::SetcFiles(uint32_t value)
{
    if (isFolder())
        AsFolder()->mcFiles = value;
}
inline void TFoldInfo::SetcFolders(uint32_t value)
{
    if (isFolder())
        AsFolder()->mcFolders = value;
}
inline uint32_t TFoldInfo::cUnreadable() const
{
    return isFolder() ? AsFolder()->mcUnreadable : 0;
}
inline void TFoldInfo::SetcUnreadable(uint32_t value)
{
    if (isFolder())
        AsFolder()->mcUnreadable = value;
}
inline TReadState TFoldInfo::ReadState() const
{
    return isFolder() ? AsFolder()->mReadState : TReadState::Complete;
}
inline int TFoldInfo::iReadError() const
{
    return isFolder() ? AsFolder()->mReadError : 0;
}
inline void TFoldInfo::SetReadState(TReadState state, int error)
{
    if (TFolderRec *folder = AsFolder()) {
        folder->mReadState = state;
        folder->mReadError = error > 0 && error < 256 ? static_cast<uint8_t>(error) : 0;
    }
}

// What a file record adds to the totals of its folders, summaries and rows: its size and size
// on disk, or nothing for a hard link counted at another path.
[[nodiscard]] inline double CountedSize(const TFoldInfo &rec) {
    return rec.bLinkDup ? 0.0 : rec.cSize;
}
[[nodiscard]] inline double CountedASize(const TFoldInfo &rec) {
    return rec.bLinkDup ? 0.0 : rec.cASize();
}

// Forgets the sizes and uids kept aside for records in [begin, end) of each range, when the
// arena that holds those records frees them.
void ForgetExplicitASizes(std::span<const std::pair<const std::byte *, const std::byte *>> ranges);

// The extension of a name: from its last "." to the end, dot included.
[[nodiscard]] std::string_view ExtOfName(std::string_view name);

} // namespace kf
