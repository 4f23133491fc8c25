// Scanning through the main window: the Start and Stop commands, the busy state, the
// analysis nodes, and the messages of commands that need an analysis.

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QTreeView>

#include "UiFixture.h"
#include "engine/TKestrafold.h"
#include "ui/dialogs/TfrmProg.h"
#include "ui/main/TFolderContentsModel.h"

namespace kf::test {

namespace {
// These are the two messages expected from commands that need an analysis or a selected row.
const QString kStartFirst = QStringLiteral("Please run the \"Start File Search\" command first!");
const QString kSelectFirst =
    QStringLiteral("Please select a file or folder properly then run this command again");

// In this sample, docs holds 3 MB + 1000 bytes, music holds 8 MB + 1 MB, and README holds 300
// bytes at the top. That makes 5 files, and 5 folders: docs, empty, music, rock and jazz.
void MakeSample(const TempTree &t) {
    t.File("docs/report.pdf", 3 * 1024 * 1024);
    t.File("docs/notes.txt", 1000);
    t.File("music/rock/song.mp3", 8 * 1024 * 1024);
    t.File("music/jazz/take.flac", 1024 * 1024);
    t.Dir("empty");
    t.File("README", 300);
}
} // namespace

TEST_F(MainWindowTest, StartCommandScansTheChosenFolderAndShowsIt) {
    MakeSample(tree);
    // ScanThroughStart goes through the Start command, so the folder chooser is asked exactly
    // once.
    ScanThroughStart(tree.Root());
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(window->ReportCount(), 1u);

    QTreeWidgetItem *node = AnalysisNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QString::fromStdString(tree.Root()));
    EXPECT_TRUE(node->isExpanded());
    EXPECT_EQ(window->Tree()->currentItem(), node);
    // Folders only, sorted by name, each with the file-size prefix in MB.
    EXPECT_EQ(ChildNames(node), (QStringList{"docs", "empty", "music"}));
    EXPECT_EQ(ChildTexts(node), (QStringList{QStringLiteral("            [3.00 MB]  docs"),
                                             QStringLiteral("            [0.00 MB]  empty"),
                                             QStringLiteral("            [9.00 MB]  music")}));
    // A folder's placeholder: it shows an expand mark until opened.
    QTreeWidgetItem *empty = ChildNamed(node, QStringLiteral("empty"));
    // Even an empty folder gets one "." child, so an expand mark appears. Expanding replaces that
    // child with the real contents, which here are none.
    ASSERT_EQ(empty->childCount(), 1);
    EXPECT_EQ(empty->child(0)->text(0), QStringLiteral("."));
    empty->setExpanded(true);
    EXPECT_EQ(empty->childCount(), 0);

    // The contents list: the four entries of the top folder.
    const auto *model = window->ListModel();
    // Four rows: the three folders plus README, because the list shows files as well as folders.
    ASSERT_EQ(model->rowCount(), 4);
    QStringList names;
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, ui::colName).data().toString();
    EXPECT_EQ(names, (QStringList{"docs", "empty", "music", "README"}));
    EXPECT_EQ(window->StatusText(0), QString::fromStdString(tree.Root()));
    // Both counts cover the whole tree, not only the top folder: 5 files, and 5 folders once rock
    // and jazz are included.
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Files: 5"));
    EXPECT_EQ(window->StatusText(4), QStringLiteral("Folders: 5"));
    // 3 MB + 1000 B + 8 MB + 1 MB + 300 B is 12 MB plus 1300 bytes, which shows as 12.00 MB. Only
    // the start of the text is checked.
    EXPECT_TRUE(window->StatusText(1).startsWith(QStringLiteral("Size: 12.00 MB")))
        << window->StatusText(1).toStdString();
}

TEST_F(MainWindowTest, BusyStateDisablesEveryCommandButStopUntilTheScanEnds) {
    MakeSample(tree);
    bool sawBusy = false, sawIdle = false;
    QObject::connect(window.get(), &ui::TfrmMain::BusyChanged, window.get(),
                     [&](bool busy) { (busy ? sawBusy : sawIdle) = true; });
    // The scan starts directly with a folder, without going through the chooser.
    window->CmdAnalyze(QString::fromStdString(tree.Root()));
    // The worker's end is delivered through the event loop: until then the window is busy.
    ASSERT_TRUE(window->IsBusy());
    auto &a = window->Actions();
    // Every command that reads or changes the analyses is disabled, and Stop alone stays enabled.
    for (QAction *recordTouching : {a.actScan, a.actRemTree, a.actOpen, a.actRename, a.actSelAll,
                                    a.actClearSel, a.actUp, a.actAuto, a.actFTPPer, a.actSortSize, a.actExit})
        EXPECT_FALSE(recordTouching->isEnabled()) << recordTouching->text().toStdString();
    EXPECT_TRUE(a.actStopScan->isEnabled());
    EXPECT_FALSE(window->Tree()->isEnabled());
    EXPECT_FALSE(window->List()->isEnabled());
    ASSERT_NE(window->ProgressWindow(), nullptr);
    EXPECT_TRUE(window->ProgressWindow()->isVisible());
    // A second start while busy is ignored.
    window->CmdAnalyze(QString::fromStdString(tree.Root()));
    // ReportCount is still 1 once idle, which proves the second CmdAnalyze added nothing.
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(sawBusy && sawIdle);
    EXPECT_EQ(window->ReportCount(), 1u);
    EXPECT_EQ(window->ProgressWindow(), nullptr);
    EXPECT_TRUE(a.actScan->isEnabled());
    EXPECT_TRUE(a.actRemTree->isEnabled());
    EXPECT_TRUE(window->Tree()->isEnabled());
    // Commands that are not built yet stay visibly unavailable after the busy state.
    for (QAction *later : a.notYet) {
        EXPECT_FALSE(later->isEnabled()) << later->text().toStdString();
        EXPECT_TRUE(later->toolTip().contains(ui::NotAvailableYetText())) << later->text().toStdString();
    }
    EXPECT_TRUE(a.actCustScan->isEnabled());
}

// 400 folders with 8 subfolders each, plus one file in each subfolder: 3200 files in 3600 folders.
TEST_F(MainWindowTest, StopMidScanKeepsThePartialAnalysis) {
    // Enough folders that the scan is still running when Stop arrives.
    for (int i = 0; i < 400; ++i)
        for (int j = 0; j < 8; ++j)
            tree.File("d" + std::to_string(i) + "/e" + std::to_string(j) + "/f.txt", 10);
    window->CmdAnalyze(QString::fromStdString(tree.Root()));
    ASSERT_TRUE(window->IsBusy());
    TKestrafold *scanning = window->ScanningAnalysis();
    ASSERT_NE(scanning, nullptr);
    QElapsedTimer t;
    t.start();
    // Polls until the scan has counted something, for up to 10 s, so Stop arrives after part of
    // the tree is known and the partial result is not empty.
    while (scanning->Progress().cFiles.load() == 0 && scanning->Progress().cFolders.load() == 0 &&
           t.elapsed() < 10000)
        QThread::msleep(1);
    // Triggering Stop sets Terminated at once, before the worker has finished.
    window->Actions().actStopScan->trigger();
    EXPECT_TRUE(scanning->Terminated.load());
    ASSERT_TRUE(WaitIdle(5000));
    // `t` started before the poll loop, so this limits the poll, the stop and the worker's end
    // together to 5 s.
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_EQ(window->ReportCount(), 1u);
    // The stopped scan is kept as an analysis and becomes the current one.
    EXPECT_EQ(window->CurrentAnalysis(), scanning);
    EXPECT_FALSE(scanning->FoldList.empty());
    EXPECT_LE(scanning->FoldList.size(), 400u);
    EXPECT_GT(window->ListModel()->rowCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MainWindowTest, TheProgressWindowsStopButtonStopsOnce) {
    // With a single file, the scan may finish before the click arrives.
    tree.File("a/b.txt", 1);
    window->CmdAnalyze(QString::fromStdString(tree.Root()));
    ASSERT_NE(window->ProgressWindow(), nullptr);
    TKestrafold *scanning = window->ScanningAnalysis();
    window->ProgressWindow()->StopButton()->click();
    EXPECT_TRUE(scanning->Terminated.load());
    window->ProgressWindow()->StopButton()->click(); // finds the scan already told: nothing more
    ASSERT_TRUE(WaitIdle());
    // Depending on whether the stop came before the file was found, the scan ends either silently
    // or with the nothing-found message.
    EXPECT_TRUE(messages.isEmpty() ||
                messages == QStringList{QStringLiteral("No files and folders were found")});
}

// An empty tree must add no node, leave the window idle, and show only the nothing-found message.
TEST_F(MainWindowTest, AnEmptyFolderGivesTheNothingFoundMessageAndNoNode) {
    ScanThroughStart(tree.Root());
    EXPECT_EQ(messages, QStringList{QStringLiteral("No files and folders were found")});
    EXPECT_EQ(window->ReportCount(), 0u);
    EXPECT_EQ(window->Tree()->RootNode()->childCount(), 0);
    EXPECT_FALSE(window->IsBusy());
    EXPECT_TRUE(window->Actions().actScan->isEnabled());
}

TEST_F(MainWindowTest, CancellingTheFolderChoiceDoesNothing) {
    // With no chosen folder, the chooser is cancelled, so the Start command opens it and then
    // starts nothing.
    chosenFolder.clear();
    window->Actions().actScan->trigger();
    EXPECT_EQ(chooserCalls, 1);
    EXPECT_FALSE(window->IsBusy());
    EXPECT_EQ(window->ReportCount(), 0u);
}

TEST_F(MainWindowTest, CommandsWithoutAnAnalysisOrSelectionSaySo) {
    auto &a = window->Actions();
    struct Case {
        QAction *action;
        QString message;
    };
    // Each command is triggered with no analysis at all, and each must give only the "Start File
    // Search" message.
    for (const Case &c :
         {Case{a.actOpen, kStartFirst}, Case{a.actRename, kStartFirst}, Case{a.actUp, kStartFirst}}) {
        messages.clear();
        c.action->trigger();
        EXPECT_EQ(messages, QStringList{c.message}) << c.action->text().toStdString();
    }
    // Stop with nothing running: the message, then the Start dialog.
    messages.clear();
    // The folder choice is cleared, so the Start dialog that Stop opens is cancelled and no scan
    // follows.
    chosenFolder.clear();
    a.actStopScan->trigger();
    EXPECT_EQ(messages, QStringList{kStartFirst});
    EXPECT_EQ(chooserCalls, 1);

    // With an analysis but no selected row.
    tree.File("x.txt", 5);
    ScanThroughStart(tree.Root());
    // Both steps are needed so that no row is selected and none is current.
    window->List()->clearSelection();
    window->List()->setCurrentIndex({});
    for (QAction *action : {a.actOpen, a.actRename}) {
        messages.clear();
        action->trigger();
        EXPECT_EQ(messages, QStringList{kSelectFirst}) << action->text().toStdString();
    }
}

TEST_F(MainWindowTest, SizeUnitCommandWithoutASelectionChangesNothing) {
    // This is triggered before any analysis exists, so the unit stays "GEN" and Auto stays
    // checked.
    window->Actions().actKBytes->trigger();
    EXPECT_EQ(Options().sSizeType, QStringLiteral("GEN"));
    EXPECT_TRUE(window->Actions().actAuto->isChecked());

    tree.File("k.bin", 2048);
    ScanThroughStart(tree.Root());
    window->Actions().actKBytes->trigger();
    EXPECT_EQ(Options().sSizeType, QStringLiteral("KB"));
    // With KB chosen, the 2048-byte file shows as 2.00 KB.
    EXPECT_EQ(window->ListModel()->index(0, ui::colSize).data().toString(), QStringLiteral("2.00 KB"));
}

TEST_F(MainWindowTest, RemovingAnalysesEmptiesThePanesOrSelectsTheFirstLeft) {
    tree.File("one/a.txt", 10);
    tree.File("two/b.txt", 20);
    ScanThroughStart(tree.Path("one"));
    ScanThroughStart(tree.Path("two"));
    ASSERT_EQ(window->ReportCount(), 2u);
    // The tester watches the list model through both removals. Warning mode reports model faults
    // as warnings instead of aborting.
    QAbstractItemModelTester tester(window->ListModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // The second is selected; removing it selects the first.
    window->Actions().actRemTree->trigger();
    ASSERT_EQ(window->ReportCount(), 1u);
    EXPECT_EQ(window->Tree()->currentItem(), AnalysisNode(0));
    EXPECT_EQ(window->ListModel()->rowCount(), 1);
    window->Actions().actRemTree->trigger();
    EXPECT_EQ(window->ReportCount(), 0u);
    EXPECT_EQ(window->CurrentAnalysis(), nullptr);
    EXPECT_EQ(window->ListModel()->rowCount(), 0);
    // With no analysis left, all six status panes are empty.
    for (int p = 0; p < 6; ++p)
        EXPECT_TRUE(window->StatusText(p).isEmpty()) << p;
}

} // namespace kf::test
