#pragma once
// Runs another program with raw byte arguments (no shell in between) and keeps its output.

#include <string>
#include <vector>

namespace kf::test {

struct ProgramRun {
    int code = -1; // exit status; -1 when it could not be started or did not exit
    std::string out, err;
};

// Runs argv[0] (looked up in PATH) with `input` on its standard input, in `workDir` when not
// empty.
ProgramRun RunProgram(const std::vector<std::string> &argv, const std::string &input = {},
                      const std::string &workDir = {});

} // namespace kf::test
