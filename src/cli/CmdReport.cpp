/*
 * Writes one report page of an analysis to a file as HTML, CSV or XML. Every option is checked
 * first; only then is the analysis opened, which may run a scan. The report context starts from
 * the stored options and is then overridden by the command line. The Files page writes the
 * contents rows directly. Every other page fills its summary rows through PageRows, sorted by the
 * command line or by that page's stored sort.
 */
#include <QFile>

#include "cli/CliAnalysis.h"
#include "cli/CliSupport.h"
#include "cli/TDeferredSignals.h"
#include "cli/PageRows.h"
#include "common/TOptions.h"
#include "common/Timestamp.h"
#include "reports/ContentsRows.h"
#include "reports/ReportDispatch.h"

namespace kf::cli {

namespace {

// The page's index in the stored sort settings (1 the contents list, 2 to 9 the summaries).
int SortSlot(TReportKind kind)
{
    // Shifts the kind by one to reach its slot in Options().iLVSort and iLVSortOrder.
    return static_cast<int>(kind) + 1;
}

} // namespace

int CmdReport(const Args &argsIn, std::ostream &out, std::ostream &err)
{
    Args args = argsIn;
    // Every word equal to "-o" becomes "--output", so both spellings reach the same option.
    for (std::string &a : args)
        if (a == "-o")
            a = "--output";
    ArgReader reader(args);
    const auto page = reader.Option("page");
    const auto folder = reader.Option("folder");
    // The basis defaults to "modified" and the folders to "all"; ReadPageChoices turns both into
    // numbers.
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
    int basis = 0, choice = 0;
    if (!ReadPageChoices(basisText, foldersText, basis, choice, err))
        return kExitUsage;
    if (unit && !IsSizeUnit(*unit)) {
        err << "kestrafold: --unit must be one of B, KB, MB, GB, GEN (not \"" << *unit << "\")\n";
        return kExitUsage;
    }
    if (separator && separator->empty()) {
        err << "kestrafold: --sep needs a separator (\",\", \";\", \"Tab\" or any text)\n";
        return kExitUsage;
    }
    // Files with `--sort` or `--order` is refused, so the options are never silently ignored.
    if (*kind == TReportKind::Files && (sortText || orderText)) {
        // The contents list has no sort of its own here yet: rather refuse than ignore.
        err << "kestrafold: --sort and --order apply to the summary pages; the Files report lists the folder "
               "in its analysed order\n";
        return kExitUsage;
    }
    const int slot = SortSlot(*kind);
    int column = 0, order = 0;
    // The page's stored column and order are the defaults, so with no `--sort` or `--order` the
    // report follows the stored sort. The summary command passes -1 instead.
    if (!ReadSort(sortText, orderText, Options().iLVSort[slot], Options().iLVSortOrder[slot], column, order,
                  err))
        return kExitUsage;
    TStatsSettings settings = TStatsSettings::FromOptions();
    if (!ApplyNow(now, settings, err))
        return kExitUsage;

    CliAnalysis analysis;
    if (const int rc = OpenAnalysis(*path, folder, analysis, err); rc != kExitOk)
        return rc;
    const TSummaryScope &scope = analysis.scope;

    // The stored report settings are the base; only `--unit` and `--sep` replace fields of it.
    TReportContext context = TReportContext::FromOptions(Options());
    if (unit)
        context.sSizeType = QString::fromStdString(*unit);
    if (separator)
        context.sCSVSep = QString::fromStdString(*separator);
    // The report's time comes from settings.dNow, so a `--now` given to ApplyNow changes it too.
    context.now = DateTimeOfDay(settings.dNow);
    context.sPath = scope.Path();
    // The contents list of the selected folder: its rows and their total, against which the
    // summary percentages are taken.
    const TFileRows contents = ReadContentsRows(scope.List(), &context.iTotSize, &context.cParentTotal);

    // As the save dialog does: a name without an extension gets the format's.
    const QString fileName = ReportFileName(QFile::decodeName(QByteArray::fromStdString(*output)), *format);
    QString error;
    bool written = false;
    // Names the file in any message from TDeferredSignals.
    const std::string what = "the report \"" + QFile::encodeName(fileName).toStdString() + "\"";
    if (*kind == TReportKind::Files) {
        // The guard spans only the write, not the opening or the filling of rows.
        TDeferredSignals whole(what);
        written = ExportFilesReport(*format, contents, context, fileName, &error);
    } else {
        PageRows pageRows;
        // pageRows keeps the filled vectors as its members, and rows is used only while pageRows
        // is still in scope.
        const TSummaryRows rows =
            pageRows.Fill(*kind, scope, basis, choice, settings, column, order, analysis.engine->Terminated);
        TDeferredSignals whole(what);
        written = ExportSummaryReport(*format, rows, context, fileName, &error);
    }
    // The export functions fill `error` when they fail.
    if (!written) {
        err << "kestrafold: " << error.toStdString() << "\n";
        return kExitFailed;
    }
    out << "Report written to " << QFile::encodeName(fileName).toStdString() << "\n";
    return kExitOk;
}

} // namespace kf::cli
