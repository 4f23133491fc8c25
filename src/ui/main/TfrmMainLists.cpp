// The main window's file lists: the predefined lists of the FilesList menu and the files below
// a row, shown in the file viewer; and the paths of the selected rows copied to the clipboard.

#include <QApplication>
#include <QTreeView>

#include "engine/TKestrafold.h"
#include "reports/ClipboardText.h"
#include "stats/FileLists.h"
#include "ui/dialogs/TfrmAddReports.h"
#include "ui/dialogs/TfrmOptions.h"
#include "ui/main/TDesktop.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TSummaryFill.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TfrmMain.h"
#include "ui/viewer/TfrmView.h"

namespace kf::ui {

TfrmView &TfrmMain::Viewer() {
    // Created on first use, parented to the main window, and reused from then on.
    if (!frmView) {
        frmView = new TfrmView(this);
        frmView->SetOperations(&ViewerOperations());
    }
    return *frmView;
}

void TfrmMain::ShowFileList(const QString &title, std::vector<TFoldInfo *> files, bool sort) {
    // A set sink receives the title and files in place of the viewer, even with no analysis.
    if (fileListSink) {
        fileListSink(title, files);
        return;
    }
    if (!daCur)
        return;
    TfrmView &viewer = Viewer();
    // BeginFileList comes first and EndFileList(sort) last, with the rows, title and main path set
    // between them.
    viewer.BeginFileList(*daCur);
    viewer.SelFoldList = std::move(files);
    viewer.SetTitle(title);
    viewer.sMainPath = edPath;
    viewer.EndFileList(sort);
}

void TfrmMain::CopyPathsToClipboard() {
    if (IsBusy() || !mFolderModel->Engine() || mReports.empty())
        return;
    // The selected rows in the order the list shows them.
    std::vector<int> rows;
    // selectedRows is sorted so paths follow the list's order. For example, selecting row 5 then
    // row 2 copies row 2's path first. Both plain text and a URI list go to the clipboard.
    for (const QModelIndex &index : lvwFolders->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    TFileRows selected;
    for (const int row : rows)
        if (const TFoldInfo *rec = mFolderModel->RecordAt(row))
            selected.push_back(rec);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TKestrafold &engine = *mFolderModel->Engine();
    PutPathsOnClipboard(CopyPathsText(engine, selected), CopyPathsUriList(engine, selected));
    QApplication::restoreOverrideCursor();
}

void TfrmMain::CopyFolderPathsToClipboard() {
    const auto &rows = mSummaryRows[pageAllFolders];
    // The page's rows are kept only while the report holds a vector of folder records. Selected
    // rows past its end are skipped.
    if (IsBusy() || !rows || mReports.empty())
        return;
    std::vector<int> selectedRows;
    for (const QModelIndex &index : mPages[pageAllFolders]->List()->selectionModel()->selectedRows())
        selectedRows.push_back(index.row());
    std::sort(selectedRows.begin(), selectedRows.end());
    const TSummaryRows all = rows->ReportRows(); // in the order the page shows them
    const auto *folders = std::get_if<std::vector<const TAllFoldInfo *>>(&all);
    if (!folders)
        return;
    std::vector<const TAllFoldInfo *> selected;
    for (const int row : selectedRows)
        if (static_cast<size_t>(row) < folders->size())
            selected.push_back((*folders)[static_cast<size_t>(row)]);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PutPathsOnClipboard(CopyFolderPathsText(selected), CopyFolderPathsUriList(selected));
    QApplication::restoreOverrideCursor();
}

void TfrmMain::ShowFilterList(TFilterKey key, const std::string &path) {
    if (IsBusy())
        return;
    if (!daCur || mReports.empty()) {
        Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
        return;
    }
    QTreeWidgetItem *node = tvwFolders->currentItem();
    if (!node || TFolderTree::KindOf(node) == NodeKind::Root)
        return;
    TFoldInfo *folder = TFolderTree::RecordOf(node);
    // A folder record scopes the list to that folder. A node without one covers the whole
    // analysis.
    const TSummaryScope scope = folder ? FolderScope(*daCur, folder) : AnalysisScope(*daCur);
    const TStatsSettings settings = TStatsSettings::FromOptions();
    auto files = std::make_shared<TFileList>();
    // An empty path gives the predefined list for the key. A path gives every file below that
    // path.
    const QString title = path.empty() ? FilterTitle(key) : PathListTitle(path);
    // The worker fills files through the shared pointer it shares with the finishing callback. The
    // worker's captures are copies, and mListStop lets the wait panel stop it.
    RunWithWaitPanel(
        QStringLiteral("Please wait for few moments while loading the report. Please note that it may take "
                       "more time if you have too many files."),
        [scope, key, path, settings, files, this] {
            *files = path.empty() ? CollectFilterList(scope, key, settings, mListStop)
                                  : CollectPathList(scope, path, mListStop);
        },
        [this, files, title, key](bool stopped) {
            // A stopped run shows nothing. The list is sorted unless its filter keeps its own
            // order.
            if (!stopped)
                ShowFileList(title, std::move(*files), !FilterKeepsOrder(key));
        },
        true);
}

void TfrmMain::CustomTypesReport() {
    if (IsBusy())
        return;
    if (mReports.empty() || !daCur) {
        Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
        return;
    }
    QTreeWidgetItem *node = tvwFolders->currentItem();
    if (!node || TFolderTree::KindOf(node) == NodeKind::Root)
        return;
    QString type;
    // A set chooser takes the place of the picker dialog. An empty type, from a cancel or no
    // choice, ends the command.
    if (customTypeChooser) {
        type = customTypeChooser();
    } else {
        TfrmAddReports picker(this);
        // From the picker, the user can open Options at the Filters page to edit custom types.
        picker.SetCustomTypesOpener([this] { ShowOptions(static_cast<int>(TfrmOptions::TPage::Filters)); });
        if (picker.exec() == QDialog::Accepted)
            type = picker.SelectedType();
    }
    if (type.isEmpty())
        return;
    TFoldInfo *folder = TFolderTree::RecordOf(node);
    const TSummaryScope scope = folder ? FolderScope(*daCur, folder) : AnalysisScope(*daCur);
    // This collection runs on the calling thread with a flag that stays false, so it cannot be
    // stopped.
    const std::atomic<bool> stop{false};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<TFoldInfo *> files = CollectTypeList(scope, type, TStatsSettings::FromOptions(), stop);
    QApplication::restoreOverrideCursor();
    ShowFileList(type, std::move(files));
}

void TfrmMain::ConnectFileLists() {
    const std::pair<QAction *, TFilterKey> lists[] = {
        {act.actAllFiles, TFilterKey::ALLFILES},    {act.actFilesWE, TFilterKey::FILESWE},
        {act.actBigFiles, TFilterKey::BIG},         {act.actOldFiles, TFilterKey::OLD},
        {act.actCompFiles, TFilterKey::COMPRESSED}, {act.actJunkFiles, TFilterKey::JUNK},
        {act.actZeroFiles, TFilterKey::ZFILES},     {act.actTempFiles, TFilterKey::TEMP},
        {act.actIntTempFiles, TFilterKey::NETTEMP}, {act.actImgFiles, TFilterKey::IMAGE},
        {act.actAudFiles, TFilterKey::AUD},         {act.actVidFiles, TFilterKey::VID},
        {act.actSameName, TFilterKey::DUPSN},       {act.actSameSize, TFilterKey::DUPSS},
        {act.actSameDate, TFilterKey::DUPSD}};
    for (const auto &[action, key] : lists) {
        // The key is copied into a plain variable because C++17 lambdas cannot capture structured
        // bindings.
        const TFilterKey k = key;
        connect(action, &QAction::triggered, this, [this, k] { ShowFilterList(k); });
    }
    connect(act.actAddRep, &QAction::triggered, this, &TfrmMain::CustomTypesReport);
    // Every file below the selected row: for a folder its own path, for a file its folder.
    connect(act.actViewAllFiles, &QAction::triggered, this, [this] {
        const TFoldInfo *rec = SelectedRow();
        if (!rec || !mFolderModel->Engine())
            return;
        // A row with no engine, or no selected row, does nothing.
        ShowFilterList(TFilterKey::ALLFILES, mFolderModel->Engine()->GetPath(rec));
    });
}

} // namespace kf::ui
