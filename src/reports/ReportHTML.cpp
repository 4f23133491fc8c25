/*
 * Builds the HTML pages for the folder contents list and for each kind of summary, pushing them
 * line by line into a TReportSink so that nothing larger than one row is built at once. Each page
 * starts with the lines from Head, then a heading that names context.sPath, then one table. Its
 * header and data rows carry only the columns whose flag in the context is set, and a bold totals
 * row follows. The size, size-on-disk, file and folder totals are summed while the rows stream
 * out. Record texts reach the page only through Text and its HtmlEscape. The Export functions hand
 * these writers to WriteReport, which replaces the target only once the whole page has been
 * written.
 */
#include "reports/ReportHTML.h"

#include <cstdint>

#include "reports/Overloaded.h"
#include "reports/ReportCells.h"
#include "reports/ReportFile.h"
#include "reports/ReportText.h"

namespace kf {

namespace {

// Opening shared by every table on both pages; kTableClose ends each table with upper-case tags
// and two line breaks.
const QString kTableOpen = QStringLiteral(
    "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" bordercolor=\"#A59898\" "
    "style=\"border-collapse: collapse\">");
// Header and totals style of the summary and all-folders tables; the contents list uses its own
// grey header instead.
const QString kSummaryHeaderRow = QStringLiteral("<tr bgcolor=\"#F5F2F7\" style=\"font-weight:bold;\">");
const QString kTableClose = QStringLiteral("</TABLE><BR><BR>");
// Closes the document; both writers emit it once, as their last line.
const QString kEnd = QStringLiteral("</BODY></HTML><BR><BR>");

// Lines 1 to 4, shared by both writers but for the style rules and the body tag.
QStringList Head(bool files, const TReportContext &context)
{
    // files is true for the contents list: its body rule sets no text colour and its cells are
    // sized in pixels, while summaries set black text and 8pt cells.
    const QString bodyRule = files ? QStringLiteral("BODY {BACKGROUND: #ffffff; FONT-FAMILY: Tahoma,Arial;}")
                                   : QStringLiteral("BODY {BACKGROUND: #ffffff; COLOR: #000000; FONT-FAMILY: "
                                                    "Tahoma,Arial;}");
    const QString cellRule =
        files ? QStringLiteral("TD{font-size: 13px;font-family: Tahoma,Arial;Color: #000000}")
              : QStringLiteral("TD {font-size: 8pt;font-family: Tahoma,Arial;Color: #000000}");
    const QString bodyTag = files ? QStringLiteral("<body>") : QStringLiteral("<body bgcolor=\"#ffffff\">");
    // The style rules, the body tag and the centred heading share the second line; the fourth line
    // holds the date from context.now, escaped like any other text.
    return {QStringLiteral("<HTML><HEAD><TITLE>Disk Space Report</TITLE>"),
            QStringLiteral("<style type=\"text/css\">") + bodyRule + cellRule +
                QStringLiteral("</style></HEAD>") + bodyTag +
                QStringLiteral("<h3 align=\"center\">Disk Space Report</h3>"),
            QStringLiteral("<h5 align=\"center\">Created with Kestrafold Pro</h5>"),
            QStringLiteral("<h5 align=\"left\">Date : ") + HtmlEscape(HeadingDateText(context.now)) +
                QStringLiteral("</h5>")};
}

// value must already be escaped or numeric; Cell adds only the closing tag.
QString Cell(const QString &opening, const QString &value)
{
    return opening + value + QStringLiteral("</TD>");
}
// Raw name bytes are decoded by ReportName first, so invalid UTF-8 cannot reach the page, and the
// result is then escaped.
QString Text(std::string_view bytes)
{
    return HtmlEscape(ReportName(bytes));
}
// For texts that are already QStrings, such as cell texts and summary labels.
QString Text(const QString &text)
{
    return HtmlEscape(text);
}

// The contents list's columns: header cell and data cell opening.
struct FilesColumn {
    const char *header;
    const char *opening;
};
// Indexed by column number, the same index that selects the flag in context.filesColumns and the
// text from FilesCellText, so the order must follow the kCol constants. Header cells here carry
// the widths; data cells only set alignment.
constexpr FilesColumn kFilesColumns[kFilesColumnCount] = {
    {"<Td>Name</Td>", "<TD>"},
    {"<Td align=\"right\" width=\"80\">% of Parent</Td>", "<TD style=\"width:80px;\">"},
    {"<Td align=\"right\" width=\"80\">Size</Td>", "<TD align=\"right\">"},
    {"<Td align=\"right\" width=\"80\">Size on Disk</Td>", "<TD align=\"right\">"},
    {"<Td align=\"center\" width=\"80\">Folders</Td>", "<TD align=\"center\">"},
    {"<Td align=\"center\" width=\"80\">Files</Td>", "<TD align=\"center\">"},
    {"<Td width=\"100\">Type</Td>", "<TD>"},
    {"<Td width=\"150\">Last Modified</Td>", "<TD>"},
    {"<Td align=\"center\">Attributes</Td>", "<TD align=\"center\">"},
    {"<Td width=\"150\">Created Date</Td>", "<TD>"},
    {"<Td width=\"150\">Last Accessed</Td>", "<TD>"},
    {"<Td>DOS Name</Td>", "<TD align=\"right\">"},
};

// The all-folders list's columns: header cell and data cell opening.
constexpr FilesColumn kAllFoldColumns[kAllFoldColumnCount] = {
    {"<Td width=\"250\">Name</Td>", "<TD>"},
    {"<Td width=\"400\">Path</Td>", "<TD>"},
    {"<Td width=\"80\" align=\"right\">Percent</Td>", "<TD width=\"80\" align=\"right\">"},
    {"<Td width=\"80\" align=\"right\">Size</Td>", "<TD width=\"80\" align=\"right\">"},
    {"<Td width=\"80\" align=\"right\">Size on Disk</Td>", "<TD width=\"80\" align=\"right\">"},
    {"<Td align=\"center\">Files</Td>", "<TD width=\"80\" align=\"center\">"},
    {"<Td align=\"center\">Folders</Td>", "<TD width=\"80\" align=\"center\">"},
    {"<TD>Last Modified</TD>", "<TD>"},
};

// Writes the complete all-folders table, including kTableClose, which is why WriteSummaryHTML
// skips its own close for this kind.
void AllFoldSection(const std::vector<const TAllFoldInfo *> &rows, const TReportContext &context,
                    TReportSink &lines)
{
    // Indexed like kAllFoldColumns and the kAf constants; header, data and totals rows all test
    // the same flag, so their cells line up.
    const auto &shown = context.allFoldColumns;
    QString header = kTableOpen + kSummaryHeaderRow;
    for (int c = 0; c < kAllFoldColumnCount; ++c)
        if (shown[c])
            header += QLatin1String(kAllFoldColumns[c].header);
    lines << header + QStringLiteral("</TR>");
    // Sizes are summed as double, like the record fields; file and folder counts use 64-bit
    // integers.
    double size = 0, asize = 0;
    int64_t files = 0, folders = 0;
    for (const TAllFoldInfo *r : rows) {
        size += r->Size;
        asize += r->ASize;
        files += r->Files;
        folders += r->Folders;
        QString line = QStringLiteral("<TR>");
        for (int c = 0; c < kAllFoldColumnCount; ++c) {
            if (!shown[c])
                continue;
            // The picture has a 0 before the point, so a share of 0.5 comes out as "0.50 %" rather
            // than ".50 %".
            const QString value = Text(AllFoldCellText(c, *r, context, u"######0.00 %"));
            line += Cell(QLatin1String(kAllFoldColumns[c].opening), value);
        }
        lines << line + QStringLiteral("</TR>");
    }
    // Only the size, size-on-disk, file and folder columns carry sums. Every other shown column
    // gets an empty cell so that the row keeps the header's width.
    QString totals = QStringLiteral("<TR bgcolor=\"#F5F2F7\">");
    for (int c = 0; c < kAllFoldColumnCount; ++c) {
        if (!shown[c])
            continue;
        // The pattern already holds the closing </TD>, so each case below adds only the opening
        // tag.
        const QString strong = QStringLiteral("<strong>%1</strong></TD>");
        switch (c) {
        case kAfSize:
            totals += QStringLiteral("<TD width=\"80\" align=\"right\">") +
                      strong.arg(Text(ReportSize(context, size)));
            break;
        case kAfSizeOnDisk:
            totals += QStringLiteral("<TD width=\"80\" align=\"right\">") +
                      strong.arg(Text(ReportSize(context, asize)));
            break;
        case kAfFiles:
            // QString::arg formats the 64-bit count as plain decimal digits, which need no
            // escaping.
            totals += QStringLiteral("<TD width=\"80\" align=\"center\">") + strong.arg(files);
            break;
        case kAfFolders:
            totals += QStringLiteral("<TD width=\"80\" align=\"center\">") + strong.arg(folders);
            break;
        default:
            totals += QStringLiteral("<TD></TD>");
        }
    }
    // The totals row and the end of the table go out as one line.
    lines << totals + QStringLiteral("</TR>") + kTableClose;
}

// One data line of a simple summary: the leading cells in "<TD>", then the two sizes
// right-aligned.
QString SimpleRow(const QStringList &cells, const TSummaryCounts &row, const TReportContext &context)
{
    // The caller passes cells that are already escaped or numeric. The two sizes always come last,
    // matching the right-aligned titles that HeaderRow places last.
    QString line = QStringLiteral("<TR>");
    for (const QString &v : cells)
        line += Cell(QStringLiteral("<TD>"), v);
    line += Cell(QStringLiteral("<TD align=\"right\">"), Text(ReportSize(context, row.Size)));
    line += Cell(QStringLiteral("<TD align=\"right\">"), Text(ReportSize(context, row.ASize)));
    return line + QStringLiteral("</TR>");
}

// Digits only, so it is not escaped.
QString Count(const TSummaryCounts &row)
{
    return QString::number(row.Files);
}
QString Share(const TSummaryCounts &row, const TReportContext &context)
{
    // The share is taken of context.iTotSize: a size of 250 against a total of 1000 gives 25,
    // written "25.00 %". SharePercent returns 0 when the total is 0, which gives "0.00 %".
    return PercentText(SharePercent(row.Size, context.iTotSize), u"########0.00 %");
}

// Titles are string literals here and are not escaped. The left-aligned titles come first, then
// the right-aligned ones, in the order the row builders fill their cells.
QString HeaderRow(std::initializer_list<const char *> plain, std::initializer_list<const char *> right)
{
    QString row = kSummaryHeaderRow;
    for (const char *t : plain)
        row += QStringLiteral("<TD>%1</TD>").arg(QLatin1String(t));
    for (const char *t : right)
        row += QStringLiteral("<TD align=\"right\">%1</TD>").arg(QLatin1String(t));
    return row + QStringLiteral("</TR>");
}

} // namespace

void WriteFilesHTML(const TFileRows &rows, const TReportContext &context, TReportSink &lines)
{
    lines << Head(true, context);
    // This page heading is the fifth line, right after the four from Head.
    lines << QStringLiteral("<h5 align=\"left\">Report for Files and Folders of ") + Text(context.sPath) +
                 QStringLiteral("</h5>");
    const auto &shown = context.filesColumns;
    // The contents list's header is grey, unlike kSummaryHeaderRow.
    QString header = kTableOpen + QStringLiteral("<tr style=\"background-color:#eeeeee;font-weight:bold;\">");
    for (int c = 0; c < kFilesColumnCount; ++c)
        if (shown[c])
            header += QLatin1String(kFilesColumns[c].header);
    lines << header + QStringLiteral("</TR>");

    // Totals come from CountedSize and CountedASize of each record, not from the cell texts, so
    // they do not depend on which columns are shown.
    double size = 0, asize = 0;
    uint64_t folders = 0, files = 0;
    // Each record becomes exactly one line, whatever the number of shown columns.
    for (const TFoldInfo *r : rows) {
        size += CountedSize(*r);
        asize += CountedASize(*r);
        folders += r->cFolders();
        files += r->cFiles();
        QString line = QStringLiteral("<TR>");
        for (int c = 0; c < kFilesColumnCount; ++c)
            if (shown[c])
                line += Cell(QLatin1String(kFilesColumns[c].opening),
                             Text(FilesCellText(c, *r, context, u"###########0.00 %")));
        lines << line + QStringLiteral("</TR>");
    }
    // Built cell by cell in the same column order as the header, with the same flags.
    QString totals = QStringLiteral("<TR bgcolor=\"#cccccc\">");
    for (int c = 0; c < kFilesColumnCount; ++c) {
        if (!shown[c])
            continue;
        const QString strong = QStringLiteral("<strong>%1</strong></TD>");
        switch (c) {
        case kColSize:
            totals += QStringLiteral("<TD align=\"right\">") + strong.arg(Text(ReportSize(context, size)));
            break;
        case kColSizeOnDisk:
            totals += QStringLiteral("<TD align=\"right\">") + strong.arg(Text(ReportSize(context, asize)));
            break;
        case kColFolders:
            totals += QStringLiteral("<TD align=\"center\">") + strong.arg(folders);
            break;
        case kColFiles:
            totals += QStringLiteral("<TD align=\"center\">") + strong.arg(files);
            break;
        default:
            totals += QStringLiteral("<TD></TD>");
        }
    }
    lines << totals + QStringLiteral("</TR>") + kTableClose;
    lines << kEnd;
}

// Head(false) selects the summary styles; the variant's alternative picks both the section title
// and the table layout.
void WriteSummaryHTML(const TSummaryRows &rows, const TReportContext &context, TReportSink &lines)
{
    lines << Head(false, context);
    // The title literal is followed by the escaped scanned path.
    auto section = [&](const char *title) {
        lines << QStringLiteral("<h5 align=\"left\">") + QLatin1String(title) + Text(context.sPath) +
                     QStringLiteral("</h5>");
    };
    // std::visit runs exactly one branch, the one for the vector type that rows holds.
    std::visit(
        Overloaded{
            [&](const std::vector<const TExtInfo *> &list) {
                section("File Types Report for ");
                lines << kTableOpen + HeaderRow({"Type", "Extension", "Percent", "No of files"},
                                                {"Size", "Size on Disk"});
                for (const TExtInfo *r : list) {
                    // The other kinds pass the record itself where a TSummaryCounts is expected; a
                    // file-type row has its counts copied into one first.
                    const TSummaryCounts counts{r->Files, r->Size, r->ASize};
                    // The cells are listed in the same order as the titles in HeaderRow: type,
                    // extension, percent, count.
                    lines << SimpleRow({Text(r->sType()), Text(r->Ext), Share(counts, context), Count(counts)},
                                       counts, context);
                }
            },
            [&](const std::vector<const TAttrInfo *> &list) {
                section("File Attribute Report for ");
                lines << kTableOpen + HeaderRow({"Attributes", "No of files"}, {"Size", "Size on Disk"});
                for (const TAttrInfo *r : list)
                    lines << SimpleRow({Text(r->Attr), Count(*r)}, *r, context);
            },
            [&](const std::vector<const TSizeInfo *> &list) {
                section("File Size Report for ");
                lines << kTableOpen +
                             HeaderRow({"Size Range", "No of files", "Percent"}, {"Size", "Size on Disk"});
                // The size report places its percent after the count, unlike the file-type report.
                for (const TSizeInfo *r : list)
                    lines << SimpleRow({Text(r->SizeRange), Count(*r), Share(*r, context)}, *r, context);
            },
            [&](const std::vector<const TDateInfo *> &list) {
                section("File Date Report for ");
                lines << kTableOpen + HeaderRow({"DateRange", "No of files"}, {"Size", "Size on Disk"});
                for (const TDateInfo *r : list)
                    lines << SimpleRow({Text(r->DateRange), Count(*r)}, *r, context);
            },
            [&](const std::vector<const TTimeInfo *> &list) {
                section("File Time Report for ");
                lines << kTableOpen + HeaderRow({"Time Range", "No of files"}, {"Size", "Size on Disk"});
                for (const TTimeInfo *r : list)
                    lines << SimpleRow({Text(r->TimeRange), Count(*r)}, *r, context);
            },
            [&](const std::vector<const TOwnerInfo *> &list) {
                section("Owner / User Report for ");
                lines << kTableOpen + HeaderRow({"Owner Name", "Domain Name", "No of files"},
                                                {"Size", "Size on Disk"});
                for (const TOwnerInfo *r : list)
                    lines << SimpleRow({Text(r->sOwner), Text(r->sDomain), Count(*r)}, *r, context);
            },
            [&](const std::vector<const TSpInfo *> &list) {
                section("Custom Types Report for ");
                lines << kTableOpen + HeaderRow({"Type", "No of files"}, {"Size", "Size on Disk"});
                for (const TSpInfo *r : list)
                    lines << SimpleRow({Text(r->sType), Count(*r)}, *r, context);
            },
            [&](const std::vector<const TAllFoldInfo *> &list) {
                section("All Folders and SubFolders Report for ");
                // AllFoldSection writes its own totals row and closes its table.
                AllFoldSection(list, context, lines);
            },
        },
        rows);
    // The all-folders table is already closed, so adding kTableClose here would close it twice.
    if (KindOfRows(rows) != TReportKind::AllFileFold)
        lines << kTableClose;
    lines << kEnd;
}

bool ExportFilesHTML(const TFileRows &rows, const TReportContext &context, const QString &fileName,
                     QString *error)
{
    // The lambda captures by reference; WriteReport calls it before it returns, so rows and
    // context are still alive.
    return WriteReport(fileName, error, [&](TReportSink &out) { WriteFilesHTML(rows, context, out); });
}

bool ExportSummaryHTML(const TSummaryRows &rows, const TReportContext &context, const QString &fileName,
                       QString *error)
{
    // Same as ExportFilesHTML, with the summary page as the content.
    return WriteReport(fileName, error, [&](TReportSink &out) { WriteSummaryHTML(rows, context, out); });
}

} // namespace kf
