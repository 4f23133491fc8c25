/*
 * Prints one summary page of an analysis as tab-separated lines, one per row. The page is filled
 * through PageRows, and its rows stay in fill order unless `--sort` is given. std::visit picks the
 * printer for the row type of the page: each type has its own leading columns, then the counts.
 * Every argument is checked before OpenAnalysis.
 */
#include <cstdio>

#include "cli/CliAnalysis.h"
#include "cli/CliSupport.h"
#include "cli/PageRows.h"
#include "reports/Overloaded.h"

namespace kf::cli {

namespace {

// Gives a double as whole-number text, rounded. For example, 1536.6 becomes "1537".
std::string Num(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

// A text that comes from names (types, ranges, owners), kept to its field.
std::string Text(const QString &s)
{
    // Passes the name through LineField, like the paths.
    return LineField(s.toStdString());
}

// One tab-separated line per row.
void Line(std::ostream &out, std::initializer_list<std::string> fields)
{
    // Tabs go only between fields, so there is no tab before the first field or after the last.
    std::string line;
    bool first = true;
    for (const std::string &f : fields) {
        if (!first)
            line += '\t';
        line += f;
        first = false;
    }
    line += '\n';
    out << line;
}

std::string Counts(const TSummaryCounts &r)
{
    // Files, Size and ASize become three tab-separated fields. Only the two sizes are rounded by
    // Num.
    return std::to_string(r.Files) + "\t" + Num(r.Size) + "\t" + Num(r.ASize);
}

} // namespace

int CmdSummary(const Args &args, std::ostream &out, std::ostream &err)
{
    ArgReader reader(args);
    const auto page = reader.Option("page");
    const auto folder = reader.Option("folder");
    const std::string basisText = reader.Option("basis").value_or("modified");
    const std::string foldersText = reader.Option("folders").value_or("all");
    const auto now = reader.Option("now");
    const auto sortText = reader.Option("sort");
    const auto orderText = reader.Option("order");
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path) {
        err << "kestrafold: summary needs a folder to analyse or a saved analysis (.mxf)\n";
        return kExitUsage;
    }
    const auto kind = page ? ReportKindOfKeyword(QString::fromStdString(*page)) : std::nullopt;
    // Files is refused here: it has no summary rows.
    if (!kind || *kind == TReportKind::Files) {
        err << "kestrafold: summary needs --page FileTypes, Attribute, Size, Date, Time, Owner, Sp or "
               "AllFileFold\n";
        return kExitUsage;
    }
    int basis = 0, choice = 0;
    if (!ReadPageChoices(basisText, foldersText, basis, choice, err))
        return kExitUsage;
    // Column -1 means no sort: Sorted in PageRows skips sorting for any negative column.
    int column = -1, order = 0; // unsorted: the rows in their fill order
    // The defaults passed in are -1 and 0 rather than the stored settings, unlike in the report
    // command.
    if (!ReadSort(sortText, orderText, -1, 0, column, order, err))
        return kExitUsage;
    TStatsSettings settings = TStatsSettings::FromOptions();
    if (!ApplyNow(now, settings, err))
        return kExitUsage;
    CliAnalysis analysis;
    if (const int rc = OpenAnalysis(*path, folder, analysis, err); rc != kExitOk)
        return rc;
    PageRows pageRows;
    const TSummaryRows rows = pageRows.Fill(*kind, analysis.scope, basis, choice, settings, column, order,
                                            analysis.engine->Terminated);
    // Each alternative prints the columns of its own row type. Only the type held in `rows` runs.
    std::visit(Overloaded{
                   [&](const std::vector<const TExtInfo *> &list) {
                       for (const TExtInfo *r : list)
                           Line(out, {LineField(r->Ext), Text(r->sType()),
                                      Counts(TSummaryCounts{r->Files, r->Size, r->ASize})});
                   },
                   [&](const std::vector<const TAttrInfo *> &list) {
                       for (const TAttrInfo *r : list)
                           Line(out, {Text(r->Attr), Counts(*r)});
                   },
                   [&](const std::vector<const TSizeInfo *> &list) {
                       for (const TSizeInfo *r : list)
                           Line(out, {std::to_string(r->SrNo), Text(r->SizeRange), Counts(*r)});
                   },
                   [&](const std::vector<const TDateInfo *> &list) {
                       for (const TDateInfo *r : list)
                           Line(out, {std::to_string(r->SrNo), Text(r->DateRange), Counts(*r)});
                   },
                   [&](const std::vector<const TTimeInfo *> &list) {
                       for (const TTimeInfo *r : list)
                           Line(out, {std::to_string(r->SrNo), Text(r->TimeRange), Counts(*r)});
                   },
                   [&](const std::vector<const TOwnerInfo *> &list) {
                       for (const TOwnerInfo *r : list)
                           Line(out, {Text(r->sOwner), Text(r->sDomain), Counts(*r)});
                   },
                   [&](const std::vector<const TSpInfo *> &list) {
                       for (const TSpInfo *r : list)
                           Line(out, {Text(r->sType), Counts(*r)});
                   },
                   [&](const std::vector<const TAllFoldInfo *> &list) {
                       // A folder row has seven fields: path, name, file and folder counts, the
                       // two sizes, and the last-modified day.
                       for (const TAllFoldInfo *r : list)
                           Line(out, {LineField(r->sPath), LineField(r->sName), std::to_string(r->Files),
                                      std::to_string(r->Folders), Num(r->Size), Num(r->ASize),
                                      DayText(r->LMDate)});
                   },
               },
               rows);
    return kExitOk;
}

} // namespace kf::cli
