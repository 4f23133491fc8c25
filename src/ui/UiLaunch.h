#pragma once
// How the program decides between its window and its command line, and the window's start.

#include "cli/CliCommands.h"

namespace kf::ui {

// True when the arguments ask for no command (nothing, or one folder) and a display is
// there to show a window on; also for the screenshot mode `--screenshots DIR PATH`.
[[nodiscard]] bool WantsWindow(const cli::Args &args);

// Whether the process can show windows: an X or Wayland display, or a Qt platform chosen
// explicitly (QT_QPA_PLATFORM, e.g. offscreen).
[[nodiscard]] bool DisplayAvailable();

// The start sequence of the windowed program; returns the exit code.
int RunWindow(int argc, char **argv, const cli::Args &args);

} // namespace kf::ui
