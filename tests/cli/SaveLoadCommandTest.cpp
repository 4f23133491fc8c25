/*
 * Runs the command-line program through RunCli or the shell to check three things. A scan saved
 * with --save loads back to the same summary. Bad arguments and unusable files end with the
 * expected exit code and message on stderr. A file saved under one locale loads under another.
 * Summary drops the lines that change from run to run, so two whole summaries can be compared as
 * plain strings.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "CliRun.h"
#include "cli/CliCommands.h"
#include "support/TempTree.h"
#include "support/ZipFixture.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;

namespace {
// The summary without the lines that differ from run to run.
std::string Summary(const std::string &out)
{
    // Each line is kept unless it starts with "Elapsed:" or "Saved to:"; rfind with position 0
    // only matches at the start of the line, so it works as a prefix test.
    std::istringstream in(out);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("Elapsed:", 0) != 0 && line.rfind("Saved to:", 0) != 0)
            kept += line + "\n";
    return kept;
}
} // namespace

// The tree's names include an ampersand, a space and a control byte, and all three files must come
// back. The saved file must also pass unzip's own test, so it is a valid zip archive.
TEST(SaveLoadCommand, LoadPrintsTheSummaryOfTheSavedScan)
{
    kf::test::TempTree t;
    t.File("a.txt", 1000);
    t.File("sub/b & c.log", 5000);
    t.File("sub/deeper/\x01odd", 7);
    kf::test::TempTree out;
    const std::string mxf = out.Path("tree.mxf");
    const CliRun scan = RunCli({"scan", t.Root(), "--save", mxf, "--unit", "B"});
    ASSERT_EQ(scan.code, 0) << scan.err;
    EXPECT_NE(scan.out.find("Saved to:           " + mxf), std::string::npos) << scan.out;
    const CliRun load = RunCli({"load", mxf, "--unit", "B"});
    ASSERT_EQ(load.code, 0) << load.err;
    // A load that succeeds writes nothing to stderr, not even a warning.
    EXPECT_EQ(load.err, "");
    EXPECT_EQ(Summary(load.out), Summary(scan.out));
    // Three files: a.txt, "b & c.log" and the name that starts with the control byte; the folders
    // sub and deeper are not files.
    EXPECT_NE(load.out.find("Files:              3\n"), std::string::npos) << load.out;
    EXPECT_EQ(system(("unzip -tq '" + mxf + "' >/dev/null").c_str()), 0);
}

TEST(SaveLoadCommand, BadArgumentsAndFiles)
{
    kf::test::TempTree t;
    t.File("a.txt", 1);
    // The .mxf name does not make this text a saved analysis; load must look at the content and
    // refuse it.
    kf::test::WriteFileBytes(t.Path("text.mxf"), "not an archive");
    t.Dir("empty");
    const struct {
        cli::Args args;
        int code;
        std::string message;
    } cases[] = {
        {{"load"}, cli::kExitUsage, "load needs a saved analysis"},
        {{"load", t.Path("x.mxf"), "--unit", "TB"}, cli::kExitUsage, "--unit must be one of"},
        {{"load", t.Path("x.mxf"), "--top", "x"}, cli::kExitUsage, "--top takes a whole number"},
        {{"load", t.Path("x.mxf"), "more"}, cli::kExitUsage, "unexpected argument"},
        {{"load", t.Path("missing.mxf")}, cli::kExitFailed, "No such file or directory"},
        {{"load", t.Path("text.mxf")},
         cli::kExitFailed,
         "cannot load \"" + t.Path("text.mxf") + "\": not a saved analysis"},
        {{"load", t.Root()}, cli::kExitFailed, "it is a folder"},
        {{"scan", t.Root(), "--save"}, cli::kExitUsage, "--save needs a value"},
        {{"scan", t.Root(), "--save", t.Path("no/such/folder.mxf")}, cli::kExitFailed, "cannot save"},
        {{"scan", t.Path("empty"), "--save", t.Path("e.mxf")}, cli::kExitFailed, "nothing to save"},
    };
    // Every case must give its exact exit code, and its message must appear somewhere in stderr.
    for (const auto &c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // After all the failures the tree holds only what the test made, so no refused command left a
    // file behind, such as e.mxf.
    EXPECT_EQ(kf::test::Shell("ls -A '" + t.Root() + "'"), "a.txt\nempty\ntext.mxf\n");
}

// The binary is run through the shell so that LC_ALL and LANG apply to that process alone. It
// saves under a German locale and loads under a US English one.
TEST(SaveLoadCommand, AFileSavedInOneLocaleLoadsInAnother)
{
    kf::test::TempTree t;
    t.File("a.txt", 1000);
    t.File("sub/b.log", 5000);
    t.File("sub/c", 7);
    kf::test::TempTree out;
    const std::string mxf = out.Path("l.mxf");
    const std::string bin = KF_CLI_BINARY;
    const std::string saved = kf::test::Shell("LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 '" + bin + "' scan '" +
                                              t.Root() + "' --unit B --save '" + mxf + "' 2>&1");
    ASSERT_NE(saved.find("Saved to:"), std::string::npos) << saved;
    // Every time is ISO 8601, whatever the locale's short date looks like.
    const std::string doc = kf::test::Shell("unzip -p '" + mxf + "'");
    // Matches a Low attribute holding a date, a "T", a time and 3 to 9 fraction digits, e.g.
    // Low="2024-01-31T08:15:00.123".
    const std::regex iso("Low=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3,9}\"");
    const auto isoCount =
        std::distance(std::sregex_iterator(doc.begin(), doc.end(), iso), std::sregex_iterator());
    size_t lowCount = 0;
    // Searching again from at + 1 moves past the match just found, so each Low=" is counted once.
    for (size_t at = doc.find("Low=\""); at != std::string::npos; at = doc.find("Low=\"", at + 1))
        ++lowCount;
    // Four records times three times each gives 12, and all 12 must match the ISO pattern above.
    EXPECT_EQ(lowCount, 3u * 4u); // three times for each record: a.txt, sub, b.log, c
    EXPECT_EQ(static_cast<size_t>(isoCount), lowCount) << doc;
    const std::string loaded =
        kf::test::Shell("LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 '" + bin + "' load '" + mxf + "' --unit B 2>&1");
    EXPECT_NE(loaded.find("Files:              3\n"), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("Folders:            1\n"), std::string::npos) << loaded;
    EXPECT_EQ(Summary(loaded), Summary(saved));
}
