#pragma once
// What the statistics commands share: the analysis of PATH or FILE.mxf, the scope of --folder,
// --now.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "engine/TKestrafold.h"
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

// "YYYY-MM-DD HH:MM:SS" of a day count.
[[nodiscard]] std::string DayText(double day);

} // namespace kf::cli
