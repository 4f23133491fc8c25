#pragma once
// What the two programs (the command line and the window) read from their arguments the same
// way before they start, and the exit codes they both end with.

#include <ostream>
#include <string>
#include <vector>

#include "common/TStartUp.h"

namespace kf {

using TProgramArgs = std::vector<std::string>;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1; // the work could not be done (bad path, unreadable file)
inline constexpr int kExitUsage = 2;  // the arguments were wrong

// Takes "--settings FILE" (the settings store to use instead of the user's) out of `args`,
// wherever it stands. False, with a message, when FILE is missing.
[[nodiscard]] bool TakeSettingsOption(TProgramArgs &args, TStartUpPlaces &places, std::ostream &err);

} // namespace kf
