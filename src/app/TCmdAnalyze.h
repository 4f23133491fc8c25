#pragma once
// The analysis of one given path without asking: the command-line argument, and the drive
// list's "Start file search". The window runs the scan on a worker thread between Begin and
// Finish; the command line calls CmdAnalyze, which does all three in order.

#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "common/TOptions.h"
#include "engine/TKestrafold.h"

namespace kf {

inline const QString kNothingFoundText = QStringLiteral("No files and folders were found");

// The path as the analysis gets it: a folder path ends with "/" ("/" stays "/"). An empty
// text stays empty: it names nothing.
[[nodiscard]] std::string AnalysisPath(std::string sPath);

class TCmdAnalyze {
public:
    enum class TOutcome { Busy, NothingFound, Added };

    // Claims the busy flag `bScanning` of `options` and creates the engine. When another
    // scan, custom scan or load holds the flag, nothing is created and Busy() is true.
    explicit TCmdAnalyze(const std::string &sPath, TOptions &options = Options());
    // Releases the flag when Finish was not reached.
    ~TCmdAnalyze();
    TCmdAnalyze(const TCmdAnalyze &) = delete;
    TCmdAnalyze &operator=(const TCmdAnalyze &) = delete;

    [[nodiscard]] bool Busy() const { return mBusy; }
    [[nodiscard]] const std::string &Path() const { return mPath; }
    // The engine that scans (the target of Stop); none when busy or after Finish.
    [[nodiscard]] TKestrafold *Engine() { return mEngine.get(); }

    // The scan itself, on the calling thread. Nothing happens when busy or for an empty path.
    // An engine whose bCustScan was set (with its criteria) before Run gets the custom scan.
    void Run();
    // Releases the busy flag. Added: the engine found records and TakeEngine() hands it over.
    // NothingFound: it found none (show kNothingFoundText) and is freed. Busy: nothing ran.
    TOutcome Finish();
    [[nodiscard]] std::unique_ptr<TKestrafold> TakeEngine() { return std::move(mEngine); }

private:
    TOptions &mOptions;
    std::string mPath;
    std::unique_ptr<TKestrafold> mEngine;
    bool mBusy = false;    // another analysis held the flag
    bool mClaimed = false; // this one holds it
};

struct TCmdAnalyzeResult {
    TCmdAnalyze::TOutcome outcome = TCmdAnalyze::TOutcome::Busy;
    std::string sPath;                   // as analysed
    std::unique_ptr<TKestrafold> engine; // set for Added
};

// Begin, run and finish in one call. `prepare` may set up the engine (threads ...) first.
[[nodiscard]] TCmdAnalyzeResult CmdAnalyze(const std::string &sPath, TOptions &options = Options(),
                                           const std::function<void(TKestrafold &)> &prepare = {});

} // namespace kf
