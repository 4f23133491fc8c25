/*
 * Runs the command-line program through RunCli and Shell to check what happens at start-up, before
 * any command. Exclusions read from a store named by --settings, in either position, apply to a
 * scan, and a first run makes the user's store under XDG_CONFIG_HOME. A store that is a folder or
 * cannot be read stops scan with kExitFailed, while help still runs. A program copy without
 * filters.dat stops before any store is made.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CliRun.h"
#include "cli/CliCommands.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;
using kf::test::WriteBytes;

namespace {
bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST(StartUpCommand, TheStoredExclusionsApplyToTheScan)
{
    kf::test::TempTree t;
    t.File("tree/a.txt", 1);
    t.File("tree/b.tmp", 1);
    t.File("tree/skip/c.txt", 1);
    t.File("tree/keep/d.txt", 1);
    const std::string store = t.Path("store.ini");
    // Each list entry ends with '|'. Files: 2 means a.txt and keep/d.txt: b.tmp is dropped by the
    // mask and skip/c.txt by the path.
    WriteBytes(store, "[Kestrafold30]\nExFiles=*.tmp|\nExPaths=" + t.Path("tree/skip/") + "|\n");

    // --settings works both before the command and after its arguments.
    for (const cli::Args &args : {cli::Args{"--settings", store, "scan", t.Path("tree")},
                                  cli::Args{"scan", t.Path("tree"), "--settings", store}}) {
        const CliRun r = RunCli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(Has(r.out, "Files:              2\n")) << r.out;
    }
    // Without them everything counts.
    const CliRun plain = RunCli({"scan", t.Path("tree")});
    EXPECT_TRUE(Has(plain.out, "Files:              4\n")) << plain.out;
}

TEST(StartUpCommand, TheFirstRunMakesTheUsersStore)
{
    kf::test::TempTree t;
    t.File("x", 1);
    // The store is expected at XDG_CONFIG_HOME/Kestrafold30/settings.ini, with the folder taken
    // from the environment the tests run in.
    const std::string home = getenv("XDG_CONFIG_HOME");
    ASSERT_EQ(RunCli({"scan", t.Root()}).code, 0);
    const std::string store = kf::test::ReadBytes(home + "/Kestrafold30/settings.ini");
    EXPECT_TRUE(Has(store, "[Kestrafold30]\n")) << store;
    EXPECT_TRUE(Has(store, "SizeType=GEN\n")) << store;
}

TEST(StartUpCommand, SettingsOptionNeedsAFile)
{
    const CliRun r = RunCli({"scan", "/", "--settings"});
    EXPECT_EQ(r.code, cli::kExitUsage);
    EXPECT_TRUE(Has(r.err, "--settings needs")) << r.err;
}

TEST(StartUpCommand, AStoreThatCannotBeReadStopsEveryCommand)
{
    kf::test::TempTree t;
    t.File("tree/a.txt", 1);
    // A folder where the store file should be, so reading it fails.
    t.Dir("store.ini");
    const CliRun r = RunCli({"--settings", t.Path("store.ini"), "scan", t.Path("tree")});
    EXPECT_EQ(r.code, cli::kExitFailed);
    EXPECT_TRUE(Has(r.err, "Kestrafold is not installed properly, please reinstall !\n")) << r.err;
    EXPECT_EQ(r.out, "");
    // Help needs no settings.
    EXPECT_EQ(RunCli({"--settings", t.Path("store.ini"), "help"}).code, cli::kExitOk);

    // A store the account may not read. Root reads everything, so then an unprivileged
    // account runs the command.
    WriteBytes(t.Path("closed.ini"), "[Kestrafold30]\n");
    ASSERT_EQ(chmod(t.Path("closed.ini").c_str(), 0), 0);
    // Runs the binary directly with 2>&1 and an echo of $?, so stderr and the exit code land in
    // one output.
    std::string command = std::string(KF_CLI_BINARY) + " --settings " + t.Path("closed.ini") + " scan " +
                          t.Path("tree") + " 2>&1; echo exit $?";
    if (getuid() == 0)
        command = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'";
    const std::string out = kf::test::Shell(command);
    EXPECT_TRUE(Has(out, "Kestrafold is not installed properly, please reinstall !\n")) << out;
    EXPECT_TRUE(Has(out, "exit 1\n")) << out;
}

TEST(StartUpCommand, WithoutAFiltersFileNothingRuns)
{
    // A copy of the program in a folder without filters.dat, and a user without a copy.
    kf::test::TempTree t;
    t.File("tree/a.txt", 1);
    t.Dir("conf");
    t.Dir("bin");
    // "ok" is printed only if the copy succeeded.
    ASSERT_EQ(kf::test::Shell("cp '" + std::string(KF_CLI_BINARY) + "' '" + t.Path("bin/") + "' && echo ok"),
              "ok\n");
    const std::string out =
        kf::test::Shell("XDG_CONFIG_HOME='" + t.Path("conf") + "' '" + t.Path("bin/kestrafold") + "' scan '" +
                        t.Path("tree") + "' 2>&1; echo \"exit $?\"");
    EXPECT_TRUE(Has(out, "Kestrafold Pro is not installed properly, Filters file missing !\n")) << out;
    EXPECT_TRUE(Has(out, "exit 1\n")) << out;
    EXPECT_FALSE(Has(out, "Files:")) << out;
    // The start ended before the settings: no store was made.
    EXPECT_FALSE(Has(kf::test::Shell("ls -A '" + t.Path("conf") + "'"), "Kestrafold30")) << out;
}
