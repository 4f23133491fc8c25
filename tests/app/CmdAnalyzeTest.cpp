/*
 * Tests the folder-analysis entry points: AnalysisPath's one trailing slash, CmdAnalyze's outcomes
 * Added, NothingFound and Busy, and the options' bScanning flag. A TCmdAnalyze object takes that
 * flag when it is constructed, and Finish or its destructor gives it back, so any CmdAnalyze call
 * made while one lives is turned away.
 */
#include <gtest/gtest.h>

#include "app/TCmdAnalyze.h"
#include "support/TempTree.h"

using namespace kf;

TEST(AnalysisPath, FolderPathsEndWithOneSlash)
{
    // Each case gains exactly one trailing slash: an existing one, including a lone root slash, is
    // not doubled, and an empty string stays empty.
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

    // An empty folder, a missing one and an empty string all give NothingFound with no engine, and
    // each leaves bScanning cleared.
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
        // While this object lives it holds bScanning, so the CmdAnalyze call below returns Busy
        // without ever calling its prepare callback.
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
