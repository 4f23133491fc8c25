#include <iostream>

#include "cli/CliCommands.h"
#ifdef KF_HAVE_GUI
#include "ui/UiLaunch.h"
#endif

int main(int argc, char **argv)
{
    kf::cli::Args args(argv + 1, argv + argc);
#ifdef KF_HAVE_GUI
    // No command (or only a folder) and a display: the window.
    if (kf::ui::WantsWindow(args))
        return kf::ui::RunWindow(argc, argv, args);
#endif
    return kf::cli::RunCommandLine(args, std::cout, std::cerr);
}
