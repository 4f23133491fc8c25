#include <iostream>

#include "cli/CliCommands.h"
#include "cli/WindowChoice.h"
#include "ui/UiLaunch.h"
#include "ui/WindowTreemap.h"

// The window program. The command-line program hands over to it when a window is wanted.
// Started directly with a command, it runs that command itself: this executable links the
// command-line library beside the window library (the window library itself knows nothing of
// the command line). Handing the command back to the command-line program instead would need a
// second exec, and a guard against the two programs passing a start back and forth.
int main(int argc, char **argv)
{
    kf::cli::Args args(argv + 1, argv + argc);
    if (kf::cli::IsWindowCommand(args))
        return kf::ui::RunTreemapCommand(argc, argv, args, std::cout, std::cerr);
    if (kf::cli::WantsWindow(args))
        return kf::ui::RunWindow(argc, argv, args);
    return kf::cli::RunCommandLine(args, std::cout, std::cerr);
}
