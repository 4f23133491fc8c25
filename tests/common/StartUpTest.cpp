/*
 * These tests cover the start-up sequence, which reads the custom file types and then the settings
 * store through a `TStartUpPlaces` of three paths, and the two saves that end a run. `Run` fills
 * the process-wide `CustTypeList()`, `Options()` and `HistoryPaths()` and reports through a
 * `TStartUpResult`. `SaveCustTypes` writes the types to the user's copy and leaves the installed
 * file as it is. A missing filters file stops the start before the settings store is touched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/TStartUp.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::WriteBytes;

namespace {
QString Q(const std::string &s)
{
    return QString::fromStdString(s);
}

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The three lists are process-wide, so clearing them before and after each test keeps one
    // test's types, filters or history from reaching the next.
    static void Reset()
    {
        CustTypeList().clear();
        Options().registry = TReginfo{};
        HistoryPaths().clear();
    }

    kf::test::TempTree t;
    // This must be declared after `t`, because members are built in declaration order and these
    // paths come from `t`. In order, they are the settings store, the user's filters copy and the
    // installed filters.
    TStartUpPlaces places{Q(t.Path("conf/settings.ini")), Q(t.Path("conf/filters.dat")),
                          Q(t.Path("bin/filters.dat"))};
};
} // namespace

TEST_F(StartUpTest, ReadsTheTypesThenTheSettings)
{
    // Only the installed file exists here, so `Run` reads it. The "Junk Files" entry supplies
    // `sJFilter`, and no entry supplies `sIFilter`.
    WriteBytes(t.Path("bin/filters.dat"), "Junk Files|*.BAK *.OLD \r\nMine|*.M \r\n");
    WriteBytes(t.Path("conf/settings.ini"), "[Kestrafold30]\nHistoryPaths=/a/;/b/;\nSizeType=KB\n");
    TStartUp start(places);
    const TStartUpResult r = start.Run();
    ASSERT_TRUE(r.bOk) << r.sDetail.toStdString();
    EXPECT_TRUE(r.sWarning.isEmpty());
    ASSERT_EQ(CustTypeList().size(), 2u);
    EXPECT_EQ(Options().registry.sJFilter, "*.BAK *.OLD ");
    EXPECT_EQ(Options().registry.sIFilter, "");
    EXPECT_EQ(Options().sSizeType, "KB");
    EXPECT_EQ(HistoryPaths(), QStringList({"/a/", "/b/"}));

    // The end of a run: types to the user's copy, settings back to the store.
    CustTypeList().push_back({"New", "*.N "});
    HistoryPaths().push_back("/c/");
    QString error;
    ASSERT_TRUE(start.SaveCustTypes(error)) << error.toStdString();
    ASSERT_TRUE(start.SaveSettings(error)) << error.toStdString();
    EXPECT_EQ(kf::test::ReadBytes(t.Path("conf/filters.dat")),
              "Junk Files|*.BAK *.OLD \r\nMine|*.M \r\nNew|*.N \r\n");
    // The installed file keeps its two types, because the saved types went only to the user's
    // copy.
    EXPECT_EQ(kf::test::ReadBytes(t.Path("bin/filters.dat")), "Junk Files|*.BAK *.OLD \r\nMine|*.M \r\n");
    // Each history entry is written with a trailing ';', so /a/, /b/ and /c/ become
    // "/a/;/b/;/c/;".
    EXPECT_NE(kf::test::ReadBytes(t.Path("conf/settings.ini")).find("HistoryPaths=/a/;/b/;/c/;\n"),
              std::string::npos);
}

TEST_F(StartUpTest, WithoutAFiltersFileNothingElseHappens)
{
    const TStartUpResult r = TStartUp(places).Run();
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.sCaption, "Error");
    EXPECT_EQ(r.sMessage, "Kestrafold Pro is not installed properly, Filters file missing !");
    EXPECT_FALSE(r.sDetail.isEmpty());
    // The settings were not even looked at: no store was made.
    EXPECT_FALSE(QFile::exists(places.sSettingsFile));
}

TEST_F(StartUpTest, AnEmptyFiltersFileStartsWithNoTypes)
{
    WriteBytes(t.Path("bin/filters.dat"), "");
    Options().registry.sJFilter = "stale";
    const TStartUpResult r = TStartUp(places).Run();
    ASSERT_TRUE(r.bOk);
    EXPECT_TRUE(CustTypeList().empty());
    // The stale filter is cleared when no "Junk Files" entry is read.
    EXPECT_EQ(Options().registry.sJFilter, "");
    EXPECT_TRUE(QFile::exists(places.sSettingsFile)); // the first start made the store
}

TEST_F(StartUpTest, AStoreThatCannotBeReadEndsTheStartWithoutTypes)
{
    WriteBytes(t.Path("bin/filters.dat"), "Junk Files|*.BAK \r\n");
    // A directory at the store's path makes the store unreadable, and the types read before it are
    // dropped.
    ASSERT_TRUE(QDir().mkpath(places.sSettingsFile));
    const TStartUpResult r = TStartUp(places).Run();
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.sCaption, "Error");
    EXPECT_EQ(r.sMessage, "Kestrafold is not installed properly, please reinstall !");
    EXPECT_TRUE(CustTypeList().empty());
}
