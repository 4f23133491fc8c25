// The file viewer's commands on the selected rows: opening, the terminal, the file manager,
// selection, copying paths, and the commands the program carries out (TViewerOperations).

#include <algorithm>
#include <unordered_set>

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "platform/DesktopActions.h"
#include "reports/ClipboardText.h"
#include "ui/dialogs/TfrmBrowse.h"
#include "ui/dialogs/TfrmFileType.h"
#include "ui/dialogs/TfrmOpenWith.h"
#include "ui/main/TDesktop.h"
#include "ui/main/THelp.h"
#include "ui/viewer/TFilterPanel.h"
#include "ui/viewer/TViewerModel.h"
#include "ui/viewer/TfrmView.h"

namespace kf::ui {

namespace {
// A platform error ("cannot open ...") as the start of a sentence.
QString Sentence(const std::string &error) {
    // Capitalises the first character and adds a final period unless one is there, so "cannot open
    // x" becomes "Cannot open x."; the isEmpty check keeps text[0] off an empty string.
    QString text = QString::fromStdString(error);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}
} // namespace

// Names a command in the "not available yet" message that RunOperation and StartRename show.
QString TViewerOperations::Caption(TCommand command) {
    switch (command) {
    case TCommand::DeleteToTrash:
        return QStringLiteral("Delete to Trash");
    case TCommand::DeletePermanently:
        return QStringLiteral("Delete Permanently");
    case TCommand::Move:
        return QStringLiteral("Move to Another Path");
    case TCommand::Copy:
        return QStringLiteral("Copy to Another Path");
    case TCommand::Rename:
        return QStringLiteral("Rename");
    case TCommand::AddToZip:
        return QStringLiteral("Add to zip");
    case TCommand::Properties:
        return QStringLiteral("Properties");
    case TCommand::Preview:
        // Preview breaks out to the shared return below, which also answers any value outside the
        // listed cases.
        break;
    }
    return QStringLiteral("File Preview");
}

// Expands each selected range into row numbers, dropping rows at or past the model's count; ranges
// can overlap or come in any order, so sort and unique leave ascending distinct rows, e.g. ranges
// 5..7 and 2..3 give 2, 3, 5, 6, 7.
std::vector<int> TfrmView::SelectedRows() const {
    std::vector<int> rows;
    const int count = mModel->rowCount();
    for (const QItemSelectionRange &range : lvwFolders->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom() && r < count; ++r)
            rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Rows whose RecordAt is null are skipped, so the result can be shorter than SelectedRows and
// keeps its ascending order.
std::vector<TFoldInfo *> TfrmView::SelectedRecords() const {
    std::vector<TFoldInfo *> records;
    for (const int row : SelectedRows())
        if (TFoldInfo *rec = mModel->RecordAt(row))
            records.push_back(rec);
    return records;
}

std::string TfrmView::FullPath(const TFoldInfo *rec) const {
    return mAnalysis && rec ? mAnalysis->FullName(rec) : std::string();
}

// Opens only the first selected record in row order; a failure is shown as a sentence through
// Message.
void TfrmView::OpenSelected() {
    const std::vector<TFoldInfo *> records = SelectedRecords();
    if (IsBusy() || records.empty())
        return;
    std::string error;
    if (!DesktopActions().Open(FullPath(records.front()), error))
        Message(Sentence(error));
}

void TfrmView::OpenSelectedWith() {
    const std::vector<TFoldInfo *> records = SelectedRecords();
    if (IsBusy() || records.empty())
        return;
    QString error;
    if (!TfrmOpenWith::OpenFileWith(this, DesktopActions(), FullPath(records.front()), error))
        Message(Sentence(error.toStdString()));
}

// Unlike the other open commands it passes the record to mAnalysis->GetPath rather than FullPath,
// so it checks mAnalysis itself.
void TfrmView::OpenTerminal() {
    const std::vector<TFoldInfo *> records = SelectedRecords();
    if (IsBusy() || records.empty() || !mAnalysis)
        return;
    std::string error;
    if (!DesktopActions().OpenTerminal(mAnalysis->GetPath(records.front()), error))
        Message(Sentence(error));
}

void TfrmView::OpenParentFolder() {
    const std::vector<TFoldInfo *> records = SelectedRecords();
    if (IsBusy() || records.empty())
        return;
    std::string error;
    if (!DesktopActions().ShowInFileManager(FullPath(records.front()), error))
        Message(Sentence(error));
}

void TfrmView::SelectAll() {
    if (IsBusy() || mModel->rowCount() == 0)
        return;
    // Every setOverrideCursor is paired with a restore, since Qt keeps override cursors on a
    // stack.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lvwFolders->selectAll();
    QApplication::restoreOverrideCursor();
}

void TfrmView::ClearSelection() {
    if (mModel->rowCount() > 0)
        lvwFolders->clearSelection();
}

void TfrmView::CopySelectedPaths() {
    if (IsBusy() || !mAnalysis)
        return;
    const std::vector<TFoldInfo *> records = SelectedRecords();
    if (records.empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TFileRows rows(records.begin(), records.end());
    PutPathsOnClipboard(CopyPathsText(*mAnalysis, rows), CopyPathsUriList(*mAnalysis, rows));
    QApplication::restoreOverrideCursor();
}

void TfrmView::StartRename() {
    using C = TViewerOperations::TCommand;
    const std::vector<int> rows = SelectedRows();
    if (IsBusy() || rows.empty())
        return;
    if (!mOperations || !mOperations->Available(C::Rename)) {
        Message(QStringLiteral("\"%1\" is not available yet.").arg(TViewerOperations::Caption(C::Rename)));
        return;
    }
    // The edit state is set before edit(), which in Qt opens an editor only for an index whose
    // flags include Qt::ItemIsEditable; the editor goes on column 0 of the lowest selected row.
    Options().iEditStatus = 1;
    mModel->SetEditable(true);
    const QModelIndex index = mModel->index(rows.front(), 0);
    lvwFolders->setCurrentIndex(index);
    lvwFolders->edit(index);
}

void TfrmView::RunOperation(TViewerOperations::TCommand command) {
    using C = TViewerOperations::TCommand;
    if (IsBusy() || !mAnalysis)
        return;
    if (!mOperations || !mOperations->Available(command)) {
        Message(QStringLiteral("\"%1\" is not available yet.").arg(TViewerOperations::Caption(command)));
        return;
    }
    // Rename is not sent to mOperations: it becomes an in-place edit, and StartRename repeats the
    // busy and availability checks.
    if (command == C::Rename) {
        StartRename();
        return;
    }
    TViewerOperations::TRequest request;
    request.command = command;
    request.analysis = mAnalysis;
    request.records = SelectedRecords();
    request.window = this;
    // The zip dialog deals with an empty selection itself; every other command needs a row.
    if (request.records.empty() && command != C::AddToZip)
        return;
    // The pending flag and busy state are set before Run, so they already hold if Run calls back
    // at once; the callback undoes both before ApplyOutcome.
    mOperationPending = true;
    SetBusy(true);
    mOperations->Run(request, [self = QPointer<TfrmView>(this)](const TViewerOperations::TOutcome &outcome) {
        // The QPointer is null once the window has been destroyed, and the late outcome is then
        // dropped.
        if (!self)
            return;
        self->mOperationPending = false;
        self->SetBusy(false);
        self->ApplyOutcome(outcome);
    });
}

void TfrmView::ApplyOutcome(const TViewerOperations::TOutcome &outcome) {
    if (!outcome.removed.empty()) {
        // The lowest selected row is taken before Reload so the cursor can return to the same
        // position afterwards.
        const std::vector<int> selected = SelectedRows();
        const int first = selected.empty() ? 0 : selected.front();
        // Gone from the analysis, gone from both lists: "Remove Filter" must not bring them back.
        const std::unordered_set<const TFoldInfo *> gone(outcome.removed.begin(), outcome.removed.end());
        // Each list loses what it held of them, and its totals their sizes.
        auto drop = [&gone](std::vector<TFoldInfo *> &list, TTotals &totals) {
            // Each removed record found in a list takes one file and its counted sizes off that
            // list's totals; a record held in both lists comes off both totals.
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const TFoldInfo *r) {
                                          if (!gone.count(r))
                                              return false;
                                          totals.files -= 1;
                                          totals.size -= CountedSize(*r);
                                          totals.onDisk -= CountedASize(*r);
                                          return true;
                                      }),
                       list.end());
        };
        drop(SelFoldList, mFullTotals);
        drop(FilterList, mFilterTotals);
        Reload();
        if (!bFiltered)
            ShowTotals(mFullTotals);
        else if (mTopCount > 0)
            UpdateStatusBar(); // the first rows of the result: others have moved up
        else
            ShowTotals(mFilterTotals);
        // The cursor row is clamped to the new count: with 10 rows, deleting rows 8 and 9 leaves 8
        // rows and min(8, 7) selects row 7, while deleting rows 3 and 4 selects row 3, the row
        // that followed them.
        if (const int rows = mModel->rowCount(); rows > 0)
            lvwFolders->selectionModel()->setCurrentIndex(mModel->index(std::min(first, rows - 1), 0),
                                                          QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    } else if (outcome.bChanged) {
        // Without removals a changed outcome only refreshes the model; lists and totals stay as
        // they were.
        mModel->Refresh();
    }
    UpdateActions();
    lvwFolders->setFocus();
}

void TfrmView::ChooseTypes() {
    if (IsBusy())
        return;
    // The distinct types of the full list, each type looked at once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // seen is keyed on iTypeIndex, so types holds the sType of the first record with each index,
    // in the order they first appear in SelFoldList.
    std::unordered_set<uint32_t> seen;
    QStringList types;
    for (const TFoldInfo *r : SelFoldList)
        if (seen.insert(r->iTypeIndex()).second)
            types << r->sType();
    QApplication::restoreOverrideCursor();
    // The type field is cleared before the chooser opens, so a cancelled choice leaves it empty
    // rather than at its old text.
    pnlFilter->edType->clear();
    std::optional<QStringList> checked;
    // When typeChooser is set it is called instead of the TfrmFileType dialog; an empty optional,
    // like a rejected dialog, writes nothing.
    if (typeChooser) {
        checked = typeChooser(types);
    } else {
        TfrmFileType picker(this, types);
        if (picker.exec() == QDialog::Accepted)
            checked = picker.Checked();
    }
    if (checked)
        pnlFilter->edType->setText(TfrmFileType::CriterionText(*checked));
}

void TfrmView::BrowsePath() {
    if (IsBusy())
        return;
    const std::string chosen =
        folderBrowser ? folderBrowser(sMainPath) : TfrmBrowse::BrowseFolder(this, sMainPath);
    // An empty result, from folderBrowser or the dialog, clears the path field instead of keeping
    // the previous path.
    if (chosen.empty())
        pnlFilter->edPath->clear();
    else
        pnlFilter->SetBrowsedPath(chosen);
}

void TfrmView::ShowUsersGuide() {
    // Any reason OpenHelp passes back is shown through Message.
    OpenHelp(THelpTopic::Manual, [this](const QString &why) { Message(why); });
}

} // namespace kf::ui
