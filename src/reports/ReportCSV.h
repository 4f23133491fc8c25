#pragma once
// The CSV reports: a three-line heading, then the table, fields joined by the separator
// setting. A field that holds a character of the separator, a double quote, CR or LF is quoted
// as RFC 4180 says, so a spreadsheet or csv reader gets back exactly the fields written; every
// other field is written as it is.

#include <QString>
#include <QStringList>

#include "reports/ReportFile.h"
#include "reports/TReportContext.h"
#include "reports/TSummaryRows.h"

namespace kf {

// The document's lines (records; a quoted field may hold a line break of its own), one at a
// time into `out`.
void WriteFilesCSV(const TFileRows &rows, const TReportContext &context, TReportSink &out);
void WriteSummaryCSV(const TSummaryRows &rows, const TReportContext &context, TReportSink &out);

[[nodiscard]] bool ExportFilesCSV(const TFileRows &rows, const TReportContext &context,
                                  const QString &fileName, QString *error = nullptr);
[[nodiscard]] bool ExportSummaryCSV(const TSummaryRows &rows, const TReportContext &context,
                                    const QString &fileName, QString *error = nullptr);

} // namespace kf
