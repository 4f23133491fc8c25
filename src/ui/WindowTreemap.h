#pragma once
// The window program's `treemap` command: the map of an analysis (or of one of its folders)
// written as a PNG picture, without a window.
//
// The command-line program never loads the painting libraries (a terminal scan must stay
// small), so it hands this command over to the window program (WindowChoice.h), which paints
// on Qt's offscreen platform: no display is needed, and none is touched when there is one.

#include <ostream>

#include "cli/CliCommands.h"

namespace kf::ui {

// `args` as the program got them ("treemap" first, "--settings FILE" anywhere). Returns the
// exit code of the command line's conventions.
int RunTreemapCommand(int argc, char **argv, const cli::Args &args, std::ostream &out, std::ostream &err);

} // namespace kf::ui
