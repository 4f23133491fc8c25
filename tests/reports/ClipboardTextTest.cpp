#include <gtest/gtest.h>

#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "reports/ClipboardText.h"
#include "stats/Summaries.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::TempTree;

namespace {

const TFoldInfo *Child(const TFoldInfo::List &list, std::string_view name)
{
    for (const TFoldInfo *r : list)
        if (r && r->sName() == name)
            return r;
    return nullptr;
}

} // namespace

TEST(ClipboardText, SelectedContentsRowsInListOrder)
{
    Options().registry = TReginfo{};
    TempTree t;
    t.File("Data/a.txt", 1);
    t.File("Data/b c.txt", 1);
    t.File("Data/caf\xc3\xa9", 1);
    t.File("Data/Old/x", 1);
    TKestrafold engine;
    ASSERT_TRUE(engine.Analyze(t.Root()));
    const TFoldInfo *data = Child(engine.FoldList, "Data");
    ASSERT_NE(data, nullptr);
    const TFoldInfo::List &list = *data->SubList();
    // The rows as the list shows them; the selection is given in that order.
    const TFileRows selected = {Child(list, "b c.txt"), Child(list, "a.txt"), Child(list, "caf\xc3\xa9"),
                                Child(list, "Old")};
    for (const TFoldInfo *r : selected)
        ASSERT_NE(r, nullptr);
    const QString dataPath = QString::fromStdString(t.Root()) + "Data/";
    EXPECT_EQ(CopyPathsText(engine, selected), dataPath + "b c.txt\r\n" + dataPath + "a.txt\r\n" + dataPath +
                                                   QString::fromUtf16(u"caf\xe9\r\n") + dataPath + "Old\r\n");
    EXPECT_EQ(CopyPathsText(engine, {}), QString());
}

TEST(ClipboardText, AllFoldersRowsCopyTheirPathColumn)
{
    Options().registry = TReginfo{};
    TempTree t;
    t.File("Data/Old/x", 1);
    t.Dir("Data/New");
    TKestrafold engine;
    ASSERT_TRUE(engine.Analyze(t.Root()));
    std::atomic<bool> stop{false};
    const std::vector<TAllFoldInfo> rows = FillAllFoldInfo(AnalysisScope(engine), 0, stop);
    std::vector<const TAllFoldInfo *> selected;
    for (const TAllFoldInfo &r : rows)
        if (r.sName == "Old")
            selected.push_back(&r);
    ASSERT_EQ(selected.size(), 1u);
    // The folder's own path, as the Path column shows it.
    EXPECT_EQ(CopyFolderPathsText(selected), QString::fromStdString(t.Root()) + "Data/Old/\r\n");
    EXPECT_EQ(CopyFolderPathsText({}), QString());
}
