#pragma once
// The window program's start.

#include <QString>

#include "app/ProgramArgs.h"

namespace kf {
class TStartUp;
}

namespace kf::ui {

// The product's one name, as the main window's title and the About box show it.
inline const QString kProductName = QStringLiteral("Kestrafold Personal");

// The application's names: the main window's title is its display name, so that the title bar
// shows one product name, and dialogs show theirs followed by it.
void SetProgramNames();

// Reads the custom types and the settings before any window. On failure the user sees why in a
// message box and the program must end (false); a start that can go on despite a problem (the
// settings will not be kept) says so in a box of its own.
[[nodiscard]] bool StartOrSayWhy(TStartUp &start);

// The start sequence of the windowed program; returns the exit code.
int RunWindow(int argc, char **argv, const TProgramArgs &args);

} // namespace kf::ui
