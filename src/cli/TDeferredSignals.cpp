#include "cli/TDeferredSignals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

#include "common/TerminalText.h"
#include "platform/TReplaceFile.h"

namespace kf::cli {

namespace {

volatile std::sig_atomic_t gCaught = 0;
// Written by the handler, so prepared beforehand: a handler may not allocate.
char gNote[512];
size_t gNoteLength = 0;

void OnSignal(int signal)
{
    if (gCaught) {
        // The second: stop now, the default way, but leave no half-written temporary.
        RemovePendingTemporaries();
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        raise(signal); // delivered when this handler returns
        return;
    }
    gCaught = signal;
    const ssize_t ignored = write(STDERR_FILENO, gNote, gNoteLength);
    (void)ignored;
}

} // namespace

TDeferredSignals::TDeferredSignals(const std::string &what)
{
    const std::string note =
        "\nkestrafold: finishing " + TerminalText(what) + " before stopping (interrupt again to stop now)\n";
    gNoteLength = std::min(note.size(), sizeof gNote);
    std::memcpy(gNote, note.data(), gNoteLength);
    gCaught = 0;

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (sigaction(kSignals[i], nullptr, &mOld[i]) != 0 || mOld[i].sa_handler == SIG_IGN)
            continue; // a signal the caller chose to ignore stays ignored
        mInstalled[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

TDeferredSignals::~TDeferredSignals()
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        if (mInstalled[i])
            sigaction(kSignals[i], &mOld[i], nullptr);
    if (const int signal = gCaught) {
        gCaught = 0;
        // What was printed so far is the user's record of what got done.
        std::cout.flush();
        std::fflush(nullptr);
        raise(signal);
    }
}

} // namespace kf::cli
