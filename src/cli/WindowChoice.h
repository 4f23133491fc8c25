#pragma once
// Whether a start of the program asks for its window rather than its command line.
//
// The command-line program decides this before loading any window library, so that a
// terminal scan does not pay the window libraries' memory; only when a window is wanted
// does it hand over to the window program installed beside it.

#include <string>

#include "cli/CliCommands.h"

namespace kf::cli {

// True when the arguments ask for no command (nothing, or one folder) and a display is
// there to show a window on; also for the screenshot mode `--screenshots DIR PATH`.
[[nodiscard]] bool WantsWindow(const Args &args);

// True when the arguments are a command that the window program carries out because it
// paints (`treemap`): the command-line program hands it over whether or not there is a
// display, and the window program draws without one.
[[nodiscard]] bool IsWindowCommand(const Args &args);

// The window program's file name, beside the command-line program.
inline constexpr const char *kWindowProgram = "kestrafold-window";

// Replaces this process with the window program, passing `argv` on unchanged. Returns only
// when that failed; `why` then says what went wrong.
bool ExecWindowProgram(char **argv, std::string &why);

} // namespace kf::cli
