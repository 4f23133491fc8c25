/*
 * Tests the list and summary commands run in this process, comparing their tab-separated lines
 * with find, with times formatted by QDateTime, and with values worked out from small temporary
 * trees. Lines splits the output, PathsAndSizes reduces each list line to path and size after
 * checking the date's form, and LocalSeconds turns a local wall time into the epoch seconds that
 * Times sets. Further cases cover filters, folder scope, byte-exact and escaped names, saved
 * analyses read back from .mxf files, and argument errors.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include <QDateTime>

#include "cli/CliCommands.h"
#include "support/TempTree.h"
#include "support/ZipFixture.h"

using namespace kf;

namespace {
struct CliRun {
    int code;
    std::string out, err;
};

CliRun RunCli(const cli::Args &args)
{
    std::ostringstream out, err;
    const int code = cli::RunCommandLine(args, out, err);
    return {code, out.str(), err.str()};
}

// Splits on newlines; a final newline adds no empty line.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "path<TAB>size" of each line, the date checked for its form.
std::multiset<std::string> PathsAndSizes(const std::string &text)
{
    // A line is the path, a tab, the size in digits, a tab and a date in the form yyyy-MM-dd
    // HH:mm:ss; only the first two fields are kept.
    static const std::regex form(R"((.*)\t(\d+)\t\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    std::multiset<std::string> out;
    for (const std::string &line : Lines(text)) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(line, m, form)) << line;
        out.insert(m[1].str() + "\t" + m[2].str());
    }
    return out;
}

// Seconds of the given wall time, as QDateTime places it in the system's local zone.
int64_t LocalSeconds(int y, int m, int d, int hh, int mm)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm)).toSecsSinceEpoch();
}
} // namespace

TEST(ListCommand, AllFilesAgreesWithFind)
{
    kf::test::TempTree t;
    t.File("a.txt", 10);
    t.File("sub/b.log", 2048);
    t.File("sub/deeper/c", 0);
    t.File("sub/.hidden", 3);
    t.Symlink("sub/link", "../a.txt");
    t.Dir("empty");
    const CliRun r = RunCli({"list", t.Root(), "--filter", "ALLFILES"});
    ASSERT_EQ(r.code, 0) << r.err;
    // find lists every non-directory under the root as path and size, symlinks as themselves:
    // a.txt, b.log, c, .hidden and link make the five lines counted below.
    const std::string found =
        kf::test::Shell("find '" + t.Root() + "' -mindepth 1 ! -type d -printf '%p\\t%s\\n'");
    std::multiset<std::string> expected;
    for (const std::string &line : Lines(found))
        expected.insert(line);
    // find prints the root as given, with its slash doubled before the names.
    std::multiset<std::string> normalised;
    // With a root of "/t/", find prints "/t//a.txt"; erasing the character at index Root().size(),
    // here 3, leaves "/t/a.txt".
    for (std::string line : expected) {
        const std::string doubled = t.Root() + "/";
        if (line.rfind(doubled, 0) == 0)
            line.erase(t.Root().size(), 1);
        normalised.insert(line);
    }
    EXPECT_EQ(PathsAndSizes(r.out), normalised);
    EXPECT_EQ(normalised.size(), 5u);
}

TEST(ListCommand, DatesAreTheLocalModificationTimes)
{
    kf::test::TempTree t;
    t.File("f.txt", 1);
    const int64_t when = LocalSeconds(2025, 3, 30, 2, 30); // just after the spring change in Berlin
    t.Times("f.txt", when, when);
    const CliRun r = RunCli({"list", t.Root(), "--filter", "ALLFILES"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The expectation is formatted from the same seconds, so it matches whatever wall time the
    // local zone gives them.
    const QString expected =
        QDateTime::fromSecsSinceEpoch(when).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(r.out, t.Root() + "f.txt\t1\t" + expected.toStdString() + "\n");
}

TEST(ListCommand, DuplicatesInNameOrderAndFolderScope)
{
    kf::test::TempTree t;
    t.File("x/b.txt", 1);
    t.File("y/b.txt", 1);
    t.File("x/A.doc", 5);
    t.File("y/a.doc", 5);
    t.File("x/a.doc", 6);
    t.File("y/x/a.doc", 6);
    // DUPSS pairs x/a.doc with y/x/a.doc (6 bytes) and the two b.txt (1 byte); A.doc and a.doc of
    // 5 bytes differ by case and are not listed. a.doc sorts before b.txt, and x/ before y/x/.
    const CliRun dups = RunCli({"list", t.Root(), "--filter", "DUPSS"});
    ASSERT_EQ(dups.code, 0) << dups.err;
    const auto lines = Lines(dups.out);
    ASSERT_EQ(lines.size(), 4u) << dups.out;
    EXPECT_NE(lines[0].find("a.doc\t6"), std::string::npos); // a.doc of 6 bytes: x/ then y/x/
    EXPECT_NE(lines[1].find("a.doc\t6"), std::string::npos);
    EXPECT_NE(lines[2].find("b.txt"), std::string::npos);
    // --folder accepts a path relative to the root or an absolute one; both keep the three files
    // under y, y/x/a.doc included.
    for (const cli::Args &args :
         {cli::Args{"list", t.Root(), "--filter", "ALLFILES", "--folder", "y"},
          cli::Args{"list", t.Root(), "--filter", "ALLFILES", "--folder", t.Root() + "y"}}) {
        const CliRun r = RunCli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Lines(r.out).size(), 3u) << r.out;
        for (const std::string &line : Lines(r.out))
            EXPECT_EQ(line.rfind(t.Root() + "y/", 0), 0u) << line;
    }
}

TEST(ListCommand, BadArguments)
{
    kf::test::TempTree t;
    t.File("f", 1);
    t.File("sub/g", 1);
    const struct {
        cli::Args args;
        int code;
        const char *message;
    } cases[] = {
        {{"list", t.Root()}, cli::kExitUsage, "either --filter"},
        {{"list", "--filter", "BIG"}, cli::kExitUsage, "needs a folder"},
        {{"list", t.Root(), "--filter", "big"}, cli::kExitUsage, "unknown filter \"big\""},
        {{"list", t.Root(), "--filter", "BIG", "--type", "X"}, cli::kExitUsage, "either --filter"},
        {{"list", t.Root(), "--type", "No Such Type"}, cli::kExitUsage, "no custom type"},
        {{"list", t.Root(), "--filter", "OLD", "--now", "yesterday"}, cli::kExitUsage, "--now"},
        {{"list", t.Root(), "--filter", "BIG", "--folder", "nope"}, cli::kExitFailed, "no such folder"},
        {{"list", t.Root(), "--filter", "BIG", "--folder", "f"}, cli::kExitFailed, "no such folder"},
        {{"list", t.Root(), "--filter", "BIG", "--folder", "/etc"}, cli::kExitUsage, "not inside"},
        {{"list", t.Path("f"), "--filter", "BIG"}, cli::kExitFailed, "not a saved analysis"},
        {{"list", t.Root(), "--filter"}, cli::kExitUsage, "needs a value"},
        {{"list", t.Root(), "--filter", "BIG", "extra"}, cli::kExitUsage, "unexpected"},
        {{"summary", t.Root()}, cli::kExitUsage, "--page"},
        {{"summary", t.Root(), "--page", "size"}, cli::kExitUsage, "--page"},
        {{"summary", t.Root(), "--page", "Date", "--basis", "born"}, cli::kExitUsage, "--basis"},
        {{"summary", t.Root(), "--page", "AllFileFold", "--folders", "some"}, cli::kExitUsage, "--folders"},
        {{"summary", t.Root(), "--page", "Size", "--sort", "x"}, cli::kExitUsage, "--sort"},
        {{"summary", t.Root(), "--page", "Size", "--order", "2"}, cli::kExitUsage, "--order"},
    };
    // Each case must give its code, a message containing the expected text, and no standard
    // output; joined rebuilds the command for the failure report.
    for (const auto &c : cases) {
        const CliRun r = RunCli(c.args);
        std::string joined;
        for (const auto &a : c.args)
            joined += a + " ";
        EXPECT_EQ(r.code, c.code) << joined << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << joined << "\n" << r.err;
        EXPECT_TRUE(r.out.empty()) << joined;
    }
}

TEST(SummaryCommand, RowsOfEachPage)
{
    kf::test::TempTree t;
    t.File("a.txt", 16384);
    t.File("b.TXT", 16383);
    t.File("sub/c", 0);
    const int64_t when = LocalSeconds(2026, 2, 28, 0, 30);
    for (const char *f : {"a.txt", "b.TXT", "sub/c"})
        t.Times(f, when, when);
    auto run = [&](cli::Args extra) {
        cli::Args args{"summary", t.Root()};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliRun r = RunCli(args);
        EXPECT_EQ(r.code, 0) << r.err;
        return Lines(r.out);
    };
    using V = std::vector<std::string>;
    // Columns are row index, label, file count, size and allocated size: b.TXT (16383) and c (0)
    // fall in 0..16 KB, while a.txt at exactly 16384 opens the 16..32 KB row.
    EXPECT_EQ(run({"--page", "Size", "--sort", "0"}),
              (V{"0\t0..16 KB\t2\t16383\t16384", "1\t16..32 KB\t1\t16384\t16384"}));
    // All three files carry the same half-past-midnight time, so one hour row holds them: 16384 +
    // 16383 + 0 = 32767 bytes, 32768 allocated.
    EXPECT_EQ(run({"--page", "Time"}), (V{"23\t12 am - 1 am\t3\t32767\t32768"}));
    // --now puts the reference moment on the morning after the files' time, so they count as
    // Yesterday and in each wider range listed, every row repeating the same totals.
    EXPECT_EQ(run({"--page", "Date", "--now", "2026-03-01T08:00", "--sort", "0"}),
              (V{"1\tYesterday\t3\t32767\t32768", "2\tLast 7 Days\t3\t32767\t32768",
                 "3\tLast 15 Days\t3\t32767\t32768", "5\tLast month\t3\t32767\t32768",
                 "6\tLast 3 months\t3\t32767\t32768", "7\tLast 6 months\t3\t32767\t32768",
                 "8\tThis year\t3\t32767\t32768"}));
    EXPECT_EQ(run({"--page", "Attribute"}), (V{"No Attribute Files\t3\t32767\t32768"}));
    const V folders = run({"--page", "AllFileFold"});
    ASSERT_EQ(folders.size(), 1u);
    // The only folder row is sub; "--folders nonempty" leaves no row for it, as its one file has
    // zero bytes.
    EXPECT_EQ(folders[0].rfind(t.Root() + "sub/\tsub\t1\t0\t0\t0\t", 0), 0u);
    EXPECT_EQ(run({"--page", "AllFileFold", "--folders", "nonempty"}).size(), 0u);
    // a.txt and b.TXT share one type row, written with either spelling, so the page has two rows;
    // with sort 3 and order 1 that row comes first.
    const V types = run({"--page", "FileTypes", "--sort", "3", "--order", "1"});
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].rfind(".txt\t", 0) == 0 || types[0].rfind(".TXT\t", 0) == 0, true) << types[0];
    const V sub = run({"--page", "FileTypes", "--folder", "sub"});
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].rfind("\t", 0), 0u) << sub[0]; // the row of files without extension
    // c is counted both as a zero-size file and as a file without extension.
    const V sp = run({"--page", "Sp"});
    EXPECT_NE(std::find(sp.begin(), sp.end(), "Zero Size Files\t1\t0\t0"), sp.end());
    EXPECT_NE(std::find(sp.begin(), sp.end(), "Files without Extension\t1\t0\t0"), sp.end());
}

TEST(ListCommand, NamesAreWrittenAsTheirBytes)
{
    kf::test::TempTree t;
    const std::string name = "caf\xe9-\xff.txt"; // Latin-1, not UTF-8
    t.File(name, 4);
    t.File("sub/" + name, 4);
    // The same name in the root and in sub makes a DUPSN pair; the expected paths keep the raw
    // bytes unconverted.
    const CliRun r = RunCli({"list", t.Root(), "--filter", "DUPSN"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PathsAndSizes(r.out),
              (std::multiset<std::string>{t.Root() + name + "\t4", t.Root() + "sub/" + name + "\t4"}));
}

TEST(ListCommand, NamesWithLineBreaksAndTabsKeepToTheirLineAndField)
{
    kf::test::TempTree t;
    t.File("two\nlines.txt", 1);
    t.File("tab\there.txt", 2);
    t.File("back\\slash\r\x01.txt", 3);
    t.File("dir\nname/x", 4);
    // Control characters in names are escaped so each record stays on one line: newline, tab and
    // carriage return as \n, \t and \r, byte 0x01 as \x01, and a backslash doubled.
    const CliRun r = RunCli({"list", t.Root(), "--filter", "ALLFILES"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PathsAndSizes(r.out),
              (std::multiset<std::string>{t.Root() + "two\\nlines.txt\t1", t.Root() + "tab\\there.txt\t2",
                                          t.Root() + "back\\\\slash\\r\\x01.txt\t3",
                                          t.Root() + "dir\\nname/x\t4"}));
    // The folder row escapes the name in both its path and name fields and counts the 4-byte x.
    const CliRun folders = RunCli({"summary", t.Root(), "--page", "AllFileFold"});
    ASSERT_EQ(folders.code, 0) << folders.err;
    const std::vector<std::string> lines = Lines(folders.out);
    ASSERT_EQ(lines.size(), 1u) << folders.out;
    EXPECT_EQ(lines[0].rfind(t.Root() + "dir\\nname/\tdir\\nname\t1\t0\t4\t", 0), 0u) << lines[0];
}

TEST(ListCommand, SavedAnalysisListsAsTheFolderDid)
{
    kf::test::TempTree t;
    t.File("a.txt", 10);
    t.File("sub/a.txt", 10);
    t.File("sub/b.log", 20000);
    kf::test::TempTree saved;
    const std::string file = saved.Path("tree.mxf");
    // The folder is scanned once and saved; each list then runs on the folder and on the file and
    // must print the same lines.
    const CliRun scan = RunCli({"scan", t.Root(), "--save", file});
    ASSERT_EQ(scan.code, 0) << scan.err;
    for (const cli::Args &tail : {cli::Args{"--filter", "ALLFILES"}, cli::Args{"--filter", "DUPSS"},
                                  cli::Args{"--filter", "ALLFILES", "--folder", "sub"}}) {
        cli::Args fromFolder{"list", t.Root()}, fromFile{"list", file};
        fromFolder.insert(fromFolder.end(), tail.begin(), tail.end());
        fromFile.insert(fromFile.end(), tail.begin(), tail.end());
        const CliRun a = RunCli(fromFolder), b = RunCli(fromFile);
        ASSERT_EQ(b.code, 0) << b.err;
        EXPECT_EQ(a.out, b.out) << tail[1];
        EXPECT_FALSE(b.out.empty());
    }
    const CliRun sizes = RunCli({"summary", file, "--page", "Size", "--sort", "0"});
    ASSERT_EQ(sizes.code, 0) << sizes.err;
    // From the saved sizes: the two 10-byte a.txt give 20 bytes with 8192 allocated, and b.log's
    // 20000 fall in 16..32 KB with 20480 allocated.
    EXPECT_EQ(sizes.out, "0\t0..16 KB\t2\t20\t8192\n1\t16..32 KB\t1\t20000\t20480\n");
    const CliRun bad = RunCli({"list", t.Path("a.txt"), "--filter", "ALLFILES"});
    EXPECT_EQ(bad.code, cli::kExitFailed);
    EXPECT_FALSE(bad.err.empty());
}

// Sizes no file system holds are not values: loaded as 0 with a note, and every line keeps
// its three fields, however large the sizes that are allowed.
TEST(ListCommand, SavedSizesBeyondAnyFileSystemLoadAsNothing)
{
    kf::test::TempTree t;
    const std::string head = "<Root><Drive>/data/</Drive>";
    // The .mxf is a zip holding the XML analysis, with three unusable values, File 1e308, File nan
    // and Alloc inf, which the note is expected to count as 3.
    kf::test::MakeZip(t.Path("big.mxf"),
                      {{"big.xml", head + "<File Name=\"huge\" Type=\"t\"/><Size File=\"1e308\" Alloc=\"0\"/>"
                                          "<File Name=\"nan\" Type=\"t\"/><Size File=\"nan\" Alloc=\"inf\"/>"
                                          "<File Name=\"largest\" Type=\"t\"/>"
                                          "<Size File=\"9223372036854775807\" Alloc=\"0\"/></Root>"}});
    const CliRun r = RunCli({"list", t.Path("big.mxf"), "--filter", "ALLFILES"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("3 value(s)"), std::string::npos) << r.err;
    // The unusable sizes load as 0, while the largest stored size stays a number rather than being
    // zeroed.
    EXPECT_EQ(PathsAndSizes(r.out), (std::multiset<std::string>{"/data/huge\t0", "/data/nan\t0",
                                                                "/data/largest\t9223372036854775808"}));
}
