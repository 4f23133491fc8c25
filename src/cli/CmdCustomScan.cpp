// `kestrafold custom-scan PATH [--masks "*.LOG *.TXT"] [--size OP N UNIT] [--date TYPE FROM TO]
//  [--attr R,H,S,A,C,O,T] [--unit U] [--threads N] [--top N] [--save FILE.mxf]`

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include <QDate>

#include "cli/CliSupport.h"
#include "cli/TStopOnInterrupt.h"
#include "common/CustPathList.h"
#include "common/MaskMatch.h"
#include "common/TOptions.h"
#include "common/Timestamp.h"
#include "engine/TKestrafold.h"

namespace kf::cli {

namespace {

// Takes `--name` and the `count` words after it out of args; none when absent. A missing word
// is an error.
std::optional<Args> TakeWords(Args &args, const std::string &name, size_t count, std::string &error)
{
    // Only the first exact `--size` or `--date` is taken out, so a second copy stays in args for
    // the reader below. The words after the flag are not checked, so `--size > --date x` takes
    // `--date` as the number.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--" + name)
            continue;
        // Fewer than `count` words follow the flag. For example, {"--size", ">", "10"} with count
        // 3 gives i = 0 and 0 + 3 >= 3, so this is an error. The flag and the words that did
        // follow are dropped.
        if (i + count >= args.size()) {
            error = "--" + name + " needs " + std::to_string(count) + " values";
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            return std::nullopt;
        }
        // The values are copied out before the erase below moves the later words down.
        Args words(args.begin() + static_cast<std::ptrdiff_t>(i + 1),
                   args.begin() + static_cast<std::ptrdiff_t>(i + 1 + count));
        // The flag and its values leave args so that ArgReader never sees them as options or as
        // the folder.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i + 1 + count));
        return words;
    }
    return std::nullopt;
}

// `w` holds exactly the three words TakeWords took. The engine fields are written only after all
// three words pass, so a failed read leaves the all-files default set by the caller.
bool ReadSize(const Args &w, TKestrafold &e, std::string &error)
{
    static const char *const ops[] = {"=", ">", "<", ">=", "<="};
    if (std::find(std::begin(ops), std::end(ops), w[0]) == std::end(ops)) {
        error = "--size: the comparison must be one of =, >, <, >=, <= (not \"" + w[0] + "\")";
        return false;
    }
    // The 15-digit limit keeps `stoull` from throwing. It also keeps the value exact as a double:
    // 999999999999999 is below 2^53. Leading zeros pass, but "0" and "000" fail the test below.
    bool digits = !w[1].empty() && w[1].size() <= 15 &&
                  std::all_of(w[1].begin(), w[1].end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoull(w[1]) < 1) {
        error = "--size: the size must be a whole number greater than zero (not \"" + w[1] + "\")";
        return false;
    }
    // The unit is matched case-sensitively, so "kb" or "Mb" is refused.
    if (w[2] != "KB" && w[2] != "MB" && w[2] != "GB") {
        error = "--size: the unit must be one of KB, MB, GB (not \"" + w[2] + "\")";
        return false;
    }
    e.bFAllFiles = false;
    e.sFileGLE = QString::fromStdString(w[0]);
    e.iFileSize = static_cast<double>(std::stoull(w[1]));
    e.sFileUnit = QString::fromStdString(w[2]);
    return true;
}

// Checks the type word, then both days, then their order. The engine is set only when all of them
// pass.
bool ReadDate(const Args &w, TKestrafold &e, std::string &error)
{
    if (w[0] != "LM" && w[0] != "LA" && w[0] != "LC") {
        error =
            "--date: the date type must be LM (last modified), LA (last accessed) or LC (created), not \"" +
            w[0] + "\"";
        return false;
    }
    QDate days[2];
    for (int i = 0; i < 2; ++i) {
        // The "yyyy-MM-dd" form is strict: a one-digit month or day, or an impossible day, gives
        // an invalid QDate.
        days[i] = QDate::fromString(QString::fromStdString(w[1 + i]), QStringLiteral("yyyy-MM-dd"));
        if (!days[i].isValid()) {
            error = "--date: \"" + w[1 + i] + "\" is not a date of the form YYYY-MM-DD";
            return false;
        }
    }
    // Equal days pass, which gives a range of a single day.
    if (days[0] > days[1]) {
        error = "--date: the first day " + w[1] + " is after the last day " + w[2];
        return false;
    }
    e.bDAllFiles = false;
    e.sDateType = QString::fromStdString(w[0]);
    // Both ends are stored as the start of their day, through DayOfDateTime.
    e.dFromDate = DayOfDateTime(QDateTime(days[0], QTime(0, 0)));
    e.dToDate = DayOfDateTime(QDateTime(days[1], QTime(0, 0)));
    return true;
}

// Reads comma-separated letters, trimmed and case-insensitive. An empty text, an empty piece as in
// "R,,H", or a trailing comma gives an empty letter, which is an error. A repeated letter only
// sets its flag again.
bool ReadAttributes(const std::string &text, TKestrafold &e, std::string &error)
{
    e.bAAllFiles = false;
    bool any = false;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string letter =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string up = QString::fromStdString(letter).trimmed().toUpper().toStdString();
        // Maps the letter to the engine flag it turns on. Any other text gives null.
        bool *flag = up == "R"   ? &e.bAReadOnly
                     : up == "H" ? &e.bAHidden
                     : up == "S" ? &e.bASystem
                     : up == "A" ? &e.bAArchive
                     : up == "C" ? &e.bACompressed
                     : up == "O" ? &e.bAOffline
                     : up == "T" ? &e.bATemporary
                                 : nullptr;
        if (!flag) {
            error =
                "--attr: \"" + letter +
                "\" is not an attribute letter (R read-only, H hidden, S system, A archive, C compressed, "
                "O offline, T temporary; separated by commas)";
            return false;
        }
        *flag = any = true;
        // The last piece has no comma after it, so the loop ends after that piece is set.
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return any;
}

} // namespace

// `--size` and `--date` take three words each, so they are taken out of the args before ArgReader
// reads the rest. Everything is checked before the busy flag is claimed; the flag is then cleared
// before the summary is printed.
int CmdCustomScan(const Args &argsIn, std::ostream &out, std::ostream &err)
{
    TKestrafold engine;
    // All three criteria start as "all files". Each successful Read* clears only its own flag.
    engine.bFAllFiles = engine.bDAllFiles = engine.bAAllFiles = true;
    Args args = argsIn;
    std::string error;
    const auto sizeWords = TakeWords(args, "size", 3, error);
    if (error.empty() && sizeWords)
        ReadSize(*sizeWords, engine, error);
    // The date is read only when the size raised no error, so the first problem found is the one
    // reported.
    const auto dateWords = error.empty() ? TakeWords(args, "date", 3, error) : std::nullopt;
    if (error.empty() && dateWords)
        ReadDate(*dateWords, engine, error);
    if (!error.empty()) {
        err << "kestrafold: " << error << "\n";
        return kExitUsage;
    }

    ArgReader reader(args);
    // With no `--masks` given, every file matches "*.*".
    const std::string masks = reader.Option("masks").value_or("*.*");
    const auto attr = reader.Option("attr");
    SummaryOptions options(reader, true);
    const auto save = reader.Option("save");
    const auto path = reader.Positional();
    // Finish runs after every option and the positional have been read, so it judges only what is
    // left over.
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path) {
        err << "kestrafold: custom-scan needs a folder to search\n";
        return kExitUsage;
    }
    // Masks are checked here, where they are typed, so that none can trouble the scan.
    engine.sCriteria = QString::fromStdString(masks);
    QStringList list;
    TKestrafold::SplitStr(engine.sCriteria, list, QStringLiteral(" "));
    // Empty pieces from the split are removed. A `--masks` that is blank or only separators ends
    // up as an empty list and is refused below.
    list.removeAll(QString());
    if (list.isEmpty()) {
        err << "kestrafold: --masks is blank: give at least one file mask, such as \"*.LOG *.TXT\"\n";
        return kExitUsage;
    }
    // The first mask that MaskError rejects stops the command with that message.
    for (const QString &mask : list) {
        const QString why = MaskError(mask);
        if (!why.isEmpty()) {
            err << "kestrafold: --masks: " << why.toStdString() << "\n";
            return kExitUsage;
        }
    }
    // The attributes are read after the masks. Their error text falls back to a default message
    // when ReadAttributes left none.
    if (attr && !ReadAttributes(*attr, engine, error)) {
        err << "kestrafold: " << (error.empty() ? "--attr needs at least one attribute letter" : error)
            << "\n";
        return kExitUsage;
    }
    if (!options.Check(err))
        return kExitUsage;
    // An empty result means CheckedScanTargets has already reported the problem. The exit is a
    // failure rather than a usage error.
    const std::string folder = CheckedScanTargets(*path, save, err);
    if (folder.empty())
        return kExitFailed;
    // One scan, custom scan or load at a time.
    bool idle = false;
    // Sets bScanning to true only if it was false, all in one step. Every path from here on clears
    // it again at the line after the scan.
    if (!Options().bScanning.compare_exchange_strong(idle, true)) {
        err << "kestrafold: another analysis is running\n";
        return kExitFailed;
    }
    // This is only a warning: the scan still runs with C, O and T.
    if (save && !engine.bAAllFiles && (engine.bACompressed || engine.bAOffline || engine.bATemporary))
        err << "kestrafold: note: the saved file keeps the attributes R, H, S and A only; an update of it "
               "searches without C, O and T\n";
    AddCustPath(CustPaths(), QString::fromStdString(folder));
    engine.iThreads = options.threads;
    options.Apply(engine);
    // Timing starts after all the checks, so elapsed covers the scan alone.
    const auto start = std::chrono::steady_clock::now();
    {
        // The braces give the guard engine.Terminated only for the length of CustAnalyze, ending
        // it before the timing and the summary.
        TStopOnInterrupt stop(engine.Terminated);
        engine.CustAnalyze(folder);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Options().bScanning = false;
    // The busy flag was cleared just before this, so FinishAnalysis (and any save it makes) runs
    // outside the claimed scan.
    return FinishAnalysis(&engine, elapsed, options, save, out, err);
}

} // namespace kf::cli
