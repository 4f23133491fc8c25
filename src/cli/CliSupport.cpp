/*
 * Gives the commands their shared pieces. ArgReader marks each argument as used as options, flags
 * and positionals take it, and Finish rejects whatever is left. Path and save-target checks run
 * before a scan, SummaryOptions reads and validates the summary options, and FinishAnalysis prints
 * the summary through PrintSummary and then saves. Options and flags must be taken before
 * Positional, because Positional skips each unused "--word" together with the next argument and
 * would return an untaken "-x" as a plain argument.
 */
#include "cli/CliSupport.h"
#include "cli/TDeferredSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iomanip>
#include <sys/stat.h>
#include <unistd.h>

#include "common/SizeText.h"
#include "app/TCmdAnalyze.h"
#include "common/TextHelpers.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "engine/TNcduFile.h"
#include "platform/TReplaceFile.h"

namespace kf::cli {

std::optional<std::string> ArgReader::Positional()
{
    for (size_t i = 0; i < mArgs.size(); ++i) {
        if (mUsed[i])
            continue;
        // "--" alone (two characters) is not skipped and counts as a plain argument.
        if (mArgs[i].size() > 2 && mArgs[i].compare(0, 2, "--") == 0) {
            // For "--top 5 /data" with --top untaken, the loop jumps from 0 to 2 and returns
            // "/data". Once --top has been taken, both of its slots are skipped as used.
            ++i; // skip its value when it has one; options are taken before positionals
            continue;
        }
        mUsed[i] = true;
        return mArgs[i];
    }
    return std::nullopt;
}

std::optional<std::string> ArgReader::Option(const std::string &name)
{
    for (size_t i = 0; i < mArgs.size(); ++i) {
        // Only unused occurrences match, so a repeated option is left over after one call and
        // Finish reports it.
        if (mUsed[i] || mArgs[i] != "--" + name)
            continue;
        mUsed[i] = true;
        // An option given last with no value is marked as used, and its error waits for Finish.
        if (i + 1 >= mArgs.size()) {
            error = "--" + name + " needs a value";
            return std::nullopt;
        }
        mUsed[i + 1] = true;
        return mArgs[i + 1];
    }
    return std::nullopt;
}

bool ArgReader::Flag(const std::string &name)
{
    for (size_t i = 0; i < mArgs.size(); ++i) {
        if (!mUsed[i] && mArgs[i] == "--" + name) {
            mUsed[i] = true;
            return true;
        }
    }
    return false;
}

bool ArgReader::ShortFlag(char letter)
{
    const std::string flag{'-', letter};
    for (size_t i = 0; i < mArgs.size(); ++i) {
        if (!mUsed[i] && mArgs[i] == flag) {
            mUsed[i] = true;
            return true;
        }
    }
    return false;
}

bool ArgReader::Finish(std::ostream &err)
{
    // The first recorded error wins. Leftovers are reported only without an earlier error, and
    // only the first leftover is named.
    if (error.empty()) {
        for (size_t i = 0; i < mArgs.size(); ++i) {
            if (!mUsed[i]) {
                error = "unexpected argument \"" + mArgs[i] + "\"";
                break;
            }
        }
    }
    if (!error.empty())
        err << "kestrafold: " << error << "\n";
    return error.empty();
}

std::string CheckedFolderPath(const std::string &path, std::string &message)
{
    if (path.empty()) {
        message = "no folder given";
        return {};
    }
    std::filesystem::path p(path);
    std::error_code ec;
    // A relative path is made absolute against the current folder. lexically_normal then folds "."
    // and ".." without resolving links, e.g. "a/../b" in /home becomes "/home/b".
    if (!p.is_absolute())
        p = std::filesystem::current_path(ec) / p;
    std::string abs = p.lexically_normal().string();
    struct stat st {};
    if (stat(abs.c_str(), &st) != 0) {
        message = "cannot analyse \"" + path + "\": " + std::strerror(errno);
        return {};
    }
    if (!S_ISDIR(st.st_mode)) {
        message = "cannot analyse \"" + path + "\": not a folder";
        return {};
    }
    // stat alone does not show that the folder may be opened. Opening it checks that, and the
    // descriptor is closed at once.
    const int fd = open(abs.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        message = "cannot analyse \"" + path + "\": " + std::strerror(errno);
        return {};
    }
    close(fd);
    return WithTrailingSlash(abs);
}

bool IsSizeUnit(const std::string &unit)
{
    return unit == "B" || unit == "KB" || unit == "MB" || unit == "GB" || unit == "GEN";
}

std::string LineField(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // Other control bytes and DEL become two lowercase hex digits, e.g. 0x1b becomes
            // "\x1b". Bytes from 0x80 up are unsigned here and pass through unchanged.
            if (c < 0x20 || c == 0x7f) {
                static const char kHex[] = "0123456789abcdef";
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    return out;
}

namespace {
// Digits only (no sign, no blanks, nothing after them), at most nine of them; else none.
std::optional<int> WholeNumber(const std::string &text)
{
    // Nine digits stay below 2147483647, so the stoi below cannot throw.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(text);
}
} // namespace

// Defaults are GEN, 0 threads and top 10. Without threads, --threads is never taken, so a given
// --threads is left for Finish to reject.
SummaryOptions::SummaryOptions(ArgReader &reader, bool withThreads)
    : mWithThreads(withThreads), mUnit(reader.Option("unit").value_or("GEN")),
      mThreads(withThreads ? reader.Option("threads").value_or("0") : "0"),
      mTop(reader.Option("top").value_or("10"))
{
    countLinks = reader.Flag("count-links");
    oneFileSystem = reader.Flag("one-file-system") || reader.ShortFlag('x');
}

void SummaryOptions::Apply(TKestrafold &engine) const
{
    // Both settings change the engine only when given; otherwise the engine keeps what it took
    // from the settings.
    if (countLinks)
        engine.bHardLinksOnce = false;
    if (oneFileSystem)
        engine.bOneFileSystem = true;
}

bool SummaryOptions::Check(std::ostream &err)
{
    if (!IsSizeUnit(mUnit)) {
        err << "kestrafold: --unit must be one of B, KB, MB, GB, GEN (not \"" << mUnit << "\")\n";
        return false;
    }
    const auto threadCount = WholeNumber(mThreads);
    const auto topCount = WholeNumber(mTop);
    // Threads must lie in 0 to 256. Top can be any nine-digit whole number, and 0 leaves out the
    // extension table.
    if (!threadCount || *threadCount > 256 || !topCount) {
        err << (mWithThreads ? "kestrafold: --threads and --top take a whole number (threads 0 to 256; 0 = "
                               "one per core)\n"
                             : "kestrafold: --top takes a whole number\n");
        return false;
    }
    // The public fields are set only once every check has passed.
    unit = QString::fromStdString(mUnit);
    threads = static_cast<unsigned>(*threadCount);
    top = *topCount;
    return true;
}

bool LoadAnalysis(TKestrafold &engine, const std::string &file, std::ostream &err)
{
    std::string message;
    // An ncdu export goes through the ncdu reader; anything else goes through the engine's own
    // format.
    const TLoadResult result = LooksLikeNcduExport(file) ? LoadNcduExport(engine, file, message)
                                                         : engine.LoadFromFile(file, message);
    if (result != TLoadResult::Loaded) {
        // A failure without a message is reported as a stopped load.
        err << "kestrafold: " << (message.empty() ? "loading \"" + file + "\" was stopped" : message) << "\n";
        return false;
    }
    // A message after a successful load is a note, and the load still counts as done.
    if (!message.empty())
        err << "kestrafold: " << message << "\n";
    return true;
}

bool SaveTargetUsable(const std::string &file, std::string &message)
{
    auto fail = [&](const std::string &cause) {
        message = "cannot save \"" + file + "\": " + cause;
        return false;
    };
    // A trailing slash names a folder, not a file.
    if (file.empty() || file.back() == '/')
        return fail("no file name given");
    if (const std::string refusal = ReplaceRefusal(file); !refusal.empty())
        return fail(refusal);
    struct stat st {};
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    // A bare file name has no parent, so the current folder "." is checked instead.
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (stat(folder.c_str(), &st) != 0)
        return fail("cannot write in the folder \"" + folder + "\": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return fail("\"" + folder + "\" is not a folder");
    // Creating a file in a folder needs both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return fail("cannot write in the folder \"" + folder + "\": " + std::strerror(errno));
    return true;
}

std::string CheckedScanTargets(const std::string &path, const std::optional<std::string> &save,
                               std::ostream &err)
{
    std::string message;
    std::string folder = CheckedFolderPath(path, message);
    // The save target is checked only for a usable folder. A failed check clears the folder, so
    // exactly one message, from whichever check failed, is printed.
    if (!folder.empty() && save && !SaveTargetUsable(*save, message))
        folder.clear();
    if (folder.empty())
        err << "kestrafold: " << message << "\n";
    return folder;
}

int FinishAnalysis(const TKestrafold *engine, std::chrono::duration<double> elapsed,
                   const SummaryOptions &options, const std::optional<std::string> &save, std::ostream &out,
                   std::ostream &err)
{
    // With nothing found, a plain run still succeeds, but a requested --save fails because there
    // is nothing to write.
    if (!engine || engine->FoldList.empty()) {
        out << kNothingFoundText.toStdString() << "\n";
        if (save) {
            err << "kestrafold: nothing to save in \"" << *save << "\"\n";
            return kExitFailed;
        }
        return kExitOk;
    }
    PrintSummary(*engine, options.unit, elapsed, options.top, out);
    if (!save)
        return kExitOk;
    std::string error;
    // The save is timed on its own and is not part of the elapsed time the summary printed.
    const auto start = std::chrono::steady_clock::now();
    bool saved = false;
    {
        // The save runs while this TDeferredSignals exists, and the block ends its lifetime right
        // after SaveToFile.
        TDeferredSignals whole("the save of \"" + *save + "\"");
        saved = engine->SaveToFile(*save, error);
    }
    if (!saved) {
        err << "kestrafold: " << error << "\n";
        return kExitFailed;
    }
    const std::chrono::duration<double> saveTime = std::chrono::steady_clock::now() - start;
    out << "Saved to:           " << *save << " (" << std::fixed << std::setprecision(3) << saveTime.count()
        << " s)\n";
    return kExitOk;
}

void PrintSummary(const TKestrafold &engine, const QString &unit, std::chrono::duration<double> elapsed,
                  int top, std::ostream &out)
{
    const TFolderInfo totals = ReadSize(engine.FoldList);
    const TReadCounts counts = engine.ReadCounts(totals);
    auto size = [&](double v) {
        return SizeText(unit, QStringLiteral("##########0"), QStringLiteral("2"), v).toStdString();
    };
    out << "Analysed path:      " << engine.sDrive << (counts.stopped ? " (partial)" : "") << "\n"
        << "Files:              " << totals.cFiles << "\n"
        << "Folders:            " << totals.cFolders << "\n"
        << "Size:               " << size(totals.cFoldSize) << "\n"
        << "Size on disk:       " << size(totals.cASize) << "\n"
        << "Cluster size:       " << engine.iClustSize << " bytes\n"
        << "Unreadable folders: " << counts.unreadable << "\n";
    if (counts.stopped)
        out << "Not read (stopped): " << counts.stopped << " folder(s); the analysis is partial\n";
    if (counts.notEntered)
        out << "Not entered:        " << counts.notEntered << " folder(s) on virtual file systems\n";
    if (counts.otherFs)
        out << "Other file systems: " << counts.otherFs << " mount point(s) listed, not entered\n";
    if (totals.cLinkDups)
        out << "Hard links:         " << totals.cLinkDups << " path(s) of files counted at another path ("
            << size(totals.cLinkASize) << " on disk not counted again)\n";
    // Beside the file system's own figure, what the analysis leaves out, so that the two can
    // be reconciled.
    if (engine.bMountRoot && engine.cFsUsed > 0) {
        out << "File system used:   " << size(engine.cFsUsed) << " (" << engine.sFsType
            << ", mounted at the analysed folder)\n"
            << "Not in the analysis: " << size(engine.cFsUsed - totals.cASize)
            << ": folders' own blocks and the file system's own data";
        // More mounts than those listed or not entered means some file systems below the root were
        // entered, and their content is counted in the totals.
        if (engine.MountCount() > counts.otherFs + counts.notEntered)
            out << "; the analysis also holds what other file systems mounted below it hold";
        if (counts.unreadable)
            out << "; " << counts.unreadable << " unreadable folder(s)";
        if (counts.stopped)
            out << "; folders the stop left unread";
        out << "\n";
    }
    out << "Elapsed:            " << std::fixed << std::setprecision(3) << elapsed.count() << " s\n";
    std::vector<const TExtInfo *> rows;
    for (const auto &r : engine.ExtList)
        rows.push_back(r.get());
    // Largest size first; extensions of equal size keep their order in ExtList.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TExtInfo *a, const TExtInfo *b) { return a->Size > b->Size; });
    if (rows.empty() || top <= 0)
        return;
    out << "Top extensions by size:\n";
    for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(top); ++i) {
        const TExtInfo &r = *rows[i];
        const std::string ext = r.Ext.empty() ? "(none)" : DisplayName(r.Ext).toStdString();
        // The extension is padded to 12 characters and not cut, the type is cut to 34, and the
        // file count and size are right-aligned in widths 10 and 14.
        out << "  " << std::left << std::setw(12) << ext << " " << std::setw(34)
            << r.sType().left(34).toStdString() << std::right << std::setw(10) << r.Files << " files  "
            << std::setw(14) << size(r.Size) << "\n";
    }
}

} // namespace kf::cli
