#pragma once
// The XML reports: the rows of a page as elements under "MainSec", for other programs to
// read. Every text is escaped; characters XML 1.0 cannot carry become U+FFFD (XmlEscape), so
// each report is well-formed whatever the file names hold.

#include <QString>
#include <QStringList>

#include "reports/TReportContext.h"
#include "reports/TSummaryRows.h"

namespace kf {

[[nodiscard]] QStringList FilesXMLLines(const TFileRows &rows, const TReportContext &context);
[[nodiscard]] QStringList SummaryXMLLines(const TSummaryRows &rows, const TReportContext &context);

[[nodiscard]] bool ExportFilesXML(const TFileRows &rows, const TReportContext &context,
                                  const QString &fileName, QString *error = nullptr);
[[nodiscard]] bool ExportSummaryXML(const TSummaryRows &rows, const TReportContext &context,
                                    const QString &fileName, QString *error = nullptr);

} // namespace kf
