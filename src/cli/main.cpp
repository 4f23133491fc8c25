#include <iostream>

#include "cli/CliCommands.h"
#include "cli/TerminalText.h"
#include "cli/WindowChoice.h"

int main(int argc, char **argv)
{
    kf::cli::Args args(argv + 1, argv + argc);
    // No command (or only a folder) and a display: the window, from its own program.
    if (kf::cli::WantsWindow(args)) {
        std::string why;
        kf::cli::ExecWindowProgram(argv, why);
        std::cerr << "kestrafold: cannot open the window (" << kf::cli::TerminalText(why) << ")\n";
    }
    return kf::cli::RunCommandLine(args, std::cout, std::cerr);
}
