/*
 * Runs the file viewer window: it builds the toolbar, filter panel, table, save bar and status
 * bar, takes a record list between BeginFileList and EndFileList, and sorts, filters and totals
 * it. SelFoldList holds the full list and FilterList the filter result, chosen by bFiltered; the
 * model shows the first ShownCount() rows. Loading, sorting and filtering go through RunLong,
 * which works inline for short lists and on a TLongWork worker otherwise, with the model frozen
 * and the actions disabled. Results reach the lists only in the done step on the UI thread. Disk
 * commands go to a TViewerOperations, and the window will not close while one is pending.
 */
#include "ui/viewer/TfrmView.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "ui/main/TLongWork.h"
#include "ui/main/TThemes.h"
#include "ui/viewer/TFilterPanel.h"
#include "ui/viewer/TViewerFilter.h"
#include "ui/viewer/TViewerModel.h"
#include "ui/viewer/TViewerSort.h"

namespace kf::ui {

namespace {
// Rows are selected whole: no frame around the one cell that has the focus.
class TRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

// The status bar uses its own unit option, sSBSizeType, rather than the model's sSizeType.
QString StatusSize(double v) {
    const TOptions &o = Options();
    return SizeText(o.sSBSizeType, QStringLiteral("########0"), o.registry.sDecimals, v);
}
} // namespace

TfrmView::TfrmView(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("File Viewer - search and filter files list"));
    // These flags make the dialog a resizable top-level window with minimise, maximise and close
    // buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // The actions are made first: BuildLayout, BuildPopup and ConnectActions all read `act`, so
    // this order must hold.
    CreateViewerActions(act, this);
    BuildLayout();
    BuildPopup();
    ConnectActions();
    mWork = new TLongWork(this);
    // The save bar appears only while the save timer runs, that is, only for a save job; other
    // long jobs show no bar here.
    mWork->SetWaitPanel(
        [this](const QString &) {
            if (mSaveTimer.isActive())
                pnlSave->show();
        },
        [this] { pnlSave->hide(); });
    mSaveTimer.setInterval(100);
    // Every 100 ms the bar copies mSaveDone, clamped to INT32_MAX because QProgressBar takes an
    // int.
    connect(&mSaveTimer, &QTimer::timeout, this,
            [this] { pbrSave->setValue(static_cast<int>(std::min<uint64_t>(mSaveDone.load(), INT32_MAX))); });
    // Room for the list and every filter at the fonts of today's desktops.
    resize(1100, 720);
    // With no operations, every command action is marked unavailable and its tooltip says "(not
    // available yet)" until the program installs its own.
    SetOperations(nullptr);
}

TfrmView::~TfrmView() {
    // The worker lets go of the records before anything else does.
    mWork->Abandon();
}

void TfrmView::BuildLayout() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The toolbar: flat buttons, each with its picture above its caption.
    pnlViewer = new QToolBar(this);
    pnlViewer->setIconSize(QSize(32, 32));
    pnlViewer->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each action gets its own QToolButton, so the caption-under-picture style and the 76-pixel
    // minimum width apply per button.
    auto add = [this](QAction *a) {
        auto *b = new QToolButton(pnlViewer);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(76);
        pnlViewer->addWidget(b);
        return b;
    };
    add(act.actOpen);
    pnlViewer->addSeparator();
    add(act.actCmdPrompt);
    add(act.actDelBin);
    add(act.actFilePrev);
    pnlViewer->addSeparator();
    add(act.actFilter);
    mnuSave = new QMenu(this);
    mnuSave->addActions({act.actSaveHtml, act.actSaveCSV, act.actSaveAscii, act.actSaveXML});
    auto *save = new QToolButton(pnlViewer);
    save->setText(QStringLiteral("Save list"));
    save->setToolTip(QStringLiteral("Save the list as HTML, CSV, text or XML"));
    // Falls back to Open's icon when the HTML save action has none.
    save->setIcon(act.actSaveHtml->icon().isNull() ? act.actOpen->icon() : act.actSaveHtml->icon());
    save->setMenu(mnuSave);
    // InstantPopup: a click opens the format menu at once; the button has no action of its own.
    save->setPopupMode(QToolButton::InstantPopup);
    save->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    save->setAutoRaise(true);
    save->setMinimumWidth(76);
    pnlViewer->addWidget(save);
    add(act.actGuide);
    // The expanding spacer pushes Exit to the right end of the toolbar.
    auto *spacer = new QWidget(pnlViewer);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pnlViewer->addWidget(spacer);
    add(act.actExit);
    layout->addWidget(pnlViewer);

    // The title of the list.
    pnlTitle = new QLabel(this);
    pnlTitle->setFrameShape(QFrame::StyledPanel);
    pnlTitle->setFrameShadow(QFrame::Sunken);
    pnlTitle->setMinimumHeight(26);
    pnlTitle->setContentsMargins(8, 2, 8, 2);
    // Plain text, so a title holding markup shows literally.
    pnlTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = pnlTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    pnlTitle->setFont(titleFont);
    layout->addWidget(pnlTitle);

    // The filter panel on the left, the list beside it.
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(4, 4, 4, 4);
    middle->setSpacing(4);
    pnlFilter = new TFilterPanel(this);
    middle->addWidget(pnlFilter);
    lvwFolders = new QTableView(this);
    mModel = new TViewerModel(this);
    lvwFolders->setModel(mModel);
    lvwFolders->setItemDelegate(new TRowDelegate(lvwFolders));
    // An empty tooltip on the view leaves only the model's per-cell tooltips.
    lvwFolders->setToolTip(QString());
    lvwFolders->setStatusTip(QStringLiteral("List of files and folders for selected path"));
    lvwFolders->setShowGrid(true);
    lvwFolders->setAlternatingRowColors(true); // the palette's own alternate colour
    lvwFolders->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No click or key opens an editor; a rename also needs SetEditable(true) on the model.
    lvwFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwFolders->setWordWrap(false);
    lvwFolders->setTextElideMode(Qt::ElideRight);
    lvwFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    lvwFolders->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lvwFolders->setIconSize(QSize(16, 16));
    lvwFolders->verticalHeader()->hide();
    lvwFolders->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the same fixed height, font height plus 6 pixels, so the view never measures
    // rows one by one.
    lvwFolders->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView *header = lvwFolders->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(24);
    // Design widths for now; SetColumns may replace them with stored widths when the window is
    // shown.
    for (int c = 0; c < kViewColumnCount; ++c)
        header->resizeSection(c, TViewerModel::DesignWidth(c));
    // The filter sees the table's key presses before the table does: Enter opens, and keys of
    // unoffered commands reach RunOperation.
    lvwFolders->installEventFilter(this);
    middle->addWidget(lvwFolders, 1);
    layout->addLayout(middle, 1);

    // The save bar, shown while a list is written.
    pnlSave = new QFrame(this);
    pnlSave->setFixedHeight(35);
    auto *saveRow = new QHBoxLayout(pnlSave);
    saveRow->setContentsMargins(8, 4, 8, 4);
    saveRow->addWidget(new QLabel(QStringLiteral("Saving to file"), pnlSave));
    pbrSave = new QProgressBar(pnlSave);
    pbrSave->setTextVisible(true);
    saveRow->addWidget(pbrSave, 1);
    pnlSave->hide();
    layout->addWidget(pnlSave);

    // The status bar: files, size, size on disk.
    auto *sbrSearch = new QStatusBar(this);
    sbrSearch->setSizeGripEnabled(false);
    // Three panels, in the order ShowTotals fills them and StatusText reads them: files, size,
    // size on disk.
    for (QLabel *&panel : sbrPanels) {
        panel = new QLabel(sbrSearch);
        panel->setMinimumWidth(150);
        panel->setContentsMargins(6, 0, 12, 0);
        QFont bold = panel->font();
        bold.setBold(true);
        panel->setFont(bold);
        sbrSearch->addWidget(panel);
    }
    layout->addWidget(sbrSearch);
}

void TfrmView::BuildPopup() {
    popView = new QMenu(this);
    popView->addActions({act.actOpen, act.actOpenWith, act.actAddZip, act.actCmdPrompt, act.actOpenParent,
                         act.actFilePrev, act.actRename});
    popView->addSeparator();
    popView->addActions({act.actDelBin, act.actDelPerm, act.actCopyPath, act.actMovePath});
    popView->addSeparator();
    popView->addActions({act.actSelectAll, act.actClear, act.actCopySelPath});
    popView->addSeparator();
    QMenu *save = popView->addMenu(QStringLiteral("Save List"));
    save->addActions({act.actSaveHtml, act.actSaveCSV, act.actSaveAscii, act.actSaveXML});
    popView->addSeparator();
    popView->addAction(act.actProp);
}

void TfrmView::ConnectActions() {
    using C = TViewerOperations::TCommand;
    connect(act.actOpen, &QAction::triggered, this, &TfrmView::OpenSelected);
    connect(act.actOpenWith, &QAction::triggered, this, &TfrmView::OpenSelectedWith);
    connect(act.actCmdPrompt, &QAction::triggered, this, &TfrmView::OpenTerminal);
    connect(act.actOpenParent, &QAction::triggered, this, &TfrmView::OpenParentFolder);
    connect(act.actSelectAll, &QAction::triggered, this, &TfrmView::SelectAll);
    connect(act.actClear, &QAction::triggered, this, &TfrmView::ClearSelection);
    connect(act.actCopySelPath, &QAction::triggered, this, &TfrmView::CopySelectedPaths);
    connect(act.actRename, &QAction::triggered, this, &TfrmView::StartRename);
    // Rename is not here: it starts the inline editor through StartRename and reaches the program
    // through renameHandler.
    const std::pair<QAction *, C> operations[] = {
        {act.actDelBin, C::DeleteToTrash}, {act.actDelPerm, C::DeletePermanently},
        {act.actMovePath, C::Move},        {act.actCopyPath, C::Copy},
        {act.actAddZip, C::AddToZip},      {act.actProp, C::Properties},
        {act.actFilePrev, C::Preview}};
    for (const auto &[action, command] : operations) {
        // Structured bindings cannot be captured by a lambda before C++20, so the command is
        // copied into a plain variable first.
        const C c = command;
        connect(action, &QAction::triggered, this, [this, c] { RunOperation(c); });
    }
    const std::pair<QAction *, TListFormat> saves[] = {{act.actSaveHtml, TListFormat::Html},
                                                       {act.actSaveCSV, TListFormat::Csv},
                                                       {act.actSaveAscii, TListFormat::Ascii},
                                                       {act.actSaveXML, TListFormat::Xml}};
    for (const auto &[action, format] : saves) {
        const TListFormat f = format;
        connect(action, &QAction::triggered, this, [this, f] { SaveList(f); });
    }
    // The panel's close request unchecks this action, which then hides the panel through this same
    // connection.
    connect(act.actFilter, &QAction::toggled, pnlFilter, &QWidget::setVisible);
    connect(act.actGuide, &QAction::triggered, this, &TfrmView::ShowUsersGuide);
    connect(act.actExit, &QAction::triggered, this, &QDialog::reject);

    connect(pnlFilter, &TFilterPanel::ApplyRequested, this, &TfrmView::ApplyFilter);
    connect(pnlFilter, &TFilterPanel::RemoveRequested, this, &TfrmView::RemoveFilter);
    connect(pnlFilter, &TFilterPanel::CloseRequested, this, [this] { act.actFilter->setChecked(false); });
    connect(pnlFilter, &TFilterPanel::TypePickRequested, this, &TfrmView::ChooseTypes);
    connect(pnlFilter, &TFilterPanel::BrowseRequested, this, &TfrmView::BrowsePath);

    connect(lvwFolders->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmView::SortByColumn);
    connect(lvwFolders, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            OpenSelected();
    });
    connect(lvwFolders, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (IsBusy())
            return;
        const QModelIndex at = lvwFolders->indexAt(pos);
        // Right-clicking an unselected row selects only that row; right-clicking a selected row
        // keeps a multi-row selection. UpdateActions then sets the menu's states.
        if (at.isValid() && !lvwFolders->selectionModel()->isRowSelected(at.row(), {}))
            lvwFolders->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        UpdateActions();
        popView->exec(lvwFolders->viewport()->mapToGlobal(pos));
    });
    connect(lvwFolders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmView::UpdateActions);
    // When any editor closes, the model stops offering the name column, so it is editable for one
    // rename only.
    connect(lvwFolders->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        Options().iEditStatus = 0;
        mModel->SetEditable(false);
    });
    mModel->renameHandler = [this](TFoldInfo *rec, const QString &name) {
        // Refused with no operations, no analysis, or while busy.
        if (!mOperations || !mAnalysis || IsBusy())
            return false;
        TViewerOperations::TRequest request;
        request.command = TViewerOperations::TCommand::Rename;
        request.analysis = mAnalysis;
        request.records = {rec};
        request.sNewName = name;
        request.window = this;
        SetBusy(true);
        mOperationPending = true;
        // The QPointer makes a callback that arrives after the window is gone do nothing.
        mOperations->Run(request, [self = QPointer<TfrmView>(this)](const TViewerOperations::TOutcome &o) {
            if (!self)
                return;
            // Pending is cleared before SetBusy(false), so the UpdateActions it calls sees the
            // window idle.
            self->mOperationPending = false;
            self->SetBusy(false);
            self->ApplyOutcome(o);
        });
        return false; // the row is repainted by the outcome, not by the editor
    };
}

void TfrmView::SetOperations(TViewerOperations *operations) {
    mOperations = operations;
    using C = TViewerOperations::TCommand;
    const std::pair<QAction *, C> commands[] = {
        {act.actDelBin, C::DeleteToTrash}, {act.actDelPerm, C::DeletePermanently},
        {act.actMovePath, C::Move},        {act.actCopyPath, C::Copy},
        {act.actAddZip, C::AddToZip},      {act.actProp, C::Properties},
        {act.actFilePrev, C::Preview},     {act.actRename, C::Rename}};
    for (const auto &[action, command] : commands) {
        const bool available = mOperations && mOperations->Available(command);
        // The first tooltip is kept in "plainTip", so repeated calls never append " (not available
        // yet)" twice.
        QString tip = action->property("plainTip").toString();
        if (tip.isEmpty()) {
            // Without a tooltip the action's text is used with its "&" markers removed: "&Delete"
            // gives "Delete".
            tip = action->toolTip().isEmpty() ? action->text().remove(QLatin1Char('&')) : action->toolTip();
            action->setProperty("plainTip", tip);
        }
        // UpdateActions reads this property when it enables the action.
        action->setProperty("available", available);
        action->setToolTip(available ? tip : tip + QStringLiteral(" (not available yet)"));
        action->setStatusTip(action->toolTip());
    }
    UpdateActions();
}

// Loading -----------------------------------------------------------------------------------

void TfrmView::BeginFileList(TKestrafold &analysis) {
    // While true, ShownCount() is 0 and the status bar shows zeros.
    bProcessing = true;
    // The wait cursor set here is restored at the start of EndFileList, so each BeginFileList
    // needs an EndFileList.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mModel->Clear();
    // Records placed in SelFoldList after this call are what EndFileList sorts, totals and shows.
    SelFoldList.clear();
    FilterList.clear();
    bFiltered = false;
    mTopCount = 0;
    mFullTotals = mFilterTotals = mShownTotals = {};
    mAnalysis = &analysis;
    pnlTitle->clear();
}

void TfrmView::SetTitle(const QString &title) {
    QString text = title;
    // Each doubled ampersand becomes one: "A && B" shows as "A & B".
    text.replace(QStringLiteral("&&"), QStringLiteral("&"));
    pnlTitle->setText(text);
}

void TfrmView::EndFileList(bool sort) {
    QApplication::restoreOverrideCursor();
    const TOptions &o = Options();
    // The stored column is clamped to 0..kViewColumnCount-1, so a bad option cannot pick a column
    // that does not exist.
    const int column = std::clamp(o.iVSort, 0, kViewColumnCount - 1);
    const bool descending = o.iVSortOrder == 1;
    // Without a sort, section -1 clears the header's indicator.
    lvwFolders->horizontalHeader()->setSortIndicator(sort ? column : -1,
                                                     descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The list is sorted and totalled together, on a worker thread when it is long.
    auto sorted = std::make_shared<std::vector<TFoldInfo *>>(std::move(SelFoldList));
    auto totals = std::make_shared<TTotals>();
    const TKestrafold *engine = mAnalysis;
    // Without an engine there are no paths to sort by, so only the totals are worked out.
    const bool sortIt = sort && engine;
    RunLong(
        sorted->size(),
        [this, sorted, totals, engine, column, descending, sortIt] {
            if (sortIt)
                SortFileList(*sorted, *engine, column, descending, &mStop);
            *totals = TotalsOf(*sorted, sorted->size());
        },
        [this, sorted, totals] {
            SelFoldList.swap(*sorted);
            mFullTotals = *totals;
            bProcessing = false;
            Reload();
            ShowTotals(mFullTotals);
        });
    // The window runs modally once the work has started: a long job goes on while the event loop
    // is up, a short one is already done. modalRunner, when set, replaces exec().
    if (modalRunner)
        modalRunner(*this);
    else
        exec();
}

size_t TfrmView::ShownCount() const {
    if (bProcessing)
        return 0;
    const size_t all = Displayed().size();
    // The Top Files limit counts only while filtered, and only when at least 1 and below the
    // list's size: Top 50 of 30 rows shows 30; Top 0 shows all.
    return bFiltered && mTopCount >= 1 && static_cast<size_t>(mTopCount) < all
               ? static_cast<size_t>(mTopCount)
               : all;
}

void TfrmView::Reload() {
    // Every reload puts the model's size unit back to "GEN".
    mModel->sSizeType = QStringLiteral("GEN");
    mModel->SetList(mAnalysis, &Displayed(), ShownCount());
    UpdateActions();
    Q_EMIT ListShown();
}

int TfrmView::RowCount() const {
    return mModel->rowCount();
}

QString TfrmView::Title() const {
    return pnlTitle->text();
}

QString TfrmView::StatusText(int panel) const {
    return panel >= 0 && panel < 3 ? sbrPanels[panel]->text() : QString();
}

// `count` is clamped to the list's size; sizes come from CountedSize and CountedASize, not
// straight from the record fields.
TfrmView::TTotals TfrmView::TotalsOf(const std::vector<TFoldInfo *> &list, size_t count) {
    TTotals totals;
    totals.files = std::min(count, list.size());
    for (size_t i = 0; i < totals.files; ++i) {
        totals.size += CountedSize(*list[i]);
        totals.onDisk += CountedASize(*list[i]);
    }
    return totals;
}

void TfrmView::UpdateStatusBar() {
    ShowTotals(TotalsOf(Displayed(), ShownCount()));
}

void TfrmView::ShowTotals(const TTotals &totals) {
    // An empty list shows zero totals, not those of the list before it.
    mShownTotals = totals;
    sbrPanels[0]->setText(QStringLiteral("Files: ") + QString::number(totals.files));
    sbrPanels[1]->setText(QStringLiteral("Size: ") + StatusSize(totals.size));
    sbrPanels[2]->setText(QStringLiteral("Size on Disk: ") + StatusSize(totals.onDisk));
}

// Sorting -----------------------------------------------------------------------------------

void TfrmView::SortByColumn(int column) {
    TOptions &o = Options();
    // The header moves its own indicator on a click, so a refused click puts it back on the stored
    // column and order.
    if (IsBusy() || !mAnalysis || column < 0 || column >= kViewColumnCount) {
        // The indicator stays where the list's order is.
        lvwFolders->horizontalHeader()->setSortIndicator(std::clamp(o.iVSort, 0, kViewColumnCount - 1),
                                                         o.iVSortOrder == 1 ? Qt::DescendingOrder
                                                                            : Qt::AscendingOrder);
        return;
    }
    // Each click flips the stored order, also when another column is clicked: ascending by Name,
    // then a click on Size sorts descending.
    o.iVSortOrder = o.iVSortOrder == 1 ? 0 : 1;
    o.iVSort = column;
    const bool descending = o.iVSortOrder == 1;
    lvwFolders->horizontalHeader()->setSortIndicator(column,
                                                     descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The records of the selected rows stay selected in their new places.
    const std::vector<TFoldInfo *> selected = SelectedRecords();
    // A copy, so the list on screen stays whole while the worker sorts; the done step swaps it in.
    auto sorted = std::make_shared<std::vector<TFoldInfo *>>(Displayed());
    // Only a Top Files limit makes the totals depend on the order: those of its first rows.
    const size_t top = bFiltered && mTopCount > 0 ? static_cast<size_t>(mTopCount) : 0;
    // Starts from the totals on screen: without a limit, order does not change them, so they are
    // reused as they are.
    auto totals = std::make_shared<TTotals>(mShownTotals);
    const TKestrafold *engine = mAnalysis;
    RunLong(
        sorted->size(),
        [this, sorted, totals, top, engine, column, descending] {
            SortFileList(*sorted, *engine, column, descending, &mStop);
            if (top > 0)
                *totals = TotalsOf(*sorted, top);
        },
        [this, sorted, totals, selected] {
            (bFiltered ? FilterList : SelFoldList).swap(*sorted);
            Reload();
            const size_t count = ShownCount();
            // When the selected records cover every row shown, selectAll does it at once; above
            // 10000 selected records otherwise, the selection that Reload's model reset cleared is
            // not rebuilt.
            if (!selected.empty() && selected.size() >= count) {
                lvwFolders->selectAll();
            } else if (!selected.empty() && selected.size() <= 10000) {
                const std::unordered_set<const TFoldInfo *> wanted(selected.begin(), selected.end());
                const auto &list = Displayed();
                QItemSelection selection;
                // Only rows within ShownCount() are searched, so a selected record past the Top
                // Files limit is not selected again.
                for (size_t i = 0; i < count; ++i)
                    if (wanted.count(list[i]))
                        selection.select(mModel->index(int(i), 0),
                                         mModel->index(int(i), kViewColumnCount - 1));
                lvwFolders->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            }
            ShowTotals(*totals);
        });
}

// Filtering ---------------------------------------------------------------------------------

void TfrmView::ApplyFilter() {
    // Nothing to filter while busy, without an analysis, or with no rows on screen.
    if (IsBusy() || !mAnalysis || RowCount() == 0)
        return;
    TFilterCriteria criteria;
    int top = 0;
    QString message;
    QWidget *focus = nullptr;
    // On bad input, ReadCriteria gives the message and the field to focus.
    if (!pnlFilter->ReadCriteria(criteria, top, message, focus)) {
        Message(message);
        if (focus)
            focus->setFocus();
        return;
    }
    auto result = std::make_shared<std::vector<TFoldInfo *>>();
    auto totals = std::make_shared<std::pair<TTotals, TTotals>>(); // all found, rows shown
    const TKestrafold *engine = mAnalysis;
    RunLong(
        SelFoldList.size(),
        [this, result, totals, engine, criteria, top] {
            *result = FilterFileList(SelFoldList, *engine, criteria, &mStop);
            totals->first = TotalsOf(*result, result->size());
            // With 500 found and Top 100, the status bar shows the totals of the first 100, while
            // mFilterTotals keeps those of all 500.
            totals->second = top > 0 ? TotalsOf(*result, static_cast<size_t>(top)) : totals->first;
        },
        [this, result, totals, top] {
            if (result->empty()) {
                // A second filter that finds nothing leaves the first one's rows on screen.
                Message(QStringLiteral("No files found !"));
                return;
            }
            FilterList.swap(*result);
            bFiltered = true;
            mTopCount = top;
            mFilterTotals = totals->first;
            Reload();
            ShowTotals(totals->second);
        });
}

void TfrmView::RemoveFilter() {
    if (IsBusy())
        return;
    // Runs inline, with a wait cursor around the reload.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bFiltered = false;
    FilterList.clear();
    mTopCount = 0;
    mFilterTotals = {};
    Reload();
    // The full list's totals return with it.
    ShowTotals(mFullTotals);
    QApplication::restoreOverrideCursor();
}

// Long work ---------------------------------------------------------------------------------

void TfrmView::RunLong(size_t rows, std::function<void()> work, std::function<void()> done, bool saving) {
    // Reset before every job, so an earlier stop does not cut the new one short.
    mStop = false;
    // Up to iSyncLimit rows the work runs on the UI thread and done follows at once; no busy state
    // or freeze is needed, as nothing paints in between.
    if (rows <= iSyncLimit) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        work();
        QApplication::restoreOverrideCursor();
        done();
        return;
    }
    SetBusy(true);
    // Only save jobs start the timer, and the wait panel shows the save bar only while it runs.
    if (saving)
        mSaveTimer.start();
    TLongWork::TJob job;
    job.show = TLongWork::TShow::WaitPanel;
    job.sText = saving ? QStringLiteral("Saving to file") : QString();
    job.work = std::move(work);
    // Stopping sets mStop, which the work functions poll.
    job.stop = [this] { mStop = true; };
    // After a stop the window is idle again, but done does not run, so a stopped job's results are
    // dropped.
    job.done = [this, done = std::move(done)](bool stopped) {
        mSaveTimer.stop();
        SetBusy(false);
        if (!stopped)
            done();
    };
    // When the worker does not start, the busy state is undone here, since job.done will never
    // run.
    if (!mWork->Start(std::move(job))) {
        mSaveTimer.stop();
        SetBusy(false);
    }
}

bool TfrmView::IsBusy() const {
    // Busy while a worker runs or while a program command awaits its done callback.
    return mWork->Running() || mOperationPending;
}

void TfrmView::SetBusy(bool busy) {
    // While a worker reads the records, the rows on screen must not write to them.
    mModel->Freeze(busy);
    // The filter panel takes no input while busy.
    pnlFilter->setEnabled(!busy);
    UpdateActions();
}

void TfrmView::UpdateActions() {
    const bool busy = IsBusy();
    const bool rows = mModel->rowCount() > 0;
    const bool selection = rows && lvwFolders->selectionModel()->hasSelection();
    for (QAction *a : act.onSelection) {
        const QVariant available = a->property("available");
        // Actions without an "available" property depend only on busy and selection; command
        // actions also need the program to offer them.
        a->setEnabled(!busy && selection && (!available.isValid() || available.toBool()));
    }
    // Set after the loop, so this rule wins: Add to Zip needs the program to offer it (a missing
    // property reads false), whatever the selection.
    act.actAddZip->setEnabled(!busy && act.actAddZip->property("available").toBool());
    act.actSelectAll->setEnabled(!busy && rows);
    for (QAction *a : {act.actSaveHtml, act.actSaveCSV, act.actSaveAscii, act.actSaveXML})
        a->setEnabled(!busy && mAnalysis);
    // Filtering needs rows on screen; removing a filter needs one in force.
    pnlFilter->btnFilter->setEnabled(!busy && rows);
    pnlFilter->btnRFilter->setEnabled(!busy && bFiltered);
}

// Showing and closing -----------------------------------------------------------------------

void TfrmView::PrepareShowing() {
    ApplyUserFont(*this);
    pnlFilter->Reset();
    // During loading the status bar shows zeros.
    ShowTotals(bProcessing ? TTotals{} : mShownTotals);
    // The filter panel is shown again on every showing, whatever it was before.
    act.actFilter->setChecked(true);
    pnlFilter->setVisible(true);
    SetColumns();
    UpdateActions();
    lvwFolders->setFocus();
}

void TfrmView::showEvent(QShowEvent *event) {
    PrepareShowing();
    // Centred on the primary screen on the first showing only; later showings keep the position
    // the user left.
    if (!mPlaced) {
        mPlaced = true;
        if (const QScreen *screen = QApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            if (avail.width() > 0)
                move(avail.center() - rect().center());
        }
    }
    QDialog::showEvent(event);
}

void TfrmView::done(int result) {
    if (mOperationPending)
        return; // the program is still acting on the records: the window stays until it is done
    // The worker is let go before widths are saved and the lists released, so it no longer reads
    // records that are being dropped.
    mWork->Abandon();
    SaveWidths();
    ReleaseLists();
    QDialog::done(result);
}

void TfrmView::ReleaseLists() {
    // The next list opens unfiltered; nothing here refers to the analysis any more, which may
    // be released while the window is hidden.
    mModel->Clear();
    // An abandoned worker may have left the model frozen.
    mModel->Freeze(false);
    mSaveTimer.stop();
    pnlSave->hide();
    pnlFilter->setEnabled(true);
    bFiltered = false;
    bProcessing = false;
    mTopCount = 0;
    mFullTotals = mFilterTotals = mShownTotals = {};
    SelFoldList.clear();
    // shrink_to_fit hands the memory of a large list back while the window is hidden.
    SelFoldList.shrink_to_fit();
    FilterList.clear();
    FilterList.shrink_to_fit();
    // Without an analysis, the UpdateActions below disables the save actions.
    mAnalysis = nullptr;
    UpdateActions();
}

void TfrmView::Message(const QString &text) {
    // messageSink, when set, takes every message instead of a message box.
    if (messageSink)
        messageSink(text);
    else
        QMessageBox::information(this, QStringLiteral("Message"), text);
}

bool TfrmView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lvwFolders && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Enter or Return opens the selection; with a modifier the key goes on to the
        // table.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            OpenSelected();
            return true;
        }
        // The key of a command the program does not carry out yet says so, rather than
        // nothing happening (an enabled command takes its key before the list sees it).
        using C = TViewerOperations::TCommand;
        const std::pair<QAction *, C> commands[] = {
            {act.actDelBin, C::DeleteToTrash}, {act.actDelPerm, C::DeletePermanently},
            {act.actMovePath, C::Move},        {act.actCopyPath, C::Copy},
            {act.actRename, C::Rename},        {act.actProp, C::Properties},
            {act.actFilePrev, C::Preview}};
        const QKeySequence pressed(key->keyCombination());
        // When not busy and with a selection, a disabled action in this list is one the program
        // does not offer, and its key goes to RunOperation.
        if (!IsBusy() && lvwFolders->selectionModel()->hasSelection())
            for (const auto &[action, command] : commands)
                if (!action->isEnabled() && action->shortcuts().contains(pressed)) {
                    RunOperation(command);
                    return true;
                }
    }
    return QDialog::eventFilter(watched, event);
}

// Column layout -----------------------------------------------------------------------------

void TfrmView::SetColumns() {
    const TReginfo &r = Options().registry;
    // Both options hold one comma-separated entry per column, in column order.
    const QStringList widths = r.sVColWidths.split(QLatin1Char(','));
    const QStringList visible = r.sVColVisible.split(QLatin1Char(','));
    QHeaderView *header = lvwFolders->horizontalHeader();
    for (int c = 0; c < kViewColumnCount; ++c) {
        bool ok = false;
        const int w = c < widths.size() ? widths[c].trimmed().toInt(&ok) : 0;
        // With no visibility stored, only DOS Name is hidden; otherwise a column is hidden only
        // when its entry is "0", and a missing entry leaves it shown.
        const bool hidden = r.sVColVisible.trimmed().isEmpty()
                                ? c == kVColDosName // no short names here: that column starts hidden
                                : c < visible.size() && visible[c].trimmed() == QLatin1String("0");
        lvwFolders->setColumnHidden(c, hidden);
        // Only widths from 1 to 3999 are taken; "abc" or "0" leave the current width.
        if (ok && w > 0 && w < 4000)
            header->resizeSection(c, w);
    }
}

void TfrmView::SaveWidths() {
    TReginfo &r = Options().registry;
    const QStringList stored = r.sVColWidths.split(QLatin1Char(','));
    QStringList out;
    for (int c = 0; c < kViewColumnCount; ++c) {
        // A hidden column measures 0 here, so it keeps its stored width, or the design width when
        // none is stored.
        const int w = lvwFolders->isColumnHidden(c) ? 0 : lvwFolders->columnWidth(c);
        if (w > 0)
            out << QString::number(w);
        else if (c < stored.size() && !stored[c].trimmed().isEmpty())
            out << stored[c].trimmed(); // a hidden column keeps its last width
        else
            out << QString::number(TViewerModel::DesignWidth(c));
    }
    // Written back as one comma-separated entry per column, for the next SetColumns.
    r.sVColWidths = out.join(QLatin1Char(','));
}

} // namespace kf::ui
