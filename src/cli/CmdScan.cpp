/*
 * Scans a folder through TCmdAnalyze and prints its summary, saving the analysis when `--save` is
 * given. TCmdAnalyze is built after the checks and reports whether another analysis is busy. The
 * summary gets the engine only when the outcome is Added, and null otherwise.
 */
#include <chrono>
#include <memory>

#include "cli/CliSupport.h"
#include "app/TCmdAnalyze.h"
#include "cli/TStopOnInterrupt.h"
#include "engine/TKestrafold.h"

namespace kf::cli {

int CmdScan(const Args &args, std::ostream &out, std::ostream &err)
{
    ArgReader reader(args);
    SummaryOptions options(reader, true);
    const auto save = reader.Option("save");
    const auto path = reader.Positional();
    if (!reader.Finish(err))
        return kExitUsage;
    if (!path) {
        err << "kestrafold: scan needs a folder to analyse\n";
        return kExitUsage;
    }
    if (!options.Check(err))
        return kExitUsage;
    const std::string folder = CheckedScanTargets(*path, save, err);
    if (folder.empty())
        return kExitFailed;
    // Unlike custom-scan, the timer starts before TCmdAnalyze is built, so that construction
    // counts toward the elapsed time.
    const auto start = std::chrono::steady_clock::now();
    TCmdAnalyze run(folder, Options());
    if (run.Busy()) {
        err << "kestrafold: another analysis is running\n";
        return kExitFailed;
    }
    // The thread count and options go to the engine after the busy check and before Run.
    run.Engine()->iThreads = options.threads;
    options.Apply(*run.Engine());
    {
        // The guard holds Terminated only while Run is going; Finish and the summary run after it
        // has ended.
        TStopOnInterrupt stop(run.Engine()->Terminated);
        run.Run();
    }
    std::unique_ptr<TKestrafold> engine;
    // For any outcome other than Added, `engine` stays null, and FinishAnalysis receives null.
    if (run.Finish() == TCmdAnalyze::TOutcome::Added)
        engine = run.TakeEngine();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return FinishAnalysis(engine.get(), elapsed, options, save, out, err);
}

} // namespace kf::cli
