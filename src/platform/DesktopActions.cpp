/*
 * Turns user requests into TLaunch argument lists started by TLauncher: the type of a path picks a
 * desktop entry from TMimeApps, ExpandExec builds its argv, and a terminal command goes first for
 * entries that run in a terminal. Every path is made absolute first, and a failure fills `error`
 * with what was tried and why.
 */
#include "platform/DesktopActions.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileOpResult.h"
#include "platform/PercentEncoding.h"

namespace kf {

namespace {

std::string Quote(const std::string &s) {
    return "\"" + s + "\"";
}

// Splits on spaces and tabs with no quoting; the added space flushes the last word, e.g. "xterm
// -fa Mono" gives xterm, -fa, Mono.
std::vector<std::string> Words(const std::string &text) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : text + " ") {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

// "/usr/bin/vim" gives "vim"; a path ending in a slash gives an empty name.
std::string BaseName(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string AbsolutePath(const std::string &path) {
    if (!path.empty() && path[0] == '/')
        return path;
    // getcwd with a null buffer allocates the string, freed below; if it fails, the path is joined
    // to "/".
    char *cwd = getcwd(nullptr, 0);
    const std::string base = cwd ? cwd : "/";
    std::free(cwd);
    return JoinPath(base, path);
}

TDesktopActions::TDesktopActions(TLauncher &launcher, const TMimeApps &apps, TFileManagerBus *bus)
    : mLauncher(launcher), mApps(apps), mBus(bus) {}

// On failure, `what` is put before the launcher's reason.
bool TDesktopActions::Launch(TLaunch launch, const std::string &what, std::string &error) const {
    std::string why;
    if (mLauncher.Start(launch, why))
        return true;
    error = what + ": " + why;
    return false;
}

bool TDesktopActions::Open(const std::string &path, std::string &error) const {
    const std::string absolute = AbsolutePath(path);
    struct stat st {};
    // lstat only proves the entry itself exists before a default application is looked up.
    if (lstat(absolute.c_str(), &st) != 0) {
        error = "cannot open " + Quote(absolute) + ": " + ErrnoText(errno);
        return false;
    }
    const std::string type = MimeTypeOfPath(absolute);
    const TDesktopEntry *app = mApps.DefaultFor(type);
    if (!app) {
        error =
            "cannot open " + Quote(absolute) + ": no application is set to open files of the type " + type;
        return false;
    }
    return OpenWith(absolute, *app, error);
}

std::vector<const TDesktopEntry *> TDesktopActions::OpenWithChoices(const std::string &path) const {
    return mApps.AppsFor(MimeTypeOfPath(AbsolutePath(path)));
}

bool TDesktopActions::OpenWith(const std::string &path, const TDesktopEntry &app, std::string &error) const {
    const std::string absolute = AbsolutePath(path);
    const std::string what = "cannot open " + Quote(absolute) + " with " + app.sName;
    TLaunch launch;
    std::vector<std::string> argv;
    if (!ExpandExec(app, absolute, argv, error)) {
        error = what + ": " + error;
        return false;
    }
    // For a terminal application, argv becomes the terminal, its run option, e.g. konsole, -e,
    // then the application's own words.
    if (app.bTerminal) {
        std::string why;
        launch.Argv = TerminalCommand(true, why);
        if (launch.Argv.empty()) {
            error = what + ": it runs in a terminal, and " + why;
            return false;
        }
    }
    launch.Argv.insert(launch.Argv.end(), argv.begin(), argv.end());
    launch.sWorkDir = app.sWorkDir;
    return Launch(std::move(launch), what, error);
}

bool TDesktopActions::OpenWithCommand(const std::string &path, const std::string &commandLine,
                                      std::string &error) const {
    // A throwaway entry built from the typed line: sFile holds the line so that %k and
    // ExpandExec's messages show it, and sName, for %c, is the first word's base name.
    TDesktopEntry typed;
    typed.sExec = commandLine;
    typed.sFile = commandLine;
    std::vector<std::string> words;
    std::string why;
    // Split here only to find the program's name; ExpandExec splits the line again.
    if (!SplitCommandLine(commandLine, words, why) || words.empty()) {
        error = "cannot run the command " + Quote(commandLine) + ": " + (why.empty() ? "it is empty" : why);
        return false;
    }
    typed.sName = BaseName(words[0]);
    const std::string absolute = AbsolutePath(path);
    TLaunch launch;
    if (!ExpandExec(typed, absolute, launch.Argv, error)) {
        error = "cannot run the command " + Quote(commandLine) + ": " + error;
        return false;
    }
    return Launch(std::move(launch), "cannot open " + Quote(absolute) + " with " + Quote(commandLine), error);
}

bool TDesktopActions::ShowInFileManager(const std::string &path, std::string &error) const {
    const std::string absolute = AbsolutePath(path);
    struct stat st {};
    if (lstat(absolute.c_str(), &st) != 0) {
        error = "cannot show " + Quote(absolute) + ": " + ErrnoText(errno);
        return false;
    }
    const bool folder = S_ISDIR(st.st_mode);
    // Used in the message when there is no bus.
    std::string why = "no file manager is reachable over D-Bus";
    if (mBus) {
        const std::vector<std::string> uris{FileUri(absolute)};
        if (folder ? mBus->ShowFolders(uris, why) : mBus->ShowItems(uris, why))
            return true;
    }
    // Without a file manager that selects items, its folder opens.
    std::string parent, name;
    SplitPath(absolute, parent, name);
    // For a file, its parent folder is opened instead; the final error joins the bus reason and
    // the Open failure.
    const std::string target = folder ? absolute : parent;
    std::string opened;
    if (Open(target, opened))
        return true;
    error = "cannot show " + Quote(absolute) + " in a file manager: " + why + "; " + opened;
    return false;
}

std::vector<std::string> TDesktopActions::TerminalCommand(bool forRunning, std::string &error) const {
    struct TKnown {
        const char *name, *runOption;
    };
    static const TKnown kKnown[] = {{"x-terminal-emulator", "-e"},
                                    {"gnome-terminal", "--"},
                                    {"konsole", "-e"},
                                    {"xfce4-terminal", "-x"},
                                    {"xterm", "-e"}};
    // $TERMINAL may hold options, e.g. "term --big"; it is used only if its first word is found as
    // a program, and it then always runs commands with -e.
    const char *own = std::getenv("TERMINAL");
    std::vector<std::string> words = Words(own ? own : "");
    if (!words.empty() && !FindProgram(words[0]).empty()) {
        if (forRunning)
            words.emplace_back("-e");
        return words;
    }
    // The known terminals are tried in table order, each with its own option for running a
    // command.
    for (const TKnown &k : kKnown)
        if (!FindProgram(k.name).empty()) {
            std::vector<std::string> argv{k.name};
            if (forRunning)
                argv.emplace_back(k.runOption);
            return argv;
        }
    error = "no terminal program was found (looked for $TERMINAL";
    for (const TKnown &k : kKnown)
        error += std::string(", ") + k.name;
    error += ")";
    return {};
}

bool TDesktopActions::OpenTerminal(const std::string &folder, std::string &error) const {
    const std::string absolute = AbsolutePath(folder);
    struct stat st {};
    // stat follows links, so a link to a folder is accepted; an existing non-folder gives ENOTDIR.
    const int err = stat(absolute.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (err != 0) {
        error = "cannot open a terminal in " + Quote(absolute) + ": " + ErrnoText(err);
        return false;
    }
    TLaunch launch;
    std::string why;
    launch.Argv = TerminalCommand(false, why);
    if (launch.Argv.empty()) {
        error = "cannot open a terminal in " + Quote(absolute) + ": " + why;
        return false;
    }
    // The terminal starts with no command, with the folder as its working folder.
    launch.sWorkDir = absolute;
    return Launch(std::move(launch), "cannot open a terminal in " + Quote(absolute), error);
}

} // namespace kf
