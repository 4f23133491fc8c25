// The main window's treemap pane: the map of the selected folder under the pages, and its
// links to the folder tree, the contents list and the status bar.

#include <QBoxLayout>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>

#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "platform/AtomicWrite.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TIcons.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapView.h"

namespace kf::ui {

// The pages sit above the map pane in a vertical splitter whose children cannot collapse. The
// stretch factors give any extra height to the pages.
QWidget *TfrmMain::BuildTreemapPane(QWidget *pages) {
    splMap = new QSplitter(Qt::Vertical, this);
    splMap->setChildrenCollapsible(false);
    splMap->addWidget(pages);
    pnlTreemap = new QWidget(splMap);
    auto *box = new QVBoxLayout(pnlTreemap);
    box->setContentsMargins(4, 0, 4, 2);
    box->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    actZoomOut = new QAction(ThemeIcon(QStringLiteral("zoom-out"), QStringLiteral("↑"), QColor(0x4a7ab0)),
                             QStringLiteral("Zoom out"), pnlTreemap);
    actZoomOut->setToolTip(QStringLiteral("Show the map of the folder above (Backspace)"));
    auto *zoomOut = new QToolButton(pnlTreemap);
    zoomOut->setDefaultAction(actZoomOut);
    zoomOut->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    zoomOut->setAutoRaise(true);
    zoomOut->setIconSize(QSize(16, 16));
    header->addWidget(zoomOut);
    lblTreemapPath = new QLabel(pnlTreemap);
    // With the Ignored width policy, a long path is cut off instead of widening the window.
    lblTreemapPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblTreemapPath->setTextFormat(Qt::PlainText);
    header->addWidget(lblTreemapPath, 1);
    box->addLayout(header);
    mTreemap = new TTreemapView(pnlTreemap);
    box->addWidget(mTreemap, 1);
    splMap->addWidget(pnlTreemap);
    splMap->setStretchFactor(0, 1);
    splMap->setStretchFactor(1, 0);
    return splMap;
}

// Restores the map's options: the splitter takes 1000 and the saved height as proportions. Zoom
// out stays off until a folder is shown.
void TfrmMain::ConnectTreemap() {
    const TOptions &o = Options();
    mTreemap->SetMinTileSide(o.iTreemapMinTile);
    pnlTreemap->setVisible(o.iTreemapShown != 0);
    act.actTreemap->setChecked(o.iTreemapShown != 0);
    splMap->setSizes({1000, o.iTreemapHeight});
    actZoomOut->setEnabled(false);
    connect(act.actTreemap, &QAction::toggled, this, [this](bool on) {
        // The height is saved before hiding. value(1, …) keeps the old height when there is no
        // second size.
        if (!on)
            Options().iTreemapHeight = splMap->sizes().value(1, Options().iTreemapHeight);
        pnlTreemap->setVisible(on);
        Options().iTreemapShown = on ? 1 : 0;
    });
    connect(this, &TfrmMain::Closed, this, [this] {
        // Saved only while visible, and clamped: a 12-pixel pane is saved as 40.
        if (pnlTreemap->isVisible())
            Options().iTreemapHeight = std::clamp(splMap->sizes().value(1), 40, 4000);
    });
    connect(act.actSaveTreemap, &QAction::triggered, this, &TfrmMain::SaveTreemapPicture);
    connect(actZoomOut, &QAction::triggered, this, &TfrmMain::TreemapZoomOut);

    // The map reads records on its own thread: it stops before anything writes them here
    // (the contents list is emptied before a rebuild writes the folders' totals, a removal or
    // an update frees records; the tree writes totals when it builds a level) and pauses
    // while long work may change them elsewhere. Record-freeing commands also Clear() it.
    connect(mFolderModel, &QAbstractItemModel::modelAboutToBeReset, mTreemap, &TTreemapView::Hold);
    connect(tvwFolders, &TFolderTree::RecordsAboutToChange, mTreemap, &TTreemapView::Hold);
    connect(this, &TfrmMain::BusyChanged, mTreemap, &TTreemapView::SetPaused);

    // What it shows follows the tree; what it points at, the tree and the list.
    connect(tvwFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { ShowNodeInTreemap(current); });
    // A click re-roots the map even when the node was already current, for example after a tile
    // click selected it without moving the map.
    connect(tvwFolders, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { ShowNodeInTreemap(item); });
    connect(lvwFolders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                mTreemap->SetHighlight(current.isValid() ? mFolderModel->RecordAt(current.row()) : nullptr);
            });
    connect(mTreemap, &TTreemapView::TileClicked, this, &TfrmMain::SelectFromTreemap);
    connect(mTreemap, &TTreemapView::FolderEntered, this, &TfrmMain::EnterFromTreemap);
    connect(mTreemap, &TTreemapView::ZoomOutRequested, this, &TfrmMain::TreemapZoomOut);
    connect(mTreemap, &TTreemapView::TileMenuRequested, this, &TfrmMain::OnTreemapMenu);
    connect(mTreemap, &TTreemapView::Hovered, this, [this](const QString &text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(QString(text).replace(QLatin1Char('\n'), QStringLiteral("   ")));
    });
}

// Skipped while mTreemapNavigating, so selecting a node from a tile keeps the map's root. Zoom out
// is offered only for folders, not for an analysis node.
void TfrmMain::ShowNodeInTreemap(QTreeWidgetItem *node) {
    if (mTreemapNavigating || IsBusy())
        return;
    const NodeKind kind = TFolderTree::KindOf(node);
    TKestrafold *engine = TFolderTree::AnalysisOf(node);
    if (!node || !engine || (kind != NodeKind::Analysis && kind != NodeKind::Folder)) {
        mTreemap->Clear();
        lblTreemapPath->clear();
        actZoomOut->setEnabled(false);
        return;
    }
    mTreemap->SetRoot(engine, TFolderTree::RecordOf(node));
    lblTreemapPath->setText(DisplayName(TFolderTree::NodePath(node)));
    actZoomOut->setEnabled(kind == NodeKind::Folder);
}

// Finds the analysis's node by engine, collects folder and its parents up to the top, then walks
// down from the topmost, building each level on demand. For c inside b inside a, above is [c, b,
// a] and the walk goes a, b, c. A null folder gives the analysis node; a failed step gives null.
QTreeWidgetItem *TfrmMain::TreeNodeOf(const TKestrafold *engine, const TFoldInfo *folder) {
    QTreeWidgetItem *root = tvwFolders->RootNode();
    QTreeWidgetItem *node = nullptr;
    for (int i = 0; root && i < root->childCount() && !node; ++i)
        if (TFolderTree::AnalysisOf(root->child(i)) == engine)
            node = root->child(i);
    std::vector<const TFoldInfo *> above; // from `folder` up to the analysis' top list
    for (const TFoldInfo *f = folder; f; f = f->PFoldInfo)
        above.push_back(f);
    for (auto it = above.rbegin(); node && it != above.rend(); ++it) {
        tvwFolders->BuildChildren(node);
        node->setExpanded(true);
        node = TFolderTree::ChildOfRecord(node, *it);
    }
    return node;
}

// For a file tile whose parent is folder F, F is selected and the file's row highlighted. For
// small items the record itself is the folder and no row is chosen. A null record leads to the
// analysis node.
void TfrmMain::SelectFromTreemap(const TFoldInfo *rec, bool smallItems) {
    if (IsBusy() || !mTreemap->HasRoot())
        return;
    // The folder whose contents hold the item, and the item's row there. A folder's small
    // items have no row of their own: the folder is shown with its contents.
    const TFoldInfo *folder = smallItems || !rec ? rec : rec->PFoldInfo;
    const TFoldInfo *row = smallItems ? nullptr : rec;
    QTreeWidgetItem *node = TreeNodeOf(mTreemap->Engine(), folder);
    if (!node)
        return;
    mTreemapNavigating = true;
    tvwFolders->setCurrentItem(node);
    mTreemapNavigating = false;
    tvwFolders->scrollToItem(node);
    // RowOf gives -1 when the record is not in the contents list; the selection is then cleared
    // instead.
    const int r = row ? mFolderModel->RowOf(row) : -1;
    if (r >= 0) {
        const QModelIndex index = mFolderModel->index(r, colName);
        lvwFolders->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
        lvwFolders->scrollTo(index);
    } else {
        lvwFolders->clearSelection();
    }
    mTreemap->SetHighlight(row ? row : folder);
}

void TfrmMain::EnterFromTreemap(const TFoldInfo *folder) {
    if (IsBusy() || !mTreemap->HasRoot() || !folder)
        return;
    if (QTreeWidgetItem *node = TreeNodeOf(mTreemap->Engine(), folder)) {
        tvwFolders->setCurrentItem(node);
        tvwFolders->scrollToItem(node);
        ShowNodeInTreemap(node); // also when the tree was there already (a click went first)
    }
}

// The parent of a top folder is null, which TreeNodeOf turns into the analysis node, so zooming
// out ends at the analysis.
void TfrmMain::TreemapZoomOut() {
    if (IsBusy() || !mTreemap->HasRoot() || !mTreemap->RootFolder())
        return;
    if (QTreeWidgetItem *node = TreeNodeOf(mTreemap->Engine(), mTreemap->RootFolder()->PFoldInfo)) {
        tvwFolders->setCurrentItem(node);
        tvwFolders->scrollToItem(node);
        ShowNodeInTreemap(node);
    }
}

// Selecting first moves the tree and the list to the tile.
void TfrmMain::OnTreemapMenu(const TFoldInfo *rec, bool smallItems, const QPoint &globalPos) {
    if (IsBusy())
        return;
    SelectFromTreemap(rec, smallItems);
    if (IsBusy())
        return; // the new folder's summary page is being computed: no command runs meanwhile
    const TFoldInfo *row = SelectedRow();
    // The list's own menu is used only when the tile is the list's selected row. Its folder-only
    // commands are re-enabled once the menu closes.
    if (row && row == rec && !smallItems) {
        // The contents list's own menu, its commands enabled as there.
        act.actOpenExp->setEnabled(row->isFolder());
        act.actCmdPrompt->setEnabled(row->isFolder());
        popListView->exec(globalPos);
        act.actOpenExp->setEnabled(true);
        act.actCmdPrompt->setEnabled(true);
        return;
    }
    // The small items of a folder, or the map's root: the folder's menu, as in the tree.
    QTreeWidgetItem *node = tvwFolders->currentItem();
    if (!node || TFolderTree::KindOf(node) == NodeKind::Root)
        return;
    actTreeOpenExp->setEnabled(true);
    actTreeCmdPrompt->setEnabled(true);
    act.actRemTree->setEnabled(TFolderTree::KindOf(node) == NodeKind::Analysis);
    actTreeViewAll->setEnabled(TFolderTree::KindOf(node) == NodeKind::Analysis);
    popTree->exec(globalPos);
    // Re-enabled after the modal menu, as in OnTreeContextMenu.
    act.actRemTree->setEnabled(true);
}

// Refuses when there is no picture or root, when the pane is hidden, or while drawing.
// pictureFileChooser, when set, replaces the dialog. A name without suffix gets ".png": "map"
// becomes "map.png", while "map.jpg" is kept and still holds PNG data. The image is encoded in
// memory and then written atomically, and the writer's own error text is shown when it gives one.
void TfrmMain::SaveTreemapPicture() {
    const QImage &image = mTreemap->Picture().image;
    if (image.isNull() || !mTreemap->HasRoot()) {
        Message(QStringLiteral("There is no treemap to save: select a folder first."));
        return;
    }
    if (!pnlTreemap->isVisible()) {
        Message(QStringLiteral("The treemap is hidden: show it (View, Treemap) to draw it, then save it."));
        return;
    }
    if (mTreemap->IsDrawing()) {
        Message(QStringLiteral("The treemap is still being drawn; save it once it is shown."));
        return;
    }
    QString target;
    if (pictureFileChooser) {
        target = pictureFileChooser();
    } else {
        target = QFileDialog::getSaveFileName(this, QStringLiteral("Save Treemap as Picture"),
                                              QDir::home().filePath(QStringLiteral("treemap.png")),
                                              QStringLiteral("PNG Images (*.png)"));
    }
    if (target.isEmpty())
        return;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".png");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QString error;
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        error = QStringLiteral("the picture could not be encoded");
    else if (!WriteFileAtomically(target, bytes, error))
        error = error.isEmpty() ? QStringLiteral("it could not be written") : error;
    if (!error.isEmpty())
        Message(QStringLiteral("The treemap picture was not saved: %1").arg(error));
}

} // namespace kf::ui
