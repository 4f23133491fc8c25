#include <chrono>

#include "cli/CliSupport.h"
#include "engine/TKestrafold.h"

namespace kf::cli {

int CmdLoad(const Args &args, std::ostream &out, std::ostream &err)
{
    ArgReader reader(args);
    const std::string unit = reader.Option("unit").value_or("GEN");
    const std::string top = reader.Option("top").value_or("10");
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path || path->empty()) {
        err << "kestrafold: load needs a saved analysis (.mxf) to read\n";
        return kExitUsage;
    }
    if (!IsSizeUnit(unit)) {
        err << "kestrafold: --unit must be one of B, KB, MB, GB, GEN (not \"" << unit << "\")\n";
        return kExitUsage;
    }
    int topCount = -1;
    try {
        size_t used = 0;
        topCount = std::stoi(top, &used);
        if (used != top.size())
            topCount = -1;
    } catch (...) {
    }
    if (topCount < 0) {
        err << "kestrafold: --top takes a whole number\n";
        return kExitUsage;
    }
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
    PrintSummary(engine, QString::fromStdString(unit), elapsed, topCount, out);
    return kExitOk;
}

} // namespace kf::cli
