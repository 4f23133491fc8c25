// The main window and the Options dialog: opening it, and following what it saved.

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTreeView>

#include "common/TOptions.h"
#include "ui/dialogs/TfrmOptions.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TThemes.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapView.h"

namespace kf::ui {

void TfrmMain::ShowOptions(int page) {
    if (IsBusy())
        return;
    // Widths the user set since the start are the ones to keep when columns come back.
    SaveWidths();
    std::vector<bool> shown;
    for (int c = 0; c < kFolderColumns; ++c)
        shown.push_back(!lvwFolders->isColumnHidden(c) && lvwFolders->columnWidth(c) > 0);
    TfrmOptions dialog(this, shown);
    dialog.ShowPage(static_cast<TfrmOptions::TPage>(std::clamp(page, 0, TfrmOptions::kPages - 1)));
    if (optionsRunner)
        optionsRunner(dialog);
    else
        dialog.exec();
    if (dialog.result() != QDialog::Accepted)
        return;
    const TReginfo &r = Options().registry;
    ApplySettings(dialog.sColVisible != r.sColVisible || dialog.sAFColVisible != r.sAFColVisible);
    // Written now, so that a crash later loses nothing.
    QString error;
    if (settingsWriter && !settingsWriter(error))
        Message(QStringLiteral("The settings could not be saved: %1").arg(error));
}

void TfrmMain::ApplySettings(bool columnsChanged) {
    const TOptions &o = Options();
    ApplyTheme(o.iTheme);
    ApplyUserFont(*this);
    const QString unit = o.sSizeType;
    act.actAuto->setChecked(unit == QLatin1String("GEN"));
    act.actBytes->setChecked(unit == QLatin1String("B"));
    act.actKBytes->setChecked(unit == QLatin1String("KB"));
    act.actMBytes->setChecked(unit == QLatin1String("MB"));
    act.actGBytes->setChecked(unit == QLatin1String("GB"));
    if (columnsChanged)
        SetColumns();
    mTreemap->SetMinTileSide(o.iTreemapMinTile);
    // Units and decimals show in every size text: the list, its totals, the tree and the
    // summary on show are made again.
    const int summary = pcMain->currentIndex() - 1;
    ReadFolders();
    if (summary >= 0)
        ShowSummary(summary);
    UpdateTreeView();
}

} // namespace kf::ui
