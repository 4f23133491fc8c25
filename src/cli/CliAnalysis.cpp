/*
 * Turns the arguments the statistics commands share into an analysis and its settings.
 * OpenAnalysis loads a saved analysis when the path is a regular file, otherwise it scans the path
 * as a folder, and then PickFolderScope narrows the scope to --folder. ParseNow and ApplyNow read
 * --now as a day count, and the Read helpers map words and numbers to page choices and sort. Each
 * one returns an exit code, or false, after writing its own message to err.
 */
#include "cli/CliAnalysis.h"

#include <cstdio>
#include <sys/stat.h>

#include <QDateTime>

#include "cli/CliSupport.h"
#include "stats/SummaryBuckets.h"

namespace kf::cli {

int OpenAnalysis(const std::string &path, const std::optional<std::string> &folder, CliAnalysis &out,
                 std::ostream &err)
{
    struct stat st {};
    // Anything that is not a regular file, including a path stat cannot see, goes to the folder
    // check, and that check writes the error.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // A saved analysis.
        out.engine = std::make_unique<TKestrafold>();
        if (!LoadAnalysis(*out.engine, path, err))
            return kExitFailed;
        return PickFolderScope(folder, out, err);
    }
    std::string message;
    const std::string root = CheckedFolderPath(path, message);
    if (root.empty()) {
        err << "kestrafold: " << message << "\n";
        return kExitFailed;
    }
    out.engine = std::make_unique<TKestrafold>();
    out.engine->Analyze(root);
    return PickFolderScope(folder, out, err);
}

int PickFolderScope(const std::optional<std::string> &folder, CliAnalysis &out, std::ostream &err)
{
    out.scope = AnalysisScope(*out.engine);
    if (!folder)
        return kExitOk;
    const std::string root = out.scope.Path();
    std::string relative = *folder;
    // With root "/data/", the folder "/data/a" becomes "/data/a/" and then "a/". "/data" becomes
    // "/data/" and then empty, which means the root itself.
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
        return kExitOk; // the analysed folder itself
    TFoldInfo *found = FindFolder(*out.engine, relative);
    if (!found) {
        err << "kestrafold: --folder \"" << *folder << "\": no such folder in the analysis of " << root
            << "\n";
        return kExitFailed;
    }
    out.scope = FolderScope(*out.engine, found);
    return kExitOk;
}

std::optional<double> ParseNow(const std::string &text)
{
    QString t = QString::fromStdString(text).trimmed();
    // Index 10 follows "YYYY-MM-DD", so "2026-01-31 12:00" is read as "2026-01-31T12:00".
    if (t.size() > 10 && t[10] == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    // ISODate also accepts a bare date. Requiring 16 characters ("YYYY-MM-DDTHH:MM") demands a
    // time as well.
    if (!dt.isValid() || t.size() < 16)
        return std::nullopt;
    // Wall time as written: no zone conversion.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(dt.date()));
    // Whole days since 1899-12-30, plus the elapsed part of the day: 12:00 adds 43200000 /
    // 86400000 = 0.5.
    return days + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

bool ApplyNow(const std::optional<std::string> &now, TStatsSettings &settings, std::ostream &err)
{
    if (!now)
        return true;
    const auto day = ParseNow(*now);
    if (!day) {
        err << "kestrafold: --now takes a local date and time such as 2026-01-31T12:00 (not \"" << *now
            << "\")\n";
        return false;
    }
    settings.dNow = *day;
    return true;
}

bool ReadPageChoices(const std::string &basisText, const std::string &foldersText, int &basis, int &choice,
                     std::ostream &err)
{
    // -1 marks an unknown word, and the check below rejects it.
    basis = basisText == "created" ? 0 : basisText == "modified" ? 1 : basisText == "accessed" ? 2 : -1;
    choice = foldersText == "all" ? 0 : foldersText == "empty" ? 1 : foldersText == "nonempty" ? 2 : -1;
    if (basis >= 0 && choice >= 0)
        return true;
    err << "kestrafold: --basis takes created, modified or accessed; --folders takes all, empty or "
           "nonempty\n";
    return false;
}

bool ReadSort(const std::optional<std::string> &sortText, const std::optional<std::string> &orderText,
              int defaultColumn, int defaultOrder, int &column, int &order, std::ostream &err)
{
    // Only an option that is actually given is parsed; a text outside the range yields none and
    // fails.
    const auto c = sortText ? WholeNumber(*sortText, 0, 99) : std::optional<int>(defaultColumn);
    const auto o = orderText ? WholeNumber(*orderText, 0, 1) : std::optional<int>(defaultOrder);
    if (!c || !o) {
        err << "kestrafold: --sort takes a column number and --order 0 (ascending) or 1 (descending)\n";
        return false;
    }
    column = *c;
    order = *o;
    return true;
}

std::optional<int> WholeNumber(const std::string &text, int low, int high)
{
    try {
        size_t used = 0;
        // stoi throws on text that is not a number. used catches trailing text, e.g. in "12x" only
        // 2 of 3 characters are used.
        const int v = std::stoi(text, &used);
        if (used == text.size() && v >= low && v <= high)
            return v;
    } catch (...) {
        // not a number, or out of int's range
    }
    return std::nullopt;
}

std::string DayText(double day)
{
    const TDayParts p = SplitDay(day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return text;
}

} // namespace kf::cli
