// The main window's analyses: starting, stopping and removing them, and the busy state.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

#include "app/TCmdAnalyze.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "ui/dialogs/TfrmFoldBrow.h"
#include "ui/dialogs/TfrmOptions.h"
#include "ui/dialogs/TfrmProg.h"
#include "ui/dialogs/TfrmSearch.h"
#include "ui/main/TDriveList.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TLongWork.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapView.h"

namespace kf::ui {

// Most commands and handlers return early on this. It counts the window as busy while the
// TLongWork runs or while either scanning option flag is set, so nothing that reads or frees
// records starts until both are clear.
bool TfrmMain::IsBusy() const {
    return mWork->Running() || Options().bScanning || Options().bRescanning;
}

TfrmProg *TfrmMain::ProgressWindow() const {
    return mWork->ProgressWindow();
}

// Called from the progress job while the engine works. The file and folder counts are atomic
// loads. Until the engine reports a current path, the fallback is shown instead; StartScan passes
// the scanned path's display name.
TWorkProgress TfrmMain::EngineProgress(const TKestrafold &engine, const QString &fallback) {
    const TScanProgress &p = engine.Progress();
    const std::string current = p.CurrentPath();
    TWorkProgress shown;
    shown.sCurrent = current.empty() ? fallback : DisplayName(current);
    shown.cFiles = p.cFiles.load();
    shown.cFolders = p.cFolders.load();
    return shown;
}

// Going busy remembers each action's enabled state and then disables it, skipping actStopScan so
// the work can still be stopped. Going idle restores the remembered states rather than enabling
// everything, so actions that were off before stay off. Clearing the map afterwards means a second
// idle call changes nothing.
void TfrmMain::SetBusy(bool busy) {
    if (busy) {
        mEnabledBeforeBusy.clear();
        for (QAction *a : act.all) {
            if (a == act.actStopScan)
                continue;
            mEnabledBeforeBusy[a] = a->isEnabled();
            a->setEnabled(false);
        }
        // These tree and drive actions are saved and disabled alongside the act.all set, so the
        // idle branch restores them too.
        for (QAction *a : {actTreeOpenExp, actTreeCmdPrompt, actDriveStart, actDriveOpenExp,
                           actDriveCmdPrompt, actTreeDelete, actTreeProp, actDriveProp}) {
            mEnabledBeforeBusy[a] = a->isEnabled();
            a->setEnabled(false);
        }
    } else {
        for (const auto &[a, enabled] : mEnabledBeforeBusy)
            a->setEnabled(enabled);
        mEnabledBeforeBusy.clear();
    }
    // No view reads records while the work runs: no expansion, selection, sorting or editing.
    tvwFolders->SetExpansionAllowed(!busy);
    tvwFolders->setEnabled(!busy);
    lvwFolders->setEnabled(!busy);
    lvwDrives->setEnabled(!busy);
    for (TSummaryPage *page : mPages)
        page->setEnabled(!busy);
    for (QRadioButton *rb : {rbAllFiles, rbFilesOnly, rbFoldersOnly})
        rb->setEnabled(!busy);
    if (btnStopItem)
        btnStopItem->setVisible(busy);
    // ConnectTreemap routes this to TTreemapView::SetPaused, so the map stops reading records for
    // as long as the work runs.
    Q_EMIT BusyChanged(busy);
}

// When set, folderChooser replaces the folder dialog. A cancelled dialog or a blank path starts
// nothing.
void TfrmMain::AnalyzeDrive() {
    if (IsBusy())
        return;
    QString path;
    if (folderChooser) {
        path = folderChooser();
    } else {
        TfrmFoldBrow dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.Path();
    }
    if (path.trimmed().isEmpty())
        return;
    CmdAnalyze(path);
}

void TfrmMain::CmdAnalyze(const QString &path) {
    StartScan(path, {},
              QStringLiteral("Please wait while collecting file / folder details and preparing disk space "
                             "reports..."));
}

// The dialog lives on this stack frame, and the criteria lambda captures it by reference. That
// holds only because StartScan calls prepare before it returns, before the job starts.
void TfrmMain::CustScan() {
    if (IsBusy())
        return;
    TfrmSearch dialog(this);
    dialog.SetCustomTypesOpener([this] { ShowOptions(static_cast<int>(TfrmOptions::TPage::Filters)); });
    if (customSearchRunner)
        customSearchRunner(dialog);
    else
        dialog.exec();
    if (dialog.Canceled())
        return;
    StartScan(
        dialog.ScanPath(), [&dialog](TKestrafold &engine) { dialog.ApplyCriteria(engine); },
        QStringLiteral("Please wait while searching for files on your computer..."));
}

// The trimmed path is made absolute and cleaned: with /home/u as the working directory, "
// music/../docs/ " becomes /home/u/docs. mAnalysis owns the TCmdAnalyze, while the job lambdas
// hold raw pointers to it and its engine. Those pointers stay valid until ScanFinished resets
// mAnalysis. daTemp exposes the running engine meanwhile.
void TfrmMain::StartScan(const QString &path, const std::function<void(TKestrafold &)> &prepare,
                         const QString &progressText) {
    if (IsBusy() || path.trimmed().isEmpty())
        return;
    const QString absolute = QDir::cleanPath(QFileInfo(path.trimmed()).absoluteFilePath());
    auto analysis = std::make_unique<TCmdAnalyze>(QFile::encodeName(absolute).toStdString());
    // If the analysis object reports itself busy, nothing is stored and no job starts.
    if (analysis->Busy())
        return;
    if (prepare)
        prepare(*analysis->Engine());
    TCmdAnalyze *run = analysis.get();
    TKestrafold *engine = run->Engine();
    const QString shownPath = DisplayName(run->Path());
    mAnalysis = std::move(analysis);
    daTemp = engine;

    TLongWork::TJob job;
    job.sText = progressText;
    job.work = [run] { run->Run(); };
    job.progress = [engine, shownPath] { return EngineProgress(*engine, shownPath); };
    // Stopping only raises the engine's Terminated flag; the work ends when the engine sees it,
    // and done still runs.
    job.stop = [engine] { engine->Terminated = true; };
    job.done = [this](bool) { ScanFinished(); };
    // If TLongWork refuses the job, daTemp and mAnalysis are undone so no pointer to the unused
    // analysis is left behind.
    if (!mWork->Start(std::move(job))) {
        daTemp = nullptr;
        mAnalysis.reset();
    }
}

// Finish is called before TakeEngine, and the engine is taken out before mAnalysis is reset so it
// outlives the command object. Any outcome other than Added, or a missing engine, only shows the
// message. AnalysisFinished is emitted on both paths.
void TfrmMain::ScanFinished() {
    daTemp = nullptr;
    const TCmdAnalyze::TOutcome outcome = mAnalysis->Finish();
    std::unique_ptr<TKestrafold> engine = mAnalysis->TakeEngine();
    mAnalysis.reset();
    if (outcome != TCmdAnalyze::TOutcome::Added || !engine) {
        Message(kNothingFoundText);
        Q_EMIT AnalysisFinished();
        return;
    }
    ShowNewAnalysis(std::move(engine), false);
    Q_EMIT AnalysisFinished();
}

// daCur is set before the tree node is added and made current, so handlers run by setCurrentItem
// already see the new engine. mReports owns the engine from here on.
void TfrmMain::ShowNewAnalysis(std::unique_ptr<TKestrafold> engine, bool loaded) {
    daCur = engine.get();
    mReports.push_back(std::move(engine));
    QTreeWidgetItem *root = tvwFolders->AddRoot();
    QTreeWidgetItem *node = tvwFolders->AddAnalysis(daCur, loaded);
    root->setExpanded(true);
    node->setExpanded(true);
    tvwFolders->setCurrentItem(node);
}

// With nothing running, the button acts as a prompt and then opens the folder choice through
// AnalyzeDrive.
void TfrmMain::StopScan() {
    if (mWork->Running()) {
        // Whatever runs (a scan, a load, an update, a summary) is told once; a save or an
        // export cannot be stopped halfway and goes on.
        mWork->Stop();
        return;
    }
    Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
    AnalyzeDrive();
}

void TfrmMain::StartSearchOnDrive() {
    const QString root = lvwDrives->SelectedRoot();
    if (lvwDrives->topLevelItemCount() > 0 && !root.isEmpty())
        CmdAnalyze(root);
}

// The order matters. The views and summaries drop their records first, and the node is deleted
// with the tree's signals blocked, so no selection handler sees a half-removed node. Only then is
// the engine de-analyzed and erased. Afterwards the first remaining report becomes current, if
// any.
void TfrmMain::RemoveReport() {
    QTreeWidgetItem *selected = tvwFolders->currentItem();
    if (IsBusy() || mReports.empty() || !selected || TFolderTree::KindOf(selected) == NodeKind::Root)
        return;
    QTreeWidgetItem *node = TFolderTree::ReportNode(selected);
    TKestrafold *engine = TFolderTree::AnalysisOf(node);
    if (!node || !engine)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The views let go of the records before they are freed.
    mFolderModel->Clear();
    mTreemap->Clear();
    ClearSummaries();
    // These are the same eight flags ComputedFlag maps to, so every summary page is computed again
    // on its next showing.
    Options().bExtScanned = Options().bAttrScanned = Options().bSizeScanned = Options().bDateScanned =
        Options().bTimeScanned = Options().bOwnerScanned = Options().bSpScanned = Options().bAllFoldScanned =
            false;
    {
        const QSignalBlocker quiet(tvwFolders);
        delete node;
        tvwFolders->setCurrentItem(nullptr);
    }
    daCur = nullptr;
    // The engine is found by pointer; if it is not in mReports, nothing is de-analyzed or freed.
    const auto it =
        std::find_if(mReports.begin(), mReports.end(), [engine](const auto &r) { return r.get() == engine; });
    if (it != mReports.end()) {
        (*it)->DeAnalyze();
        mReports.erase(it);
    }
    for (QLabel *panel : sbrPanels)
        panel->clear();
    edPath.clear();
    iTotSize = 0;
    if (!mReports.empty()) {
        daCur = mReports.front().get();
        QTreeWidgetItem *root = tvwFolders->RootNode();
        if (root && root->childCount() > 0)
            tvwFolders->setCurrentItem(root->child(0));
    }
    QApplication::restoreOverrideCursor();
}

// Uses the same order as RemoveReport for every report: the views let go first, then the analysis
// nodes are deleted under a signal blocker, and last the engines are freed. The root node itself
// is kept.
void TfrmMain::FreeReports() {
    mFolderModel->Clear();
    mTreemap->Clear();
    ClearSummaries();
    {
        const QSignalBlocker quiet(tvwFolders);
        if (QTreeWidgetItem *root = tvwFolders->RootNode())
            qDeleteAll(root->takeChildren());
    }
    daCur = nullptr;
    for (auto &report : mReports)
        report->DeAnalyze();
    mReports.clear();
}

// Root and placeholder nodes change nothing. Other nodes become the current analysis and path, and
// the contents list is rebuilt.
void TfrmMain::OnTreeSelection(QTreeWidgetItem *item) {
    if (!item || IsBusy() || TFolderTree::KindOf(item) == NodeKind::Root ||
        TFolderTree::KindOf(item) == NodeKind::Placeholder)
        return;
    daCur = TFolderTree::AnalysisOf(item);
    edPath = TFolderTree::NodePath(item);
    sbrPanels[0]->setText(DisplayName(edPath));
    if (rbAllFiles->isChecked())
        ReadFolders();
    else
        rbAllFiles->setChecked(true); // its toggle rebuilds the list
}

// The whole subtree under the selected folder is collapsed with an explicit stack, without
// recursion. Then the parent is selected; for a top folder that is its analysis node.
void TfrmMain::Up() {
    QTreeWidgetItem *selected = tvwFolders->currentItem();
    if (!selected) {
        Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
        return;
    }
    if (TFolderTree::KindOf(selected) != NodeKind::Folder)
        return;
    std::vector<QTreeWidgetItem *> stack{selected};
    while (!stack.empty()) {
        QTreeWidgetItem *n = stack.back();
        stack.pop_back();
        n->setExpanded(false);
        for (int i = 0; i < n->childCount(); ++i)
            stack.push_back(n->child(i));
    }
    tvwFolders->setCurrentItem(selected->parent());
    tvwFolders->setFocus();
}

// The actions are enabled by the kind of node clicked, and the menu runs modally. Afterwards
// actRemTree is switched back on, so other places that show it find it enabled again.
void TfrmMain::OnTreeContextMenu(const QPoint &pos) {
    QTreeWidgetItem *item = tvwFolders->itemAt(pos);
    if (!item || IsBusy())
        return;
    tvwFolders->setCurrentItem(item);
    const NodeKind kind = TFolderTree::KindOf(item);
    actTreeOpenExp->setEnabled(kind != NodeKind::Root);
    actTreeCmdPrompt->setEnabled(kind != NodeKind::Root);
    act.actRemTree->setEnabled(kind == NodeKind::Analysis);
    actTreeViewAll->setEnabled(kind == NodeKind::Analysis);
    actTreeDelete->setEnabled(kind == NodeKind::Folder);
    actTreeProp->setEnabled(kind == NodeKind::Folder || kind == NodeKind::Analysis);
    popTree->exec(tvwFolders->viewport()->mapToGlobal(pos));
    act.actRemTree->setEnabled(true);
}

// Right-clicking a drive selects it first, so the menu's commands act on that drive.
void TfrmMain::OnDriveContextMenu(const QPoint &pos) {
    if (IsBusy() || !lvwDrives->itemAt(pos))
        return;
    lvwDrives->setCurrentItem(lvwDrives->itemAt(pos));
    popAllDriveSumm->exec(lvwDrives->viewport()->mapToGlobal(pos));
}

} // namespace kf::ui
