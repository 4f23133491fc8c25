/*
 * Runs the custom-scan command in this process through RunCli and checks its report lines, exit
 * codes and error messages. One temporary tree, with sizes around one MiB and chosen modification
 * times, is scanned once for each set of criteria, so every expected file count and byte total can
 * be traced to the files that pass the masks, size, date and attribute tests. Bad arguments must
 * give the usage or failure code, a message on the error stream and nothing on the output stream.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CliRun.h"
#include "cli/CliCommands.h"
#include "common/TOptions.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;

TEST(CustomScanCommand, AppliesEveryCriterion)
{
    // Only the two files given the first time stamp fall in the date range, a.LOG and .hidden.log:
    // 1048576 + 2097152 = 3145728. The leading dot counts as the hidden attribute, and "h,r" finds
    // no file, so lowercase letters are accepted and every listed attribute must hold.
    kf::test::TempTree t;
    t.File("a.LOG", 1048576);
    t.File("sub/b.txt", 1048577);
    t.File("sub/small.txt", 1048575);
    t.File("c.doc", 1048576);
    t.File(".hidden.log", 2097152);
    t.Times("a.LOG", 1718000000, 1718000000); // June 2024
    t.Times("sub/b.txt", 1600000000, 1600000000);
    t.Times(".hidden.log", 1718000000, 1718000000);
    // With 1 MB = 1048576 and masks matched without regard to case, *.LOG *.TXT takes all but
    // c.doc, 1048576 + 1048577 + 1048575 + 2097152 = 5242880; ">= 1 MB" then drops small.txt,
    // giving 4194305; "*.log = 1 MB" keeps only a.LOG; and without --masks "> 1 MB" keeps b.txt
    // and .hidden.log, 1048577 + 2097152 = 3145729.
    const struct {
        cli::Args extra;
        const char *files;
        const char *size;
    } cases[] = {
        {{"--masks", "*.LOG *.TXT"}, "Files:              4\n", "Size:               5242880 bytes\n"},
        {{"--masks", "*.LOG *.TXT", "--size", ">=", "1", "MB"},
         "Files:              3\n",
         "Size:               4194305 bytes\n"},
        {{"--masks", "*.log", "--size", "=", "1", "MB"},
         "Files:              1\n",
         "Size:               1048576 bytes\n"},
        {{"--size", ">", "1", "MB"}, "Files:              2\n", "Size:               3145729 bytes\n"},
        {{"--masks", "*", "--date", "LM", "2024-01-01", "2024-12-31"},
         "Files:              2\n",
         "Size:               3145728 bytes\n"},
        {{"--masks", "*", "--attr", "H"}, "Files:              1\n", "Size:               2097152 bytes\n"},
        {{"--masks", "*", "--attr", "h,r"}, "Files:              0\n", "Size:               0 bytes\n"},
    };
    // Each run puts its criteria after the root and "--unit B", so the totals print in bytes.
    for (const auto &c : cases) {
        cli::Args args{"custom-scan", t.Root(), "--unit", "B"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliRun r = RunCli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find(c.files), std::string::npos) << c.extra[1] << "\n" << r.out;
        EXPECT_NE(r.out.find(c.size), std::string::npos) << c.extra[1] << "\n" << r.out;
        // The folder stays whatever it holds.
        EXPECT_NE(r.out.find("Folders:            1\n"), std::string::npos) << r.out;
    }
    // The scanned root is expected among CustPaths afterwards.
    EXPECT_TRUE(CustPaths().contains(QString::fromStdString(t.Root())));
}

TEST(CustomScanCommand, NothingMatchingAtTheTop)
{
    kf::test::TempTree t;
    t.File("x.txt", 1);
    // Only x.txt sits in the root and it fails the mask, with no folder to keep, so the command
    // prints the nothing-found line and still exits 0.
    const CliRun r = RunCli({"custom-scan", t.Root(), "--masks", "*.doc"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "No files and folders were found\n");
}

TEST(CustomScanCommand, SavingSaysWhichAttributesTheFileCannotKeep)
{
    kf::test::TempTree t, store;
    t.File("sub/x.txt", 1); // the folder is kept whatever matches
    // R,H gives no warning; R,T gives one on the error stream naming the attributes a saved file
    // keeps, yet the scan and save still exit 0.
    const CliRun kept = RunCli({"custom-scan", t.Root(), "--attr", "R,H", "--save", store.Path("a.mxf")});
    EXPECT_EQ(kept.code, 0) << kept.err;
    EXPECT_EQ(kept.err, "");
    const CliRun lost = RunCli({"custom-scan", t.Root(), "--attr", "R,T", "--save", store.Path("b.mxf")});
    EXPECT_EQ(lost.code, 0) << lost.err;
    EXPECT_NE(lost.err.find("keeps the attributes R, H, S and A only"), std::string::npos) << lost.err;
}

TEST(CustomScanCommand, BadArguments)
{
    kf::test::TempTree t;
    t.File("file.txt", 1);
    const std::string root = t.Root();
    const struct {
        cli::Args args;
        int code;
        const char *message;
    } cases[] = {
        {{"custom-scan"}, cli::kExitUsage, "needs a folder"},
        {{"custom-scan", root, "--masks", "  "}, cli::kExitUsage, "--masks is blank"},
        {{"custom-scan", root, "--masks", "*.txt [a-"}, cli::kExitUsage, "is not valid"},
        {{"custom-scan", root, "--masks"}, cli::kExitUsage, "needs a value"},
        {{"custom-scan", root, "--size", "=>", "1", "MB"}, cli::kExitUsage, "the comparison must be one of"},
        {{"custom-scan", root, "--size", "=", "0", "MB"}, cli::kExitUsage, "greater than zero"},
        {{"custom-scan", root, "--size", "=", "1.5", "MB"}, cli::kExitUsage, "whole number"},
        {{"custom-scan", root, "--size", "=", "-1", "MB"}, cli::kExitUsage, "whole number"},
        {{"custom-scan", root, "--size", "=", "1", "TB"},
         cli::kExitUsage,
         "the unit must be one of KB, MB, GB"},
        {{"custom-scan", root, "--size", ">", "1"}, cli::kExitUsage, "--size needs 3 values"},
        {{"custom-scan", root, "--date", "LX", "2024-01-01", "2024-01-02"},
         cli::kExitUsage,
         "date type must be"},
        {{"custom-scan", root, "--date", "LM", "2024-02-30", "2024-03-01"}, cli::kExitUsage, "is not a date"},
        {{"custom-scan", root, "--date", "LM", "01.01.2024", "2024-03-01"}, cli::kExitUsage, "is not a date"},
        {{"custom-scan", root, "--date", "LM", "2024-03-02", "2024-03-01"},
         cli::kExitUsage,
         "is after the last day"},
        {{"custom-scan", root, "--date", "LM"}, cli::kExitUsage, "--date needs 3 values"},
        {{"custom-scan", root, "--attr", "R,X"}, cli::kExitUsage, "not an attribute letter"},
        {{"custom-scan", root, "--attr", ""}, cli::kExitUsage, "not an attribute letter"},
        {{"custom-scan", root, "--unit", "TB"}, cli::kExitUsage, "--unit must be one of"},
        {{"custom-scan", root, "--threads", "x"}, cli::kExitUsage, "whole number"},
        {{"custom-scan", root, "--frob"}, cli::kExitUsage, "unexpected argument"},
        {{"custom-scan", root, "extra"}, cli::kExitUsage, "unexpected argument"},
        {{"custom-scan", t.Path("missing")}, cli::kExitFailed, "No such file or directory"},
        {{"custom-scan", t.Path("file.txt")}, cli::kExitFailed, "not a folder"},
    };
    // Every bad argument is reported on the error stream alone; a missing folder and a plain file
    // give kExitFailed, while malformed options give kExitUsage.
    for (const auto &c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.message;
    }
}
