#pragma once
// The command line: `kestrafold COMMAND ARGS...`. Each command is one function in a file of
// its own; the table in CliCommands.cpp lists them.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/ProgramArgs.h"

namespace kf::cli {

using Args = TProgramArgs;

struct Command {
    const char *name;
    const char *usage; // one line, shown by `kestrafold help`
    std::function<int(const Args &args, std::ostream &out, std::ostream &err)> run;
};

// Exit codes, the window program's too.
using kf::kExitFailed;
using kf::kExitOk;
using kf::kExitUsage;

[[nodiscard]] const std::vector<Command> &Commands();
// Runs one command line. What it prints passes through TerminalText.
int RunCommandLine(const Args &args, std::ostream &out, std::ostream &err);

// The commands.
int CmdScan(const Args &args, std::ostream &out, std::ostream &err);
int CmdLoad(const Args &args, std::ostream &out, std::ostream &err);
int CmdList(const Args &args, std::ostream &out, std::ostream &err);
int CmdSummary(const Args &args, std::ostream &out, std::ostream &err);
int CmdReport(const Args &args, std::ostream &out, std::ostream &err);
int CmdCustomScan(const Args &args, std::ostream &out, std::ostream &err);
int CmdUpdate(const Args &args, std::ostream &out, std::ostream &err);
int CmdExport(const Args &args, std::ostream &out, std::ostream &err);
// Drawn by the window program (see WindowChoice.h): here only the message that it is missing.
int CmdTreemap(const Args &args, std::ostream &out, std::ostream &err);

} // namespace kf::cli
