#pragma once
// The desktop services the windows ask for: opening files and folders with their default
// programs, a terminal in a folder, and the program's own documents.

#include <QByteArray>
#include <QString>

namespace kf {
class TDesktopActions;
}

namespace kf::ui {

// The desktop's applications, file manager and terminal on the platform layer, made on first
// use (the applications are read then). Tests put their own in place with SetDesktopActions
// (null: the real one again).
[[nodiscard]] TDesktopActions &DesktopActions();
void SetDesktopActions(TDesktopActions *actions);

// Puts paths on the clipboard for pasting as text (`text`, CR LF after each line) and into file
// managers (`uriList`: "text/uri-list", also in the form GNOME's file managers read).
void PutPathsOnClipboard(const QString &text, const QByteArray &uriList);

// Opens a file or folder (path in the file-name encoding) with the desktop's default handler.
bool OpenWithDesktop(const QString &path);

// Starts the user's terminal in `folder`; false when none could be started.
bool OpenTerminalIn(const QString &folder);

// A document installed with the program ("usermanual.pdf", "contact.html"); empty when it
// is not installed.
[[nodiscard]] QString InstalledDocument(const QString &name);

} // namespace kf::ui
