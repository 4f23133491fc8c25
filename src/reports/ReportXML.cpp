/*
 * Writes the XML forms of the contents list and the summaries. The declaration and the MainSec
 * root open one line, a Date element follows, then the section element, one line per record with
 * an element for each shown column, and finally the section and root closing tags. Start and
 * Finish must get the same section name, so WriteSummaryXML records it in section before calling
 * Start. The percentage columns are never written.
 */
#include "reports/ReportXML.h"

#include "reports/Overloaded.h"
#include "reports/ReportCells.h"
#include "reports/ReportFile.h"
#include "reports/ReportText.h"

namespace kf {

namespace {

// One element with escaped text: <name>text</name>.
QString Element(const char *name, const QString &text)
{
    // The element name is a literal and is not escaped; the text is escaped by XmlEscape.
    const QLatin1String n(name);
    return QLatin1Char('<') + n + QLatin1Char('>') + XmlEscape(text) + QLatin1String("</") + n +
           QLatin1Char('>');
}

QStringList Start(const TReportContext &context, const char *section)
{
    // Three lines: the declaration together with the root opening, the date in the short format,
    // and the section opening.
    return {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MainSec>"),
            Element("Date", ShortDateText(context.now)), QStringLiteral("<%1>").arg(QLatin1String(section))};
}

void Finish(TReportSink &lines, const char *section)
{
    // The section must match the name given to Start so that the tags nest.
    lines << QStringLiteral("</%1>").arg(QLatin1String(section)) << QStringLiteral("</MainSec>");
}

QString RowLine(const char *row, const QString &children)
{
    return QStringLiteral("<%1>").arg(QLatin1String(row)) + children +
           QStringLiteral("</%1>").arg(QLatin1String(row));
}

// The counting part shared by the simple summaries.
QString Counts(const TSummaryCounts &row, const TReportContext &context)
{
    // Sizes use the report's unit and decimals, as in the HTML table.
    return Element("NoOfFiles", QString::number(row.Files)) + Element("Size", ReportSize(context, row.Size)) +
           Element("SizeOnDisk", ReportSize(context, row.ASize));
}

// Element names of the contents list's columns; the percentage column has none.
constexpr const char *kFilesElements[kFilesColumnCount] = {
    "Name",         "",           "Size",        "SizeOnDisk",   "Folders", "Files", "Type",
    "ModifiedDate", "Attributes", "CreatedDate", "LastAccessed", "DOSName"};

// The percentage slot is empty; the writers skip kAfPercent, so the empty name never becomes a
// tag.
constexpr const char *kAllFoldElements[kAllFoldColumnCount] = {
    "Name", "Path", "", "Size", "SizeOnDisk", "NoOfFiles", "NoOfFolders", "ModifiedDate"};

} // namespace

void WriteFilesXML(const TFileRows &rows, const TReportContext &context, TReportSink &lines)
{
    lines << Start(context, "Details");
    for (const TFoldInfo *r : rows) {
        QString children;
        for (int c = 0; c < kFilesColumnCount; ++c)
            if (context.filesColumns[c] && c != kColPercent)
                children += Element(kFilesElements[c], FilesCellText(c, *r, context, {}));
        lines << RowLine("Detail", children);
    }
    Finish(lines, "Details");
}

void WriteSummaryXML(const TSummaryRows &rows, const TReportContext &context, TReportSink &lines)
{
    // Every branch below sets this before Start, so Finish closes the same tag.
    const char *section = "";
    // This is generic over the list type; key supplies the name child or children and Counts the
    // rest. A record must therefore convert to TSummaryCounts.
    auto simple = [&](const char *sectionName, const char *rowName, const auto &list, auto key) {
        section = sectionName;
        lines << Start(context, section);
        for (const auto *r : list)
            lines << RowLine(rowName, key(*r) + Counts(*r, context));
    };
    std::visit(
        Overloaded{
            [&](const std::vector<const TExtInfo *> &list) {
                section = "FileTypes";
                lines << Start(context, section);
                for (const TExtInfo *r : list) {
                    const QString type = r->sType();
                    // A blank or whitespace-only type is written as "No Type" here; the HTML
                    // summary writes it blank.
                    const QString name = type.trimmed().isEmpty() ? QStringLiteral("No Type") : type;
                    lines << RowLine("FileType",
                                     Element("Name", name) + Counts({r->Files, r->Size, r->ASize}, context));
                }
            },
            [&](const std::vector<const TAttrInfo *> &list) {
                simple("Attributes", "Attribute", list,
                       [](const TAttrInfo &r) { return Element("Name", r.Attr); });
            },
            [&](const std::vector<const TSizeInfo *> &list) {
                simple("FSizes", "FSize", list,
                       [](const TSizeInfo &r) { return Element("Name", r.SizeRange); });
            },
            [&](const std::vector<const TDateInfo *> &list) {
                simple("Dates", "Date", list,
                       [](const TDateInfo &r) { return Element("Name", r.DateRange); });
            },
            [&](const std::vector<const TTimeInfo *> &list) {
                simple("Times", "Time", list,
                       [](const TTimeInfo &r) { return Element("Name", r.TimeRange); });
            },
            [&](const std::vector<const TOwnerInfo *> &list) {
                simple("Owners", "Owner", list, [](const TOwnerInfo &r) {
                    return Element("Name", r.sOwner) + Element("Domain", r.sDomain);
                });
            },
            [&](const std::vector<const TSpInfo *> &list) {
                simple("Spl", "Spe", list, [](const TSpInfo &r) { return Element("Type", r.sType); });
            },
            [&](const std::vector<const TAllFoldInfo *> &list) {
                section = "AllFoldSub";
                lines << Start(context, section);
                for (const TAllFoldInfo *r : list) {
                    QString children;
                    for (int c = 0; c < kAllFoldColumnCount; ++c)
                        if (context.allFoldColumns[c] && c != kAfPercent)
                            children += Element(kAllFoldElements[c], AllFoldCellText(c, *r, context, {}));
                    lines << RowLine("Fold", children);
                }
            },
        },
        rows);
    Finish(lines, section);
}

bool ExportFilesXML(const TFileRows &rows, const TReportContext &context, const QString &fileName,
                    QString *error)
{
    // WriteReport runs the writer during the call and replaces the target only on success.
    return WriteReport(fileName, error, [&](TReportSink &out) { WriteFilesXML(rows, context, out); });
}

bool ExportSummaryXML(const TSummaryRows &rows, const TReportContext &context, const QString &fileName,
                      QString *error)
{
    return WriteReport(fileName, error, [&](TReportSink &out) { WriteSummaryXML(rows, context, out); });
}

} // namespace kf
