#pragma once
// The XML reports: the rows of a page as elements under "MainSec", for other programs to
// read. Every text is escaped; characters XML 1.0 cannot carry become U+FFFD (XmlEscape), so
// each report is well-formed whatever the file names hold.

#include <QString>
#include <QStringList>

#include "reports/ReportFile.h"
#include "reports/TReportContext.h"
#include "reports/TSummaryRows.h"

namespace kf {

// The document's lines, one at a time into `out`.
void WriteFilesXML(const TFileRows &rows, const TReportContext &context, TReportSink &out);
void WriteSummaryXML(const TSummaryRows &rows, const TReportContext &context, TReportSink &out);

[[nodiscard]] bool ExportFilesXML(const TFileRows &rows, const TReportContext &context,
                                  const QString &fileName, QString *error = nullptr);
[[nodiscard]] bool ExportSummaryXML(const TSummaryRows &rows, const TReportContext &context,
                                    const QString &fileName, QString *error = nullptr);

} // namespace kf
