#pragma once
// Runs the command line in this process and keeps what it printed.

#include <sstream>
#include <string>

#include "cli/CliCommands.h"

namespace kf::test {

struct CliRun {
    int code;
    std::string out, err;
};

inline CliRun RunCli(const cli::Args &args)
{
    std::ostringstream out, err;
    const int code = cli::RunCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace kf::test
