// The folder tree: prefixes and their layout, the orders, Up and opening a path.

#include <QTreeView>

#include "UiFixture.h"
#include "engine/TKestrafold.h"
#include "ui/main/TFolderContentsModel.h"

namespace kf::test {

TEST_F(MainWindowTest, PrefixesFollowTheirLayoutAndSwitchBack) {
    // seven holds seven files totalling 1000 bytes and other holds 3000, so seven has 1000 of 4000
    // bytes, the 25.00 % below.
    tree.File("seven/1", 1000);
    for (int i = 2; i <= 7; ++i)
        tree.File("seven/" + std::to_string(i), 0);
    tree.File("other/x", 3000);
    ScanThroughStart(tree.Root());
    QTreeWidgetItem *node = AnalysisNode();
    QTreeWidgetItem *seven = ChildNamed(node, QStringLiteral("seven"));
    ASSERT_NE(seven, nullptr);

    struct Case {
        int filter;
        QString text;
    };
    // filter is both the iTreeFilter value expected and the index into actions below.
    const Case cases[] = {
        {3, QString(24, QLatin1Char(' ')) + QStringLiteral("[7]  seven")}, // L = 5: 2 x (17 - 5) blanks
        {4, QStringLiteral("            [25.00 %]  seven")},
        {5, QStringLiteral("seven")},
        {0, QStringLiteral("            [0.00 MB]  seven")},
        {1, QStringLiteral("            [0.00 MB]  seven")},
        {2, QStringLiteral("            [0.00 MB]  seven")},
    };
    // The unit is set before the actions are triggered, so the sizes are written in MB; 1000 bytes
    // shows as 0.00 MB.
    Options().sFTSizeType = QStringLiteral("MB");
    QAction *const actions[] = {window->Actions().actFTPFileSize, window->Actions().actFTPAlSize,
                                window->Actions().actFTPWSize,    window->Actions().actFTPFCount,
                                window->Actions().actFTPPer,      window->Actions().actFTPNoPref};
    for (const Case &c : cases) {
        // Triggering must store the filter in the options, check that action and relabel existing
        // nodes.
        actions[c.filter]->trigger();
        EXPECT_EQ(Options().iTreeFilter, c.filter);
        EXPECT_TRUE(actions[c.filter]->isChecked());
        EXPECT_EQ(seven->text(0), c.text) << c.filter;
    }
    // Longer values get fewer blanks.
    Options().sFTSizeType = QStringLiteral("B");
    // "[3000 bytes]" is longer than "[0.00 MB]", so it gets 6 blanks instead of 12.
    window->Actions().actFTPFileSize->trigger();
    EXPECT_EQ(ChildNamed(node, QStringLiteral("other"))->text(0),
              QStringLiteral("      [3000 bytes]  other"));
}

TEST_F(MainWindowTest, SortingByFigureComparesNumbersNotTexts) {
    // Under the automatic unit 1.5 GB and 200 MB: the bigger one comes first.
    tree.File("big/f", 1536ull * 1024 * 1024);
    tree.File("mid/f", 200ull * 1024 * 1024);
    tree.File("aaa/f", 200ull * 1024 * 1024); // equal figures: by name
    tree.File("small/f", 900);
    ScanThroughStart(tree.Root());
    Options().sFTSizeType = QStringLiteral("GEN");
    window->Actions().actFTPFileSize->trigger();
    // The size sort puts the largest first. The tie between aaa and mid, both 200 MiB, is broken
    // by name.
    window->Actions().actSortSize->trigger();
    EXPECT_EQ(Options().iTreeSort, 1);
    EXPECT_EQ(ChildNames(AnalysisNode()), (QStringList{"big", "aaa", "mid", "small"}));
    EXPECT_TRUE(ChildNamed(AnalysisNode(), "big")->text(0).contains(QStringLiteral("1.50 GB")));

    // Every folder holds one file, so the counts tie and the order is by name alone.
    window->Actions().actFTPFCount->trigger(); // all equal: by name
    EXPECT_EQ(ChildNames(AnalysisNode()), (QStringList{"aaa", "big", "mid", "small"}));
    window->Actions().actFTPFileSize->trigger();
    // The name sort gives the same order for these names.
    window->Actions().actSortFile->trigger();
    EXPECT_EQ(ChildNames(AnalysisNode()), (QStringList{"aaa", "big", "mid", "small"}));
}

TEST_F(MainWindowTest, AnalysisNodesKeepTheirOrderWhenTheTreeIsSorted) {
    tree.File("zz/a", 10);
    tree.File("aa/b", 99999);
    // Two scans create two analysis nodes. Both the name sort and the size sort would put aa
    // first, yet the node for zz, scanned first, must stay first.
    ScanThroughStart(tree.Path("zz"));
    ScanThroughStart(tree.Path("aa"));
    window->Actions().actSortFile->trigger();
    window->Actions().actSortSize->trigger();
    // An analysis node shows the scanned path with a trailing "/".
    EXPECT_EQ(AnalysisNode(0)->text(0), QString::fromStdString(tree.Path("zz/")));
    EXPECT_EQ(AnalysisNode(1)->text(0), QString::fromStdString(tree.Path("aa/")));
}

TEST_F(MainWindowTest, NodesKeepTheirRecordsAndPathsComeFromTheAnalysis) {
    // Names that text parsing of the node would get wrong: edge blanks, a bracket.
    tree.File(" lead/x", 1);
    tree.File("a]b/y", 2);
    ScanThroughStart(tree.Root());
    QTreeWidgetItem *lead = ChildNamed(AnalysisNode(), QStringLiteral(" lead"));
    QTreeWidgetItem *bracket = ChildNamed(AnalysisNode(), QStringLiteral("a]b"));
    ASSERT_TRUE(lead && bracket);
    window->Tree()->setCurrentItem(lead);
    // The path keeps the leading blank, and the list shows the folder's one file.
    EXPECT_EQ(window->CurrentPath(), tree.Path(" lead/"));
    EXPECT_EQ(window->ListModel()->rowCount(), 1);
    window->Tree()->setCurrentItem(bracket);
    EXPECT_EQ(window->CurrentPath(), tree.Path("a]b/"));
    EXPECT_EQ(window->ListModel()->index(0, ui::colName).data().toString(), QStringLiteral("y"));
}

TEST_F(MainWindowTest, UpSelectsTheParentAndOpenInFolderTreeFindsAPath) {
    tree.File("a/b/c/deep.txt", 5);
    ScanThroughStart(tree.Root());
    // Walks from the root node down to the path and selects the node found. It returns false for a
    // path the analysis does not hold, as checked at the end.
    ASSERT_TRUE(window->Tree()->OpenInFolderTree(window->Tree()->RootNode(), tree.Path("a/b/c/")));
    QTreeWidgetItem *c = window->Tree()->currentItem();
    EXPECT_EQ(window->CurrentPath(), tree.Path("a/b/c/"));
    EXPECT_EQ(window->ListModel()->rowCount(), 1);
    // Up selects the parent and leaves the child collapsed.
    window->Actions().actUp->trigger();
    EXPECT_EQ(window->Tree()->currentItem(), c->parent());
    EXPECT_EQ(window->CurrentPath(), tree.Path("a/b/"));
    EXPECT_FALSE(c->isExpanded());
    // Up on the analysis node does nothing.
    window->Tree()->setCurrentItem(AnalysisNode());
    window->Actions().actUp->trigger();
    EXPECT_EQ(window->Tree()->currentItem(), AnalysisNode());
    EXPECT_FALSE(window->Tree()->OpenInFolderTree(window->Tree()->RootNode(), tree.Path("nowhere/")));
}

TEST_F(MainWindowTest, OpeningAFolderRowSelectsItsNode) {
    tree.File("Sub/x.txt", 5);
    tree.File("sub/y.txt", 6); // differs only in case: matched by record, not by name
    ScanThroughStart(tree.Root());
    auto *model = window->ListModel();
    // row stays -1 if no row's name is exactly "sub". The comparison is case-sensitive, so "Sub"
    // never matches.
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, ui::colName).data().toString() == QLatin1String("sub"))
            row = r;
    ASSERT_GE(row, 0);
    window->List()->setCurrentIndex(model->index(row, 0));
    // Opening a folder row selects that folder's node. The list then shows only y.txt, which
    // proves the lower-case folder was opened.
    window->Actions().actOpen->trigger();
    EXPECT_EQ(window->CurrentPath(), tree.Path("sub/"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, ui::colName).data().toString(), QStringLiteral("y.txt"));
}

} // namespace kf::test
