/*
 * Checks the writer behind every report: ReportBytes turns lines into the file's bytes, and
 * WriteReportFile puts them at a path. The tests fix the encoding (a UTF-8 byte-order mark, CRLF
 * after each line), a rewrite that replaces the whole file and keeps its permission bits, a write
 * over a size limit that leaves the old file untouched, and targets that cannot be written.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include "ReportParse.h"
#include "reports/ReportFile.h"
#include "support/TempTree.h"

using namespace kf;
using namespace kf::test;

namespace {

// Names in a folder without . and .., sorted so they compare to a fixed vector; a folder that
// cannot be opened gives an empty list.
std::vector<std::string> FolderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ReportFile, BomCrLfAndNoSecondSplit)
{
    // CR and LF inside a line are written as they are: CRLF appears only after each line, so a
    // quoted field keeps its line breaks.
    const QByteArray bytes = ReportBytes({"first", "quoted \"a\nb\rc\"", "", "last"});
    EXPECT_EQ(bytes.toStdString(), "\xEF\xBB\xBF"
                                   "first\r\nquoted \"a\nb\rc\"\r\n\r\nlast\r\n");
    // No lines still give the byte-order mark.
    EXPECT_EQ(ReportBytes({}).toStdString(), "\xEF\xBB\xBF");
    EXPECT_EQ(ReportBytes({QString::fromUtf16(u"caf\xe9")}).toStdString(), "\xEF\xBB\xBF"
                                                                           "caf\xc3\xa9\r\n");
}

TEST(ReportFile, ReplacesTheWholeFileAndKeepsItsMode)
{
    TempTree t;
    const std::string target = t.Path("report.html");
    // The old content is longer than the new one, so any tail left over would show in the
    // comparison below.
    WriteBytes(target, std::string(5000, 'x'));
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    QString error;
    ASSERT_TRUE(WriteReportFile(QString::fromStdString(target), QStringList{"short"}, &error))
        << error.toStdString();
    EXPECT_EQ(ReadBytes(target), "\xEF\xBB\xBF"
                                 "short\r\n");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the report itself remains, so any temporary file used while writing is gone.
    EXPECT_EQ(FolderEntries(t.Root()), std::vector<std::string>{"report.html"});
}

TEST(ReportFile, AFailedWriteKeepsThePreviousFile)
{
    TempTree t;
    const std::string target = t.Path("report.csv");
    const std::string previous = "the report of last week\r\n";
    WriteBytes(target, previous);
    // 2000 lines of about fifty characters, far beyond the 4096-byte limit set below.
    const QStringList big(2000, QStringLiteral("a line of a report that is far too long to fit"));
    QString error;
    bool written = true;
    {
        // The limit is lifted when this scope ends, so the reads and checks below run without it.
        FileSizeLimit limit(4096);
        written = WriteReportFile(QString::fromStdString(target), big, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.indexOf(QStringLiteral("report.csv")), -1) << error.toStdString();
    EXPECT_NE(error.indexOf(QStringLiteral("too large")), -1)
        << "the system's reason: " << error.toStdString();
    EXPECT_EQ(ReadBytes(target), previous);
    // No temporary file is left behind.
    EXPECT_EQ(FolderEntries(t.Root()), std::vector<std::string>{"report.csv"});
}

TEST(ReportFile, TargetsThatCannotBeWritten)
{
    TempTree t;
    t.Dir("a folder");
    t.File("a folder/inside", 3);
    const struct {
        std::string target;
        const char *why;
    } cases[] = {
        {t.Path("a folder"), "the name is a folder"},
        {t.Path("missing/report.xml"), "the folder does not exist"},
        {std::string(), "no name"},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(WriteReportFile(QString::fromStdString(c.target), QStringList{"x"}, &error)) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
    }
    // The failed writes left the folder named as a target with only its own contents.
    EXPECT_EQ(FolderEntries(t.Path("a folder")), std::vector<std::string>{"inside"});
    EXPECT_EQ(FolderEntries(t.Root()), std::vector<std::string>{"a folder"});
}
