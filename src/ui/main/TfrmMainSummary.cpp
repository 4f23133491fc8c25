// The main window's summary pages: computed through the window's TLongWork when shown (with
// the wait panel), re-sorted on a column click, and opened on the files behind a row.

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>

#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "ui/main/TDesktop.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TSummaryFill.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TfrmMain.h"

namespace kf::ui {

namespace {
// Maps a page index to its option flag, in page order, with the All Folders page last. The flag is
// returned by reference, so callers both test and set it.
bool &ComputedFlag(int page) {
    TOptions &o = Options();
    bool *flags[kSummaryPages] = {&o.bExtScanned,  &o.bAttrScanned,  &o.bSizeScanned, &o.bDateScanned,
                                  &o.bTimeScanned, &o.bOwnerScanned, &o.bSpScanned,   &o.bAllFoldScanned};
    return *flags[page];
}
} // namespace

// Each connection captures its page index i. Tab 0 is the contents list, so tab n shows summary
// page n - 1. Tab 0 thus yields page -1, which ShowSummary ignores.
void TfrmMain::ConnectSummaries() {
    for (int i = 0; i < kSummaryPages; ++i) {
        TSummaryPage *page = mPages[i];
        connect(page, &TSummaryPage::SortClicked, this, [this, i](int column) { OnSummarySort(i, column); });
        connect(page, &TSummaryPage::KindChosen, this, [this, i](int kind) { OnSummaryKind(i, kind); });
        connect(page, &TSummaryPage::RowActivated, this, [this, i](int row) { OnSummaryActivated(i, row); });
        page->List()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(page->List(), &QWidget::customContextMenuRequested, this, [this, i](const QPoint &pos) {
            // The menu appears only over a row and when idle. The All Folders page gets its own
            // folder menu.
            if (IsBusy() || !mPages[i]->List()->indexAt(pos).isValid())
                return;
            (i == pageAllFolders ? popAllFold : popAna)
                ->exec(mPages[i]->List()->viewport()->mapToGlobal(pos));
        });
    }
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) { OnPageShown(index - 1); });

    popAna = new QMenu(this);
    connect(popAna->addAction(QStringLiteral("View files list")), &QAction::triggered, this, [this] {
        OnSummaryActivated(pcMain->currentIndex() - 1, SelectedSummaryRow(pcMain->currentIndex() - 1));
    });
    popAllFold = new QMenu(this);
    connect(popAllFold->addAction(QStringLiteral("&View files list")), &QAction::triggered, this,
            [this] { OnSummaryActivated(pageAllFolders, SelectedSummaryRow(pageAllFolders)); });
    popAllFold->addSeparator();
    // With parent set, the folder's name and one separator are cut off the path: for "/data/music"
    // with name "music", 6 characters go, leaving "/data". std::min keeps the cut within the path.
    // The tab switches to the tree only when OpenInFolderTree reports success.
    auto openInTree = [this](bool parent) {
        const int row = SelectedSummaryRow(pageAllFolders);
        const auto &rows = mSummaryRows[pageAllFolders];
        QTreeWidgetItem *node = tvwFolders->currentItem();
        if (row < 0 || !rows || !node || IsBusy())
            return;
        std::string path = rows->FolderPath(static_cast<size_t>(row));
        if (parent)
            path.resize(path.size() -
                        std::min(path.size(), rows->FolderName(static_cast<size_t>(row)).size() + 1));
        tvwFolders->BuildChildren(node);
        node->setExpanded(true);
        if (tvwFolders->OpenInFolderTree(node, path))
            pcMain->setCurrentIndex(0);
    };
    connect(popAllFold->addAction(QStringLiteral("Open in &folder tree")), &QAction::triggered, this,
            [openInTree] { openInTree(false); });
    connect(popAllFold->addAction(QStringLiteral("Open &parent in folder tree")), &QAction::triggered, this,
            [openInTree] { openInTree(true); });
    popAllFold->addSeparator();
    // Yields an empty string when no row is selected or the page holds no rows, and the commands
    // below then do nothing.
    auto rowPath = [this] {
        const int row = SelectedSummaryRow(pageAllFolders);
        const auto &rows = mSummaryRows[pageAllFolders];
        return row >= 0 && rows
                   ? QFile::decodeName(QByteArray::fromStdString(rows->FolderPath(static_cast<size_t>(row))))
                   : QString();
    };
    connect(popAllFold->addAction(QStringLiteral("Open in File &Manager")), &QAction::triggered, this,
            [this, rowPath] {
                const QString path = rowPath();
                if (!path.isEmpty() && !OpenWithDesktop(path))
                    Message(QStringLiteral("The folder could not be shown in a file manager."));
            });
    connect(popAllFold->addAction(QStringLiteral("Open Ter&minal Here")), &QAction::triggered, this,
            [this, rowPath] {
                const QString path = rowPath();
                if (!path.isEmpty() && !OpenTerminalIn(path))
                    Message(QStringLiteral("No terminal program could be started."));
            });
    popAllFold->addSeparator();
    connect(popAllFold->addAction(QStringLiteral("Copy &selected path(s) to Clipboard")), &QAction::triggered,
            this, &TfrmMain::CopyFolderPathsToClipboard);
    popAllFold->addSeparator();
    connect(popAllFold->addAction(QStringLiteral("P&roperties")), &QAction::triggered, this, [this] {
        const int row = SelectedSummaryRow(pageAllFolders);
        const auto &rows = mSummaryRows[pageAllFolders];
        if (row >= 0 && rows && !IsBusy())
            ShowProperties(rows->FolderPath(static_cast<size_t>(row)));
    });
}

// The current index counts only while its row is also selected; otherwise the result is -1, which
// every caller treats as no row.
int TfrmMain::SelectedSummaryRow(int page) const {
    if (page < 0 || page >= kSummaryPages)
        return -1;
    const QModelIndex current = mPages[page]->List()->currentIndex();
    return current.isValid() && mPages[page]->List()->selectionModel()->isRowSelected(current.row(), {})
               ? current.row()
               : -1;
}

// Empties every page's model before freeing its rows, and clears its flag so the next showing
// computes again.
void TfrmMain::ClearSummaries() {
    for (int i = 0; i < kSummaryPages; ++i) {
        mPages[i]->Model()->Clear();
        mSummaryRows[i].reset();
        ComputedFlag(i) = false;
    }
}

// The computed flag keeps a page from being recomputed on every tab switch. Sort keys for page p
// live in slot p + 2, so the All Folders page, which uses slot 9, is page 7. Everything the worker
// needs is copied into the lambda beforehand, so the worker thread reads neither options nor the
// tree.
void TfrmMain::ShowSummary(int page) {
    if (page < 0 || page >= kSummaryPages || IsBusy() || !daCur)
        return;
    QTreeWidgetItem *node = tvwFolders->currentItem();
    if (!node || TFolderTree::KindOf(node) == NodeKind::Root || mFolderModel->rowCount() == 0) {
        mPages[page]->Model()->Clear();
        mSummaryRows[page].reset();
        return;
    }
    if (ComputedFlag(page))
        return;
    TOptions &o = Options();
    if (page == pageAllFolders && !mAllFoldKeepSort) {
        o.iLVSort[9] = 2; // largest first, but for Empty and Non-Empty Folders
        o.iLVSortOrder[9] = 1;
    }
    TFoldInfo *folder = TFolderTree::RecordOf(node);
    const TSummaryScope scope = folder ? FolderScope(*daCur, folder) : AnalysisScope(*daCur);
    const int kind = mPages[page]->Kind();
    const TStatsSettings settings = TStatsSettings::FromOptions();
    const int column = o.iLVSort[page + 2], order = o.iLVSortOrder[page + 2];

    // The shared holder carries the worker's result to the finish callback, which runs after the
    // work.
    auto computed = std::make_shared<std::unique_ptr<TSummaryPageRows>>();
    RunWithWaitPanel(
        QStringLiteral("Please wait for few moments while loading the report. Please note that it may take "
                       "more time if you have too many files."),
        [this, computed, page, scope, kind, settings, column, order] {
            auto rows = FillSummary(page, scope, kind, settings, mListStop);
            if (rows)
                rows->Sort(column, order);
            *computed = std::move(rows);
        },
        [this, computed, page](bool stopped) { SummaryFinished(page, std::move(*computed), stopped); }, true);
}

// A stopped or empty result is dropped and the flag stays false, so the page is computed again
// when shown. SummaryShown is emitted either way.
void TfrmMain::SummaryFinished(int page, std::unique_ptr<TSummaryPageRows> rows, bool stopped) {
    mSummaryRows[page] = std::move(rows);
    if (!stopped && mSummaryRows[page]) {
        mPages[page]->Model()->SetRows(mSummaryRows[page]->Views(), iTotSize);
        const TOptions &o = Options();
        mPages[page]->List()->header()->setSortIndicator(
            o.iLVSort[page + 2], o.iLVSortOrder[page + 2] == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
        ComputedFlag(page) = true;
    } else {
        mSummaryRows[page].reset();
    }
    Q_EMIT SummaryShown(page);
    // The user may have turned to another page meanwhile.
    if (pcMain->currentIndex() - 1 != page)
        ShowSummary(pcMain->currentIndex() - 1);
}

// Each click flips the order whatever the column. If descending was last used, a click on column 3
// sorts column 3 ascending. The held rows are re-sorted without recomputing.
void TfrmMain::OnSummarySort(int page, int column) {
    auto &rows = mSummaryRows[page];
    if (IsBusy() || !rows || rows->Size() == 0)
        return;
    TOptions &o = Options();
    o.iLVSortOrder[page + 2] = o.iLVSortOrder[page + 2] == 1 ? 0 : 1;
    o.iLVSort[page + 2] = column;
    rows->Sort(column, o.iLVSortOrder[page + 2]);
    mPages[page]->Model()->SetRows(rows->Views(), iTotSize);
    mPages[page]->List()->header()->setSortIndicator(
        column, o.iLVSortOrder[page + 2] == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// mAllFoldKeepSort is read by ShowSummary before it starts any work, so setting it just around
// that call is enough.
void TfrmMain::OnSummaryKind(int page, int kind) {
    QTreeWidgetItem *node = tvwFolders->currentItem();
    if (!daCur || mReports.empty() || !node || TFolderTree::KindOf(node) == NodeKind::Root || IsBusy())
        return;
    ComputedFlag(page) = false;
    // "Empty Folders" and "Non-Empty Folders" keep the order the user chose; "All Folders"
    // goes back to the largest first.
    mAllFoldKeepSort = page == pageAllFolders && kind != 0;
    ShowSummary(page);
    mAllFoldKeepSort = false;
}

// Collects the row's files on the GUI thread under a wait cursor. The stop flag is never raised,
// so collection runs to the end; title is filled in by Files.
void TfrmMain::OnSummaryActivated(int page, int row) {
    if (page < 0 || page >= kSummaryPages || row < 0 || IsBusy() || !daCur)
        return;
    const auto &rows = mSummaryRows[page];
    QTreeWidgetItem *node = tvwFolders->currentItem();
    if (!rows || static_cast<size_t>(row) >= rows->Size() || !node)
        return;
    TFoldInfo *folder = TFolderTree::RecordOf(node);
    const TSummaryScope scope = folder ? FolderScope(*daCur, folder) : AnalysisScope(*daCur);
    const std::atomic<bool> stop{false};
    QString title;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<TFoldInfo *> files =
        rows->Files(static_cast<size_t>(row), scope, TStatsSettings::FromOptions(), stop, title);
    QApplication::restoreOverrideCursor();
    ShowFileList(title, std::move(files));
}

} // namespace kf::ui
