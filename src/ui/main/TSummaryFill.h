#pragma once
// The rows of the summary pages, computed by the statistics and kept typed, so that a column
// click re-sorts them without counting again, and a double click finds the files behind a row.

#include <atomic>
#include <memory>
#include <vector>

#include <QString>

#include "reports/TSummaryRows.h"
#include "stats/FileLists.h"
#include "stats/TStatsSettings.h"
#include "stats/TSummaryScope.h"
#include "ui/main/TSummaryTableModel.h"

namespace kf::ui {

// Pages in tab order after "File Explorer".
enum SummaryPageIndex {
    pageTypes,
    pageAttr,
    pageSize,
    pageDate,
    pageTime,
    pageOwner,
    pageSp,
    pageAllFolders,
    kSummaryPages
};

class TSummaryPageRows {
public:
    virtual ~TSummaryPageRows() = default;
    virtual void Sort(int column, int order) = 0;
    [[nodiscard]] virtual size_t Size() const = 0;
    // The rows as the page shows them, in the current order.
    [[nodiscard]] virtual std::vector<TSummaryRowView> Views() const = 0;
    // The files that row `row` (current order) counts, and the title of their list.
    [[nodiscard]] virtual TFileList Files(size_t row, const TSummaryScope &scope,
                                          const TStatsSettings &settings, const std::atomic<bool> &stop,
                                          QString &title) const = 0;
    // The folder path of an all-folders row (bytes, ending with "/"); empty for other pages.
    [[nodiscard]] virtual std::string FolderPath(size_t) const { return {}; }
    [[nodiscard]] virtual std::string FolderName(size_t) const { return {}; }
    // The rows in their current order, as the report writers take them.
    [[nodiscard]] virtual TSummaryRows ReportRows() const = 0;
};

// Computes one page for the scope: `kind` is the date basis of the date and time pages and
// the folder choice of the all-folders page. Safe on a worker thread while no one else
// touches the analysis. A stopped computation gives the rows counted so far.
[[nodiscard]] std::unique_ptr<TSummaryPageRows> FillSummary(int page, const TSummaryScope &scope, int kind,
                                                            const TStatsSettings &settings,
                                                            const std::atomic<bool> &stop);

} // namespace kf::ui
