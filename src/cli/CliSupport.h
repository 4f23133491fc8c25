#pragma once
// Pieces the commands share: argument reading and the analysis summary.

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <QString>

#include "cli/CliCommands.h"

namespace kf {
class TKestrafold;
}

namespace kf::cli {

// Reads `--name value` options and plain arguments in order. Errors are collected as text.
class ArgReader {
public:
    explicit ArgReader(const Args &args) : mArgs(args) {}
    // The next plain argument, or none.
    std::optional<std::string> Positional();
    // The value of `--name`, or none; an option without its value is an error.
    std::optional<std::string> Option(const std::string &name);
    bool Flag(const std::string &name);
    // A one-letter flag such as "-x", taken as it stands.
    bool ShortFlag(char letter);
    // After every known option was taken: anything left is an error.
    [[nodiscard]] bool Finish(std::ostream &err);
    std::string error;

private:
    Args mArgs;
    std::vector<bool> mUsed = std::vector<bool>(mArgs.size(), false);
};

// An absolute folder path ending with "/", or an empty text (and a message) when the path
// does not name a folder that can be opened.
[[nodiscard]] std::string CheckedFolderPath(const std::string &path, std::string &message);

[[nodiscard]] bool IsSizeUnit(const std::string &unit);

// A name or path as one field of a tab-separated output line: a backslash, TAB, LF, CR and the
// other control characters as C escapes (\\, \t, \n, \r, \xHH), so that every record stays on
// its line and every field between its tabs; all other bytes, UTF-8 or not, unchanged.
[[nodiscard]] std::string LineField(std::string_view bytes);

// The options of the commands that print the summary: --unit, --top and, where the command
// scans, --threads. The constructor takes them from the reader (before its Finish); Check then
// tells whether they hold what they must, printing a message when not.
class SummaryOptions {
public:
    SummaryOptions(ArgReader &reader, bool withThreads);
    [[nodiscard]] bool Check(std::ostream &err);

    QString unit;
    unsigned threads = 0; // 0: one per core
    int top = 10;
    // --count-links: every path of a hard-linked file counts (HardLinksOnce off);
    // -x / --one-file-system: mount points of other file systems are not entered.
    bool countLinks = false;
    bool oneFileSystem = false;
    // Gives the engine the choices above over what it took from the settings.
    void Apply(TKestrafold &engine) const;

private:
    bool mWithThreads;
    std::string mUnit, mThreads, mTop;
};

// What `scan` and `custom-scan` check before they start: the folder to analyse (see
// CheckedFolderPath) and the --save target, when given (see SaveTargetUsable). The folder, or
// an empty text after a message.
[[nodiscard]] std::string CheckedScanTargets(const std::string &path, const std::optional<std::string> &save,
                                             std::ostream &err);

// Reads the saved analysis `file` (or an ncdu export) into `engine`. False, after a message naming the file
// and the cause, when it could not be read; a note about values read as 0 is printed too.
[[nodiscard]] bool LoadAnalysis(TKestrafold &engine, const std::string &file, std::ostream &err);

// Whether --save FILE can be written at all (a file name, of a new file or a regular one that
// may be replaced (TReplaceFile), in a folder that exists and may be written), asked before a
// scan so that a long scan does not end in a failed save.
// False, with `message`, when it cannot.
[[nodiscard]] bool SaveTargetUsable(const std::string &file, std::string &message);

// The end of the commands that print the summary: the summary of `engine`, or the text that
// nothing was found (no engine, or an empty analysis), then the save --save asked for (`save`).
// The exit code: a save that cannot be done fails, also when there is nothing to save.
[[nodiscard]] int FinishAnalysis(const TKestrafold *engine, std::chrono::duration<double> elapsed,
                                 const SummaryOptions &options, const std::optional<std::string> &save,
                                 std::ostream &out, std::ostream &err);

// The summary `scan` and `load` print.
void PrintSummary(const TKestrafold &engine, const QString &unit, std::chrono::duration<double> elapsed,
                  int top, std::ostream &out);

} // namespace kf::cli
