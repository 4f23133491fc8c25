#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/TCmdAnalyze.h"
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
    static void Reset()
    {
        CustTypeList().clear();
        Options().registry = TReginfo{};
        HistoryPaths().clear();
    }

    kf::test::TempTree t;
    TStartUpPlaces places{Q(t.Path("conf/settings.ini")), Q(t.Path("conf/filters.dat")),
                          Q(t.Path("bin/filters.dat"))};
};
} // namespace

TEST_F(StartUpTest, ReadsTheTypesThenTheSettings)
{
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
    EXPECT_EQ(kf::test::ReadBytes(t.Path("bin/filters.dat")), "Junk Files|*.BAK *.OLD \r\nMine|*.M \r\n");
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
    EXPECT_EQ(Options().registry.sJFilter, "");
    EXPECT_TRUE(QFile::exists(places.sSettingsFile)); // the first start made the store
}

TEST_F(StartUpTest, AStoreThatCannotBeReadEndsTheStartWithoutTypes)
{
    WriteBytes(t.Path("bin/filters.dat"), "Junk Files|*.BAK \r\n");
    ASSERT_TRUE(QDir().mkpath(places.sSettingsFile));
    const TStartUpResult r = TStartUp(places).Run();
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.sCaption, "Error");
    EXPECT_EQ(r.sMessage, "Kestrafold is not installed properly, please reinstall !");
    EXPECT_TRUE(CustTypeList().empty());
}

TEST(AnalysisPath, FolderPathsEndWithOneSlash)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/", "/"},
        {"/home", "/home/"},
        {"/home/", "/home/"},
        {"/a b/c", "/a b/c/"},
        {"/data\\", "/data\\/"}, // a backslash is part of a Linux name
        {"relative", "relative/"},
        {"", ""},
    };
    for (const auto &[given, expected] : cases)
        EXPECT_EQ(AnalysisPath(given), expected) << given;
}

TEST(CmdAnalyze, AddsAnAnalysisOnlyWhenSomethingWasFound)
{
    TOptions options;
    kf::test::TempTree t;
    t.File("sub/a.txt", 10);
    t.Dir("empty");

    TCmdAnalyzeResult found = CmdAnalyze(t.Path("sub"), options);
    EXPECT_EQ(found.outcome, TCmdAnalyze::TOutcome::Added);
    EXPECT_EQ(found.sPath, t.Path("sub/"));
    ASSERT_TRUE(found.engine);
    EXPECT_EQ(found.engine->sDrive, t.Path("sub/"));
    EXPECT_EQ(found.engine->FoldList.size(), 1u);
    EXPECT_FALSE(options.bScanning);

    for (const std::string &nothing : {t.Path("empty"), t.Path("missing"), std::string()}) {
        TCmdAnalyzeResult none = CmdAnalyze(nothing, options);
        EXPECT_EQ(none.outcome, TCmdAnalyze::TOutcome::NothingFound) << nothing;
        EXPECT_FALSE(none.engine);
        EXPECT_FALSE(options.bScanning);
    }
    EXPECT_EQ(kNothingFoundText, "No files and folders were found");
}

TEST(CmdAnalyze, ASecondRequestWhileOneRunsIsIgnored)
{
    TOptions options;
    kf::test::TempTree t;
    t.File("a.txt", 1);
    {
        TCmdAnalyze first(t.Root(), options);
        ASSERT_FALSE(first.Busy());
        EXPECT_TRUE(options.bScanning);
        ASSERT_NE(first.Engine(), nullptr);

        bool prepared = false;
        TCmdAnalyzeResult second = CmdAnalyze(t.Root(), options, [&](TKestrafold &) { prepared = true; });
        EXPECT_EQ(second.outcome, TCmdAnalyze::TOutcome::Busy);
        EXPECT_FALSE(second.engine);
        EXPECT_FALSE(prepared);
        EXPECT_TRUE(options.bScanning); // still the first one's

        first.Run();
        EXPECT_EQ(first.Finish(), TCmdAnalyze::TOutcome::Added);
        EXPECT_FALSE(options.bScanning);
        EXPECT_NE(first.TakeEngine(), nullptr);
    }
    // An analysis abandoned before its end gives the flag back too.
    {
        TCmdAnalyze abandoned(t.Root(), options);
        EXPECT_TRUE(options.bScanning);
    }
    EXPECT_FALSE(options.bScanning);
}
