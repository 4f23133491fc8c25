/*
 * Runs the report command in this process against a small temporary tree and reads each written
 * report back through the real parsers behind ReportParse. SetUp builds files whose sizes fall
 * into several size buckets, names holding CSV and markup characters, a nested folder and an empty
 * one. Every test goes through RunCli, which captures the exit code and both output streams of
 * cli::RunCommandLine. Several tests pass the same fixed --now so the heading date does not depend
 * on the clock.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <sys/stat.h>

#include "ReportParse.h"
#include "cli/CliCommands.h"
#include "common/TOptions.h"
#include "support/TempTree.h"

using namespace kf;
using namespace kf::test;

namespace {

// What one command run produced: its exit code and all text written to the two streams.
struct CliRun {
    int code;
    std::string out, err;
};

// String streams stand in for stdout and stderr, so tests can compare the messages directly
// without starting a child process.
CliRun RunCli(const cli::Args &args)
{
    std::ostringstream out, err;
    const int code = cli::RunCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

// True whenever stat succeeds, so a folder counts as existing too; used to check which outputs
// were or were not created.
bool Exists(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

class ReportCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resets the registry in the global options to a default value, so settings stored by an
        // earlier test cannot change the layout of these reports.
        Options().registry = TReginfo{};
        // The sizes land in four buckets of the Size page: 0 in 0..16 KB, 20000 and exactly 16384
        // in 16..32 KB, 70000 in 64..128 KB and 2 MiB in 1 MB..10 MB.
        tree.File("data/zero", 0);
        // A name with a comma and a double quote, which the CSV writer has to quote and double.
        tree.File("data/a,b\"c.txt", 20000);
        // A name made of markup characters; the HTML and XML writers must escape it for the
        // parsers to still find one table and well-formed XML.
        tree.File("data/<img src=x onerror=alert(1)>.txt", 70000);
        tree.File("data/sub/inner.log", 16384);
        tree.File("data/sub/deeper/big.bin", 2 * 1048576);
        // The empty folder is what the --folders empty and nonempty choices tell apart.
        tree.Dir("data/empty");
        tree.Dir("out");
        data = tree.Path("data");
    }

    std::string Out(const std::string &name) const { return tree.Path("out/" + name); }

    TempTree tree;
    std::string data;
    // Passed as --now so the report heading shows this moment rather than the time of the run.
    const std::string now = "2026-12-12T10:00";
};

TEST_F(ReportCommand, EveryPageInEveryFormatParses)
{
    // The nine page keywords the command accepts, each tried with all three formats.
    for (const char *page :
         {"Files", "FileTypes", "Attribute", "Size", "Date", "Time", "Owner", "Sp", "AllFileFold"}) {
        for (const char *format : {"html", "csv", "xml"}) {
            const std::string file = Out(std::string(page) + "." + format);
            const CliRun r =
                RunCli({"report", data, "--page", page, "--format", format, "-o", file, "--now", now});
            ASSERT_EQ(r.code, 0) << page << " " << format << ": " << r.err;
            EXPECT_EQ(r.out, "Report written to " + file + "\n");
            const QJsonObject parsed = ParseReport(format, file);
            // Every format is expected to begin with a UTF-8 byte-order mark, as reported by the
            // parser script.
            EXPECT_TRUE(parsed.value("bom").toBool()) << page << " " << format;
            const std::string f = format;
            if (f == "xml") {
                // An exit code of 0 from xmllint means the file is well-formed XML.
                EXPECT_EQ(parsed.value("xmllint").toObject().value("code").toInt(), 0) << page;
            } else if (f == "html") {
                // Exactly one table means the markup in the file name was escaped instead of
                // opening new elements.
                EXPECT_EQ(parsed.value("tables").toArray().size(), 1) << page;
                // The third h5 heading names the scanned folder.
                EXPECT_NE(parsed.value("h5").toArray().at(2).toString().toStdString().find(data),
                          std::string::npos)
                    << page;
            } else {
                // The third CSV record carries the heading date, built from --now on a twelve-hour
                // clock.
                EXPECT_EQ(CsvRows(parsed).at(2).value(0), "Date : 12, December 2026 10:00:00 am") << page;
            }
        }
    }
}

// The size rows and the contents totals against counts made from find's output.
TEST_F(ReportCommand, SizeRowsAndTotalsMatchFind)
{
    std::map<QString, int> expected;
    const QString sizes = QString::fromStdString(Shell("find '" + data + "' -type f -printf '%s\\n'"));
    for (const QString &line : sizes.split('\n', Qt::SkipEmptyParts)) {
        const double size = line.toDouble();
        // Mirrors the report's bucket boundaries: 16384 is not below 16384, so it joins 20000 in
        // 16..32 KB, and 70000 is at least 32768 but below 131072, so it goes to 64..128 KB.
        // Everything from 131072 up is lumped into 1 MB..10 MB, which holds only because the
        // largest fixture file is 2 MiB.
        expected[size < 16384    ? "0..16 KB"
                 : size < 32768  ? "16..32 KB"
                 : size < 131072 ? "64..128 KB"
                                 : "1 MB..10 MB"]++;
    }
    const std::string file = Out("size.csv");
    ASSERT_EQ(RunCli({"report", data, "--page", "Size", "--format", "csv", "-o", file, "--unit", "B"}).code,
              0);
    std::map<QString, int> got;
    const auto records = CsvRows(ParseReport("csv", file));
    // Six heading records come before the column header, so there must be at least seven.
    ASSERT_GE(records.size(), 7u);
    EXPECT_EQ(records[6], QStringList({"Size", "Percent", "No. of files", "Size", "Size on Disk"}));
    // Sums the No. of files column per bucket label; the two maps match only when the report lists
    // exactly the buckets the fixture fills, with counts 1, 2, 1 and 1.
    for (size_t i = 7; i < records.size(); ++i)
        got[records[i].value(0)] += records[i].value(2).toInt();
    EXPECT_EQ(got, expected);

    const std::string files = Out("files.csv");
    ASSERT_EQ(RunCli({"report", data, "--page", "Files", "--format", "csv", "-o", files, "--unit", "B"}).code,
              0);
    // awk adds up every file size: 0 + 20000 + 70000 + 16384 + 2097152 = 2203536.
    const std::string total =
        Shell("find '" + data + "' -type f -printf '%s\\n' | awk '{s+=$1} END {print s}'");
    const auto rows = CsvRows(ParseReport("csv", files));
    // The shell output ends with a newline, which is cut off before comparing with the totals row
    // written with --unit B.
    EXPECT_EQ(rows.back().value(2).toStdString(), total.substr(0, total.size() - 1) + " bytes");
    // The totals add up the column: a file row's Files is 0, a folder's counts all files below it.
    EXPECT_EQ(rows.back().value(5).toStdString(), "2");
}

TEST_F(ReportCommand, FolderOptionPicksTheScope)
{
    const std::string file = Out("sub.html");
    // --folder is taken relative to the scanned folder, so the report covers only data/sub.
    const CliRun r =
        RunCli({"report", data, "--folder", "sub", "--page", "Files", "--format", "html", "-o", file});
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonObject parsed = ParseReport("html", file);
    EXPECT_EQ(parsed.value("h5").toArray().at(2).toString().toStdString(),
              "Report for Files and Folders of " + data + "/sub/");
    const auto table = HtmlTableRows(parsed);
    ASSERT_EQ(table.size(), 4u); // header, inner.log, deeper, totals
    EXPECT_EQ(table[1].value(0), "inner.log");
    EXPECT_EQ(table[2].value(0), "deeper");
    // The deeper folder's Files column counts big.bin, the one file below it.
    EXPECT_EQ(table[2].value(5), "1");
}

TEST_F(ReportCommand, AllFoldersUnderTheFolderChoice)
{
    // all lists every folder under data, empty only the folder with no entries, nonempty the
    // folders that hold something.
    const struct {
        const char *choice;
        QStringList names;
    } cases[] = {{"all", {"deeper", "empty", "sub"}}, {"empty", {"empty"}}, {"nonempty", {"deeper", "sub"}}};
    for (const auto &c : cases) {
        const std::string file = Out(std::string("fold-") + c.choice + ".xml");
        ASSERT_EQ(RunCli({"report", data, "--page", "AllFileFold", "--folders", c.choice, "--format", "xml",
                          "-o", file})
                      .code,
                  0);
        const XmlNode root = XmlRoot(ParseReport("xml", file));
        QStringList names;
        // The root's second child holds one element per folder, and the first child of each is the
        // folder's name.
        for (const XmlNode &fold : root.children.at(1).children)
            names << fold.children.at(0).text;
        // Sorted because the test does not fix the order the report lists folders in.
        names.sort();
        EXPECT_EQ(names, c.names) << c.choice;
    }
}

TEST_F(ReportCommand, SavedAnalysisGivesTheSameReport)
{
    const std::string mxf = Out("data.mxf");
    // Reading a folder the first time after it changed moves its access time: read them all
    // once, so that the saved analysis and the later scans see the same times.
    ASSERT_EQ(RunCli({"scan", data}).code, 0);
    // The saved analysis is written after the first scan has already read every folder.
    const CliRun saved = RunCli({"scan", data, "--save", mxf});
    ASSERT_EQ(saved.code, 0) << saved.err;
    for (const char *page : {"Files", "FileTypes", "Size", "AllFileFold"}) {
        const std::string fromDisk = Out(std::string(page) + "-disk.csv");
        const std::string fromFile = Out(std::string(page) + "-mxf.csv");
        ASSERT_EQ(
            RunCli({"report", data, "--page", page, "--format", "csv", "-o", fromDisk, "--now", now}).code,
            0);
        const CliRun r =
            RunCli({"report", mxf, "--page", page, "--format", "csv", "-o", fromFile, "--now", now});
        ASSERT_EQ(r.code, 0) << r.err;
        // Byte-for-byte equality, made possible because both runs share the same --now.
        EXPECT_EQ(ReadBytes(fromFile), ReadBytes(fromDisk)) << page;
    }
}

TEST_F(ReportCommand, NameWithoutExtensionAndSeparatorOption)
{
    const std::string base = Out("report");
    const CliRun r =
        RunCli({"report", data, "--page", "Attribute", "--format", "csv", "-o", base, "--sep", "Tab"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The command adds the format's extension to a name that has none, and writes nothing under
    // the bare name.
    EXPECT_FALSE(Exists(base));
    ASSERT_TRUE(Exists(base + ".csv"));
    // The file has to be parsed with a tab separator; its seventh record is the Attribute page's
    // column header.
    EXPECT_EQ(CsvRows(ParseReport("csv", base + ".csv", "\t")).at(6),
              QStringList({"Attribute", "No. of files", "Size", "Size on Disk"}));
}

TEST_F(ReportCommand, BadArgumentsAndTargets)
{
    // A file already present in out that no failing run may remove.
    tree.File("out/keep.html", 0);
    // A folder with a report's name, so writing a report to that path must fail.
    tree.Dir("out/folder.csv");
    const struct {
        cli::Args args;
        int code;
        const char *message;
    } cases[] = {
        {{"report"}, cli::kExitUsage, "needs a folder"},
        {{"report", data, "--format", "csv", "-o", Out("x.csv")}, cli::kExitUsage, "--page Files"},
        {{"report", data, "--page", "Tree", "--format", "csv", "-o", Out("x.csv")},
         cli::kExitUsage,
         "--page Files"},
        {{"report", data, "--page", "Files", "-o", Out("x.csv")},
         cli::kExitUsage,
         "--format html, csv or xml"},
        {{"report", data, "--page", "Files", "--format", "pdf", "-o", Out("x")}, cli::kExitUsage, "--format"},
        {{"report", data, "--page", "Files", "--format", "csv"}, cli::kExitUsage, "-o FILE"},
        {{"report", data, "--page", "Date", "--basis", "born", "--format", "csv", "-o", Out("x.csv")},
         cli::kExitUsage,
         "--basis"},
        {{"report", data, "--page", "Files", "--format", "csv", "-o", Out("x.csv"), "--unit", "TB"},
         cli::kExitUsage,
         "--unit"},
        {{"report", data, "--page", "Files", "--format", "csv", "-o", Out("x.csv"), "--sort", "2"},
         cli::kExitUsage,
         "--sort and --order apply to the summary pages"},
        {{"report", data, "--page", "Files", "--format", "csv", "-o", Out("x.csv"), "--order", "1"},
         cli::kExitUsage,
         "--sort and --order apply to the summary pages"},
        {{"report", data, "--page", "Files", "--format", "csv", "-o", Out("x.csv"), "--now", "soon"},
         cli::kExitUsage,
         "--now"},
        {{"report", data, "--folder", "nope", "--page", "Files", "--format", "csv", "-o", Out("x.csv")},
         cli::kExitFailed,
         "no such folder"},
        {{"report", tree.Path("missing"), "--page", "Files", "--format", "csv", "-o", Out("x.csv")},
         cli::kExitFailed,
         "No such file or directory"},
        {{"report", data, "--page", "Files", "--format", "csv", "-o", tree.Path("no/such/dir/x.csv")},
         cli::kExitFailed,
         "Cannot write the report"},
        {{"report", data, "--page", "Files", "--format", "csv", "-o", Out("folder.csv")},
         cli::kExitFailed,
         "Cannot write the report"},
        {{"report", data, "--page", "Files", "--format", "csv", "-o", Out("folder.csv/")},
         cli::kExitFailed,
         "Cannot write the report"},
    };
    // Each case must exit with its code and print a message containing its text on stderr.
    for (const auto &c : cases) {
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // No case may leave x.csv behind, not even those rejected only after the arguments were read.
    EXPECT_FALSE(Exists(Out("x.csv")));
    // A target ending in a slash keeps its name unchanged, so no .csv file may appear inside the
    // folder.
    EXPECT_FALSE(Exists(Out("folder.csv/.csv")));
    EXPECT_TRUE(Exists(Out("keep.html")));
}

} // namespace
