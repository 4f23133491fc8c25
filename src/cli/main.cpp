#include <iostream>

#include "cli/CliCommands.h"
#include "common/TerminalText.h"
#include "cli/WindowChoice.h"

int main(int argc, char **argv)
{
    kf::cli::Args args(argv + 1, argv + argc);
    // No command (or only a folder) and a display: the window, from its own program.
    if (kf::cli::WantsWindow(args)) {
        std::string why;
        kf::cli::ExecWindowProgram(argv, why);
        std::cerr << "kestrafold: cannot open the window (" << kf::TerminalText(why) << ")\n";
    }
    // A picture needs the painting libraries, which this program never loads: the window
    // program draws it, without a window.
    if (kf::cli::IsWindowCommand(args)) {
        std::string why;
        kf::cli::ExecWindowProgram(argv, why);
        std::cerr << "kestrafold: cannot start the program that draws pictures (" << why << ")\n";
        return kf::cli::kExitFailed;
    }
    return kf::cli::RunCommandLine(args, std::cout, std::cerr);
}
