#include <iostream>

#include "cli/CliCommands.h"
#include "cli/WindowChoice.h"
#include "ui/UiLaunch.h"
#include "ui/WindowTreemap.h"

// The window program. The command-line program hands over to it when a window is wanted;
// started directly with a command, it does what the command-line program would.
int main(int argc, char **argv)
{
    kf::cli::Args args(argv + 1, argv + argc);
    if (kf::cli::IsWindowCommand(args))
        return kf::ui::RunTreemapCommand(argc, argv, args, std::cout, std::cerr);
    if (kf::cli::WantsWindow(args))
        return kf::ui::RunWindow(argc, argv, args);
    return kf::cli::RunCommandLine(args, std::cout, std::cerr);
}
