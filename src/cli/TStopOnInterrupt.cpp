#include "cli/TStopOnInterrupt.h"

#include <unistd.h>

namespace kf::cli {

namespace {

std::atomic<std::atomic<bool> *> gStop{nullptr};
constexpr char kNote[] = "\nkestrafold: stopping; what was read so far follows (interrupt again to quit)\n";

void OnInterrupt(int)
{
    // Lock-free atomics and write() are all a handler may use.
    if (std::atomic<bool> *stop = gStop.load())
        stop->store(true);
    const ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
    (void)ignored;
}

} // namespace

TStopOnInterrupt::TStopOnInterrupt(std::atomic<bool> &stop)
{
    static_assert(std::atomic<std::atomic<bool> *>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
    if (sigaction(SIGINT, nullptr, &mOld) != 0 || mOld.sa_handler == SIG_IGN)
        return; // an interrupt the caller chose to ignore stays ignored
    gStop.store(&stop);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND; // the second one takes the default way out
    mInstalled = sigaction(SIGINT, &action, nullptr) == 0;
}

TStopOnInterrupt::~TStopOnInterrupt()
{
    if (mInstalled)
        sigaction(SIGINT, &mOld, nullptr);
    gStop.store(nullptr);
}

} // namespace kf::cli
