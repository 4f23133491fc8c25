/*
 * Builds the report context from the stored settings and decides, from the comma-separated layout
 * texts, which list columns are shown. FromOptions starts from a default context, stamped with the
 * current time and with every column shown, and overwrites only the settings that are not blank.
 * Separator turns the stored separator setting into the text placed between fields.
 */
#include "reports/TReportContext.h"

#include <QStringList>

#include "common/TOptions.h"

namespace kf {

namespace {
// The entries of a comma-separated layout text, each trimmed of blanks.
QStringList LayoutEntries(const QString &text)
{
    QStringList entries = text.split(QLatin1Char(','));
    for (QString &e : entries)
        e = e.trimmed();
    return entries;
}
} // namespace

// A width entry hides its column only when it parses as an integer equal to 0, so "abc" or ""
// keeps the column shown; a visibility entry hides only when it is exactly "0". With widths
// "120,0,80", column 1 is hidden, and column 5, past the end, is shown.
bool ColumnShown(const QString &widths, const QString &visible, size_t column)
{
    const auto at = static_cast<qsizetype>(column);
    const QStringList w = LayoutEntries(widths);
    const QStringList v = LayoutEntries(visible);
    bool ok = false;
    if (at < w.size() && w[at].toInt(&ok) == 0 && ok)
        return false;
    return !(at < v.size() && v[at] == QLatin1String("0"));
}

TReportContext::TReportContext() : now(QDateTime::currentDateTime())
{
    filesColumns.fill(true);
    allFoldColumns.fill(true);
}

TReportContext TReportContext::FromOptions(const TOptions &options)
{
    TReportContext context;
    if (!options.sSizeType.trimmed().isEmpty())
        context.sSizeType = options.sSizeType.trimmed();
    if (!options.registry.sDecimals.trimmed().isEmpty())
        context.sDecimals = options.registry.sDecimals.trimmed();
    // Unlike the unit and decimals, the separator is not trimmed, so a lone space is kept as the
    // separator.
    if (!options.registry.sCSVSep.isEmpty())
        context.sCSVSep = options.registry.sCSVSep;
    context.filesColumns =
        ShownColumns<kFilesColumnCount>(options.registry.sColWidths, options.registry.sColVisible);
    context.allFoldColumns =
        ShownColumns<kAllFoldColumnCount>(options.registry.sAFColWidths, options.registry.sAFColVisible);
    return context;
}

QString TReportContext::Separator() const
{
    if (sCSVSep == QLatin1String("Tab"))
        return QStringLiteral("\t");
    if (sCSVSep.isEmpty())
        return QStringLiteral(",");
    return sCSVSep;
}

} // namespace kf
