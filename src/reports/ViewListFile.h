#pragma once
// The file viewer's list files: the rows it shows written as HTML, plain text ("ASCII"), CSV
// or XML, with the columns it shows, in their order, and a totals line.
//
// They differ from the main window's reports in heading, columns and totals. Every text taken
// from a record is escaped for its format (HTML and XML entities; CSV quoted only where a
// field needs it, formula-like cells behind an apostrophe; plain text with control characters
// shown as U+FFFD, so that each row stays one line). The file is streamed through a temporary
// beside the target and replaces it only when complete (TReportFile): a failure or a cancel
// leaves an older file as it was.

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include <QString>

#include "engine/TFoldInfo.h"
#include "reports/ReportFile.h"
#include "reports/TReportContext.h"

namespace kf {

class TKestrafold;

// Columns of the file viewer, in their order.
enum TViewColumn {
    kVColName,
    kVColPath,
    kVColType,
    kVColSize,
    kVColSizeOnDisk,
    kVColLastModified,
    kVColAttributes,
    kVColCreated,
    kVColLastAccessed,
    kVColDosName,
    kViewColumnCount
};

enum class TListFormat { Html, Ascii, Csv, Xml };

// Which rows a format writes: HTML only the selected ones once one row is selected; the other
// formats only once two are (with one row selected they write them all).
[[nodiscard]] bool ListWritesSelection(TListFormat format, size_t selectedRows);

// The file extension a chosen name without one gets: "html", "txt", "csv", "xml".
[[nodiscard]] QString ListFormatExtension(TListFormat format);

struct TViewList {
    const TKestrafold *engine = nullptr;          // the analysis the rows belong to (their paths)
    std::vector<const TFoldInfo *> rows;          // the rows to write, in list order
    std::array<bool, kViewColumnCount> columns{}; // the shown columns
    QString sTitle; // the viewer's title as it reads (a single "&" for an ampersand)
    // The current folder (sPath, for the text and CSV headings), size unit and decimals, the
    // separator and the moment of writing.
    TReportContext context;
};

// Where a writer reports its rows: `done` counts the rows handled; a set `cancel` ends the
// writing between two rows.
struct TListProgress {
    std::atomic<uint64_t> *done = nullptr;
    const std::atomic<bool> *cancel = nullptr;
};

// The document's lines into `out`. False when `progress.cancel` ended it early.
bool WriteViewList(TListFormat format, const TViewList &list, TReportSink &out, TListProgress progress = {});

// Writes the list file. False, with the reason in `error`, when nothing was written (a
// cancelled run writes nothing and says so).
[[nodiscard]] bool SaveViewList(TListFormat format, const TViewList &list, const QString &fileName,
                                QString *error = nullptr, TListProgress progress = {});

} // namespace kf
