// The main window's "Add to &zip...": the selected rows of the contents list, in list order,
// compressed by the add-to-zip dialog.

#include <algorithm>

#include <QTreeView>

#include "engine/TKestrafold.h"
#include "ui/dialogs/TfrmAddZip.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TfrmMain.h"

namespace kf::ui {

// Does nothing while the window is busy, while an analysis is still needed, or when the contents
// model has no engine. Otherwise it zips the records of the selected rows.
void TfrmMain::AddSelectedToZip() {
    if (IsBusy() || NeedAnalysis())
        return;
    TKestrafold *engine = const_cast<TKestrafold *>(mFolderModel->Engine());
    if (!engine)
        return;
    std::vector<int> rows;
    for (const QModelIndex &index : lvwFolders->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model reports rows in the order they were selected; sorting puts the records
    // in list order instead, so selecting row 5 and then row 2 gives 2, 5.
    std::sort(rows.begin(), rows.end());
    std::vector<TFoldInfo *> records;
    // Rows for which the model returns no record are skipped.
    for (const int row : rows)
        if (TFoldInfo *rec = mFolderModel->RecordAt(row))
            records.push_back(rec);
    ZipRecords(engine, records, false, edPath, this, {});
}

void TfrmMain::ZipRecords(TKestrafold *engine, const std::vector<TFoldInfo *> &records, bool fromViewer,
                          const std::string &currentPath, QWidget *parent,
                          const std::function<void(const TFileOpOutcome &)> &done) {
    TFileOpOutcome outcome;
    RunAddToZip(
        parent, *engine, records, fromViewer ? TZipSource::View : TZipSource::Main, currentPath,
        [this, engine, &outcome](std::vector<std::string> trashed) {
            if (zipTrashed)
                zipTrashed(std::move(trashed));
            else
                TakeOutTrashed(engine, trashed, outcome);
        },
        addZipRunner);
    if (done)
        done(outcome);
}

} // namespace kf::ui
