// Every file list of the main window goes to the one file viewer; the main window's lists copy
// their selected paths to the clipboard.

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include "UiFixture.h"
#include "engine/TKestrafold.h"
#include "platform/PercentEncoding.h"
#include "support/QtPrinters.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TSummaryFill.h"
#include "ui/main/TSummaryPage.h"
#include "ui/viewer/TViewerModel.h"
#include "ui/viewer/TfrmView.h"

namespace kf::test {

class ViewerFromMainWindow : public MainWindowTest {
protected:
    // The base SetUp runs first, so the window exists before the viewer sort options are set and
    // the scan runs. The root holds a.txt and the docs folder, which gives the two rows of the
    // contents list.
    void SetUp() override {
        MainWindowTest::SetUp();
        Options().iVSort = 3; // biggest first
        Options().iVSortOrder = 1;
        tree.File("a.txt", 100);
        tree.File("docs/a.txt", 300);
        tree.File("docs/b.bin", 600);
        tree.File("docs/deep/c.txt", 50);
        // This name holds a byte that is not valid UTF-8; the viewer is expected to show it with
        // the Unicode replacement character.
        tree.File("docs/deep/odd\xff.txt", 5);
        ScanThroughStart(tree.Root());
        ui::TfrmView &viewer = window->Viewer();
        // Counts each time the main window shows the viewer, and shows it without a modal loop so
        // the test keeps running.
        viewer.modalRunner = [this](ui::TfrmView &v) {
            ++shown;
            v.show();
        };
        viewer.messageSink = [this](const QString &text) { messages << text; };
    }

    QStringList Rows() const {
        QStringList names;
        const ui::TViewerModel *model = window->Viewer().Model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        return names;
    }

    int shown = 0;
};

TEST_F(ViewerFromMainWindow, FileListsOpenInTheOneViewer) {
    ui::TfrmView *viewer = &window->Viewer();
    window->Actions().actAllFiles->trigger();
    ASSERT_TRUE(WaitIdle());
    // shown is 1: the main window went through modalRunner exactly once.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(viewer->Title(), "All Files (including subfolders files)");
    // Biggest first: b.bin 600, docs/a.txt 300, a.txt 100, c.txt 50, then the 5-byte file.
    EXPECT_EQ(Rows(),
              QStringList({"b.bin", "a.txt", "a.txt", "c.txt", QString::fromUtf8("odd\xef\xbf\xbd.txt")}));
    // Section 3 is the column set by iVSort in SetUp.
    EXPECT_EQ(viewer->List()->horizontalHeader()->sortIndicatorSection(), 3);
    EXPECT_EQ(viewer->sMainPath, window->CurrentPath());
    viewer->close();

    // The duplicate lists keep their name order.
    window->Actions().actSameName->trigger();
    ASSERT_TRUE(WaitIdle());
    // The duplicate command reuses the same viewer object instead of making a new one.
    EXPECT_EQ(&window->Viewer(), viewer);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(viewer->Title(), "Duplicate Files (Same Name)");
    // Only a.txt and docs/a.txt share a name.
    EXPECT_EQ(Rows(), QStringList({"a.txt", "a.txt"}));
    viewer->close();

    // The files below a row of the folder contents list.
    QTreeView *list = window->List();
    // Keeps the last folder row; at the root, docs is the only folder.
    int docs = -1;
    for (int r = 0; r < window->ListModel()->rowCount(); ++r)
        if (window->ListModel()->RecordAt(r)->isFolder())
            docs = r;
    ASSERT_GE(docs, 0);
    list->setCurrentIndex(window->ListModel()->index(docs, 0));
    window->Actions().actViewAllFiles->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(viewer->Title(), "All Files from " + QString::fromStdString(tree.Root()) + "docs/");
    // The four files anywhere below docs: a.txt, b.bin and the two in deep.
    EXPECT_EQ(viewer->RowCount(), 4);
    viewer->close();
    EXPECT_EQ(viewer->RowCount(), 0) << "a closed viewer lets go of the records";
}

TEST_F(ViewerFromMainWindow, SummaryRowsOpenTheirFilesInTheViewer) {
    // The tab index is the page constant plus one.
    window->Pages()->setCurrentIndex(ui::pageTypes + 1);
    ASSERT_TRUE(WaitIdle());
    ui::TSummaryTableModel *model = window->SummaryPage(ui::pageTypes)->Model();
    int txt = -1;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 1).data().toString() == ".txt")
            txt = r;
    ASSERT_GE(txt, 0);
    // Emits the signal directly, as an activated row would.
    Q_EMIT window->SummaryPage(ui::pageTypes)->RowActivated(txt);
    EXPECT_EQ(shown, 1);
    // Column 3 of the summary row holds the number of files of that type, and the viewer must list
    // exactly that many.
    EXPECT_EQ(window->Viewer().RowCount(), model->index(txt, 3).data().toInt());
    EXPECT_EQ(Rows().front(), "a.txt") << "sorted by the viewer's column: biggest first";
}

TEST_F(ViewerFromMainWindow, ContentsAndAllFoldersListsCopyTheirPaths) {
    // The contents list: the selected rows in list order, a folder without its "/".
    ui::TFolderContentsModel *model = window->ListModel();
    ASSERT_EQ(model->rowCount(), 2);
    window->List()->selectAll();
    window->Actions().actCopyPaths->trigger();
    QString want;
    for (const TFoldInfo *r : model->Rows()) {
        std::string path = window->CurrentAnalysis()->FullName(r);
        if (r->isFolder())
            path.pop_back();
        want += QString::fromStdString(path) + "\r\n";
    }
    EXPECT_EQ(QApplication::clipboard()->text(), want);
    // The URI list holds one CRLF-ended line for each of the two selected rows.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/uri-list").count("\r\n"), 2);

    // The all-folders list: each row's path, its bytes kept in the URI list.
    tree.Dir("docs/deep/sub\xfe");
    window->Actions().actRescan->trigger();
    ASSERT_TRUE(WaitIdle());
    window->Pages()->setCurrentIndex(ui::pageAllFolders + 1);
    ASSERT_TRUE(WaitIdle());
    QTreeView *folders = window->SummaryPage(ui::pageAllFolders)->List();
    const int rows = window->SummaryPage(ui::pageAllFolders)->Model()->rowCount();
    // Three folders below the root: docs, deep and the new sub folder.
    ASSERT_EQ(rows, 3);
    folders->selectAll();
    window->CopyFolderPathsToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), 3);
    std::vector<std::string> paths;
    for (const QByteArray &line : QApplication::clipboard()->mimeData()->data("text/uri-list").split('\n'))
        if (!line.trimmed().isEmpty()) {
            std::string path;
            ASSERT_TRUE(PercentDecode(line.trimmed().mid(7).toStdString(), path));
            paths.push_back(path);
        }
    EXPECT_NE(std::find(paths.begin(), paths.end(), tree.Root() + "docs/deep/sub\xfe/"), paths.end())
        << "the folder whose name is not UTF-8, byte for byte";
}

} // namespace kf::test
