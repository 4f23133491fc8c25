#pragma once
// Whether this process can show windows.

namespace kf {

// True with an X or Wayland display, or a Qt platform chosen explicitly (QT_QPA_PLATFORM,
// e.g. offscreen). A variable that is set but empty counts as unset.
[[nodiscard]] bool DisplayAvailable();

} // namespace kf
