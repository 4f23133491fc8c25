#include "cli/CliCommands.h"
#include "cli/WindowChoice.h"

namespace kf::cli {

// The command-line program hands `treemap` to the window program before it gets here (see
// main.cpp); this runs only where that program is not installed.
int CmdTreemap(const Args &, std::ostream &, std::ostream &err) {
    err << "kestrafold: the treemap is drawn by " << kWindowProgram
        << ", which is not installed beside this program\n";
    return kExitFailed;
}

} // namespace kf::cli
