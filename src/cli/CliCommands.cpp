/*
 * Holds the command table and dispatches a command line through it. RunCommandLine removes
 * --settings, answers help without starting the program, runs the start-up, and then calls the
 * command whose name matches the first argument, passing the remaining arguments. A first argument
 * that is not a command name and does not start with '-' is scanned as a path. Anything else
 * prints the usage.
 */
#include "cli/CliCommands.h"

#include "cli/CliStartUp.h"
#include "common/TerminalText.h"

namespace kf::cli {

const std::vector<Command> &Commands()
{
    // Built once, on the first call. The order of the entries is the order of the usage listing.
    static const std::vector<Command> commands = {
        {"scan",
         "scan PATH [--unit B|KB|MB|GB|GEN] [--threads N] [--top N] [--count-links] [-x|--one-file-system]"
         " [--save FILE.mxf]",
         CmdScan},
        {"load", "load FILE.mxf|NCDU.json [--unit B|KB|MB|GB|GEN] [--top N] [--count-links]", CmdLoad},
        {"export", "export PATH|FILE.mxf|NCDU.json --format ncdu -o FILE.json", CmdExport},
        {"list", "list PATH|FILE.mxf --filter KEY|--type NAME [--folder SUBFOLDER] [--now YYYY-MM-DDTHH:MM]",
         CmdList},
        {"summary",
         "summary PATH|FILE.mxf --page FileTypes|Attribute|Size|Date|Time|Owner|Sp|AllFileFold"
         " [--folder SUBFOLDER] [--basis created|modified|accessed] [--folders all|empty|nonempty]"
         " [--sort N] [--order 0|1] [--now YYYY-MM-DDTHH:MM]",
         CmdSummary},
        {"report",
         "report PATH|FILE.mxf --page Files|FileTypes|Attribute|Size|Date|Time|Owner|Sp|AllFileFold"
         " [--folder SUBFOLDER] [--basis created|modified|accessed] [--folders all|empty|nonempty]"
         " --format html|csv|xml -o OUT [--unit B|KB|MB|GB|GEN] [--sep SEP] [--sort N] [--order 0|1]"
         " [--now YYYY-MM-DDTHH:MM]",
         CmdReport},
        {"custom-scan",
         "custom-scan PATH [--masks \"*.LOG *.TXT\"] [--size =|>|<|>=|<= N KB|MB|GB]"
         " [--date LM|LA|LC YYYY-MM-DD YYYY-MM-DD] [--attr R,H,S,A,C,O,T] [--unit U] [--threads N] [--top N]"
         " [--save FILE.mxf]",
         CmdCustomScan},
        {"update",
         "update FILE.mxf [--unit B|KB|MB|GB|GEN] [--threads N] [--top N] [--count-links] "
         "[-x|--one-file-system]",
         CmdUpdate},
        {"treemap", "treemap PATH|FILE.mxf -o FILE.png [--size WxH] [--folder SUBFOLDER]", CmdTreemap},
    };
    return commands;
}

namespace {
void Usage(std::ostream &out)
{
    out << "Usage: kestrafold COMMAND ARGUMENTS\n"
           "       kestrafold PATH            (the same as: kestrafold scan PATH)\n"
           "       --settings FILE before or after a command reads that settings store instead of the "
           "user's\n\nCommands:\n";
    for (const auto &c : Commands())
        out << "  kestrafold " << c.usage << "\n";
}
} // namespace

int RunCommandLine(const Args &given, std::ostream &rawOut, std::ostream &rawErr)
{
    // Names, paths and messages reach the terminal with their control characters escaped.
    TTerminalStream out(rawOut), err(rawErr);
    // A copy, because TakeSettingsOption removes the option and its value from it.
    Args args = given;
    TStartUpPlaces places;
    if (!TakeSettingsOption(args, places, err))
        return kExitUsage;
    // Checked after --settings has been taken out, so "kestrafold --settings F" on its own prints
    // the usage.
    if (args.empty()) {
        Usage(err);
        return kExitUsage;
    }
    // Help comes before StartProgram, so it works even when the start-up would fail.
    if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        Usage(out);
        return kExitOk;
    }
    if (!StartProgram(places, err))
        return kExitFailed;
    for (const auto &c : Commands())
        if (args[0] == c.name)
            return c.run(Args(args.begin() + 1, args.end()), out, err);
    // A bare path is a scan of it.
    if (!args[0].empty() && args[0][0] != '-')
        return CmdScan(args, out, err);
    err << "kestrafold: unknown command \"" << args[0] << "\"\n";
    Usage(err);
    return kExitUsage;
}

} // namespace kf::cli
