#pragma once
// One analysis: the record tree of a scanned (or loaded) folder and its extension rows.
//
// The engine owns every record (in its arenas), FoldList, every SubList and ExtList; other
// holders keep plain pointers. Every record is made by one builder (TRecordBuilder), whether
// scanned, updated, loaded or brought in by a file operation. Its operations are synchronous and run on the
// caller's thread (the windows call them from a worker thread); a scan fans out to its own pool of threads.
// Terminated may be set from any thread and is polled between two entries.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QStringList>

#include "common/TOptions.h"
#include "engine/TDirEntry.h"
#include "engine/TExtInfo.h"
#include "engine/TFoldInfo.h"
#include "engine/TReadState.h"
#include "engine/TRecordArena.h"

namespace kf {

struct TFolderInfo;

// What a running scan has done so far; readable from any thread while it runs.
class TScanProgress {
public:
    std::atomic<uint64_t> cFiles{0};
    std::atomic<uint64_t> cFolders{0};
    std::atomic<uint64_t> cUnreadable{0}; // folders that could not be listed, or not in full

    // The folder being entered, as the progress window shows it.
    [[nodiscard]] std::string CurrentPath() const;
    void SetCurrentPath(const std::string &path);
    void Reset();

private:
    mutable std::mutex mMutex;
    std::string mPath;
};

// How many folders of an analysis were not read in full, by kind (TReadState).
struct TReadCounts {
    uint64_t unreadable = 0; // could not be opened, or not read in full (IsReadError)
    uint64_t stopped = 0;    // not read, or not to the end, because the user stopped the work
    uint64_t notEntered = 0; // virtual file systems
    uint64_t otherFs = 0;    // mount points of other file systems (one file system)
};

// A folder on which another file system is mounted, as the scan found it.
struct TMountInfo {
    std::string sFsType; // "ext4", "tmpfs", ...
    double cTotal = 0;   // the file system's size in bytes (0: unknown)
    double cUsed = 0;    // ... and the bytes in use
};

// Which file a hard link leads to: its device and inode.
struct TLinkId {
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool operator==(const TLinkId &) const = default;
};
struct TLinkIdHash {
    size_t operator()(const TLinkId &id) const noexcept {
        return std::hash<uint64_t>()(id.ino * 0x9E3779B97F4A7C15ull ^ id.dev);
    }
};
// A record met with more than one link, and its file (null: the record has one link now).
struct TLinkEntry {
    TFoldInfo *rec;
    TLinkId id;
};
using TLinkList = std::vector<TLinkEntry>;

// How LoadFromFile ended.
enum class TLoadResult { Loaded, Stopped, Failed };

class TKestrafold {
public:
    // Create: an idle engine with empty criteria, sExFileFilt filled by LoadFilters and the
    // other settings its operations use taken (TakeSettings), all from the settings record.
    TKestrafold();
    ~TKestrafold();
    TKestrafold(const TKestrafold &) = delete;
    TKestrafold &operator=(const TKestrafold &) = delete;

    // Fills sExFileFilt from the setting ExFiles, split at each "|".
    void LoadFilters(const TOptions &options);
    void LoadFilters();
    // Takes ExPaths and SIcons as the next operation will use them. Operations never read the
    // settings record while they run (they may run on another thread): whoever starts one on
    // an older engine (an update) calls this first, on the thread that owns the record.
    void TakeSettings(const TOptions &options);
    void TakeSettings();

    // Plain scan of sPath (a folder path; "/" appended when missing). Returns true; a scan
    // stopped by Terminated also returns true, keeps what it found and is Partial().
    bool Analyze(const std::string &sPath);

    // Scans the folder sPath (ending with "/") and everything below it into `list`, whose
    // records get `parent`, on the engine's worker threads; every file not excluded by
    // sExFileFilt gets a record. Extension rows are not touched (RebuildExtList does that).
    bool ScanMe(const std::string &sPath, TFoldInfo::List &list, TFoldInfo *parent);

    // The cluster size table applied to the volume of sDrive; 0 when it gives none.
    [[nodiscard]] uint32_t GetClusterSize(const std::string &sDrive) const;

    // The analysed path, then every folder's name from the top down to the record (the
    // record included when it is a folder), each followed by "/".
    [[nodiscard]] std::string GetPath(const TFoldInfo *record) const;
    [[nodiscard]] std::string FullName(const TFoldInfo *record) const;

    // The row of ExtList for the extension, compared without regard to case; none if absent.
    [[nodiscard]] TExtInfo *FindExt(std::string_view ext) const;

    // Rebuilds ExtList from the tree, depth first in list order, as a sequential scan makes
    // it; each file record takes its row's type and icon.
    void RebuildExtList();

    // Releases the analysis: records, lists, rows. The engine can scan or load again.
    void DeAnalyze();

    // Saved analyses (TAnalysisFile.cpp). SaveToFile writes the analysis as an ".mxf" archive;
    // `path` is replaced only by a complete archive, and no other file is touched (a link at
    // `path` is followed: the file it names is replaced, the link stays). False, with
    // `error` naming the file and the cause, when it could not be written.
    bool SaveToFile(const std::string &path, std::string &error) const;
    // Releases any analysis held, then reads the archive at `path` (never writing anything).
    // Loaded: `message` may note values that could not be read and were set to 0. Stopped
    // (Terminated) and Failed (`message` names the file and the cause) leave no analysis.
    TLoadResult LoadFromFile(const std::string &path, std::string &message);

    // For builders (TRecordBuilder): the arena of this analysis, and the arenas of workers.
    [[nodiscard]] TRecordArena &Arena() { return *mArenas.front(); }
    void AdoptArena(std::unique_ptr<TRecordArena> arena) { mArenas.push_back(std::move(arena)); }
    // The type index of folders, and of files by extension as the analysis shows them (the
    // own icons when sDUShell is "1"). FileTypeIndex may ask the MIME database: call it on a
    // thread allowed to (see TTypeLookup).
    [[nodiscard]] uint32_t FolderTypeIndex() const;
    [[nodiscard]] uint32_t FileTypeIndex(std::string_view ext) const;
    [[nodiscard]] bool OwnIcons() const { return sDUShell == QLatin1String("1"); }

    // Changes to the tree after it was made (file operations). Each keeps ExtList and the
    // cached folder totals right, so that every view shows what a fresh scan would.
    //
    // Brings the entry `name` of the folder record `parent` (none: the analysed folder) into
    // the tree as a scan would: a file gets its record, a folder its record and everything
    // below it (read on the calling thread's pool). Returns the record, appended to the
    // parent's list; none when the entry cannot be examined, is excluded, or is held already.
    TFoldInfo *AddEntry(TFoldInfo *parent, std::string_view name);
    // Gives a record the new name (bytes) in memory; a file takes the type of its new
    // extension and moves to that extension's row.
    void RenameRecord(TFoldInfo *record, std::string_view name);
    // Something below `folder` (none: the top) changed: its cached totals and those of every
    // folder above it are computed again when next shown, and which path of each hard-linked
    // file counts is settled again (CountLinksOnce).
    void TreeChanged(TFoldInfo *folder);

    // Taking records out of the tree, and moving them within it, after the disk changed
    // (TTreeRemoval.cpp). Only the folders above a record are visited, never the whole tree.
    //
    // Removes a file's figures from `folder` and from every folder above it.
    void UpdateFileCount(const TFoldInfo *file, TFoldInfo *folder);
    // Removes the figures of everything below `folder` (files, folders, unreadable folders)
    // and of the folder itself from every folder above it.
    void UpdateFoldFileCount(const TFoldInfo *folder);
    // Empties the slot of `list` that holds `record` (the caller packs the list); false when
    // the list does not hold it.
    static bool UpdateFoldList(TFoldInfo::List &list, const TFoldInfo *record);
    // Takes records whose items left the disk out of the analysis: the folders above them
    // and ExtList lose their figures, their lists are packed, and the records go to the
    // graveyard, where they stay valid until DeAnalyze. Records no longer in the tree (taken
    // out before, or below another one of `records`) are passed over. Returns the records
    // taken out, in the order given.
    std::vector<TFoldInfo *> RemoveRecords(const std::vector<TFoldInfo *> &records);
    // Moves a record of the tree into the folder record `parent` (none: the analysed folder),
    // under `name` when that differs from its own: the folders on both sides follow. False,
    // changing nothing, when the record is not in the tree or `parent` is the record or lies
    // below it.
    bool MoveRecord(TFoldInfo *record, TFoldInfo *parent, std::string_view name);
    // Whether the record is part of the tree (not taken out, nor below a record taken out).
    [[nodiscard]] bool IsAttached(const TFoldInfo *record) const;
    // The folder record of the folder path `path` (absolute, with or without a final "/");
    // `found` is false when the path lies outside the analysed folder or names no folder
    // record. The analysed folder itself gives none with `found` set.
    [[nodiscard]] TFoldInfo *FolderOfPath(const std::string &path, bool &found) const;
    // Records taken out of the tree; freed with the analysis.
    [[nodiscard]] const std::vector<TFoldInfo *> &Graveyard() const { return mGraveyard; }

    // Hard links. A file with more than one link has its device and inode kept here (a side
    // table: few files have them) and bLinked set. CountLinksOnce marks, depth first in list
    // order, every such record but the first of each file bLinkDup (all of them clear when the
    // setting HardLinksOnce was off), so the marks are the same whatever the thread count;
    // it keeps ExtList's sums right and has the totals of the folders above a changed
    // record computed again. Returns how many records changed.
    // LinkIdOf: none for a record with one link. SetLinkId gives one record its file (none: it
    // has one link now); MergeLinks does so for many at once (and empties `links`): the table
    // is sorted once per call, so callers gather what they meet and merge it at the end.
    [[nodiscard]] const TLinkId *LinkIdOf(const TFoldInfo *rec) const;
    void SetLinkId(TFoldInfo *rec, const TLinkId *id);
    void MergeLinks(TLinkList &links);
    size_t CountLinksOnce();
    // Mount points: folders on which another file system is mounted, listed whether or not
    // the scan entered them (bOneFileSystem), with that file system's type and size; none for
    // any other record.
    [[nodiscard]] const TMountInfo *MountOf(const TFoldInfo *rec) const;
    void SetMount(const TFoldInfo *rec, TMountInfo info);
    [[nodiscard]] size_t MountCount() const { return mMounts.size(); }
    // The analysed folder's own file system, measured when the scan started: whether the
    // folder is that file system's mount root, and the bytes it has in use (0: unknown). What a
    // summary sets beside the analysed size on disk.
    bool bMountRoot = false;
    double cFsUsed = 0;
    std::string sFsType;

    // HardLinksOnce and OneFileSystem as TakeSettings took them.
    bool bHardLinksOnce = true;
    bool bOneFileSystem = false;

    // Whether the folder path (ending with "/") is excluded by ExPaths (whole entries).
    [[nodiscard]] bool IsExcludedPath(const std::string &folderPath) const;
    // Whether a file name matches one of sExFileFilt.
    [[nodiscard]] bool IsExcludedFile(std::string_view name) const;
    // The custom scan's file test (criteria fields below). Set by the custom scan.
    [[nodiscard]] bool CustFilter(const TDirEntry &entry) const;

    // Custom scan of sPath (a folder path; "/" appended when missing) under the criteria
    // fields, which the caller sets first: every folder not excluded by ExPaths gets its
    // record, whether or not it holds matching files; a file gets one only when CustFilter
    // passes it (ExFiles does not apply). Sets bCustScan and splits sCriteria into
    // sCustCriteria. Returns true; a stopped scan keeps what it found.
    bool CustAnalyze(const std::string &sPath);
    // ScanMe with CustFilter deciding the files.
    bool CustScanMe(const std::string &sPath, TFoldInfo::List &list, TFoldInfo *parent);
    // Appends to `list` the pieces of sFilter cut at sFind, trimmed of blanks; the text after
    // the last sFind is kept when it is not blank.
    static void SplitStr(const QString &sFilter, QStringList &list, const QString &sFind);

    // Brings a plain analysis up to date with the disk, on the engine's worker threads:
    // Rescan(FoldList), UpdateList(FoldList, sDrive, none), RebuildExtList. Records of entries
    // that still exist stay the same objects and are refreshed, records of entries that are
    // gone leave the tree (with everything below them), and new entries are added at the end
    // of their folder's list, a new folder scanned in full. Folders that could not be read
    // before are read again. Stops between two entries when Terminated is set (the caller
    // clears it before): folders handled so far are up to date, the others keep their old
    // records, and the tree stays whole. Records that left the tree stay in memory until
    // DeAnalyze, so pointers held elsewhere never dangle. A custom analysis is scanned again
    // instead (CustRescan). False, changing nothing, when sDrive is not an absolute path.
    bool Update();
    // The pieces of Update. Rescan refreshes or drops the records of `list` and brings every
    // kept folder below it up to date (its new entries included); UpdateList adds the entries
    // of the folder sPath that `list` does not hold yet (same kind and name). Every folder
    // the update reads, and every folder above it, has its totals back at their scanned
    // values and bRead cleared, so that they are computed again.
    void Rescan(TFoldInfo::List &list);
    void UpdateList(TFoldInfo::List &list, const std::string &sPath, TFoldInfo *parent);
    // Scans a custom analysis again under its stored criteria. Every record is replaced and
    // the old ones are freed: holders must let go of them first. Returns true; false, changing
    // nothing, when sDrive is not an absolute path.
    bool CustRescan();

    // How far the analysed folder itself was read (the folders below keep theirs on their
    // records). Set by the walk, the load and the update.
    [[nodiscard]] TReadState RootReadState() const { return mRootState; }
    [[nodiscard]] int RootReadError() const { return mRootError; }
    void SetRootReadState(TReadState state, int error = 0)
    {
        mRootState = state;
        mRootError = error;
    }
    // The analysis misses what the user stopped it before reading: the analysed folder or a
    // folder below it is marked Stopped.
    [[nodiscard]] bool Partial() const;
    // The folders (the analysed one included) not read in full, counted by kind; from the
    // totals of FoldList when the caller has them.
    [[nodiscard]] TReadCounts ReadCounts() const;
    [[nodiscard]] TReadCounts ReadCounts(const TFolderInfo &totals) const;
    // Every folder record of `list` and below not read in full, depth first in list order.
    [[nodiscard]] static std::vector<const TFoldInfo *> FoldersNotRead(const TFoldInfo::List &list);

    TScanProgress &Progress() { return mProgress; }
    [[nodiscard]] const TScanProgress &Progress() const { return mProgress; }

    // Worker threads of a scan; 0 means one per core.
    unsigned iThreads = 0;

    std::string sDrive;    // the analysed path, ending with "/"
    std::string sSavePath; // the saved analysis it was loaded from; empty for a scan
    TFoldInfo::List FoldList;
    TExtList ExtList;
    uint32_t iClustSize = 4096;
    std::atomic<bool> Terminated{false};
    QString sDUShell; // SIcons as it was when the analysis was made
    bool bCustScan = false;
    std::vector<std::string> sExFileFilt; // exclusion masks (bytes)

    // Custom scan criteria.
    QString sCriteria;
    QStringList sCustCriteria;
    bool bFAllFiles = false;
    double iFileSize = 0;
    QString sFileUnit;
    QString sFileGLE;
    bool bDAllFiles = false;
    QString sDateType;
    double dFromDate = 0;
    double dToDate = 0;
    bool bAAllFiles = false;
    bool bAArchive = false;
    bool bAReadOnly = false;
    bool bASystem = false;
    bool bAHidden = false;
    bool bACompressed = false;
    bool bAOffline = false;
    bool bATemporary = false;

    // The steps every new analysis of sDrive starts with (scan, custom scan, custom rescan,
    // load): the cluster size of sDrive, sDUShell from the settings taken, the folder icon.
    void PrepareScan();

private:
    friend class TFolderWalker;
    // Before an update: the analysis' own cluster size and icon setting stay.
    void PrepareUpdate();
    // Fills bMountRoot, cFsUsed and sFsType for sDrive.
    void MeasureFileSystem();
    size_t CountLinks(bool adjustRows);
    std::vector<std::unique_ptr<TRecordArena>> mArenas;
    std::vector<TFoldInfo *> mGraveyard; // taken out of the tree, not freed
    std::unordered_set<const TFoldInfo *> mGraveyardSet; // the same, for look-ups

    // Sorted by record: 24 bytes a multi-link path, where a hash map takes twice that and more.
    TLinkList mLinkIds;
    std::unordered_map<const TFoldInfo *, TMountInfo> mMounts;
    std::vector<std::string> mExPaths; // whole entries of ExPaths, sorted (TakeSettings)
    QString mSIcons;                   // SIcons (TakeSettings)
    int32_t mFolderIcon = 0;
    TReadState mRootState = TReadState::Complete;
    int mRootError = 0;
    TScanProgress mProgress;
};

} // namespace kf
