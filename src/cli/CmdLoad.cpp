/*
 * Reads a saved analysis and prints its summary, taking the same summary options as a scan but
 * never saving.
 */
#include <chrono>

#include "cli/CliSupport.h"
#include "engine/TKestrafold.h"

namespace kf::cli {

int CmdLoad(const Args &args, std::ostream &out, std::ostream &err)
{
    ArgReader reader(args);
    SummaryOptions options(reader, false);
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path || path->empty()) {
        err << "kestrafold: load needs a saved analysis (.mxf) to read\n";
        return kExitUsage;
    }
    if (!options.Check(err))
        return kExitUsage;
    TKestrafold engine;
    // The options are applied to the engine before the load, so they are in place while it reads.
    options.Apply(engine);
    // The timer covers the file load, and that is reported as the analysis time.
    const auto start = std::chrono::steady_clock::now();
    if (!LoadAnalysis(engine, *path, err))
        return kExitFailed;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return FinishAnalysis(&engine, elapsed, options, std::nullopt, out, err);
}

} // namespace kf::cli
