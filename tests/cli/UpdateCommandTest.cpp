/*
 * Drives the update command end to end through RunCli: a tree is scanned and saved to an .mxf
 * file, changed on disk, then updated. The result is reloaded with load or compared with a fresh
 * scan. The tests check that an update matches a fresh scan and that a custom scan keeps its masks
 * and size test. They also check that an empty result saves no file, that unreadable folders keep
 * their records, and that failures or bad arguments leave the saved bytes unchanged, compared by
 * SHA-256.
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

namespace {
std::string Sha(const std::string &path)
{
    // sha256sum reads stdin, so the printed name is the same for every path and equal bytes give
    // equal text.
    return kf::test::Shell("sha256sum < '" + path + "'");
}
} // namespace

TEST(UpdateCommand, BringsTheSavedAnalysisUpToDate)
{
    kf::test::TempTree t, store;
    t.File("a.txt", 1000);
    t.File("gone.txt", 10);
    t.File("sub/b.txt", 24);
    const std::string file = store.Path("tree.mxf");
    ASSERT_EQ(RunCli({"scan", t.Root(), "--save", file}).code, 0);
    // Grows a.txt from 1000 to 2000 bytes.
    ASSERT_EQ(truncate(t.Path("a.txt").c_str(), 2000), 0);
    ASSERT_EQ(unlink(t.Path("gone.txt").c_str()), 0);
    t.File("new/c.log", 48);
    const CliRun r = RunCli({"update", file, "--unit", "B"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Updated:            " + file), std::string::npos) << r.out;
    // What the file now holds is what a fresh scan finds.
    const CliRun loaded = RunCli({"load", file, "--unit", "B"});
    const CliRun fresh = RunCli({"scan", t.Root(), "--unit", "B"});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    for (const char *line :
         {"Files:              3\n", "Folders:            2\n", "Size:               2072 bytes\n"}) {
        EXPECT_NE(loaded.out.find(line), std::string::npos) << loaded.out;
        EXPECT_NE(fresh.out.find(line), std::string::npos) << fresh.out;
    }
    // Only the saved file remains; nothing else is left beside it.
    EXPECT_EQ(kf::test::Shell("ls -A '" + store.Root() + "'"), "tree.mxf\n"); // nothing beside it
}

TEST(UpdateCommand, ACustomScanIsSearchedAgainUnderItsCriteria)
{
    kf::test::TempTree t, store;
    t.File("keep.log", 2048);
    t.File("small.log", 10);
    t.File("other.txt", 4096);
    const std::string file = store.Path("custom.mxf");
    const CliRun saved =
        RunCli({"custom-scan", t.Root(), "--masks", "*.LOG", "--size", ">", "1", "KB", "--save", file});
    ASSERT_EQ(saved.code, 0) << saved.err;
    EXPECT_NE(saved.out.find("Files:              1\n"), std::string::npos) << saved.out;
    t.File("sub/new.log", 3000);
    t.File("sub/new.txt", 3000);
    t.File("sub/tiny.log", 5);
    const CliRun r = RunCli({"update", file, "--unit", "B"});
    ASSERT_EQ(r.code, 0) << r.err;
    // keep.log and sub/new.log: the masks and the size test still apply.
    EXPECT_NE(r.out.find("Files:              2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Size:               5048 bytes\n"), std::string::npos) << r.out;
    const CliRun loaded = RunCli({"load", file, "--unit", "B"});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("Files:              2\n"), std::string::npos) << loaded.out;
    EXPECT_EQ(kf::test::Shell("ls -A '" + store.Root() + "'"), "custom.mxf\n");
}

TEST(UpdateCommand, NothingFoundSavesNothing)
{
    kf::test::TempTree t, empty, store;
    t.File("a.txt", 1);
    const std::string file = store.Path("none.mxf");
    // A custom scan that matches nothing and a scan of an empty folder.
    for (const cli::Args &args : {cli::Args{"custom-scan", t.Root(), "--masks", "*.doc", "--save", file},
                                  cli::Args{"scan", empty.Root(), "--save", file}}) {
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.code, cli::kExitFailed) << args[0];
        EXPECT_EQ(r.out, "No files and folders were found\n") << args[0];
        EXPECT_NE(r.err.find("nothing to save"), std::string::npos) << r.err;
    }
    // Neither run created the file.
    EXPECT_EQ(kf::test::Shell("ls -A '" + store.Root() + "'"), "");
}

// Root reads every folder, so the update runs as an unprivileged account. A folder that cannot
// be opened (mode 0), and one that can be listed but whose entries cannot be examined (0444),
// both keep their records: what cannot be seen is not taken for gone.
TEST(UpdateCommand, AFolderThatCannotBeReadKeepsItsRecords)
{
    for (const mode_t mode : {mode_t{0}, mode_t{0444}}) {
        SCOPED_TRACE(mode);
        kf::test::TempTree t, store;
        t.File("open/a.txt", 1);
        t.File("closed/secret.txt", 5);
        const std::string file = store.Path("tree.mxf");
        ASSERT_EQ(RunCli({"scan", t.Root(), "--save", file}).code, 0);
        t.File("closed/new.txt", 7);
        t.File("open/b.txt", 10);
        ASSERT_EQ(chmod(t.Path("closed").c_str(), mode), 0);
        // The store is opened to every account, so the unprivileged run can rewrite the file.
        ASSERT_EQ(chmod(store.Root().c_str(), 0777), 0);
        ASSERT_EQ(chmod(file.c_str(), 0666), 0);
        std::string command = std::string(KF_CLI_BINARY) + " update '" + file + "' --unit B 2>&1";
        if (getuid() == 0)
            command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
        const std::string out = kf::test::Shell(command);
        // The mode is restored right after the run, so the later load and the tree's removal can
        // read the folder.
        ASSERT_EQ(chmod(t.Path("closed").c_str(), 0755), 0);
        EXPECT_NE(out.find("Updated:"), std::string::npos) << out;
        EXPECT_NE(out.find("Unreadable folders: 1\n"), std::string::npos) << out;
        // secret.txt stays; new.txt, which cannot be seen, is not added; b.txt is.
        const CliRun loaded = RunCli({"load", file, "--unit", "B"});
        ASSERT_EQ(loaded.code, 0) << loaded.err;
        // a.txt 1 + secret.txt 5 + b.txt 10 = 16 bytes in 3 files.
        EXPECT_NE(loaded.out.find("Files:              3\n"), std::string::npos) << loaded.out;
        EXPECT_NE(loaded.out.find("Size:               16 bytes\n"), std::string::npos) << loaded.out;
        const CliRun unread = RunCli({"list", file, "--filter", "UNREADABLE"});
        // The first tab-separated field of the list output is the folder path with its trailing
        // slash.
        EXPECT_EQ(unread.out.substr(0, unread.out.find('\t')), t.Path("closed/")) << unread.out;
    }
}

TEST(UpdateCommand, FailuresLeaveTheFileAsItWas)
{
    kf::test::TempTree store;
    std::string file;
    {
        kf::test::TempTree t;
        t.File("a.txt", 1);
        file = store.Path("tree.mxf");
        ASSERT_EQ(RunCli({"scan", t.Root(), "--save", file}).code, 0);
    } // the analysed folder is gone now
    const std::string before = Sha(file);
    const CliRun r = RunCli({"update", file});
    EXPECT_EQ(r.code, cli::kExitFailed);
    EXPECT_NE(r.err.find("was not updated"), std::string::npos) << r.err;
    EXPECT_EQ(Sha(file), before);

    // 100 bytes that are not an archive. The update must fail without touching them.
    store.File("not-an-archive.mxf", 100);
    const std::string junk = Sha(store.Path("not-an-archive.mxf"));
    EXPECT_EQ(RunCli({"update", store.Path("not-an-archive.mxf")}).code, cli::kExitFailed);
    EXPECT_EQ(Sha(store.Path("not-an-archive.mxf")), junk);

    // Argument errors give kExitUsage; a missing file gives kExitFailed with its name in the
    // message.
    const struct {
        cli::Args args;
        int code;
        const char *message;
    } cases[] = {
        {{"update"}, cli::kExitUsage, "needs a saved analysis"},
        {{"update", file, "--unit", "TB"}, cli::kExitUsage, "--unit must be one of"},
        {{"update", file, "--top", "x"}, cli::kExitUsage, "whole number"},
        {{"update", file, "extra"}, cli::kExitUsage, "unexpected argument"},
        {{"update", store.Path("missing.mxf")}, cli::kExitFailed, "missing.mxf"},
    };
    for (const auto &c : cases) {
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.code, c.code) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // None of the failed runs changed the saved file.
    EXPECT_EQ(Sha(file), before);
}
