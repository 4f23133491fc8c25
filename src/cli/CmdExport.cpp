/*
 * Exports an analysis as an ncdu file. The analysis is either a fresh scan of a folder or a saved
 * analysis that OpenAnalysis reads. The format and the output file are checked before the analysis
 * is opened, so a usage error costs no scan.
 */
#include "cli/CliAnalysis.h"
#include "cli/CliSupport.h"
#include "engine/TNcduFile.h"

namespace kf::cli {

int CmdExport(const Args &argsIn, std::ostream &out, std::ostream &err)
{
    Args args = argsIn;
    // Every word equal to "-o" becomes "--output" before the reader runs, so both spellings reach
    // the same option.
    for (std::string &a : args)
        if (a == "-o")
            a = "--output";
    ArgReader reader(args);
    const auto format = reader.Option("format");
    const auto target = reader.Option("output");
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path) {
        err << "kestrafold: export needs a folder to analyse or a saved analysis\n";
        return kExitUsage;
    }
    // "ncdu" is the only format accepted, and it is matched case-sensitively.
    if (!format || *format != "ncdu") {
        err << "kestrafold: export needs --format ncdu\n";
        return kExitUsage;
    }
    if (!target || target->empty()) {
        err << "kestrafold: export needs -o FILE\n";
        return kExitUsage;
    }
    CliAnalysis analysis;
    // The code from OpenAnalysis is passed back unchanged.
    if (const int code = OpenAnalysis(*path, std::nullopt, analysis, err); code != kExitOk)
        return code;
    std::string error;
    // SaveNcduExport fills `error` when it fails, and that text is printed as it stands.
    if (!SaveNcduExport(*analysis.engine, *target, error)) {
        err << "kestrafold: " << error << "\n";
        return kExitFailed;
    }
    out << "Exported to:        " << *target << "\n";
    return kExitOk;
}

} // namespace kf::cli
