#pragma once
// The start of every command: the custom types and the settings, as the window reads them,
// so that the settings (excluded folders and files, own icons ...) apply to the command line.

#include <ostream>

#include "app/ProgramArgs.h"
#include "common/TStartUp.h"

namespace kf::cli {

// Runs the start. False after printing the start-up error: the command must not run.
// Warnings are printed and the start goes on.
[[nodiscard]] bool StartProgram(const TStartUpPlaces &places, std::ostream &err);

} // namespace kf::cli
