#pragma once
// While the command line writes a file the user asked for (a saved analysis, a report), an
// interrupt (Ctrl-C, SIGTERM, SIGHUP) waits until the write is done: the file is then whole
// and no hidden temporary is left beside it. When the guard ends, the process stops as the
// signal asked. A second interrupt stops it at once, removing the temporary file of the write
// on its way out.

#include <csignal>
#include <iterator>
#include <string>

namespace kf::cli {

class TDeferredSignals {
public:
    // `what` names the write in the note the user sees on the first interrupt.
    explicit TDeferredSignals(const std::string &what);
    ~TDeferredSignals();
    TDeferredSignals(const TDeferredSignals &) = delete;
    TDeferredSignals &operator=(const TDeferredSignals &) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction mOld[std::size(kSignals)]{};
    bool mInstalled[std::size(kSignals)]{};
};

} // namespace kf::cli
