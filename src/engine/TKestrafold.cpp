/*
 * Holds one analysis: the tree of records in FoldList, the arenas that own them, the extension
 * rows, the hard-link table, mount details and the analysed folder's own read state. Analyze
 * clears everything, measures the volume, scans with a TFolderWalker, and then rebuilds the
 * extension rows. RebuildExtList first settles through CountLinks which paths of a multi-link file
 * count, so the rows sum only those. The link table is kept sorted by record pointer in
 * MergeLinks, and LinkIdOf binary-searches it. CountLinks clears bRead on every ancestor of a
 * changed file, so ReadTotals computes those totals again.
 */
#include "engine/TKestrafold.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <sys/statvfs.h>
#include <unordered_map>

#include "common/MaskMatch.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TFolderInfo.h"
#include "engine/TFolderWalker.h"
#include "engine/TRecordBuilder.h"
#include "engine/TTypeTable.h"
#include "platform/ShellTypes.h"
#include "platform/VolumeInfo.h"

namespace kf {

std::string TScanProgress::CurrentPath() const
{
    // Walker threads call SetCurrentPath while another thread may read the path, so both sides
    // take the lock and the reader gets a copy.
    std::lock_guard lock(mMutex);
    return mPath;
}

void TScanProgress::SetCurrentPath(const std::string &path)
{
    std::lock_guard lock(mMutex);
    mPath = path;
}

void TScanProgress::Reset()
{
    // Called at the start of Analyze; the walker then adds to these counters with fetch_add.
    cFiles = 0;
    cFolders = 0;
    cUnreadable = 0;
    SetCurrentPath({});
}

TKestrafold::TKestrafold()
{
    // Like DeAnalyze, leaves exactly one empty arena before any scan.
    mArenas.push_back(std::make_unique<TRecordArena>());
    LoadFilters();
    TakeSettings();
}

TKestrafold::~TKestrafold() { DeAnalyze(); }

void TKestrafold::LoadFilters()
{
    LoadFilters(Options());
}

void TKestrafold::LoadFilters(const TOptions &options)
{
    sExFileFilt.clear();
    // Each "|"-separated mask becomes one file filter, which IsExcludedFile tries in order.
    for (const QString &mask : SplitList(options.registry.sExFiles, QStringLiteral("|"), true))
        sExFileFilt.push_back(mask.toStdString());
}

void TKestrafold::TakeSettings()
{
    TakeSettings(Options());
}

void TKestrafold::TakeSettings(const TOptions &options)
{
    mExPaths.clear();
    for (const QString &path : SplitList(options.registry.sExPaths, QStringLiteral("|"), true))
        if (!path.isEmpty())
            mExPaths.push_back(path.toStdString());
    // Sorted for the binary_search in IsExcludedPath. An entry excludes a folder only when it
    // equals the folder's whole path, which the walker builds with a trailing "/".
    std::sort(mExPaths.begin(), mExPaths.end());
    mSIcons = options.registry.sSIcons;
    bHardLinksOnce = options.iHardLinksOnce != 0;
    bOneFileSystem = options.iOneFileSystem != 0;
}

void TKestrafold::PrepareScan()
{
    const uint32_t clust = GetClusterSize(sDrive);
    // GetClusterSize gives 0 when the volume cannot be found; 4096 is used then.
    iClustSize = clust ? clust : 4096;
    sDUShell = mSIcons;
    mFolderIcon = OwnIcons() ? kOwnFolderIcon : FolderIconIndex();
    // The analysed folder has no record, so its read state lives here and is reset for each scan.
    mRootState = TReadState::Complete;
    mRootError = 0;
    MeasureFileSystem();
}

void TKestrafold::MeasureFileSystem()
{
    bMountRoot = false;
    cFsUsed = 0;
    sFsType.clear();
    char real[PATH_MAX];
    // Without a resolvable path the fields stay cleared. realpath resolves links, so the mount
    // comparison below sees the real folder.
    if (sDrive.empty() || !realpath(sDrive.c_str(), real))
        return;
    const std::string folder = WithTrailingSlash(real);
    const TMountEntry mount = MountOfPath(real);
    sFsType = mount.sFsType;
    // True only when the analysed folder is itself a mount point, compared with trailing slashes
    // on both sides.
    bMountRoot = !mount.sMountPoint.empty() && WithTrailingSlash(mount.sMountPoint) == folder;
    struct statvfs vfs {};
    if (statvfs(real, &vfs) == 0)
        cFsUsed = static_cast<double>(vfs.f_blocks - vfs.f_bfree) * vfs.f_frsize;
}

bool TKestrafold::Analyze(const std::string &sPath)
{
    // The old tree is released first, and the extension rows are built only after the scan has
    // filled FoldList.
    DeAnalyze();
    sDrive = WithTrailingSlash(sPath);
    mProgress.Reset();
    PrepareScan();
    ScanMe(sDrive, FoldList, nullptr);
    RebuildExtList();
    return true;
}

bool TKestrafold::ScanMe(const std::string &sPath, TFoldInfo::List &list, TFoldInfo *parent)
{
    // The filter covers files only; the walker checks folders against the excluded paths. The call
    // always returns true, and failures end up as read states on the records.
    TFolderWalker walker(*this, [this](const TDirEntry &e) { return !IsExcludedFile(e.sName); });
    walker.AddRoot(WithTrailingSlash(sPath), &list, parent, TFolderWalker::kScan);
    walker.Run();
    return true;
}

TReadCounts TKestrafold::ReadCounts() const { return ReadCounts(ReadSize(FoldList)); }

TReadCounts TKestrafold::ReadCounts(const TFolderInfo &totals) const
{
    TReadCounts counts{totals.cUnreadable, totals.cStopped, totals.cNotEntered, totals.cOtherFs};
    // The root's state is added here because no list holds a record for the root, so ReadSize
    // never counts it.
    if (IsReadError(mRootState))
        ++counts.unreadable;
    else if (mRootState == TReadState::Stopped)
        ++counts.stopped;
    else if (mRootState == TReadState::NotEntered)
        ++counts.notEntered;
    return counts;
}

std::vector<const TFoldInfo *> TKestrafold::FoldersNotRead(const TFoldInfo::List &list)
{
    std::vector<const TFoldInfo *> found;
    // Depth first in list order, without recursion: the tree may be deeper than any stack.
    std::vector<std::pair<const TFoldInfo::List *, size_t>> stack{{&list, 0}};
    while (!stack.empty()) {
        auto &[current, pos] = stack.back();
        if (pos == current->size()) {
            stack.pop_back();
            continue;
        }
        const TFoldInfo *rec = (*current)[pos++];
        if (!rec || !rec->isFolder())
            continue;
        // A folder is listed before anything below it, and its subtree is still searched whatever
        // its state.
        if (rec->ReadState() != TReadState::Complete)
            found.push_back(rec);
        stack.emplace_back(rec->SubList(), 0);
    }
    return found;
}

bool TKestrafold::Partial() const
{
    if (mRootState == TReadState::Stopped)
        return true;
    // Order does not matter here: the search returns at the first Stopped folder it meets.
    std::vector<const TFoldInfo::List *> stack{&FoldList};
    while (!stack.empty()) {
        const TFoldInfo::List *list = stack.back();
        stack.pop_back();
        for (const TFoldInfo *rec : *list) {
            if (!rec || !rec->isFolder())
                continue;
            if (rec->ReadState() == TReadState::Stopped)
                return true;
            stack.push_back(rec->SubList());
        }
    }
    return false;
}

uint32_t TKestrafold::GetClusterSize(const std::string &drive) const
{
    QString fsName;
    double total = 0;
    if (!VolumeOfPath(drive, fsName, total))
        return 0;
    return ClusterSizeFor(fsName, total);
}

std::string TKestrafold::GetPath(const TFoldInfo *record) const
{
    std::vector<std::string_view> names;
    // Only folder names are collected, so a file record yields the path of its folder. Example:
    // sDrive "/data/" with folder b under folder a gives "/data/a/b/".
    for (const TFoldInfo *r = record; r; r = r->PFoldInfo)
        if (r->isFolder())
            names.push_back(r->sName());
    std::string path = sDrive;
    if (path.empty() || path.back() != '/')
        path += '/';
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path.append(it->data(), it->size());
        path += '/';
    }
    return path;
}

std::string TKestrafold::FullName(const TFoldInfo *record) const
{
    if (record->isFolder())
        return GetPath(record);
    std::string path = GetPath(record);
    path.append(record->sName());
    return path;
}

TExtInfo *TKestrafold::FindExt(std::string_view ext) const
{
    const std::string key = ExtKey(ext);
    // A linear search over every row, compared by ExtKey, so extensions that differ only in case
    // find the same row.
    for (const auto &row : ExtList)
        if (ExtKey(row->Ext) == key)
            return row.get();
    return nullptr;
}

namespace {

// Row numbers in an open-addressed table whose keys are the rows' own: it holds no strings, so
// a tree with tens of thousands of extensions builds its rows without as many more allocations.
class TRowIndex {
public:
    // The row whose key has `hash` and for which `same(row)` holds; kNone when there is none.
    template <class Same> [[nodiscard]] uint32_t Find(uint32_t hash, Same same) const
    {
        // Before the first Add there are no slots, and the probe below would index an empty
        // vector.
        if (mSlots.empty())
            return kNone;
        // Linear probing. The mask works because Add keeps the slot count a power of two, and the
        // 3/4 load limit makes sure a free slot ends every probe.
        for (size_t i = hash & mMask; mSlots[i]; i = (i + 1) & mMask) {
            const uint32_t row = mSlots[i] - 1;
            if (mHashes[row] == hash && same(row))
                return row;
        }
        return kNone;
    }
    // Adds the next row (rows are numbered as they are added).
    void Add(uint32_t hash)
    {
        mHashes.push_back(hash);
        // Example: 48 rows fit in 64 slots, but the 49th gives 196 > 192, so the table becomes
        // bit_ceil(98) = 128 slots and every row is placed again. The first Add makes 64 slots.
        if (mHashes.size() * 4 > mSlots.size() * 3) {
            mSlots.assign(std::max<size_t>(64, std::bit_ceil(mHashes.size() * 2)), 0);
            mMask = mSlots.size() - 1;
            for (uint32_t row = 0; row < mHashes.size(); ++row)
                Place(row);
        } else {
            Place(static_cast<uint32_t>(mHashes.size() - 1));
        }
    }
    static constexpr uint32_t kNone = UINT32_MAX;

private:
    void Place(uint32_t row)
    {
        size_t i = mHashes[row] & mMask;
        while (mSlots[i])
            i = (i + 1) & mMask;
        // Slots store row + 1 so that 0 can mark a free slot.
        mSlots[i] = row + 1;
    }
    std::vector<uint32_t> mHashes; // per row
    std::vector<uint32_t> mSlots; // row + 1; 0 is free
    size_t mMask = 0;
};

} // namespace

const TMountInfo *TKestrafold::MountOf(const TFoldInfo *rec) const
{
    if (mMounts.empty())
        return nullptr;
    const auto it = mMounts.find(rec);
    return it == mMounts.end() ? nullptr : &it->second;
}

void TKestrafold::SetMount(const TFoldInfo *rec, TMountInfo info)
{
    mMounts[rec] = std::move(info);
}

const TLinkId *TKestrafold::LinkIdOf(const TFoldInfo *rec) const
{
    // bLinked avoids the search for the many files with a single link.
    if (!rec || !rec->bLinked)
        return nullptr;
    // The binary search needs mLinkIds sorted by record pointer, which MergeLinks keeps; std::less
    // gives pointers a total order.
    const auto it = std::lower_bound(mLinkIds.begin(), mLinkIds.end(), rec,
                                     [](const TLinkEntry &e, const TFoldInfo *r) {
                                         return std::less<const TFoldInfo *>()(e.rec, r);
                                     });
    return it != mLinkIds.end() && it->rec == rec ? &it->id : nullptr;
}

void TKestrafold::SetLinkId(TFoldInfo *rec, const TLinkId *id)
{
    // Folders never enter the table.
    if (rec->isFolder())
        return;
    // Merging a one-entry list keeps the table sorted and lets this entry override earlier ones
    // for the record.
    TLinkList one{{rec, id ? *id : TLinkId{}}};
    MergeLinks(one);
}

void TKestrafold::MergeLinks(TLinkList &links)
{
    if (links.empty())
        return;
    const auto byRecord = [](const TLinkEntry &x, const TLinkEntry &y) { return std::less<>()(x.rec, y.rec); };
    if (mLinkIds.empty()) {
        // A scan or a load: the list becomes the table, sorted where it stands. A record is
        // met once in it.
        mLinkIds = std::move(links);
        links = {};
        std::sort(mLinkIds.begin(), mLinkIds.end(), byRecord);
    } else {
        // An update or a change: appended, then sorted once; stable, so that the newest word
        // on a record is the last of its entries.
        mLinkIds.reserve(mLinkIds.size() + links.size());
        mLinkIds.insert(mLinkIds.end(), links.begin(), links.end());
        links = {};
        std::stable_sort(mLinkIds.begin(), mLinkIds.end(), byRecord);
    }
    // Compacts in place and keeps only the last entry of each run of the same record. Example: (r,
    // old), (r, new) leaves (r, new).
    size_t out = 0;
    for (size_t i = 0; i < mLinkIds.size(); ++i) {
        if (i + 1 < mLinkIds.size() && mLinkIds[i + 1].rec == mLinkIds[i].rec)
            continue;
        TFoldInfo *rec = mLinkIds[i].rec;
        // A record whose final entry has neither ino nor dev set leaves the table with bLinked
        // cleared.
        const bool linked = !rec->isFolder() && (mLinkIds[i].id.ino || mLinkIds[i].id.dev);
        if (!rec->isFolder()) {
            rec->bLinked = linked;
            if (!linked)
                rec->bLinkDup = false; // one path now: it counts
        }
        if (linked)
            mLinkIds[out++] = mLinkIds[i];
    }
    mLinkIds.resize(out);
    // Example: with 400 entries kept, memory is released only when the capacity exceeds 564.
    if (mLinkIds.capacity() > out + out / 4 + 64)
        mLinkIds.shrink_to_fit();
}

size_t TKestrafold::CountLinksOnce()
{
    return CountLinks(true);
}

size_t TKestrafold::CountLinks(bool adjustRows)
{
    // Most trees hold no file with a second link: then there is nothing to walk.
    if (mLinkIds.empty())
        return 0;
    std::unordered_map<TLinkId, const TFoldInfo *, TLinkIdHash> first;
    first.reserve(mLinkIds.size());
    size_t changed = 0;
    // List order decides which path of a file counts: the first one met keeps its sizes, and later
    // ones become duplicates.
    std::vector<std::pair<TFoldInfo::List *, size_t>> stack{{&FoldList, 0}};
    while (!stack.empty()) {
        auto &[list, pos] = stack.back();
        if (pos == list->size()) {
            stack.pop_back();
            continue;
        }
        TFoldInfo *rec = (*list)[pos++];
        if (!rec)
            continue;
        if (rec->isFolder()) {
            stack.emplace_back(rec->SubList(), 0);
            continue;
        }
        if (!rec->bLinked)
            continue;
        const TLinkId *id = LinkIdOf(rec);
        // emplace fails when the id was already met. With bHardLinksOnce off, dup is always false,
        // so every earlier duplicate flag is cleared and counted as a change.
        const bool dup = bHardLinksOnce && id && !first.emplace(*id, rec).second;
        if (dup == rec->bLinkDup)
            continue;
        ++changed;
        // The file's sizes leave (or join) the sums that hold this path.
        if (TExtInfo *row = adjustRows ? FindExt(rec->sExt()) : nullptr) {
            const double sign = dup ? -1.0 : 1.0;
            row->Size += sign * rec->cSize;
            row->ASize += sign * rec->cASize();
        }
        rec->bLinkDup = dup;
        // Totals are taken over whole subtrees, so every folder above may hold a stale one.
        for (TFoldInfo *f = rec->PFoldInfo; f; f = f->PFoldInfo)
            f->bRead = false;
    }
    return changed;
}

void TKestrafold::RebuildExtList()
{
    // Which paths of a multi-link file count is settled first, so the rows sum what counts.
    (void)CountLinks(false);
    ExtList.clear();
    const std::hash<std::string_view> hash;
    // A file finds its row by its extension's bytes (the form met first), else, for another
    // case of it, by the folded key.
    TRowIndex exact, folded;
    std::vector<std::pair<TFoldInfo::List *, size_t>> stack{{&FoldList, 0}};
    while (!stack.empty()) {
        auto &[list, pos] = stack.back();
        if (pos == list->size()) {
            stack.pop_back();
            continue;
        }
        TFoldInfo *rec = (*list)[pos++];
        if (!rec)
            continue;
        if (rec->isFolder()) {
            stack.emplace_back(rec->SubList(), 0);
            continue;
        }
        const std::string_view ext = rec->sExt();
        const auto exactHash = static_cast<uint32_t>(hash(ext));
        // The hashes are cut to 32 bits; the same() check settles any collision.
        uint32_t row = exact.Find(exactHash, [&](uint32_t r) { return ExtList[r]->Ext == ext; });
        if (row == TRowIndex::kNone) {
            const std::string key = ExtKey(ext);
            const auto foldedHash = static_cast<uint32_t>(hash(key));
            row = folded.Find(foldedHash, [&](uint32_t r) { return ExtKey(ExtList[r]->Ext) == key; });
            if (row == TRowIndex::kNone) {
                row = static_cast<uint32_t>(ExtList.size());
                auto info = std::make_unique<TExtInfo>();
                info->Ext = std::string(ext);
                info->iType = rec->iTypeIndex();
                info->iIcon = rec->iIconIndex();
                ExtList.push_back(std::move(info));
                exact.Add(exactHash);
                folded.Add(foldedHash);
            }
        }
        TExtInfo &info = *ExtList[row];
        rec->SetTypeIndex(info.iType); // case variants take the type of the form met first
        info.Files += 1;
        info.Size += CountedSize(*rec);
        info.ASize += CountedASize(*rec);
    }
}

uint32_t TKestrafold::FolderTypeIndex() const
{
    return TTypeTable::Instance().FolderType(mFolderIcon);
}

uint32_t TKestrafold::FileTypeIndex(std::string_view ext) const
{
    // A fresh lookup each call. index starts at 0, and Find's result is ignored, so the caller
    // gets whatever Find left in index.
    TTypeLookup types(OwnIcons());
    uint32_t index = 0;
    (void)types.Find(ext, true, index);
    return index;
}

bool TKestrafold::IsExcludedPath(const std::string &folderPath) const
{
    // Exact, whole-path matching against the sorted list.
    return !mExPaths.empty() && std::binary_search(mExPaths.begin(), mExPaths.end(), folderPath);
}

bool TKestrafold::IsExcludedFile(std::string_view name) const
{
    for (const auto &mask : sExFileFilt)
        if (MaskMatch(name, mask))
            return true;
    return false;
}

void TKestrafold::DeAnalyze()
{
    // The lists of record pointers are emptied before the arenas that own the records are
    // released.
    FoldList.clear();
    FoldList.shrink_to_fit();
    ExtList.clear();
    // Every record, in the tree or taken out of it, lives in an arena.
    mGraveyard.clear();
    mGraveyardSet.clear();
    mArenas.clear();
    // Leaves the single empty arena that a new analysis starts with.
    mArenas.push_back(std::make_unique<TRecordArena>());
    mLinkIds = {};
    mMounts.clear();
    bMountRoot = false;
    cFsUsed = 0;
    sFsType.clear();
    mRootState = TReadState::Complete;
    mRootError = 0;
}

} // namespace kf
