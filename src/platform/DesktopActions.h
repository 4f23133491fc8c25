#pragma once
// Opening files and folders the way the desktop would: with the application the user chose for
// their type, with another one, in the file manager, in a terminal. Paths are bytes and reach
// the started program unchanged in its arguments; nothing goes through a shell.

#include <string>
#include <vector>

#include "platform/DesktopEntry.h"
#include "platform/FileManagerBus.h"
#include "platform/Launcher.h"
#include "platform/MimeApps.h"

namespace kf {

class TDesktopActions {
public:
    // `bus` may be null: the file manager is then reached by opening folders.
    TDesktopActions(TLauncher &launcher, const TMimeApps &apps, TFileManagerBus *bus = nullptr);

    // Opens the file or folder with the default application of its type.
    [[nodiscard]] bool Open(const std::string &path, std::string &error) const;

    // The applications registered for the item's type, the default first ("Open with...").
    [[nodiscard]] std::vector<const TDesktopEntry *> OpenWithChoices(const std::string &path) const;
    [[nodiscard]] bool OpenWith(const std::string &path, const TDesktopEntry &app, std::string &error) const;

    // A command line the user typed ("Other command..."): split as desktop entries are, its
    // field codes expanded, the path added last when it has none.
    [[nodiscard]] bool OpenWithCommand(const std::string &path, const std::string &commandLine,
                                       std::string &error) const;

    // Shows the item in the file manager: selected in its folder, or a folder opened.
    [[nodiscard]] bool ShowInFileManager(const std::string &path, std::string &error) const;

    // Starts the user's terminal in `folder`: $TERMINAL, x-terminal-emulator, then the known
    // ones (gnome-terminal, konsole, xfce4-terminal, xterm).
    [[nodiscard]] bool OpenTerminal(const std::string &folder, std::string &error) const;

private:
    // The terminal's arguments before a command it is to run; empty when there is none.
    [[nodiscard]] std::vector<std::string> TerminalCommand(bool forRunning, std::string &error) const;
    [[nodiscard]] bool Launch(TLaunch launch, const std::string &what, std::string &error) const;

    TLauncher &mLauncher;
    const TMimeApps &mApps;
    TFileManagerBus *mBus;
};

// `path` made absolute against the working folder (bytes, no links resolved).
[[nodiscard]] std::string AbsolutePath(const std::string &path);

} // namespace kf
