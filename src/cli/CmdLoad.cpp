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
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    const TLoadResult result = engine.LoadFromFile(*path, message);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (result != TLoadResult::Loaded) {
        err << "kestrafold: " << (message.empty() ? "loading \"" + *path + "\" was stopped" : message)
            << "\n";
        return kExitFailed;
    }
    if (!message.empty())
        err << "kestrafold: " << message << "\n";
    if (engine.FoldList.empty()) {
        out << "No files and folders were found\n";
        return kExitOk;
    }
    PrintSummary(engine, options.unit, elapsed, options.top, out);
    return kExitOk;
}

} // namespace kf::cli
