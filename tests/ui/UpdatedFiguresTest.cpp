// After an update the window shows the figures a fresh scan of the same disk shows: every
// share of a folder, in the contents list and in the tree. Folders that could not be read are
// marked where they are shown, and counted.

#include <cerrno>
#include <cstring>

#include <QMap>
#include <QTreeView>

#include "UiFixture.h"
#include "engine/TFolderInfo.h"
#include "engine/TFolderWalker.h"
#include "engine/TKestrafold.h"
#include "ui/main/TFolderContentsModel.h"

namespace kf::test {

namespace {

class UpdatedFiguresTest : public MainWindowTest {
protected:
    QTreeWidgetItem *NodeOf(const TKestrafold *engine) const {
        QTreeWidgetItem *root = window->Tree()->RootNode();
        for (int i = 0; root && i < root->childCount(); ++i)
            if (ui::TFolderTree::AnalysisOf(root->child(i)) == engine)
                return root->child(i);
        return nullptr;
    }

    // Name -> "% of Parent" text of every row the contents list shows for `node`.
    QMap<QString, QString> Shares(QTreeWidgetItem *node) {
        window->Tree()->setCurrentItem(node);
        QCoreApplication::processEvents();
        QMap<QString, QString> shares;
        const auto *model = window->ListModel();
        for (int r = 0; r < model->rowCount(); ++r)
            shares.insert(model->index(r, ui::colName).data().toString(),
                          model->index(r, ui::colPercent).data().toString());
        return shares;
    }

    // The texts of the folder nodes below `node`, sorted (the tree shows shares as prefixes).
    static QStringList TreeTexts(QTreeWidgetItem *node) {
        node->setExpanded(true);
        QStringList texts = ChildTexts(node);
        texts.sort();
        return texts;
    }
};

} // namespace

TEST_F(UpdatedFiguresTest, AfterAnUpdateEveryShareIsWhatAFreshScanShows) {
    Options().iTreeFilter = 4; // the tree shows each folder's share of its parent
    tree.File("dir/a.bin", 5000);
    tree.File("dir/b.bin", 100);
    tree.File("dir/sub/c.bin", 300);
    tree.File("dir/sub/d.bin", 700);
    tree.File("other/e.bin", 400);
    tree.File("top.bin", 1000);
    tree.File("old.txt", 50);
    ScanThroughStart(tree.Root());
    TKestrafold *engine = window->CurrentAnalysis();
    ASSERT_NE(engine, nullptr);
    // Everything is shown once, so that every record has had its share worked out.
    QTreeWidgetItem *node = NodeOf(engine);
    const QMap<QString, QString> before = Shares(node);
    TreeTexts(node);
    Shares(ChildNamed(node, QStringLiteral("dir")));
    TreeTexts(ChildNamed(node, QStringLiteral("dir")));

    // A rename, a file that grew, files and a folder removed.
    ASSERT_EQ(rename(tree.Path("dir/b.bin").c_str(), tree.Path("dir/b2.bin").c_str()), 0);
    tree.File("dir/a.bin", 9000);
    ASSERT_EQ(unlink(tree.Path("dir/sub/c.bin").c_str()), 0);
    ASSERT_EQ(unlink(tree.Path("old.txt").c_str()), 0);
    RemoveTree(tree.Path("other"));
    window->Actions().actRescan->trigger();
    ASSERT_TRUE(WaitIdle());

    node = NodeOf(engine);
    ASSERT_NE(node, nullptr);
    const QMap<QString, QString> topAfter = Shares(node);
    const QStringList treeAfter = TreeTexts(node);
    QTreeWidgetItem *dir = ChildNamed(node, QStringLiteral("dir"));
    ASSERT_NE(dir, nullptr);
    const QMap<QString, QString> dirAfter = Shares(dir);
    const QStringList dirTreeAfter = TreeTexts(dir);
    EXPECT_NE(topAfter, before);

    // The same disk scanned afresh.
    ScanThroughStart(tree.Root());
    TKestrafold *fresh = window->CurrentAnalysis();
    ASSERT_NE(fresh, engine);
    QTreeWidgetItem *freshNode = NodeOf(fresh);
    EXPECT_EQ(topAfter, Shares(freshNode));
    EXPECT_EQ(treeAfter, TreeTexts(freshNode));
    QTreeWidgetItem *freshDir = ChildNamed(freshNode, QStringLiteral("dir"));
    EXPECT_EQ(dirAfter, Shares(freshDir));
    EXPECT_EQ(dirTreeAfter, TreeTexts(freshDir));
    // And what it is: 9000 of the 9000 + 100 + 700 bytes below "dir".
    EXPECT_EQ(dirAfter.value(QStringLiteral("a.bin")), QStringLiteral("91.84 %"));
    EXPECT_EQ(dirAfter.value(QStringLiteral("b2.bin")), QStringLiteral("1.02 %"));
}

TEST_F(UpdatedFiguresTest, FoldersNotReadInFullAreMarkedAndCounted) {
    tree.File("ok/a.txt", 1);
    tree.File("denied/x.txt", 2);
    tree.File("deep/closed/y.txt", 3);
    {
        auto faults = std::make_shared<TWalkFaults>();
        const std::string root = tree.Root();
        faults->open = [root](const std::string &path) {
            return path == root + "denied/" || path == root + "deep/closed/" ? EACCES : 0;
        };
        TFolderWalker::SetFaults(faults);
        ScanThroughStart(tree.Root());
        TFolderWalker::SetFaults(nullptr);
    }
    QTreeWidgetItem *node = NodeOf(window->CurrentAnalysis());
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->text(0).endsWith(QStringLiteral("(partial)")));
    Shares(node);
    const QString why =
        QStringLiteral("Could not be opened: ") + QString::fromLocal8Bit(std::strerror(EACCES));
    const auto *model = window->ListModel();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString name = model->index(r, ui::colName).data().toString();
        const QModelIndex index = model->index(r, ui::colName);
        const bool marked = name == QStringLiteral("denied");
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), marked ? why : QString()) << name.toStdString();
        EXPECT_EQ(index.data(Qt::ForegroundRole).isValid(), marked) << name.toStdString();
    }
    // Both below the listed folder count, the one deeper down too.
    EXPECT_EQ(window->StatusText(5), QStringLiteral("Unreadable folders: 2"));
    node->setExpanded(true);
    QTreeWidgetItem *denied = ChildNamed(node, QStringLiteral("denied"));
    ASSERT_NE(denied, nullptr);
    EXPECT_EQ(denied->toolTip(0), why);
    EXPECT_EQ(ChildNamed(node, QStringLiteral("ok"))->toolTip(0), QString());
    Shares(ChildNamed(node, QStringLiteral("ok")));
    EXPECT_EQ(window->StatusText(5), QString());
}

TEST_F(UpdatedFiguresTest, AStoppedAnalysisSaysPartialInItsCaption) {
    tree.File("a/1.txt", 1);
    tree.File("b/2.txt", 2);
    auto faults = std::make_shared<TWalkFaults>();
    const std::string root = tree.Root();
    faults->open = [root](const std::string &path) { return path == root + "b/" ? TWalkFaults::kStop : 0; };
    TFolderWalker::SetFaults(faults);
    ScanThroughStart(tree.Root());
    TFolderWalker::SetFaults(nullptr);
    QTreeWidgetItem *node = NodeOf(window->CurrentAnalysis());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QString::fromStdString(tree.Root()) + QStringLiteral(" (partial)"));
    EXPECT_TRUE(node->toolTip(0).contains(QStringLiteral("stopped")));
}

} // namespace kf::test
