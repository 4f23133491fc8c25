/*
 * Runs the scan command through RunCli or the shell and checks its printed summary. It also covers
 * relative paths, bad arguments, save targets that cannot be written, and empty and unreadable
 * folders. The last test starts the program with no window program beside it. Each test builds its
 * own TempTree and looks for exact summary lines, whose values start in one padded column.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CliRun.h"
#include "cli/CliCommands.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;

TEST(ScanCommand, PrintsTheSummary)
{
    kf::test::TempTree t;
    t.File("a.txt", 1000);
    t.File("b.txt", 24);
    t.File("sub/c.log", 2048);
    const CliRun r = RunCli({"scan", t.Root(), "--unit", "B"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Analysed path:      " + t.Root()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Files:              3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Folders:            1\n"), std::string::npos) << r.out;
    // 1000 + 24 + 2048 gives 3072 bytes of content.
    EXPECT_NE(r.out.find("Size:               3072 bytes\n"), std::string::npos) << r.out;
    // 12288 is 3 × 4096, one 4096-byte block for each small file, so this line only holds on a
    // file system that allocates that way.
    EXPECT_NE(r.out.find("Size on disk:       12288 bytes\n"), std::string::npos) << r.out;
    // Folders counts only sub; the analysed root itself is not counted.
    EXPECT_NE(r.out.find("Unreadable folders: 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(".log"), std::string::npos) << r.out;
}

TEST(ScanCommand, RelativePathsBecomeAbsolute)
{
    kf::test::TempTree t;
    t.File("x", 1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The scan is given "." while the process stands in the tree, so the summary must show the
    // absolute root.
    ASSERT_EQ(chdir(t.Root().c_str()), 0);
    const CliRun r = RunCli({"scan", "."});
    // The old directory is restored before r is checked, so a failed scan cannot leave later tests
    // running inside the temporary tree.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Analysed path:      " + t.Root() + "\n"), std::string::npos) << r.out;
}

TEST(ScanCommand, BadArgumentsAndPaths)
{
    kf::test::TempTree t;
    t.File("file.txt", 1);
    const struct {
        cli::Args args;
        int code;
        const char *message;
    } cases[] = {
        {{"scan"}, cli::kExitUsage, "needs a folder"},
        {{"scan", t.Root(), "--unit", "TB"}, cli::kExitUsage, "--unit must be one of"},
        {{"scan", t.Root(), "--threads", "many"}, cli::kExitUsage, "whole number"},
        {{"scan", t.Root(), "--threads"}, cli::kExitUsage, "needs a value"},
        {{"scan", t.Root(), "--top", "5x"}, cli::kExitUsage, "whole number"},
        {{"scan", t.Root(), "--threads", "+2"}, cli::kExitUsage, "whole number"},
        {{"scan", t.Root(), "extra"}, cli::kExitUsage, "unexpected argument"},
        {{"scan", t.Path("missing")}, cli::kExitFailed, "No such file or directory"},
        {{"scan", t.Path("file.txt")}, cli::kExitFailed, "not a folder"},
        {{"--frobnicate"}, cli::kExitUsage, "unknown command"},
        {{"no-such-folder-or-command"}, cli::kExitFailed, "No such file or directory"},
    };
    for (const auto &c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(ScanCommand, AnUnusableSaveTargetStopsBeforeTheScan)
{
    kf::test::TempTree t;
    t.File("a.txt", 1);
    t.Dir("folder.mxf");
    // A recursive listing taken before the loop is compared with one taken after it, to prove that
    // no attempt created anything.
    const std::string before = kf::test::Shell("ls -AR '" + t.Root() + "'");
    for (const char *command : {"scan", "custom-scan"}) {
        for (const std::string &target :
             {t.Path("missing/x.mxf"), t.Path("folder.mxf"), t.Path("a.txt/x.mxf"), std::string()}) {
            const CliRun r = RunCli({command, t.Root(), "--save", target});
            EXPECT_EQ(r.code, cli::kExitFailed) << command << " " << target;
            EXPECT_NE(r.err.find("cannot save \"" + target + "\""), std::string::npos) << r.err;
            // Empty stdout shows that the target was checked before any reading began.
            EXPECT_EQ(r.out, "") << command << " " << target; // nothing was scanned
        }
    }
    EXPECT_EQ(kf::test::Shell("ls -AR '" + t.Root() + "'"), before);
}

TEST(ScanCommand, EmptyFolderSaysNothingWasFound)
{
    kf::test::TempTree t;
    const CliRun r = RunCli({"scan", t.Root()});
    EXPECT_EQ(r.code, 0);
    // An empty folder is not an error: the exit code stays 0 and only this one line is printed.
    EXPECT_EQ(r.out, "No files and folders were found\n");
}

// Root reads every folder, so the unreadable one is read by an unprivileged account.
TEST(ScanCommand, CountsUnreadableFolders)
{
    kf::test::TempTree t;
    t.File("open/a.txt", 1);
    t.File("closed/secret.txt", 1);
    // Mode 0 denies both listing and entering the folder.
    ASSERT_EQ(chmod(t.Path("closed").c_str(), 0), 0);
    // Listed but not entered: its entries cannot be examined, which must not pass unseen.
    t.File("listonly/unseen.txt", 1);
    // Mode 0444 allows reading names but not entering, so unseen.txt cannot be examined even
    // though it can be listed.
    ASSERT_EQ(chmod(t.Path("listonly").c_str(), 0444), 0);
    std::string command = std::string(KF_CLI_BINARY) + " scan '" + t.Root() + "' 2>&1";
    // setpriv switches to user and group 65534 with no extra groups before the scan starts, so the
    // permission bits above apply.
    if (getuid() == 0)
        command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    const std::string out = kf::test::Shell(command);
    // Two unreadable folders, closed and listonly. Only open/a.txt counts as a file, while all
    // three folders are counted.
    EXPECT_NE(out.find("Unreadable folders: 2\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Files:              1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Folders:            3\n"), std::string::npos) << out;
}

TEST(ScanCommand, WithoutTheWindowProgramTheTerminalAnswers)
{
    // A window is wanted (a display and one folder) but the window program is not beside the
    // command-line program: the user is told, and gets the analysis in the terminal instead.
    kf::test::TempTree t;
    t.File("data/a.txt", 1000);
    const std::string bin = t.Path("bin");
    const std::string built = std::string(KF_CLI_BINARY);
    // The folder that holds the built binary: everything before its last slash.
    const std::string builtDir = built.substr(0, built.rfind('/'));
    // Only the command-line binary and filters.dat are copied into bin, so the window program is
    // missing next to the copy.
    kf::test::Shell("mkdir -p '" + bin + "' && cp '" + built + "' '" + builtDir + "/filters.dat' '" + bin + "/'");
    // The offscreen platform counts as a display. The echo appends the exit status to the captured
    // output, because Shell returns only text.
    const std::string out = kf::test::Shell("env QT_QPA_PLATFORM=offscreen '" + bin + "/kestrafold' '" +
                                            t.Path("data") + "' 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("kestrafold: cannot open the window ("), std::string::npos) << out;
    EXPECT_NE(out.find("Files:              1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
}
