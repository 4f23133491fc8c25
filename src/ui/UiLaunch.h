#pragma once
// How the program decides between its window and its command line, and the window's start.

#include "cli/CliCommands.h"

namespace kf {
class TStartUp;
}

namespace kf::ui {

// True when the arguments ask for no command (nothing, or one folder) and a display is
// there to show a window on; also for the screenshot mode `--screenshots DIR PATH`.
[[nodiscard]] bool WantsWindow(const cli::Args &args);

// Whether the process can show windows: an X or Wayland display, or a Qt platform chosen
// explicitly (QT_QPA_PLATFORM, e.g. offscreen).
[[nodiscard]] bool DisplayAvailable();

// Reads the custom types and the settings before any window. On failure the user sees why in a
// message box and the program must end (false); a start that can go on despite a problem (the
// settings will not be kept) says so in a box of its own.
[[nodiscard]] bool StartOrSayWhy(TStartUp &start);

// The start sequence of the windowed program; returns the exit code.
int RunWindow(int argc, char **argv, const cli::Args &args);

} // namespace kf::ui
