/*
 * Writes the CSV forms of the folder contents list and of every summary report into a TReportSink;
 * the Export functions wrap them in WriteReport to make files. Each report opens with the Heading
 * lines, then a title record and one record per row, every field passing through CsvField or
 * CsvLine with the context's separator. The contents and all-folders tables write only the columns
 * the context marks as shown, so titles, cells and totals must apply the same index test.
 * WriteSummaryCSV picks its table from the variant alternative the rows hold, with one lambda per
 * row type.
 */
#include "reports/ReportCSV.h"

#include <cstdint>

#include "reports/Overloaded.h"
#include "reports/ReportCells.h"
#include "reports/ReportFile.h"
#include "reports/ReportText.h"

namespace kf {

namespace {

// The heading; each of its lines is one field (the date holds a comma, the path anything).
QStringList Heading(const char *title, const TReportContext &context, const QString &sep)
{
    // Each non-empty entry is escaped as a one-field record, and the empty strings give the blank
    // lines between them.
    return {CsvField(QStringLiteral("Kestrafold Pro "), sep),
            QString(),
            CsvField(QStringLiteral("Date : ") + HeadingDateText(context.now), sep),
            QString(),
            CsvField(QLatin1String(title) + ReportName(context.sPath), sep),
            QString()};
}

QStringList Titles(std::initializer_list<const char *> titles)
{
    QStringList out;
    for (const char *t : titles)
        out << QLatin1String(t);
    return out;
}

// Indexed by column number, the same index that selects shown[c] and the cell in FilesCellText, so
// its order must follow those columns.
constexpr const char *kFilesTitles[kFilesColumnCount] = {
    "Name", "Percent",       "Size",       "Size on Disk", "Folders",       "Files",
    "Type", "Last Modified", "Attributes", "Created Date", "Last Accessed", "DOS Name"};

// Indexed like allFoldColumns and AllFoldCellText, so the order must match theirs.
constexpr const char *kAllFoldTitles[kAllFoldColumnCount] = {
    "Name", "Path", "Percent", "Size", "Size on Disk", "Files", "Folders", "Last Modified"};

// Takes a TSummaryCounts. The attribute, size, date, time, owner and custom rows are passed here
// as they are, so they are accepted as one.
QString Count(const TSummaryCounts &row)
{
    return QString::number(row.Files);
}

} // namespace

void WriteFilesCSV(const TFileRows &rows, const TReportContext &context, TReportSink &lines)
{
    const QString sep = context.Separator();
    const auto &shown = context.filesColumns;
    lines << Heading("File and Folders List for ", context, sep);
    QStringList titles;
    for (int c = 0; c < kFilesColumnCount; ++c)
        if (shown[c])
            titles << QLatin1String(kFilesTitles[c]);
    // Only this report puts an empty record after the titles.
    lines << CsvLine(titles, sep) << QString();

    // Sizes add up as doubles and counts as 64-bit integers.
    double size = 0, asize = 0;
    uint64_t folders = 0, files = 0;
    for (const TFoldInfo *r : rows) {
        size += CountedSize(*r);
        asize += CountedASize(*r);
        folders += r->cFolders();
        files += r->cFiles();
        QStringList fields;
        for (int c = 0; c < kFilesColumnCount; ++c)
            if (shown[c])
                fields << FilesCellText(c, *r, context, u"########0.00 %");
        lines << CsvLine(fields, sep);
    }
    // Totals for the first six columns only; the later ones add nothing.
    QStringList totals;
    // Indexed like the first six columns: blank under Name and Percent, then Size, Size on Disk,
    // Folders and Files. The loop below stops at kColFiles, so it must stay within these entries.
    const QString totalTexts[] = {QString(),
                                  QString(),
                                  ReportSize(context, size),
                                  ReportSize(context, asize),
                                  QString::number(folders),
                                  QString::number(files)};
    // With Percent hidden, the totals record holds four fields. It ends after Files, and later
    // shown columns get no field.
    for (int c = 0; c <= kColFiles; ++c)
        if (shown[c])
            totals << totalTexts[c];
    lines << CsvLine(totals, sep);
}

void WriteSummaryCSV(const TSummaryRows &rows, const TReportContext &context, TReportSink &lines)
{
    const QString sep = context.Separator();
    // Unlike the files report, no empty record follows the titles here.
    auto start = [&](const char *title, const QStringList &titles) {
        lines << Heading(title, context, sep);
        lines << CsvLine(titles, sep);
    };
    auto row = [&](QStringList fields, const TSummaryCounts &counts) {
        fields << ReportSize(context, counts.Size) << ReportSize(context, counts.ASize);
        lines << CsvLine(fields, sep);
    };
    // A row's size is taken against context.iTotSize, and each report passes its own picture.
    auto share = [&](const TSummaryCounts &counts, const char16_t *picture) {
        return PercentText(SharePercent(counts.Size, context.iTotSize), picture);
    };
    std::visit(
        Overloaded{
            [&](const std::vector<const TExtInfo *> &list) {
                start("File Types Report for ",
                      Titles({"Type", "Percent", "No. of files", "Size", "Size on Disk"}));
                for (const TExtInfo *r : list) {
                    // The three figures of a TExtInfo row are copied into a TSummaryCounts, since
                    // the row itself is not passed as one.
                    const TSummaryCounts counts{r->Files, r->Size, r->ASize};
                    row({r->sType(), share(counts, u"#######.00 %"), Count(counts)}, counts);
                }
            },
            [&](const std::vector<const TAttrInfo *> &list) {
                start("File Attribute Report for ",
                      Titles({"Attribute", "No. of files", "Size", "Size on Disk"}));
                for (const TAttrInfo *r : list)
                    row({r->Attr, Count(*r)}, *r);
            },
            [&](const std::vector<const TSizeInfo *> &list) {
                start("File Size Report for ",
                      Titles({"Size", "Percent", "No. of files", "Size", "Size on Disk"}));
                for (const TSizeInfo *r : list)
                    row({r->SizeRange, share(*r, u"########0.00 %"), Count(*r)}, *r);
            },
            [&](const std::vector<const TDateInfo *> &list) {
                start("File Datewise Report for ",
                      Titles({"Date Range", "No. of files", "Size", "Size on Disk"}));
                for (const TDateInfo *r : list)
                    row({r->DateRange, Count(*r)}, *r);
            },
            [&](const std::vector<const TTimeInfo *> &list) {
                start("File Time Report for ",
                      Titles({"Time Range", "No. of files", "Size", "Size on Disk"}));
                for (const TTimeInfo *r : list)
                    row({r->TimeRange, Count(*r)}, *r);
            },
            [&](const std::vector<const TOwnerInfo *> &list) {
                start("Owner/User Disk Report for ",
                      Titles({"Owner", "Domain", "Percent", "No. of files", "Size", "Size on Disk"}));
                for (const TOwnerInfo *r : list)
                    row({r->sOwner, r->sDomain, share(*r, u"########0.00 %"), Count(*r)}, *r);
            },
            [&](const std::vector<const TSpInfo *> &list) {
                start("Custom Types Report for ", Titles({"Type", "No. of files", "Size", "Size on Disk"}));
                for (const TSpInfo *r : list)
                    row({r->sType, Count(*r)}, *r);
            },
            [&](const std::vector<const TAllFoldInfo *> &list) {
                // Uses the all-folders column choice, which is kept apart from the contents list's
                // filesColumns.
                const auto &shown = context.allFoldColumns;
                QStringList titles;
                for (int c = 0; c < kAllFoldColumnCount; ++c)
                    if (shown[c])
                        titles << QLatin1String(kAllFoldTitles[c]);
                start("All Folders and SubFolders Report for ", titles);
                // These records take their size columns from AllFoldCellText rather than from
                // `row`, and no totals record follows.
                for (const TAllFoldInfo *r : list) {
                    QStringList fields;
                    for (int c = 0; c < kAllFoldColumnCount; ++c)
                        if (shown[c])
                            fields << AllFoldCellText(c, *r, context, u"#######0.00 %");
                    lines << CsvLine(fields, sep);
                }
            },
        },
        rows);
}

bool ExportFilesCSV(const TFileRows &rows, const TReportContext &context, const QString &fileName,
                    QString *error)
{
    // When WriteReport cannot open the file it never runs the writer, and the result reports
    // whether the commit succeeded.
    return WriteReport(fileName, error, [&](TReportSink &out) { WriteFilesCSV(rows, context, out); });
}

bool ExportSummaryCSV(const TSummaryRows &rows, const TReportContext &context, const QString &fileName,
                      QString *error)
{
    return WriteReport(fileName, error, [&](TReportSink &out) { WriteSummaryCSV(rows, context, out); });
}

} // namespace kf
