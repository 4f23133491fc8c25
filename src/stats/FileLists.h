#pragma once
// The file lists: the predefined filters, the files of one custom type, the files below a
// path, and the files behind each summary row (drill-down).
//
// Every Collect* function walks the scope (depth first, list order) and returns the matching
// file records, never folders and never copies, in walk order, except the duplicate lists
// (Duplicates.h), which come in name order. Showing them (the viewer, its title, its sort) is
// the caller's business; the titles are here so that every caller shows the same. The stop
// flag is polled between two records; a stopped walk returns what it had found.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "engine/TFoldInfo.h"
#include "stats/TStatsSettings.h"
#include "stats/TSummaryScope.h"

namespace kf {

using TFileList = std::vector<TFoldInfo *>; // non-owning

enum class TFilterKey {
    ALLFILES,
    FILESWE,
    BIG,
    OLD,
    COMPRESSED,
    JUNK,
    ZFILES,
    TEMP,
    NETTEMP,
    IMAGE,
    AUD,
    VID,
    DUPSN,
    DUPSS,
    DUPSD,
};
inline constexpr int kFilterKeyCount = 15;

// Keys compare exactly ("BIG", not "big").
[[nodiscard]] std::optional<TFilterKey> FilterKeyOf(std::string_view text);
[[nodiscard]] const char *FilterKeyName(TFilterKey key);
// The viewer's title for the key, ampersands doubled as captions want them
// ("Duplicate Files (Same Name && Size)").
[[nodiscard]] QString FilterTitle(TFilterKey key);
// The duplicate lists keep their name order; every other list is sorted by the viewer.
[[nodiscard]] inline bool FilterKeepsOrder(TFilterKey key)
{
    return key == TFilterKey::DUPSN || key == TFilterKey::DUPSS || key == TFilterKey::DUPSD;
}

// The extension-list match: the extension upper-cased (a-z only) and followed by one blank
// occurs in `list`, and the extension is not empty. The list is neither upper-cased nor given
// a final blank: "*.doc *.txt" matches nothing, "*.DOC *.TXT" misses .TXT.
[[nodiscard]] bool MatchesTypeList(std::string_view ext, std::string_view list);
[[nodiscard]] bool MatchesTypeList(const TFoldInfo *rec, std::string_view list);
[[nodiscard]] bool MatchesTypeList(const TFoldInfo *rec, const QString &list);

// The per-file tests shared by the filters and the custom-type summary.
[[nodiscard]] bool IsBigFile(const TFoldInfo &rec, const TStatsSettings &settings);
[[nodiscard]] bool IsOldFile(const TFoldInfo &rec, const TStatsSettings &settings);
// The folder path (ending with "/") begins with one of the internet cache folders.
[[nodiscard]] bool IsInetCachePath(const std::string &folderPath, const TStatsSettings &settings);

// The files of a filter key. DUPSN, DUPSS and DUPSD give the duplicate lists (Duplicates.h).
[[nodiscard]] TFileList CollectFilterList(const TSummaryScope &scope, TFilterKey key,
                                          const TStatsSettings &settings, const std::atomic<bool> &stop);

// The files matching the custom type definition named exactly `name` (the first of that name),
// every file that matches it, whatever other types it matches too; none when no definition
// has the name. Title: the name.
[[nodiscard]] TFileList CollectTypeList(const TSummaryScope &scope, const QString &name,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);

// The files whose folder path begins with `path` (bytes, compared exactly): a path ending
// with "/" takes that folder and every folder below it. An empty path matches nothing.
[[nodiscard]] TFileList CollectPathList(const TSummaryScope &scope, const std::string &path,
                                        const std::atomic<bool> &stop);
[[nodiscard]] QString PathListTitle(const std::string &path); // "All Files from " + path

// Drill-downs: exactly the files the row of the same page counts.
// File Types: the extension compared without regard to case (a-z); "" lists files without one.
[[nodiscard]] TFileList CollectExtFiles(const TSummaryScope &scope, std::string_view ext,
                                        const std::atomic<bool> &stop);
[[nodiscard]] QString ExtFilesTitle(std::string_view ext);
// Attributes: by row caption; an unknown caption lists nothing. Title: the caption.
[[nodiscard]] TFileList CollectAttrFiles(const TSummaryScope &scope, const QString &caption,
                                         const std::atomic<bool> &stop);
// Size, date and time rows: by SrNo; a number outside the table lists nothing.
[[nodiscard]] TFileList CollectSizeFiles(const TSummaryScope &scope, int srNo, const std::atomic<bool> &stop);
[[nodiscard]] QString SizeFilesTitle(const QString &caption);
[[nodiscard]] TFileList CollectDateFiles(const TSummaryScope &scope, int srNo, int basis,
                                         const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] QString DateFilesTitle(int basis, const QString &caption);
[[nodiscard]] TFileList CollectTimeFiles(const TSummaryScope &scope, int srNo, int basis,
                                         const std::atomic<bool> &stop);
[[nodiscard]] QString TimeFilesTitle(const QString &caption);
// Owners: the files whose recorded owner (filled by FillOwnerInfo) is `owner` exactly; no
// lookup is made here.
[[nodiscard]] TFileList CollectOwnerFiles(const TSummaryScope &scope, const QString &owner,
                                          const std::atomic<bool> &stop);
[[nodiscard]] QString OwnerFilesTitle(const QString &owner);
// Custom types: the six fixed captions open their filter ("Junk Files" -> JUNK, "Big Size
// Files" -> BIG, "Oldest Files" -> OLD, "Files without Extension" -> FILESWE, "Zero Size
// Files" -> ZFILES, "Internet Temporary Files" -> NETTEMP); any other caption lists its custom
// type (CollectTypeList), so a file of two types is listed under both rows though counted
// under the first only. Title: the filter's title, else the caption.
[[nodiscard]] std::optional<TFilterKey> SpRowFilter(const QString &caption);
[[nodiscard]] TFileList CollectSpFiles(const TSummaryScope &scope, const QString &caption,
                                       const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] QString SpFilesTitle(const QString &caption);
// The all-folders rows list CollectPathList(row.sPath) under PathListTitle(row.sPath).

} // namespace kf
