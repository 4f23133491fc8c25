// The main window's "File Explorer" list: rows, totals, sorting, columns, open and rename.

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "engine/TTypeTable.h"
#include "platform/RenameNoReplace.h"
#include "ui/dialogs/TfrmPreview.h"
#include "ui/main/TDesktop.h"
#include "ui/main/TDriveList.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapView.h"

namespace kf::ui {

namespace {
void ClearComputedFlags() {
    TOptions &o = Options();
    o.bExtScanned = o.bAttrScanned = o.bSizeScanned = o.bDateScanned = o.bTimeScanned = o.bOwnerScanned =
        o.bSpScanned = o.bAllFoldScanned = false;
}

QString StatusSize(double v) {
    const TOptions &o = Options();
    return SizeText(o.sSBSizeType, QStringLiteral("##########0"), o.registry.sDecimals, v);
}
} // namespace

// Refills the contents list for the current folder-tree node. It does nothing, and the old rows
// stay, when there is no analysis, no report, no current node, the node is the root, or a job is
// running.
void TfrmMain::ReadFolders() {
    QTreeWidgetItem *node = tvwFolders->currentItem();
    if (!daCur || mReports.empty() || !node || TFolderTree::KindOf(node) == NodeKind::Root || IsBusy())
        return;
    // The list is cleared before the empty check below, so an empty folder leaves an empty list
    // rather than the rows of the folder shown before.
    ClearComputedFlags();
    ClearSummaries();
    mFolderModel->Clear();
    TFoldInfo *folder = TFolderTree::RecordOf(node);
    // A node without a record lists the analysis's top-level entries in daCur->FoldList.
    TFoldInfo::List *list = folder ? folder->SubList() : &daCur->FoldList;
    if (!list || list->empty()) {
        UpdateStatus(); // an empty folder shows zero totals, not the last folder's
        return;
    }
    // The cursor is set only after every early return, so each path that sets it reaches the
    // restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool filesOnly = rbFilesOnly->isChecked(), foldersOnly = rbFoldersOnly->isChecked();
    std::vector<TFoldInfo *> rows;
    rows.reserve(list->size());
    // Null records are skipped. ReadTotals runs on every record, including those the filter drops,
    // and ListTotalSize below is taken over the whole list, not just the kept rows. If neither
    // "files only" nor "folders only" is checked, every record is kept.
    for (TFoldInfo *rec : *list) {
        if (!rec)
            continue;
        ReadTotals(*rec);
        if ((foldersOnly && rec->isFolder()) || (filesOnly && !rec->isFolder()) ||
            (!filesOnly && !foldersOnly))
            rows.push_back(rec);
    }
    const TOptions &o = Options();
    // The sort column and order come from slot 1 of the option arrays, where order 1 means
    // descending. The header indicator is set to match, so the view shows the sort the model
    // applied.
    mFolderModel->SetRows(daCur, std::move(rows), ListTotalSize(*list), o.iLVSort[1], o.iLVSortOrder[1] == 1);
    lvwFolders->header()->setSortIndicator(o.iLVSort[1],
                                           o.iLVSortOrder[1] == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    lvwDrives->FillDriveList();
    UpdateStatus();
    QApplication::restoreOverrideCursor();
    // The summary index is the tab index less one, so the first tab gives -1.
    ShowSummary(pcMain->currentIndex() - 1);
}

// Sums only the rows the model holds, so the filter changes the totals. A folder row adds itself
// plus its subfolders, its files, and its unreadable count plus one if its own read failed. A file
// row adds one file. For example, a folder with 3 subfolders and 10 files, next to 2 file rows,
// gives Folders 4 and Files 12.
void TfrmMain::UpdateStatus() {
    double size = 0, onDisk = 0;
    quint64 files = 0, folders = 0, unreadable = 0;
    for (const TFoldInfo *rec : mFolderModel->Rows()) {
        if (rec->isFolder()) {
            folders += rec->cFolders() + 1;
            files += rec->cFiles();
            unreadable += rec->cUnreadable() + (IsReadError(rec->ReadState()) ? 1 : 0);
        } else {
            files += 1;
        }
        size += CountedSize(*rec);
        onDisk += CountedASize(*rec);
    }
    iTotSize = size;
    sbrPanels[1]->setText(QStringLiteral("Size: ") + StatusSize(size));
    sbrPanels[2]->setText(QStringLiteral("Size on Disk: ") + StatusSize(onDisk));
    // The tooltip is cleared on each call, so it remains only when the file-system comparison
    // below applies.
    sbrPanels[2]->setToolTip(QString());
    // At the top of an analysis of a whole file system, the file system's own figure beside it.
    const auto &rows = mFolderModel->Rows();
    // The comparison is added only for an analysis of a mount root with a known used figure, in
    // All files mode, when the first row has no parent record, that is, when the list shows the
    // top level.
    if (daCur && daCur->bMountRoot && daCur->cFsUsed > 0 && rbAllFiles->isChecked() && !rows.empty() &&
        !rows.front()->PFoldInfo) {
        sbrPanels[2]->setText(sbrPanels[2]->text() + QStringLiteral(" of ") + StatusSize(daCur->cFsUsed) +
                              QStringLiteral(" used"));
        // The notes on unreadable folders, mounts and hard links use totals over the whole
        // top-level list, not the filtered rows.
        const TFolderInfo totals = ReadSize(daCur->FoldList);
        QString why =
            QStringLiteral("The file system (%1) has %2 in use; the analysis holds %3.\n"
                           "The rest: folders' own blocks and the file system's own data")
                .arg(QString::fromStdString(daCur->sFsType), StatusSize(daCur->cFsUsed), StatusSize(onDisk));
        if (totals.cUnreadable)
            why += QStringLiteral(", %1 unreadable folder(s)").arg(totals.cUnreadable);
        // The mount note appears only when the mount count is greater than the folders counted as
        // on another file system or not entered.
        if (daCur->MountCount() > totals.cOtherFs + totals.cNotEntered)
            why += QStringLiteral("; what file systems mounted below hold counts in the analysis, not here");
        if (totals.cLinkDups)
            why += QStringLiteral("; %1 hard link path(s) counted once (%2 not counted again)")
                       .arg(totals.cLinkDups)
                       .arg(StatusSize(totals.cLinkASize));
        sbrPanels[2]->setToolTip(why + QStringLiteral("."));
    }
    sbrPanels[3]->setText(QStringLiteral("Files: ") + QString::number(files));
    sbrPanels[4]->setText(QStringLiteral("Folders: ") + QString::number(folders));
    // Folders that could not be read look empty or small: the total says they are there.
    sbrPanels[5]->setText(unreadable ? QStringLiteral("Unreadable folders: ") + QString::number(unreadable)
                                     : QString());
    // Both the text and the tooltip are empty when nothing is unreadable, so the panel shows
    // blank.
    sbrPanels[5]->setToolTip(unreadable
                                 ? QStringLiteral("Folders below that could not be read in full: their "
                                                  "contents are missing from the figures. Their entries "
                                                  "show a warning mark.")
                                 : QString());
}

// Each click flips the stored order whatever the column. For example, descending on column 2, then
// a click on column 3, gives ascending on column 3. Both values are kept in the options, so
// ReadFolders applies them to the next folder.
void TfrmMain::OnSortClicked(int column) {
    if (IsBusy())
        return;
    TOptions &o = Options();
    o.iLVSortOrder[1] = o.iLVSortOrder[1] == 1 ? 0 : 1;
    o.iLVSort[1] = column;
    mFolderModel->Sort(column, o.iLVSortOrder[1] == 1);
    lvwFolders->header()->setSortIndicator(column,
                                           o.iLVSortOrder[1] == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Prefers the current row if it is selected. Otherwise it uses the first entry selectedRows
// returns, and nullptr when no row is selected.
TFoldInfo *TfrmMain::SelectedRow() const {
    const QModelIndex current = lvwFolders->currentIndex();
    if (current.isValid() && lvwFolders->selectionModel()->isRowSelected(current.row(), {}))
        return mFolderModel->RecordAt(current.row());
    const QModelIndexList rows = lvwFolders->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : mFolderModel->RecordAt(rows.front().row());
}

QString TfrmMain::SelectedRowPath() const {
    const TFoldInfo *rec = SelectedRow();
    const TKestrafold *engine = mFolderModel->Engine();
    // The engine's byte path is decoded with the file-name codec. The result is empty when there
    // is no record or no engine.
    return rec && engine ? QFile::decodeName(QByteArray::fromStdString(engine->FullName(rec))) : QString();
}

void TfrmMain::OpenSelected() {
    if (NeedAnalysis())
        return;
    TFoldInfo *rec = SelectedRow();
    if (!rec) {
        Message(QStringLiteral("Please select a file or folder properly then run this command again"));
        return;
    }
    // A file goes to the desktop opener. A folder is opened by moving the tree to its node below.
    if (!rec->isFolder()) {
        if (!OpenWithDesktop(SelectedRowPath()))
            Message(QStringLiteral("No program is set up to open this file."));
        return;
    }
    QTreeWidgetItem *node = tvwFolders->currentItem();
    // The current node's children are built before the child for the record is looked up. If no
    // child matches, the tree selection stays where it is.
    tvwFolders->BuildChildren(node);
    if (node)
        node->setExpanded(true);
    if (QTreeWidgetItem *child = TFolderTree::ChildOfRecord(node, rec)) {
        tvwFolders->setCurrentItem(child);
        tvwFolders->scrollToItem(child);
    }
}

void TfrmMain::PreviewSelected() {
    if (NeedAnalysis())
        return;
    const TFoldInfo *rec = SelectedRow();
    const TKestrafold *engine = mFolderModel->Engine();
    if (!rec || !engine) {
        Message(QStringLiteral("Please select a file or folder properly then run this command again"));
        return;
    }
    if (rec->isFolder()) {
        Message(QStringLiteral("File Preview shows files only: please select a file."));
        return;
    }
    // lstat does not follow a final symbolic link, so a link whose target is gone still passes
    // this check.
    const std::string path = engine->FullName(rec);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        Message(QStringLiteral("This file does not exist !"));
        return;
    }
    // A set previewer callback takes the place of the preview dialog.
    if (previewer)
        previewer(path);
    else
        TfrmPreview::ShowPreview(this, path);
}

void TfrmMain::RenameSelected() {
    if (NeedAnalysis())
        return;
    const TFoldInfo *rec = SelectedRow();
    if (!rec) {
        Message(QStringLiteral("Please select a file or folder properly then run this command again"));
        return;
    }
    // An iEditStatus of 1 marks a rename as pending. RenameRecord acts only while it is 1 and
    // resets it to 0 before renaming, so one edit gives at most one rename attempt.
    Options().iEditStatus = 1;
    mFolderModel->SetEditable(true);
    const QModelIndex index = mFolderModel->index(mFolderModel->RowOf(rec), colName);
    lvwFolders->setCurrentIndex(index);
    lvwFolders->edit(index);
}

bool TfrmMain::RenameRecord(TFoldInfo *rec, const QString &newName) {
    // The model hands out the engine as const, and RenameOnDisk needs it non-const.
    TKestrafold *engine = const_cast<TKestrafold *>(mFolderModel->Engine());
    if (!engine || IsBusy() || Options().iEditStatus != 1)
        return false;
    Options().iEditStatus = 0;
    QString error;
    if (!RenameOnDisk(*engine, rec, newName, error)) {
        Message(error);
        return false;
    }
    return true;
}

void TfrmMain::OnListContextMenu(const QPoint &pos) {
    if (IsBusy())
        return;
    const QModelIndex at = lvwFolders->indexAt(pos);
    if (!at.isValid())
        return;
    // Right-clicking an unselected row makes it current, so the menu acts on it. On an already
    // selected row, the multi-row selection is kept.
    if (!lvwFolders->selectionModel()->isRowSelected(at.row(), {}))
        lvwFolders->setCurrentIndex(at);
    const TFoldInfo *rec = SelectedRow();
    // With no selected row this is false, so the file actions are enabled.
    const bool folder = rec && rec->isFolder();
    act.actOpenExp->setEnabled(folder);
    act.actCmdPrompt->setEnabled(folder);
    act.actFilePrev->setEnabled(!folder);
    act.actOpenWith->setEnabled(!folder);
    // exec blocks until the menu closes. The four actions are then enabled again, so other menus
    // that share them are not left disabled.
    popListView->exec(lvwFolders->viewport()->mapToGlobal(pos));
    act.actOpenExp->setEnabled(true);
    act.actCmdPrompt->setEnabled(true);
    act.actFilePrev->setEnabled(true);
    act.actOpenWith->setEnabled(true);
}

namespace {
// Widths: decimal integers separated by ","; visibility: "0" hides the column of its place.
// Malformed or missing entries leave a column as it is.
void ApplyLayout(QTreeView *list, int columns, const QString &widthsText, const QString &visibleText,
                 int hiddenByDefault) {
    const QStringList widths = widthsText.split(QLatin1Char(','));
    const QStringList visible = visibleText.split(QLatin1Char(','));
    for (int c = 0; c < columns; ++c) {
        bool ok = false;
        // A width is applied only if it parses and lies between 1 and 3999. Places past the end of
        // the text give ok false and are skipped.
        const int w = c < widths.size() ? widths[c].trimmed().toInt(&ok) : 0;
        if (ok && w > 0 && w < 4000)
            list->header()->resizeSection(c, w);
        // With blank visibility text, only hiddenByDefault is hidden, and -1 hides none.
        // Otherwise, for example "1,0,1" hides column 1, and columns past the listed ones are
        // shown.
        const bool hide = visibleText.trimmed().isEmpty()
                              ? c == hiddenByDefault
                              : c < visible.size() && visible[c].trimmed() == QLatin1String("0");
        list->setColumnHidden(c, hide);
    }
}

// The stored widths with each shown column's current width; hidden columns keep theirs. A
// blank text stays blank.
void SaveLayout(const QTreeView *list, int columns, QString &stored) {
    if (stored.trimmed().isEmpty())
        return;
    QStringList old = stored.split(QLatin1Char(','));
    // Only places the stored text already has are updated. For example, "100,200" with 5 columns
    // updates two widths and adds none.
    for (int c = 0; c < old.size() && c < columns; ++c) {
        old[c] = old[c].trimmed();
        if (!list->isColumnHidden(c) && list->columnWidth(c) > 0)
            old[c] = QString::number(list->columnWidth(c));
    }
    stored = old.join(QLatin1Char(','));
}
} // namespace

void TfrmMain::SetColumns() {
    TReginfo &r = Options().registry;
    // Short names do not exist on Linux: that column starts hidden unless asked for.
    ApplyLayout(lvwFolders, kFolderColumns, r.sColWidths, r.sColVisible, colDosName);
    // Passing -1 means no column of this page starts hidden when its visibility text is blank.
    TSummaryPage *all = mPages[7];
    ApplyLayout(all->List(), all->Model()->columnCount(), r.sAFColWidths, r.sAFColVisible, -1);
}

void TfrmMain::SaveWidths() {
    TReginfo &r = Options().registry;
    // Writes the current widths back into the registry strings, for both the contents list and
    // page 7's list.
    SaveLayout(lvwFolders, kFolderColumns, r.sColWidths);
    SaveLayout(mPages[7]->List(), mPages[7]->Model()->columnCount(), r.sAFColWidths);
}

} // namespace kf::ui
