#pragma once
// One call per summary row or filter key that gives everything a file viewer needs: the files,
// the title, and whether the viewer may sort them. The same signature for every row type, so
// a page model can call DrillDown(scope, rows[i], ...) whatever its page.

#include <atomic>

#include "engine/TExtInfo.h"
#include "stats/FileLists.h"
#include "stats/SummaryRows.h"

namespace kf {

struct TFileListResult {
    TFileList files;         // non-owning, walk order (name order for duplicates)
    QString title;           // the viewer's title
    bool bKeepOrder = false; // true for the duplicate lists: the viewer must not sort them
};

// The files a row counts. `basis` (0 created, 1 modified, 2 accessed) matters to the date and
// time rows, `settings` to the date and custom type rows; the others ignore them.
[[nodiscard]] TFileListResult DrillDown(const TSummaryScope &scope, const TExtInfo &row, int basis,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] TFileListResult DrillDown(const TSummaryScope &scope, const TAttrInfo &row, int basis,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] TFileListResult DrillDown(const TSummaryScope &scope, const TSizeInfo &row, int basis,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] TFileListResult DrillDown(const TSummaryScope &scope, const TDateInfo &row, int basis,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] TFileListResult DrillDown(const TSummaryScope &scope, const TTimeInfo &row, int basis,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] TFileListResult DrillDown(const TSummaryScope &scope, const TOwnerInfo &row, int basis,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] TFileListResult DrillDown(const TSummaryScope &scope, const TSpInfo &row, int basis,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);
[[nodiscard]] TFileListResult DrillDown(const TSummaryScope &scope, const TAllFoldInfo &row, int basis,
                                        const TStatsSettings &settings, const std::atomic<bool> &stop);

// A predefined list under its title.
[[nodiscard]] TFileListResult FilterList(const TSummaryScope &scope, TFilterKey key,
                                         const TStatsSettings &settings, const std::atomic<bool> &stop);

} // namespace kf
