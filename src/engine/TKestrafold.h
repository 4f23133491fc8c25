#pragma once
// One analysis: the record tree of a scanned (or loaded) folder and its extension rows.
//
// The engine owns every record (in its arenas), FoldList, every SubList and ExtList; other
// holders keep plain pointers. Its operations are synchronous and run on the caller's thread
// (the windows call them from a worker thread); a scan fans out to its own pool of threads.
// Terminated may be set from any thread and is polled between two entries.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "engine/TDirEntry.h"
#include "engine/TExtInfo.h"
#include "engine/TFoldInfo.h"
#include "engine/TRecordArena.h"

namespace kf {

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

// How LoadFromFile ended.
enum class TLoadResult { Loaded, Stopped, Failed };

class TKestrafold {
public:
    // Create: an idle engine with empty criteria and sExFileFilt filled by LoadFilters.
    TKestrafold();
    ~TKestrafold();
    TKestrafold(const TKestrafold &) = delete;
    TKestrafold &operator=(const TKestrafold &) = delete;

    // Fills sExFileFilt from the setting ExFiles, split at each "|".
    void LoadFilters();

    // Plain scan of sPath (a folder path; "/" appended when missing). Returns true; a scan
    // stopped by Terminated also returns true and keeps what it found.
    bool Analyze(const std::string &sPath);

    // Scans the folder sPath (ending with "/") and everything below it into `list`, whose
    // records get `parent`. Runs on the engine's thread pool; extension rows are not touched
    // (RebuildExtList does that).
    bool ScanMe(const std::string &sPath, TFoldInfo::List &list, TFoldInfo *parent);

    // Handles one directory entry of the folder sPath as the plain scan (custom false) or the
    // custom scan (custom true) does, appending a record to `list` when the entry is kept.
    // A folder entry is then scanned at once. Returns the new record, or none.
    TFoldInfo *AddFoldInfo(const std::string &sPath, TFoldInfo *parent, TFoldInfo::List &list,
                           const TDirEntry &entry, bool custom);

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

    // For builders (loader, update, file operations): the arena of this analysis.
    [[nodiscard]] TRecordArena &Arena() { return *mArenas.front(); }
    void AdoptArena(std::unique_ptr<TRecordArena> arena) { mArenas.push_back(std::move(arena)); }
    // The type index a new record takes: folders, and files by extension (as the shell and
    // sDUShell say).
    [[nodiscard]] uint32_t FolderTypeIndex() const;
    [[nodiscard]] uint32_t FileTypeIndex(std::string_view ext) const;
    // Renames a record in memory (bytes).
    void SetRecordName(TFoldInfo *record, std::string_view name) { Arena().SetName(record, name); }

    // Whether the folder sPath + name + "/" is excluded by the setting ExPaths (whole entries).
    [[nodiscard]] bool IsExcludedPath(const std::string &folderPath) const;
    // Whether a file name matches one of sExFileFilt.
    [[nodiscard]] bool IsExcludedFile(std::string_view name) const;
    // The custom scan's file test (criteria fields below). Set by the custom scan.
    [[nodiscard]] bool CustFilter(const TDirEntry &entry) const;

    // Reads ExPaths, SIcons and the cluster size for a scan of sDrive (steps shared by the
    // plain scan, custom scan, update and load).
    void PrepareScan();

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
    // records of entries that still exist stay the same objects and are refreshed, records of
    // entries that are gone leave the tree (with everything below them), and new entries are
    // added at the end of their folder's list, a new folder scanned in full. ExtList is
    // rebuilt. Stops between two entries when Terminated is set (the caller clears it before):
    // folders handled so far are up to date, the others keep their old records, and the tree
    // stays whole. Records that left the tree stay in memory until DeAnalyze, so pointers
    // held elsewhere never dangle. A custom analysis is scanned again instead (CustRescan).
    // False, changing nothing, when sDrive is not an absolute path (no analysis held).
    bool Update();
    // The pieces of Update. Rescan refreshes or drops the records of `list` and brings every
    // kept folder below it up to date (its new entries included); UpdateList adds the entries
    // of the folder sPath that `list` does not hold yet (same kind and name). Every folder
    // record the update keeps has its totals back at their scanned values and bRead and
    // bPerCalculated cleared, so that they are computed again; files keep their flags.
    void Rescan(TFoldInfo::List &list);
    void UpdateList(TFoldInfo::List &list, const std::string &sPath, TFoldInfo *parent);
    // Adds one directory entry of the folder sPath to `list` unless the list holds a record
    // of that kind and name already: as the plain scan (custom false) or the custom scan
    // (custom true) would add it, a folder scanned in full. Returns the new record, or none.
    // A new file's extension row is counted at once; the files of a new folder reach ExtList
    // with the next RebuildExtList.
    TFoldInfo *UpdateFoldInfo(const std::string &sPath, TFoldInfo *parent, TFoldInfo::List &list,
                              const TDirEntry &entry, bool custom);
    // Scans a custom analysis again under its stored criteria. Every record is replaced and
    // the old ones are freed: holders must let go of them first. Returns true; false, changing
    // nothing, when sDrive is not an absolute path.
    bool CustRescan();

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

private:
    friend class TScanner;
    friend class TUpdater;
    // Reads ExPaths and the folder icon for an update, keeping the analysis' own cluster size
    // and icon setting.
    void PrepareUpdate();
    std::vector<std::unique_ptr<TRecordArena>> mArenas;
    std::vector<std::string> mExPaths; // whole entries of ExPaths, read when a scan starts
    int32_t mFolderIcon = 0;
    TScanProgress mProgress;
};

} // namespace kf
