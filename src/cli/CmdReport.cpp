#include <sys/stat.h>

#include <QFile>

#include "cli/CliAnalysis.h"
#include "cli/CliSupport.h"
#include "common/TOptions.h"
#include "common/Timestamp.h"
#include "reports/ContentsRows.h"
#include "reports/ReportDispatch.h"
#include "stats/Summaries.h"
#include "stats/SummarySort.h"

namespace kf::cli {

namespace {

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

// A saved analysis (a file) is loaded, a folder analysed; then --folder picks the scope.
int OpenReportAnalysis(const std::string &path, const std::optional<std::string> &folder, CliAnalysis &out,
                       std::ostream &err)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return OpenAnalysis(path, folder, out, err);
    out.engine = std::make_unique<TKestrafold>();
    std::string message;
    if (out.engine->LoadFromFile(path, message) != TLoadResult::Loaded) {
        err << "kestrafold: " << (message.empty() ? "loading \"" + path + "\" was stopped" : message) << "\n";
        return kExitFailed;
    }
    if (!message.empty())
        err << "kestrafold: " << message << "\n";
    out.scope = AnalysisScope(*out.engine);
    if (!folder)
        return kExitOk;
    const std::string root = out.engine->sDrive;
    std::string relative = *folder;
    if (!relative.empty() && relative.front() == '/') {
        const std::string withSlash = relative.back() == '/' ? relative : relative + "/";
        if (withSlash.compare(0, root.size(), root) != 0) {
            err << "kestrafold: --folder \"" << *folder << "\" is not inside the analysed folder " << root
                << "\n";
            return kExitUsage;
        }
        relative = withSlash.substr(root.size());
    }
    if (relative.empty() || relative == "/" || relative == ".")
        return kExitOk;
    TFoldInfo *found = FindFolder(*out.engine, relative);
    if (!found) {
        err << "kestrafold: --folder \"" << *folder << "\": no such folder in the analysis of " << root
            << "\n";
        return kExitFailed;
    }
    out.scope = FolderScope(*out.engine, found);
    return kExitOk;
}

// The rows of a summary page, filled and sorted as the page shows them.
template <class Row> TSummaryRows Sorted(std::vector<Row> &rows, int column, int order)
{
    SortRows(rows, column, order);
    return SummaryRowsOf(rows);
}

// The rows of every page kept alive while the report is written.
struct PageRows {
    std::vector<TExtInfo> ext;
    std::vector<TAttrInfo> attr;
    std::vector<TSizeInfo> size;
    std::vector<TDateInfo> date;
    std::vector<TTimeInfo> time;
    std::vector<TOwnerInfo> owner;
    std::vector<TSpInfo> sp;
    std::vector<TAllFoldInfo> fold;
};

TSummaryRows FillPage(TReportKind kind, const TSummaryScope &scope, int basis, int choice,
                      const TStatsSettings &settings, int column, int order, const std::atomic<bool> &stop,
                      PageRows &rows)
{
    switch (kind) {
    case TReportKind::FileTypes:
        rows.ext = FillExtInfo(scope, stop);
        return Sorted(rows.ext, column, order);
    case TReportKind::Attribute:
        rows.attr = FillAttrInfo(scope, stop);
        return Sorted(rows.attr, column, order);
    case TReportKind::Size:
        rows.size = FillSizeInfo(scope, stop);
        return Sorted(rows.size, column, order);
    case TReportKind::Date:
        rows.date = FillDateInfo(scope, basis, settings, stop);
        return Sorted(rows.date, column, order);
    case TReportKind::Time:
        rows.time = FillTimeInfo(scope, basis, stop);
        return Sorted(rows.time, column, order);
    case TReportKind::Owner:
        rows.owner = FillOwnerInfo(scope, stop);
        return Sorted(rows.owner, column, order);
    case TReportKind::Sp:
        rows.sp = FillSpInfo(scope, settings, stop);
        return Sorted(rows.sp, column, order);
    default:
        rows.fold = FillAllFoldInfo(scope, choice, stop);
        return Sorted(rows.fold, column, order);
    }
}

// The page's index in the stored sort settings (1 the contents list, 2 to 9 the summaries).
int SortSlot(TReportKind kind)
{
    return static_cast<int>(kind) + 1;
}

} // namespace

int CmdReport(const Args &argsIn, std::ostream &out, std::ostream &err)
{
    Args args = argsIn;
    for (std::string &a : args)
        if (a == "-o")
            a = "--output";
    ArgReader reader(args);
    const auto page = reader.Option("page");
    const auto folder = reader.Option("folder");
    const std::string basisText = reader.Option("basis").value_or("modified");
    const std::string foldersText = reader.Option("folders").value_or("all");
    const auto formatText = reader.Option("format");
    const auto output = reader.Option("output");
    const auto unit = reader.Option("unit");
    const auto separator = reader.Option("sep");
    const auto now = reader.Option("now");
    const auto sortText = reader.Option("sort");
    const auto orderText = reader.Option("order");
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path) {
        err << "kestrafold: report needs a folder to analyse or a saved analysis (.mxf)\n";
        return kExitUsage;
    }
    const auto kind = page ? ReportKindOfKeyword(QString::fromStdString(*page)) : std::nullopt;
    if (!kind) {
        err << "kestrafold: report needs --page Files, FileTypes, Attribute, Size, Date, Time, Owner, Sp or "
               "AllFileFold\n";
        return kExitUsage;
    }
    const auto format = formatText ? ReportFormatOfWord(QString::fromStdString(*formatText)) : std::nullopt;
    if (!format) {
        err << "kestrafold: report needs --format html, csv or xml\n";
        return kExitUsage;
    }
    if (!output || output->empty()) {
        err << "kestrafold: report needs -o FILE, the report to write\n";
        return kExitUsage;
    }
    const int basis = basisText == "created"    ? 0
                      : basisText == "modified" ? 1
                      : basisText == "accessed" ? 2
                                                : -1;
    const int choice = foldersText == "all"        ? 0
                       : foldersText == "empty"    ? 1
                       : foldersText == "nonempty" ? 2
                                                   : -1;
    if (basis < 0 || choice < 0) {
        err << "kestrafold: --basis takes created, modified or accessed; --folders takes all, empty or "
               "nonempty\n";
        return kExitUsage;
    }
    if (unit && !IsSizeUnit(*unit)) {
        err << "kestrafold: --unit must be one of B, KB, MB, GB, GEN (not \"" << *unit << "\")\n";
        return kExitUsage;
    }
    if (separator && separator->empty()) {
        err << "kestrafold: --sep needs a separator (\",\", \";\", \"Tab\" or any text)\n";
        return kExitUsage;
    }
    const int slot = SortSlot(*kind);
    const auto column =
        sortText ? WholeNumber(*sortText, 0, 99) : std::optional<int>(Options().iLVSort[slot]);
    const auto order =
        orderText ? WholeNumber(*orderText, 0, 1) : std::optional<int>(Options().iLVSortOrder[slot]);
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
    if (const int rc = OpenReportAnalysis(*path, folder, analysis, err); rc != kExitOk)
        return rc;
    const TSummaryScope &scope = analysis.scope;

    TReportContext context = TReportContext::FromOptions(Options());
    if (unit)
        context.sSizeType = QString::fromStdString(*unit);
    if (separator)
        context.sCSVSep = QString::fromStdString(*separator);
    context.now = DateTimeOfDay(settings.dNow);
    context.sPath = scope.Path();
    // The contents list of the selected folder: its rows and their total, against which the
    // summary percentages are taken.
    const TFileRows contents = ReadContentsRows(scope.List(), &context.iTotSize);

    // As the save dialog does: a name without an extension gets the format's.
    const QString fileName = ReportFileName(QFile::decodeName(QByteArray::fromStdString(*output)), *format);
    QString error;
    bool written = false;
    if (*kind == TReportKind::Files) {
        written = ExportFilesReport(*format, contents, context, fileName, &error);
    } else {
        PageRows pageRows;
        const TSummaryRows rows = FillPage(*kind, scope, basis, choice, settings, *column, *order,
                                           analysis.engine->Terminated, pageRows);
        written = ExportSummaryReport(*format, rows, context, fileName, &error);
    }
    if (!written) {
        err << "kestrafold: " << error.toStdString() << "\n";
        return kExitFailed;
    }
    out << "Report written to " << QFile::encodeName(fileName).toStdString() << "\n";
    return kExitOk;
}

} // namespace kf::cli
