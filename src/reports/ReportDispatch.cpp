#include "reports/ReportDispatch.h"

#include <QFileInfo>

#include "reports/ReportCSV.h"
#include "reports/ReportHTML.h"
#include "reports/ReportXML.h"

namespace kf {

QString ReportFileName(const QString &chosen, TReportFormat format)
{
    // A name ending with "/" names a folder, not a file to give an extension to: the writer is
    // left to refuse it rather than write a hidden ".csv" inside.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty() || chosen.endsWith(QLatin1Char('.')) ||
        chosen.endsWith(QLatin1Char('/')))
        return chosen;
    return chosen + QLatin1Char('.') + ReportFormatWord(format);
}

bool ExportFilesReport(TReportFormat format, const TFileRows &rows, const TReportContext &context,
                       const QString &fileName, QString *error)
{
    switch (format) {
    case TReportFormat::HTML:
        return ExportFilesHTML(rows, context, fileName, error);
    case TReportFormat::CSV:
        return ExportFilesCSV(rows, context, fileName, error);
    case TReportFormat::XML:
        return ExportFilesXML(rows, context, fileName, error);
    }
    return false;
}

bool ExportSummaryReport(TReportFormat format, const TSummaryRows &rows, const TReportContext &context,
                         const QString &fileName, QString *error)
{
    switch (format) {
    case TReportFormat::HTML:
        return ExportSummaryHTML(rows, context, fileName, error);
    case TReportFormat::CSV:
        return ExportSummaryCSV(rows, context, fileName, error);
    case TReportFormat::XML:
        return ExportSummaryXML(rows, context, fileName, error);
    }
    return false;
}

} // namespace kf
