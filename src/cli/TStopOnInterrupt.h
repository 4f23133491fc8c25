#pragma once
// While the command line reads a tree, the first interrupt (Ctrl-C) stops the reading as the
// window's Stop does: what was read so far is shown (and saved, when asked), marked partial. A
// second interrupt ends the program at once.

#include <atomic>
#include <csignal>

namespace kf::cli {

class TStopOnInterrupt {
public:
    // Sets `stop` on the first SIGINT while the guard lives.
    explicit TStopOnInterrupt(std::atomic<bool> &stop);
    ~TStopOnInterrupt();
    TStopOnInterrupt(const TStopOnInterrupt &) = delete;
    TStopOnInterrupt &operator=(const TStopOnInterrupt &) = delete;

private:
    struct sigaction mOld {};
    bool mInstalled = false;
};

} // namespace kf::cli
