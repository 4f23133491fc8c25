/*
 * Runs one analysis of a path under the shared busy flag bScanning. The constructor claims the
 * flag with a compare-exchange, Run scans, and Finish releases the flag and decides whether the
 * engine is kept. The destructor releases a flag that Finish never reached, and CmdAnalyze chains
 * all of these.
 */
#include "app/TCmdAnalyze.h"

namespace kf {

std::string AnalysisPath(std::string sPath)
{
    // A slash is appended once, e.g. "/home/a" becomes "/home/a/". "/" stays as it is, and an
    // empty text stays empty so that Run can refuse it.
    if (!sPath.empty() && sPath.back() != '/')
        sPath += '/';
    return sPath;
}

TCmdAnalyze::TCmdAnalyze(const std::string &sPath, TOptions &options)
    : mOptions(options), mPath(AnalysisPath(sPath))
{
    bool idle = false;
    // This sets the flag only if it was false; if the exchange fails, the flag is already held
    // elsewhere.
    if (!mOptions.bScanning.compare_exchange_strong(idle, true)) {
        mBusy = true;
        return;
    }
    mClaimed = true;
    mEngine = std::make_unique<TKestrafold>();
}

TCmdAnalyze::~TCmdAnalyze()
{
    if (mClaimed)
        mOptions.bScanning = false;
}

void TCmdAnalyze::Run()
{
    // An empty path would become "/" inside the engine: the whole system, which nobody asked for.
    if (!mEngine || mPath.empty())
        return;
    if (mEngine->bCustScan)
        mEngine->CustAnalyze(mPath);
    else
        mEngine->Analyze(mPath);
}

TCmdAnalyze::TOutcome TCmdAnalyze::Finish()
{
    if (!mClaimed)
        return TOutcome::Busy;
    // mClaimed is cleared first, so the destructor cannot clear a flag that a later analysis has
    // claimed since.
    mClaimed = false;
    mOptions.bScanning = false;
    if (mEngine && !mEngine->FoldList.empty())
        return TOutcome::Added;
    // Engine() returns null from here on.
    mEngine.reset();
    return TOutcome::NothingFound;
}

TCmdAnalyzeResult CmdAnalyze(const std::string &sPath, TOptions &options,
                             const std::function<void(TKestrafold &)> &prepare)
{
    TCmdAnalyzeResult result;
    TCmdAnalyze run(sPath, options);
    result.sPath = run.Path();
    if (run.Busy())
        return result;
    if (prepare)
        prepare(*run.Engine());
    run.Run();
    result.outcome = run.Finish();
    if (result.outcome == TCmdAnalyze::TOutcome::Added)
        result.engine = run.TakeEngine();
    return result;
}

} // namespace kf
