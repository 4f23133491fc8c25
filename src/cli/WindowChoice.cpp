/*
 * Decides from the arguments alone whether this start belongs to the window program, and hands it
 * over. Both checks work on a copy of the arguments with the settings option taken out first. The
 * messages TakeSettingsOption writes are thrown away, so a faulty option leaves the run to the
 * command line, which reports it. ExecWindowProgram looks for the window program in this
 * executable's own folder.
 */
#include "cli/WindowChoice.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sstream>
#include <unistd.h>

#include "cli/CliStartUp.h"
#include "common/TStartUp.h"
#include "platform/DisplayAvailable.h"

namespace kf::cli {

namespace {
bool IsCommandWord(const std::string &word)
{
    // A lone option or an empty word counts as a command word, so it is never taken for a folder
    // to open.
    if (word == "help" || word.empty() || word[0] == '-')
        return true;
    for (const auto &c : Commands())
        if (word == c.name)
            return true;
    return false;
}

// The folder this executable was started from, with its final "/".
std::string OwnFolder()
{
    std::string path(PATH_MAX, '\0');
    // readlink writes no terminating NUL, and a result that fills the buffer may be cut short, so
    // that case is refused.
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size())
        return {};
    path.resize(static_cast<size_t>(n));
    // With no "/" at all, rfind gives npos and npos + 1 wraps to 0, so the folder is empty and the
    // caller reports it.
    return path.substr(0, path.rfind('/') + 1);
}
} // namespace

bool WantsWindow(const Args &given)
{
    Args args = given;
    TStartUpPlaces places;
    std::ostringstream ignored;
    if (!TakeSettingsOption(args, places, ignored))
        return false; // the command line says what is wrong
    if (args.size() == 3 && args[0] == "--screenshots")
        return true;
    // A single word that is not a command, option or "help" is taken as a folder to show.
    if (args.size() > 1 || (args.size() == 1 && IsCommandWord(args[0])))
        return false;
    return DisplayAvailable();
}

bool IsWindowCommand(const Args &given)
{
    Args args = given;
    TStartUpPlaces places;
    std::ostringstream ignored;
    return TakeSettingsOption(args, places, ignored) && !args.empty() && args[0] == "treemap";
}

bool ExecWindowProgram(char **argv, std::string &why)
{
    const std::string folder = OwnFolder();
    if (folder.empty()) {
        why = "cannot find the folder of this program";
        return false;
    }
    const std::string program = folder + kWindowProgram;
    // execv returns only on failure, with errno still set for the message below.
    execv(program.c_str(), argv);
    why = program + ": " + std::strerror(errno);
    return false;
}

} // namespace kf::cli
