// `kestrafold update FILE.mxf [--unit U] [--threads N] [--top N]`: brings a saved analysis up
// to date against the disk and writes it back.

#include <chrono>

#include "cli/CliSupport.h"
#include "cli/TDeferredSignals.h"
#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "engine/TNcduFile.h"

namespace kf::cli {

int CmdUpdate(const Args &args, std::ostream &out, std::ostream &err)
{
    ArgReader reader(args);
    SummaryOptions options(reader, true);
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path || path->empty()) {
        err << "kestrafold: update needs a saved analysis (.mxf) to bring up to date\n";
        return kExitUsage;
    }
    if (!options.Check(err))
        return kExitUsage;
    // The update is written back to the file: only our own saved analysis may be replaced.
    if (LooksLikeNcduExport(*path)) {
        err << "kestrafold: \"" << *path << "\" is an ncdu export; scan the folder again instead\n";
        return kExitFailed;
    }
    TKestrafold engine;
    engine.iThreads = options.threads;
    options.Apply(engine);
    const auto start = std::chrono::steady_clock::now();
    if (!LoadAnalysis(engine, *path, err))
        return kExitFailed;
    // A folder that cannot be read now (an unmounted disk, say) would empty the analysis: the
    // saved file is worth more than that.
    std::string why;
    if (CheckedFolderPath(engine.sDrive, why).empty()) {
        err << "kestrafold: \"" << *path << "\" was not updated: " << why << "\n";
        return kExitFailed;
    }
    engine.Terminated = false;
    Options().bRescanning = true;
    engine.Update();
    Options().bRescanning = false;
    std::string error;
    bool saved = false;
    {
        TDeferredSignals whole("the save of \"" + *path + "\"");
        saved = engine.SaveToFile(*path, error);
    }
    if (!saved) {
        err << "kestrafold: " << error << "\n";
        return kExitFailed;
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    (void)FinishAnalysis(&engine, elapsed, options, std::nullopt, out, err); // nothing to save: always ok
    out << "Updated:            " << *path << "\n";
    return kExitOk;
}

} // namespace kf::cli
