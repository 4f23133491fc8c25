#include <cstdio>

#include "cli/CliAnalysis.h"
#include "cli/CliSupport.h"
#include "stats/Summaries.h"
#include "stats/SummarySort.h"

namespace kf::cli {

namespace {

std::string Num(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

std::string Text(const QString &s)
{
    return s.toStdString();
}

// One tab-separated line per row.
void Line(std::ostream &out, std::initializer_list<std::string> fields)
{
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
    return std::to_string(r.Files) + "\t" + Num(r.Size) + "\t" + Num(r.ASize);
}

template <class Row> void Sort(std::vector<Row> &rows, int column, int order)
{
    if (column >= 0)
        SortRows(rows, column, order);
}

std::optional<int> WholeNumber(const std::string &text, int low, int high)
{
    try {
        size_t used = 0;
        const int v = std::stoi(text, &used);
        if (used == text.size() && v >= low && v <= high)
            return v;
    } catch (...) {
    }
    return std::nullopt;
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
    const std::string orderText = reader.Option("order").value_or("0");
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path) {
        err << "kestrafold: summary needs a folder to analyse or a saved analysis (.mxf)\n";
        return kExitUsage;
    }
    static const char *const kPages[] = {"FileTypes", "Attribute", "Size", "Date",
                                         "Time",      "Owner",     "Sp",   "AllFileFold"};
    int pageIndex = -1;
    for (int i = 0; page && i < 8; ++i)
        if (*page == kPages[i])
            pageIndex = i;
    if (pageIndex < 0) {
        err << "kestrafold: summary needs --page FileTypes, Attribute, Size, Date, Time, Owner, Sp or "
               "AllFileFold\n";
        return kExitUsage;
    }
    int basis = -1;
    if (basisText == "created")
        basis = 0;
    else if (basisText == "modified")
        basis = 1;
    else if (basisText == "accessed")
        basis = 2;
    int choice = -1;
    if (foldersText == "all")
        choice = 0;
    else if (foldersText == "empty")
        choice = 1;
    else if (foldersText == "nonempty")
        choice = 2;
    if (basis < 0 || choice < 0) {
        err << "kestrafold: --basis takes created, modified or accessed; --folders takes all, empty or "
               "nonempty\n";
        return kExitUsage;
    }
    const auto order = WholeNumber(orderText, 0, 1);
    const auto column = sortText ? WholeNumber(*sortText, 0, 99) : std::optional<int>(-1);
    if (!order || !column) {
        err << "kestrafold: --sort takes a column number and --order 0 (ascending) or 1 (descending)\n";
        return kExitUsage;
    }
    TStatsSettings settings = TStatsSettings::FromOptions();
    if (now) {
        const auto day = ParseNow(*now);
        if (!day) {
            err << "kestrafold: --now takes a local date and time such as 2026-01-31T12:00 (not \"" << *now
                << "\")\n";
            return kExitUsage;
        }
        settings.dNow = *day;
    }
    CliAnalysis analysis;
    if (const int rc = OpenAnalysis(*path, folder, analysis, err); rc != kExitOk)
        return rc;
    const TSummaryScope &scope = analysis.scope;
    const std::atomic<bool> &stop = analysis.engine->Terminated;
    switch (pageIndex) {
    case 0: {
        auto rows = FillExtInfo(scope, stop);
        Sort(rows, *column, *order);
        for (const TExtInfo &r : rows)
            Line(out, {r.Ext, Text(r.sType), Counts(TSummaryCounts{r.Files, r.Size, r.ASize})});
        break;
    }
    case 1: {
        auto rows = FillAttrInfo(scope, stop);
        Sort(rows, *column, *order);
        for (const TAttrInfo &r : rows)
            Line(out, {Text(r.Attr), Counts(r)});
        break;
    }
    case 2: {
        auto rows = FillSizeInfo(scope, stop);
        Sort(rows, *column, *order);
        for (const TSizeInfo &r : rows)
            Line(out, {std::to_string(r.SrNo), Text(r.SizeRange), Counts(r)});
        break;
    }
    case 3: {
        auto rows = FillDateInfo(scope, basis, settings, stop);
        Sort(rows, *column, *order);
        for (const TDateInfo &r : rows)
            Line(out, {std::to_string(r.SrNo), Text(r.DateRange), Counts(r)});
        break;
    }
    case 4: {
        auto rows = FillTimeInfo(scope, basis, stop);
        Sort(rows, *column, *order);
        for (const TTimeInfo &r : rows)
            Line(out, {std::to_string(r.SrNo), Text(r.TimeRange), Counts(r)});
        break;
    }
    case 5: {
        auto rows = FillOwnerInfo(scope, stop);
        Sort(rows, *column, *order);
        for (const TOwnerInfo &r : rows)
            Line(out, {Text(r.sOwner), Text(r.sDomain), Counts(r)});
        break;
    }
    case 6: {
        auto rows = FillSpInfo(scope, settings, stop);
        Sort(rows, *column, *order);
        for (const TSpInfo &r : rows)
            Line(out, {Text(r.sType), Counts(r)});
        break;
    }
    case 7: {
        auto rows = FillAllFoldInfo(scope, choice, stop);
        Sort(rows, *column, *order);
        for (const TAllFoldInfo &r : rows)
            Line(out, {r.sPath, r.sName, std::to_string(r.Files), std::to_string(r.Folders), Num(r.Size),
                       Num(r.ASize), DayText(r.LMDate)});
        break;
    }
    }
    return kExitOk;
}

} // namespace kf::cli
