#pragma once
// From a page and a chosen file to the writer that makes its report.

#include <QString>

#include "reports/TReportContext.h"
#include "reports/TReportKind.h"
#include "reports/TSummaryRows.h"

namespace kf {

// The file a report goes to: a chosen name without an extension gets "." and the format's word
// ("report" becomes "report.csv"); a name with any extension, or ending with "/", stays as it is.
[[nodiscard]] QString ReportFileName(const QString &chosen, TReportFormat format);

// The "Files" writer of the format (folder contents rows) and the summary writer of the format
// (the rows say the kind). False, with the reason in `error`, when nothing was written.
[[nodiscard]] bool ExportFilesReport(TReportFormat format, const TFileRows &rows,
                                     const TReportContext &context, const QString &fileName,
                                     QString *error = nullptr);
[[nodiscard]] bool ExportSummaryReport(TReportFormat format, const TSummaryRows &rows,
                                       const TReportContext &context, const QString &fileName,
                                       QString *error = nullptr);

} // namespace kf
