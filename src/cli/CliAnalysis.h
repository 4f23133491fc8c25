#pragma once
// What the statistics commands share: the analysis of PATH or FILE.mxf, the scope of --folder,
// --now.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/TKestrafold.h"
#include "stats/TStatsSettings.h"
#include "stats/TSummaryScope.h"

namespace kf::cli {

struct CliAnalysis {
    std::unique_ptr<TKestrafold> engine;
    TSummaryScope scope;
};

// Loads the saved analysis `path` when it is a file, else analyses the folder `path`, and picks
// the scope: the whole analysis, or the folder `folder` names (relative to the analysed folder,
// or an absolute path inside it). Prints a message and returns a non-zero exit code when the
// path cannot be loaded or analysed, or the folder is not in it.
[[nodiscard]] int OpenAnalysis(const std::string &path, const std::optional<std::string> &folder,
                               CliAnalysis &out, std::ostream &err);

// Sets out.scope for the analysis in out.engine: the root, or the folder `folder` names (as
// above). Prints a message and returns a non-zero exit code when the folder is not in it.
[[nodiscard]] int PickFolderScope(const std::optional<std::string> &folder, CliAnalysis &out,
                                  std::ostream &err);

// "YYYY-MM-DDTHH:MM[:SS]" (or with a blank for the T) as a local day count; none when malformed.
[[nodiscard]] std::optional<double> ParseNow(const std::string &text);

// Sets settings.dNow from --now when it was given. Prints a message and returns false when the
// text is not a date and time.
[[nodiscard]] bool ApplyNow(const std::optional<std::string> &now, TStatsSettings &settings,
                            std::ostream &err);

// The pages' choices: --basis created|modified|accessed (0, 1, 2) and --folders
// all|empty|nonempty (0, 1, 2). Prints a message and returns false on another word.
[[nodiscard]] bool ReadPageChoices(const std::string &basisText, const std::string &foldersText, int &basis,
                                   int &choice, std::ostream &err);

// The sort of a page: --sort COLUMN (0 to 99) and --order 0|1 (ascending, descending), each
// taking its default when not given. Prints a message and returns false on another text.
[[nodiscard]] bool ReadSort(const std::optional<std::string> &sortText,
                            const std::optional<std::string> &orderText, int defaultColumn, int defaultOrder,
                            int &column, int &order, std::ostream &err);

// A decimal integer in [low, high] that is the whole text; none otherwise.
[[nodiscard]] std::optional<int> WholeNumber(const std::string &text, int low, int high);

// "YYYY-MM-DD HH:MM:SS" of a day count.
[[nodiscard]] std::string DayText(double day);

} // namespace kf::cli
