// The main window's file lists: the predefined lists of the FilesList menu and the files below
// a row, shown in the read-only list window until the file viewer takes them over.

#include <QApplication>
#include <QTreeView>

#include "engine/TKestrafold.h"
#include "stats/FileLists.h"
#include "ui/dialogs/TfrmAddReports.h"
#include "ui/dialogs/TfrmFileList.h"
#include "ui/dialogs/TfrmOptions.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TfrmMain.h"

namespace kf::ui {

void TfrmMain::ShowFileList(const QString &title, std::vector<TFoldInfo *> files) {
    if (fileListSink) {
        fileListSink(title, files);
        return;
    }
    TfrmFileList list(*daCur, std::move(files), title, this);
    list.exec();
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
    const TSummaryScope scope = folder ? FolderScope(*daCur, folder) : AnalysisScope(*daCur);
    const TStatsSettings settings = TStatsSettings::FromOptions();
    auto files = std::make_shared<TFileList>();
    const QString title = path.empty() ? FilterTitle(key) : PathListTitle(path);
    RunWithWaitPanel(
        QStringLiteral("Please wait for few moments while loading the report. Please note that it may take "
                       "more time if you have too many files."),
        [scope, key, path, settings, files, this] {
            *files = path.empty() ? CollectFilterList(scope, key, settings, mListStop)
                                  : CollectPathList(scope, path, mListStop);
        },
        [this, files, title](bool stopped) {
            if (!stopped)
                ShowFileList(title, std::move(*files));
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
    if (customTypeChooser) {
        type = customTypeChooser();
    } else {
        TfrmAddReports picker(this);
        picker.SetCustomTypesOpener([this] { ShowOptions(static_cast<int>(TfrmOptions::TPage::Filters)); });
        if (picker.exec() == QDialog::Accepted)
            type = picker.SelectedType();
    }
    if (type.isEmpty())
        return;
    TFoldInfo *folder = TFolderTree::RecordOf(node);
    const TSummaryScope scope = folder ? FolderScope(*daCur, folder) : AnalysisScope(*daCur);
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
        const TFilterKey k = key;
        connect(action, &QAction::triggered, this, [this, k] { ShowFilterList(k); });
    }
    connect(act.actAddRep, &QAction::triggered, this, &TfrmMain::CustomTypesReport);
    // Every file below the selected row: for a folder its own path, for a file its folder.
    connect(act.actViewAllFiles, &QAction::triggered, this, [this] {
        const TFoldInfo *rec = SelectedRow();
        if (!rec || !mFolderModel->Engine())
            return;
        ShowFilterList(TFilterKey::ALLFILES, mFolderModel->Engine()->GetPath(rec));
    });
}

} // namespace kf::ui
