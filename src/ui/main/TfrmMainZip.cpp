// The main window's "Add to &zip...": the selected rows of the contents list, in list order,
// compressed by the add-to-zip dialog.

#include <algorithm>

#include <QTreeView>

#include "engine/TKestrafold.h"
#include "ui/dialogs/TfrmAddZip.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TfrmMain.h"

namespace kf::ui {

void TfrmMain::AddSelectedToZip() {
    if (IsBusy() || NeedAnalysis())
        return;
    const TKestrafold *engine = mFolderModel->Engine();
    if (!engine)
        return;
    std::vector<int> rows;
    for (const QModelIndex &index : lvwFolders->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<TFoldInfo *> records;
    for (const int row : rows)
        if (TFoldInfo *rec = mFolderModel->RecordAt(row))
            records.push_back(rec);
    RunAddToZip(
        this, *engine, records, TZipSource::Main, edPath,
        [this](std::vector<std::string> trashed) {
            if (zipTrashed)
                zipTrashed(std::move(trashed));
            else
                RescanReport(); // the trashed items leave the analysis as a fresh look at the disk shows
        },
        addZipRunner);
}

} // namespace kf::ui
