#pragma once
// Desktop entries (the ".desktop" files of installed applications) and their command lines.

#include <string>
#include <vector>

namespace kf {

struct TDesktopEntry {
    std::string sId;   // "org.gnome.gedit.desktop", "kde4-kate.desktop"
    std::string sFile; // where it was read
    std::string sName; // in the user's language where the entry has it
    std::string sExec; // the command line, unescaped as a string, field codes still in it
    std::string sIcon;
    std::string sWorkDir; // Path=
    bool bTerminal = false;
    bool bNoDisplay = false;
    std::vector<std::string> MimeTypes;
};

// Reads the application entry in `file`; false when it is not one that can be started (not
// an application, hidden, no command line, or its TryExec program is missing). `hidden` is
// set for an entry that hides applications of its id found later.
[[nodiscard]] bool ReadDesktopEntry(const std::string &file, const std::string &id, TDesktopEntry &entry,
                                    bool *hidden = nullptr);

// Splits a command line into arguments the way desktop entries quote them: blanks separate,
// double quotes group, and inside them a backslash takes the next character as it is.
// False (and `error` says why) for an unclosed quote.
[[nodiscard]] bool SplitCommandLine(const std::string &line, std::vector<std::string> &args,
                                    std::string &error);

// The arguments that start `entry` on the file `path` (an absolute path, any bytes): %f is
// the path, %u its file:// URI, %F and %U the same as lists, %i the icon option, %c the name,
// %k the entry's own file, %% a percent sign. A command line without a file code gets the
// path as its last argument.
[[nodiscard]] bool ExpandExec(const TDesktopEntry &entry, const std::string &path,
                              std::vector<std::string> &argv, std::string &error);

} // namespace kf
