// The main window's pages as the user turns to them: the all-folders list sorted by size each
// time it comes to the front, and selecting or clearing every row of the page in front.

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeView>

#include "common/TOptions.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TSummaryFill.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TSummaryTableModel.h"
#include "ui/main/TfrmMain.h"

namespace kf::ui {

void TfrmMain::OnPageShown(int page) {
    // Rows already computed for this folder are kept, but shown largest first again (the
    // page's sort keys become 2 and 1 whenever it is shown); new rows get that order as they come.
    auto &rows = mSummaryRows[pageAllFolders];
    if (page == pageAllFolders && rows && !IsBusy()) {
        TOptions &o = Options();
        if (o.iLVSort[9] != 2 || o.iLVSortOrder[9] != 1) {
            o.iLVSort[9] = 2;
            o.iLVSortOrder[9] = 1;
            rows->Sort(2, 1);
            mPages[page]->Model()->SetRows(rows->Views(), iTotSize);
            mPages[page]->List()->header()->setSortIndicator(2, Qt::DescendingOrder);
        }
    }
    ShowSummary(page);
}

void TfrmMain::SelectAllRows(bool select) {
    if (IsBusy())
        return;
    const int index = pcMain->currentIndex();
    QTreeView *list = index == 0                             ? lvwFolders
                      : index >= 1 && index <= kSummaryPages ? mPages[index - 1]->List()
                                                             : nullptr;
    if (!list || !list->model() || list->model()->rowCount() == 0)
        return; // an empty list is left alone
    if (select)
        list->selectAll();
    else
        list->clearSelection();
}

} // namespace kf::ui
