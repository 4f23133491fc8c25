// The summary pages: computed when shown, their rows, sorting, radio buttons and the files
// behind a row.

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>

#include "UiFixture.h"
#include "common/TCustTypeInfo.h"
#include "engine/TKestrafold.h"
#include "stats/FileLists.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TSummaryFill.h"
#include "ui/main/TSummaryPage.h"

namespace kf::test {

class SummaryPagesTest : public MainWindowTest {
protected:
    // Shows page `page` and waits for its rows.
    ui::TSummaryTableModel *Show(int page) {
        window->Pages()->setCurrentIndex(page + 1);
        EXPECT_TRUE(WaitIdle());
        return window->SummaryPage(page)->Model();
    }
    // The row whose column `column` reads `text` (in any letter case: an extension row is
    // named after its first file), or -1.
    static int RowWith(const ui::TSummaryTableModel *model, int column, const QString &text) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, column).data().toString().compare(text, Qt::CaseInsensitive) == 0)
                return r;
        return -1;
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        window->fileListSink = [this](const QString &title, const std::vector<TFoldInfo *> &files) {
            listTitle = title;
            listFiles = files;
        };
        tree.File("a.txt", 100);
        tree.File("b.TXT", 300);
        tree.File("docs/c.txt", 600);
        tree.File("docs/d.bin", 0);
        tree.File("docs/deep/e.bin", 1000);
        tree.Dir("empty");
        ScanThroughStart(tree.Root());
    }
    QString listTitle;
    std::vector<TFoldInfo *> listFiles;
};

TEST_F(SummaryPagesTest, FileTypesRowsAndTheirFiles) {
    auto *model = Show(ui::pageTypes);
    ASSERT_EQ(model->rowCount(), 2);
    const int txt = RowWith(model, 1, QStringLiteral(".txt"));
    const int bin = RowWith(model, 1, QStringLiteral(".bin"));
    ASSERT_GE(txt, 0);
    ASSERT_GE(bin, 0);
    EXPECT_EQ(model->index(txt, 3).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(model->index(bin, 3).data().toString(), QStringLiteral("2"));
    // Shares of the listed total (2000 bytes).
    EXPECT_EQ(model->index(txt, 2).data().toString(), QStringLiteral("50.00 %"));
    EXPECT_TRUE(Options().bExtScanned);

    window->SummaryPage(ui::pageTypes)->List()->setCurrentIndex(model->index(bin, 0));
    Q_EMIT window->SummaryPage(ui::pageTypes)->RowActivated(bin);
    EXPECT_EQ(listFiles.size(), 2u);

    // A column click re-sorts the kept rows; the computed flag stays.
    Q_EMIT window->SummaryPage(ui::pageTypes)->List()->header()->sectionClicked(3);
    const int first = model->index(0, 3).data().toInt();
    Q_EMIT window->SummaryPage(ui::pageTypes)->List()->header()->sectionClicked(3);
    EXPECT_NE(model->index(0, 3).data().toInt(), first);
    EXPECT_TRUE(Options().bExtScanned);
}

TEST_F(SummaryPagesTest, EveryPageFillsAndEachRowListsItsOwnFiles) {
    for (int page = 0; page < ui::kSummaryPages; ++page) {
        auto *model = Show(page);
        EXPECT_GT(model->rowCount(), 0) << page;
        const int filesColumn = page == ui::pageOwner        ? 2
                                : page == ui::pageTypes      ? 3
                                : page == ui::pageAllFolders ? 5
                                                             : 1;
        for (int r = 0; r < model->rowCount(); ++r) {
            listFiles.clear();
            Q_EMIT window->SummaryPage(page)->RowActivated(r);
            if (page != ui::pageAllFolders) {
                EXPECT_EQ(static_cast<int>(listFiles.size()), model->index(r, filesColumn).data().toInt())
                    << "page " << page << " row " << model->index(r, 0).data().toString().toStdString();
            }
        }
    }
}

TEST_F(SummaryPagesTest, SelectingAnotherFolderRecomputesTheShownPage) {
    auto *model = Show(ui::pageAllFolders);
    EXPECT_EQ(model->rowCount(), 3); // docs, docs/deep, empty
    EXPECT_EQ(Options().iLVSort[9], 2);
    EXPECT_EQ(Options().iLVSortOrder[9], 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("docs")); // largest first
    // Empty folders only.
    window->SummaryPage(ui::pageAllFolders)->SetKind(1);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("empty"));

    window->SummaryPage(ui::pageAllFolders)->SetKind(0);
    ASSERT_TRUE(WaitIdle());
    window->Tree()->setCurrentItem(ChildNamed(AnalysisNode(), QStringLiteral("docs")));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(model->rowCount(), 1); // deep
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("deep"));
}

TEST_F(SummaryPagesTest, AnEmptyContentsListLeavesThePagesEmpty) {
    window->Tree()->setCurrentItem(ChildNamed(AnalysisNode(), QStringLiteral("docs")));
    window->ViewFilter(1)->setChecked(true);
    window->Tree()->setCurrentItem(ChildNamed(AnalysisNode(), QStringLiteral("empty")));
    auto *model = Show(ui::pageTypes);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(SummaryPagesTest, FilesOnlySharesReferToTheFileRows) {
    window->ViewFilter(1)->setChecked(true); // a.txt and b.TXT: 400 bytes
    auto *model = Show(ui::pageSize);
    double total = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        total += model->index(r, 2).data(ui::TSummaryTableModel::PercentRole).toDouble();
    EXPECT_NEAR(total, 500.0, 0.01); // 2000 bytes below against 400 listed
}

TEST_F(SummaryPagesTest, StopWhileAPageOrListIsComputedLeavesItToComputeAgain) {
    // Stopped before the work's end arrives: the page stays empty and is computed when shown
    // again; a stopped file list is not shown.
    chooserCalls = 0;
    window->Pages()->setCurrentIndex(ui::pageTypes + 1);
    ASSERT_TRUE(window->IsBusy());
    window->Actions().actStopScan->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_EQ(window->SummaryPage(ui::pageTypes)->Model()->rowCount(), 0);
    EXPECT_FALSE(Options().bExtScanned);

    window->Actions().actAllFiles->trigger();
    ASSERT_TRUE(window->IsBusy());
    window->Actions().actStopScan->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(listTitle.isEmpty());

    window->Pages()->setCurrentIndex(0);
    EXPECT_GT(Show(ui::pageTypes)->rowCount(), 0);
    EXPECT_TRUE(Options().bExtScanned);
}

TEST_F(SummaryPagesTest, FileListCommandsListTheirFiles) {
    window->Actions().actZeroFiles->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(listFiles.size(), 1u);
    EXPECT_EQ(listFiles[0]->sName(), "d.bin");
    window->Actions().actAllFiles->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(listFiles.size(), 5u);

    // Every file below one row of the contents list.
    const auto *model = window->ListModel();
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, ui::colName).data().toString() == QLatin1String("docs"))
            window->List()->setCurrentIndex(model->index(r, 0));
    window->Actions().actViewAllFiles->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(listFiles.size(), 3u);
    EXPECT_TRUE(listTitle.contains(QString::fromStdString(tree.Path("docs/")))) << listTitle.toStdString();
}

// The all-folders list comes largest first whenever it is shown and for "All Folders"; a
// column the user clicked stays in force for "Empty Folders" and "Non-Empty Folders".
TEST_F(SummaryPagesTest, AllFoldersSortIsSizeWhenShownAndKeptForTheFolderKinds) {
    auto *model = Show(ui::pageAllFolders);
    const auto names = [model] {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data().toString();
        return out;
    };
    EXPECT_EQ(names(), (QStringList{"docs", "deep", "empty"}));
    QHeaderView *header = window->SummaryPage(ui::pageAllFolders)->List()->header();
    Q_EMIT header->sectionClicked(0); // by name, ascending
    EXPECT_EQ(names(), (QStringList{"deep", "docs", "empty"}));

    window->SummaryPage(ui::pageAllFolders)->SetKind(2); // non-empty, still by name
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(names(), (QStringList{"deep", "docs"}));
    EXPECT_EQ(Options().iLVSort[9], 0);
    EXPECT_EQ(Options().iLVSortOrder[9], 0);

    window->SummaryPage(ui::pageAllFolders)->SetKind(0); // all folders: largest first again
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(names(), (QStringList{"docs", "deep", "empty"}));

    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(names(), (QStringList{"deep", "docs", "empty"}));
    Show(ui::pageTypes);
    Show(ui::pageAllFolders); // shown again: largest first, without computing anew
    EXPECT_EQ(names(), (QStringList{"docs", "deep", "empty"}));
    EXPECT_EQ(Options().iLVSort[9], 2);
    EXPECT_EQ(Options().iLVSortOrder[9], 1);
    EXPECT_EQ(header->sortIndicatorSection(), 2);
}

// "Select all items" and "Clear selection" act on the list of the page in front; "Copy
// selected path(s) to Clipboard" of the all-folders list then copies every row, in the order
// shown, each the folder's own path.
TEST_F(SummaryPagesTest, SelectAllAndClearActOnThePageInFront) {
    const ui::TMainActions &a = window->Actions();
    for (const int page : {ui::pageTypes, ui::pageSize, ui::pageAllFolders}) {
        SCOPED_TRACE(page);
        auto *model = Show(page);
        ASSERT_GT(model->rowCount(), 0);
        QTreeView *list = window->SummaryPage(page)->List();
        a.actSelAll->trigger();
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), model->rowCount());
        EXPECT_TRUE(window->List()->selectionModel()->selectedRows().isEmpty()); // not the contents list
        a.actClearSel->trigger();
        EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    }
    a.actSelAll->trigger();
    window->CopyFolderPathsToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromStdString(tree.Path("docs/") + "\r\n" + tree.Path("docs/deep/") + "\r\n" +
                                     tree.Path("empty/") + "\r\n"));

    window->Pages()->setCurrentIndex(0);
    a.actSelAll->trigger();
    EXPECT_EQ(window->List()->selectionModel()->selectedRows().size(), window->ListModel()->rowCount());
}

// The tree menu's "View all files (including sub folders)" lists every file of the analysis.
TEST_F(SummaryPagesTest, TreeMenuViewsAllFilesOfTheAnalysis) {
    QAction *viewAll = nullptr;
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == QLatin1String("View all files (including sub folders)"))
            viewAll = action;
    ASSERT_NE(viewAll, nullptr);
    window->Tree()->setCurrentItem(AnalysisNode());
    ASSERT_TRUE(WaitIdle());
    viewAll->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(listFiles.size(), 5u);
    EXPECT_EQ(listTitle, FilterTitle(TFilterKey::ALLFILES));
}

} // namespace kf::test
