/*
 * Checks how TFilterFile reads and writes the list of custom file types. Parse cuts each line at
 * its first bar into a name and masks, and Format writes one CRLF line per entry in UTF-8. Read
 * looks for the user's copy first and falls back to the installed file only when the user's copy
 * is missing. Write always goes to the user's path and makes its folder. It leaves the old file
 * whole when it fails or when an entry would not read back. The installed data file from the
 * source tree is also checked for the form the masks need.
 */
#include <gtest/gtest.h>

#include <set>

#include <QDir>

#include "common/TFilterFile.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::ReadBytes;
using kf::test::WriteBytes;

namespace {
QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Members start in declaration order, so the tree must come first, because both paths and the file
// object are built from it. Neither file exists until a test writes it.
struct Places {
    kf::test::TempTree t;
    std::string user = t.Path("conf/Kestrafold30/filters.dat");
    std::string installed = t.Path("bin/filters.dat");
    TFilterFile file{Q(user), Q(installed)};
};

// Reads the data file from the source folder that KF_SOURCE_DIR names.
std::string Shipped()
{
    return ReadBytes(std::string(KF_SOURCE_DIR) + "/data/filters.dat");
}
} // namespace

TEST(FilterFile, LinesAreCutAtTheFirstBar)
{
    const struct {
        const char *text;
        std::vector<TCustTypeInfo> entries;
    } cases[] = {
        {"Images|*.JPG *.PNG\r\n", {{"Images", "*.JPG *.PNG"}}},
        {"a|b|c\r\n", {{"a", "b|c"}}},
        {"no bar here\r\nx|y\r\n", {{"x", "y"}}},
        {"|*.A \r\n", {{"", "*.A "}}},
        {"Empty|\r\n", {{"Empty", ""}}},
        {"  Pad  |  *.A  *.B  \r\n", {{"  Pad  ", "  *.A  *.B  "}}},
        {"", {}},
        {"\r\n\r\n", {}},
        {"last|without line end", {{"last", "without line end"}}},
        {"lf|1\nlf|2\n", {{"lf", "1"}, {"lf", "2"}}},
        {"cr|1\rcr|2\r", {{"cr", "1"}, {"cr", "2"}}},
        {"Bilder äöü|*.JPG \r\n", {{QString::fromUtf8("Bilder äöü"), "*.JPG "}}},
        // Not UTF-8: an old 8-bit file, read byte by byte.
        {"Caf\xe9|*.X \r\n", {{QString::fromUtf8("Café"), "*.X "}}},
    };
    // Each input is parsed on its own. For "a|b|c" only the first bar splits, giving the name "a"
    // and the masks "b|c". A line with no bar is dropped, and blanks around the bar are kept.
    for (const auto &c : cases) {
        const auto got = TFilterFile::Parse(QByteArray(c.text));
        // ASSERT rather than EXPECT, so the loop below never indexes past the end of the shorter
        // list.
        ASSERT_EQ(got.size(), c.entries.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].sName, c.entries[i].sName) << c.text;
            EXPECT_EQ(got[i].sTypes, c.entries[i].sTypes) << c.text;
        }
    }
}

TEST(FilterFile, WritesOneCrLfLinePerTypeInUtf8)
{
    EXPECT_EQ(TFilterFile::Format({}), QByteArray());
    // The bar inside "b|c" is written as it is, since reading splits only at the first bar. é
    // becomes its two UTF-8 bytes.
    EXPECT_EQ(TFilterFile::Format({{"a", "b|c"}, {"", "*.A "}, {QString::fromUtf8("Café"), ""}}),
              QByteArray("a|b|c\r\n|*.A \r\nCaf\xc3\xa9|\r\n"));
}

TEST(FilterFile, ReadThenWriteGivesTheSameBytes)
{
    for (const std::string &bytes :
         {Shipped(), std::string("a|b|c\r\n|x\r\n  s  |  t  \r\nÄ|*.Ö \r\n"), std::string()}) {
        Places p;
        // Only the installed copy exists, so Read takes it and Write creates the user's copy.
        // Equal bytes mean that nothing was changed on the way through.
        WriteBytes(p.installed, bytes);
        std::vector<TCustTypeInfo> list;
        ASSERT_EQ(p.file.Read(list), TFilterFile::TRead::Read);
        ASSERT_TRUE(p.file.Write(list)) << p.file.ErrorText().toStdString();
        EXPECT_EQ(ReadBytes(p.user), bytes);
    }
}

TEST(FilterFile, TheUsersCopyComesFirstAndTakesEveryWrite)
{
    Places p;
    std::vector<TCustTypeInfo> list;
    // With neither copy present, Read reports Missing and still gives a reason.
    EXPECT_EQ(p.file.Read(list), TFilterFile::TRead::Missing);
    EXPECT_FALSE(p.file.ErrorText().isEmpty());

    WriteBytes(p.installed, "Installed|*.I \r\n");
    ASSERT_EQ(p.file.Read(list), TFilterFile::TRead::Read);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].sName, "Installed");

    list.push_back({"Mine", "*.M "});
    ASSERT_TRUE(p.file.Write(list)); // makes the user's folder
    // Writing never touches the installed copy.
    EXPECT_EQ(ReadBytes(p.installed), "Installed|*.I \r\n");
    EXPECT_EQ(ReadBytes(p.user), "Installed|*.I \r\nMine|*.M \r\n");

    ASSERT_EQ(p.file.Read(list), TFilterFile::TRead::Read);
    EXPECT_EQ(list.size(), 2u);

    // An empty copy of the user's is still the user's choice.
    WriteBytes(p.user, "");
    ASSERT_EQ(p.file.Read(list), TFilterFile::TRead::Read);
    EXPECT_TRUE(list.empty());
}

TEST(FilterFile, AUserCopyThatCannotBeReadIsAnErrorNotAFallBack)
{
    Places p;
    WriteBytes(p.installed, "Installed|*.I \r\n");
    // A folder at the user's path makes that copy unreadable. The valid installed file must not be
    // used in its place.
    ASSERT_TRUE(QDir().mkpath(Q(p.user)));
    std::vector<TCustTypeInfo> list{{"old", "entry"}};
    EXPECT_EQ(p.file.Read(list), TFilterFile::TRead::Unreadable);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(p.file.ErrorText().isEmpty());
}

TEST(FilterFile, RefusesTypesThatWouldNotReadBackAndLeavesTheFile)
{
    // Each list holds a name or masks that would read back differently. For example, the name
    // "a|b" would come back as the name "a" with "b|*.A " as masks. The last list fails only on
    // its second entry, yet nothing at all may be written.
    const std::vector<TCustTypeInfo> bad[] = {
        {{"a|b", "*.A "}}, {{"a\nb", "*.A "}}, {{"a", "*.A\r\n*.B "}}, {{"fine", "*.F "}, {"a\rb", ""}}};
    for (const auto &list : bad) {
        Places p;
        WriteBytes(p.user, "Kept|*.K \r\n");
        EXPECT_FALSE(p.file.Write(list));
        EXPECT_FALSE(p.file.ErrorText().isEmpty());
        EXPECT_EQ(ReadBytes(p.user), "Kept|*.K \r\n");
    }
}

TEST(FilterFile, AFailedWriteLeavesTheOldFileWhole)
{
    Places p;
    WriteBytes(p.user, "Kept|*.K \r\n");
    // There are 200 lines of 19 bytes each (4 for the name, 1 for the bar, 12 for the masks, 2 for
    // the line end), 3800 bytes in all, far past the 100 given to the limit.
    const std::vector<TCustTypeInfo> many(200, TCustTypeInfo{"Name", "*.A *.B *.C "});
    {
        kf::test::FileSizeLimit limit(100);
        EXPECT_FALSE(p.file.Write(many));
    }
    EXPECT_EQ(ReadBytes(p.user), "Kept|*.K \r\n");
    // Hidden files are listed too, so a leftover temporary file under any name would show here.
    EXPECT_EQ(QDir(Q(p.t.Path("conf/Kestrafold30"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{"filters.dat"});
}

// The installed file: sixteen types whose masks the extension test can use, the six the
// predefined filters look up among them.
TEST(FilterFile, TheInstalledTypes)
{
    const auto list = TFilterFile::Parse(QByteArray::fromStdString(Shipped()));
    // Sixteen entries, whose names must be unique; set::insert returns false in second for a
    // repeated name.
    ASSERT_EQ(list.size(), 16u);
    std::set<QString> names;
    for (const auto &t : list) {
        EXPECT_TRUE(names.insert(t.sName).second) << t.sName.toStdString();
        EXPECT_EQ(t.sTypes, t.sTypes.toUpper()) << t.sName.toStdString();
        // ASSERT, so the split below can rely on the trailing blank. Together with the
        // double-blank check, this means masks are separated by single blanks.
        ASSERT_TRUE(t.sTypes.endsWith(QLatin1Char(' '))) << t.sName.toStdString();
        // SkipEmptyParts drops the empty piece after the trailing blank. Each mask must have at
        // least one character after "*.".
        for (const QString &mask : t.sTypes.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_TRUE(mask.startsWith("*.") && mask.size() > 2) << mask.toStdString();
        EXPECT_FALSE(t.sTypes.contains("  ")) << t.sName.toStdString();
    }
    // Each of the six names the predefined filters look up must be present.
    for (const char *name :
         {"Compressed Files", "Junk Files", "Temporary Files", "Image Files", "Audio Files", "Video Files"})
        EXPECT_EQ(names.count(QString::fromLatin1(name)), 1u) << name;
}
