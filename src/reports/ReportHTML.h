#pragma once
// The HTML reports: a fixed page with a title, the creation date and one table. Every text
// taken from a record or row is escaped, so a file named "<script>..." shows as text.

#include <QString>
#include <QStringList>

#include "reports/ReportFile.h"
#include "reports/TReportContext.h"
#include "reports/TSummaryRows.h"

namespace kf {

// The document's lines (without line ends), one at a time into `out`, for the folder contents
// list, shown columns only.
void WriteFilesHTML(const TFileRows &rows, const TReportContext &context, TReportSink &out);
// The document's lines for one summary page; the rows' kind picks the section.
void WriteSummaryHTML(const TSummaryRows &rows, const TReportContext &context, TReportSink &out);

// Build the document and write it as ReportFile says; false (and the reason) when not written.
[[nodiscard]] bool ExportFilesHTML(const TFileRows &rows, const TReportContext &context,
                                   const QString &fileName, QString *error = nullptr);
[[nodiscard]] bool ExportSummaryHTML(const TSummaryRows &rows, const TReportContext &context,
                                     const QString &fileName, QString *error = nullptr);

} // namespace kf
