#pragma once
// Starting other programs (the desktop's applications, a terminal, a command the user typed)
// with byte arguments and no shell in between.
//
// Every start goes through a TLauncher, so that tests can see exactly which arguments and
// working folder a command would get.

#include <string>
#include <vector>

namespace kf {

struct TLaunch {
    std::vector<std::string> Argv; // Argv[0]: a program name (looked up in PATH) or path
    std::string sWorkDir;          // empty: ours
};

class TLauncher {
public:
    virtual ~TLauncher() = default;
    // Starts the program, which goes on without us. False, with `error` saying what could not
    // be started and why, when it did not start.
    [[nodiscard]] virtual bool Start(const TLaunch &launch, std::string &error) = 0;
};

// The real one: the program runs detached (its own session, not our child), with our
// environment. A program that is missing, not executable, or a working folder that cannot
// be entered is reported here, not lost in the detached process.
class TProcessLauncher final : public TLauncher {
public:
    [[nodiscard]] bool Start(const TLaunch &launch, std::string &error) override;
};

// The executable file `name` names: itself when it holds a "/", else the first in PATH.
// Empty when there is none.
[[nodiscard]] std::string FindProgram(const std::string &name);

} // namespace kf
