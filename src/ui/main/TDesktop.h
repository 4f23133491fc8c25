#pragma once
// The desktop services the windows ask for: opening files and folders with their default
// programs, a terminal in a folder, and the program's own documents.

#include <QString>

namespace kf::ui {

// Opens a file or folder (path in the file-name encoding) with the desktop's default handler.
bool OpenWithDesktop(const QString &path);

// Starts the user's terminal in `folder`; false when none could be started.
bool OpenTerminalIn(const QString &folder);

// A document installed with the program ("usermanual.pdf", "contact.html"); empty when it
// is not installed.
[[nodiscard]] QString InstalledDocument(const QString &name);

} // namespace kf::ui
