#pragma once
// The HTML reports: a fixed page with a title, the creation date and one table. Every text
// taken from a record or row is escaped, so a file named "<script>..." shows as text.

#include <QString>
#include <QStringList>

#include "reports/TReportContext.h"
#include "reports/TSummaryRows.h"

namespace kf {

// The document's lines (without line ends) for the folder contents list, shown columns only.
[[nodiscard]] QStringList FilesHTMLLines(const TFileRows &rows, const TReportContext &context);
// The document's lines for one summary page; the rows' kind picks the section.
[[nodiscard]] QStringList SummaryHTMLLines(const TSummaryRows &rows, const TReportContext &context);

// Build the document and write it as ReportFile says; false (and the reason) when not written.
[[nodiscard]] bool ExportFilesHTML(const TFileRows &rows, const TReportContext &context,
                                   const QString &fileName, QString *error = nullptr);
[[nodiscard]] bool ExportSummaryHTML(const TSummaryRows &rows, const TReportContext &context,
                                     const QString &fileName, QString *error = nullptr);

} // namespace kf
