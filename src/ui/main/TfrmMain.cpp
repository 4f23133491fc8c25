/*
 * Builds and wires the main window. The constructor creates the shared actions, then the layout:
 * the folder tree and drive list on the left, and the File Explorer list, eight summary pages and
 * the treemap pane on the right. It then adds toolbars, menus and context menus, and connects them
 * to slots that mostly read or change the global Options() record before refreshing the tree or
 * list. Long computations go through a TLongWork whose busy state drives SetBusy and whose wait
 * panel is pnlProg. Closing stops that work and saves column widths; destruction abandons it
 * before the reports are freed.
 */
#include "ui/main/TfrmMain.h"
#include "ui/viewer/TfrmView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "app/TCmdAnalyze.h"
#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "ui/dialogs/TfrmAbout.h"
#include "ui/dialogs/TfrmTip.h"
#include "ui/main/TBarDelegate.h"
#include "ui/main/TColumnFit.h"
#include "ui/main/TDesktop.h"
#include "ui/main/TDriveList.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/THelp.h"
#include "ui/main/TIcons.h"
#include "ui/main/TLongWork.h"
#include "ui/main/TSummaryFill.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TThemes.h"

namespace kf::ui {

namespace {
// Display settings a fresh settings record leaves blank.
void FillDisplayDefaults() {
    // Each unit setting is filled only when it is blank, so values loaded from the settings
    // survive. The codes are the same ones the unit actions and InitSettings compare against.
    TOptions &o = Options();
    if (o.sSizeType.isEmpty())
        o.sSizeType = QStringLiteral("GEN");
    if (o.sSBSizeType.isEmpty())
        o.sSBSizeType = QStringLiteral("GEN");
    if (o.sFTSizeType.isEmpty())
        o.sFTSizeType = QStringLiteral("MB");
}

} // namespace

// The order of calls matters. The actions must exist before BuildLayout puts some of them on
// buttons, and BuildLayout creates pnlSmallTB, which BuildToolbars fills. The menus and
// connections then refer to widgets and actions made before them.
TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent) {
    PrepareIconTheme();
    FillDisplayDefaults();
    setWindowTitle(QStringLiteral("Kestrafold Personal"));
    setWindowIcon(DriveImage(5));
    CreateMainActions(act, this);
    BuildLayout();
    BuildToolbars();
    BuildMenus();
    BuildContextMenus();
    ConnectActions();
    // addToZip answers with an empty outcome when the request has no analysis, so the caller's
    // done callback runs either way. Otherwise it zips the records against the viewer's main path,
    // or against an empty path when no viewer is open.
    addToZip = [this](const TViewerOperations::TRequest &request,
                      std::function<void(const TFileOpOutcome &)> done) {
        if (!request.analysis) {
            done({});
            return;
        }
        ZipRecords(request.analysis, request.records, true, frmView ? frmView->sMainPath : std::string(),
                   request.window, done);
    };
    ConnectSummaries();
    ConnectFileLists();
    ConnectTreemap();

    // The stored options are applied only once every widget exists: font and theme first, then the
    // columns and the drive list. Then come the ticks of the tree prefix actions (iTreeFilter 0 to
    // 5) and tree sort actions (iTreeSort 0 to 2), numbered the same way ConnectActions passes
    // them to SetTreeFilter and SetTreeSort.
    const TOptions &o = Options();
    ApplyUserFont(*this);
    ApplyTheme(o.iTheme);
    SetColumns();
    lvwDrives->FillDriveList();
    act.actFTPFileSize->setChecked(o.iTreeFilter == 0);
    act.actFTPAlSize->setChecked(o.iTreeFilter == 1);
    act.actFTPWSize->setChecked(o.iTreeFilter == 2);
    act.actFTPFCount->setChecked(o.iTreeFilter == 3);
    act.actFTPPer->setChecked(o.iTreeFilter == 4);
    act.actFTPNoPref->setChecked(o.iTreeFilter == 5);
    act.actSortFile->setChecked(o.iTreeSort == 0);
    act.actSortSize->setChecked(o.iTreeSort == 1);
    act.actNoSort->setChecked(o.iTreeSort == 2);

    // TLongWork shows pnlProg through ShowPnlProg, hides it through HidePnlProg, and reports its
    // busy state to SetBusy.
    mWork = new TLongWork(this);
    mWork->SetWaitPanel([this](const QString &text) { ShowPnlProg(text); }, [this] { HidePnlProg(); });
    connect(mWork, &TLongWork::BusyChanged, this, &TfrmMain::SetBusy);

    // The window is sized last, so minimumSizeHint reflects every widget and the user font already
    // set.
    FitToScreen();
}

void TfrmMain::FitToScreen() {
    // The design size, as far as the screen's free area (less the window manager's frame)
    // allows, centred in that area.
    QSize size(1163, 680);
    const QScreen *screen = QApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect();
    // Without a primary screen or a usable free area, the design size is used unchanged and the
    // position is left alone.
    if (avail.isEmpty()) {
        resize(size);
        return;
    }
    const QSize frame(16, 40);
    // For a free area of 1280 by 720 the bound is 1264 by 680, so the size stays 1163 by 680. The
    // left edge is then (1280 - 1163 - 16) / 2 = 50 and the top is max(0, (720 - 680 - 40) / 2) =
    // 0. If the minimum size hint is larger than the area, the window grows past it and std::max
    // pins it to the area's top-left.
    size = size.boundedTo(avail.size() - frame).expandedTo(minimumSizeHint());
    resize(size);
    const QPoint topLeft(avail.left() + std::max(0, (avail.width() - size.width() - frame.width()) / 2),
                         avail.top() + std::max(0, (avail.height() - size.height() - frame.height()) / 2));
    move(topLeft);
}

TfrmMain::~TfrmMain() {
    // The worker lets go of its records before they are freed.
    mWork->Abandon();
    if (frmView)
        frmView->SetOperations(nullptr); // they go with this window, before the viewer
    // The reports are freed last, once the worker and the viewer no longer hold them.
    FreeReports();
}

// Every widget here is parented to this window or one of its panes, so Qt deletes it with the
// window. The members set here are used by every later Build and Connect method.
void TfrmMain::BuildLayout() {
    // Left pane: small toolbar, folder tree, drive list.
    pnlFolderTree = new QWidget(this);
    auto *left = new QVBoxLayout(pnlFolderTree);
    left->setContentsMargins(4, 2, 0, 2);
    left->setSpacing(2);
    pnlSmallTB = new QToolBar(pnlFolderTree);
    pnlSmallTB->setIconSize(QSize(20, 20));
    pnlSmallTB->setToolButtonStyle(Qt::ToolButtonIconOnly);
    left->addWidget(pnlSmallTB);
    // The vertical splitter gives the folder tree three parts of spare height for every one part
    // the drive tab gets.
    auto *leftSplit = new QSplitter(Qt::Vertical, pnlFolderTree);
    tvwFolders = new TFolderTree(leftSplit);
    pcSummary = new QTabWidget(leftSplit);
    // The drive list is parented to pcSummary and added as a tab there. Its context menu is custom
    // so that OnDriveContextMenu can show popAllDriveSumm.
    lvwDrives = new TDriveList(pcSummary);
    lvwDrives->setContextMenuPolicy(Qt::CustomContextMenu);
    pcSummary->addTab(lvwDrives, QStringLiteral("Disk Drives"));
    leftSplit->setStretchFactor(0, 3);
    leftSplit->setStretchFactor(1, 1);
    left->addWidget(leftSplit, 1);

    // Right: the pages.
    pcMain = new QTabWidget(this);
    pcMain->setDocumentMode(false);
    auto *tsDetails = new QWidget(pcMain);
    auto *details = new QVBoxLayout(tsDetails);
    details->setContentsMargins(4, 4, 4, 4);
    auto *sPanel5 = new QHBoxLayout;
    // These buttons share their actions with the toolbar and the context menu, so enabling and
    // triggering are handled in one place.
    for (QAction *a : {act.actDelBin, act.actCopy, act.actMove, act.actAddZip}) {
        auto *b = new QToolButton(tsDetails);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setIconSize(QSize(16, 16));
        sPanel5->addWidget(b);
    }
    sPanel5->addSpacing(16);
    sPanel5->addWidget(new QLabel(QStringLiteral("View"), tsDetails));
    rbAllFiles = new QRadioButton(QStringLiteral("Files and Folders"), tsDetails);
    rbFilesOnly = new QRadioButton(QStringLiteral("Files only"), tsDetails);
    rbFoldersOnly = new QRadioButton(QStringLiteral("Folders only"), tsDetails);
    // Files and Folders is checked before ConnectActions connects the radios, so this start state
    // does not call ReadFolders.
    rbAllFiles->setChecked(true);
    for (QRadioButton *rb : {rbAllFiles, rbFilesOnly, rbFoldersOnly})
        sPanel5->addWidget(rb);
    sPanel5->addStretch(1);
    details->addLayout(sPanel5);
    lvwFolders = new QTreeView(tsDetails);
    mFolderModel = new TFolderContentsModel(this);
    // In-place renames from the model are handed to RenameRecord, and its result goes back to the
    // model.
    mFolderModel->renameHandler = [this](TFoldInfo *rec, const QString &name) {
        return RenameRecord(rec, name);
    };
    lvwFolders->setModel(mFolderModel);
    lvwFolders->setRootIsDecorated(false);
    lvwFolders->setUniformRowHeights(true);
    lvwFolders->setAlternatingRowColors(true);
    lvwFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwFolders->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwFolders->setContextMenuPolicy(Qt::CustomContextMenu);
    lvwFolders->setItemDelegate(new TCellTipDelegate(lvwFolders));
    // Numbers are never cut: their columns widen to the widest one in the unit shown.
    connect(mFolderModel, &QAbstractItemModel::modelReset, lvwFolders, [this] {
        // Only the size, allocated size, folder and file columns widen, each against every text
        // WidestTexts gives for it.
        for (int c : {int(colSize), int(colASize), int(colFolders), int(colFiles)})
            for (const QString &text : mFolderModel->WidestTexts(c))
                WidenColumnToText(lvwFolders, c, text);
    });
    // The percentage column is painted as a bar from PercentRole rather than as plain text.
    lvwFolders->setItemDelegateForColumn(
        colPercent,
        new TBarDelegate(TBarDelegate::Kind::Percent, TFolderContentsModel::PercentRole, lvwFolders));
    lvwFolders->header()->setSectionsClickable(true);
    lvwFolders->header()->setSortIndicatorShown(true);
    lvwFolders->header()->setStretchLastSection(false);
    for (int c = 0; c < kFolderColumns; ++c)
        lvwFolders->header()->resizeSection(c, TFolderContentsModel::DesignWidth(c));
    // Design widths are set first; then the name column is overridden to 220.
    lvwFolders->header()->resizeSection(colName, 220);
    details->addWidget(lvwFolders, 1);
    pcMain->addTab(tsDetails, QStringLiteral("File Explorer"));

    // The summary pages; their rows come from the statistics.
    const QStringList dates{QStringLiteral("Created Date"), QStringLiteral("Last Modified"),
                            QStringLiteral("Last Accessed")};
    using C = TSummaryColumn;
    struct PageSpec {
        const char *caption;
        std::vector<TSummaryColumn> columns;
        int percent;
        QStringList radios;
    };
    // Eight specs in tab order after File Explorer, matching SummaryPageIndex from pageTypes to
    // pageAllFolders, so mPages[i] is tab i + 1 of pcMain. The third field is the column given the
    // share bar, or -1 for none. The date and time pages share the three date-basis radios, and
    // the folder page has its own three.
    const PageSpec specs[8] = {
        {"File Types",
         {C{"Type", 150}, C{"Extension", 70}, C{"Percent", 80}, C{"Files", 90, true}, C{"Size", 110, true},
          C{"Size on Disk", 100, true}},
         2,
         {}},
        {"Attributes",
         {C{"Attribute", 110}, C{"Files", 70, true}, C{"Size", 100, true}, C{"Size on Disk", 100, true}},
         -1,
         {}},
        {"File Size",
         {C{"Size Range", 150}, C{"Files", 90, true}, C{"Percent", 70}, C{"Size", 110, true},
          C{"Size on Disk", 110, true}},
         2,
         {}},
        {"File Date",
         {C{"Date Range", 150}, C{"Files", 90, true}, C{"Size", 110, true}, C{"Size on Disk", 110, true}},
         -1,
         dates},
        {"File Time",
         {C{"Time Range", 150}, C{"Files", 90, true}, C{"Size", 110, true}, C{"Size on Disk", 110, true}},
         -1,
         dates},
        {"File Ownership",
         {C{"Owner Name", 120}, C{"Domain Name", 120}, C{"Files", 70, true}, C{"Percent", 80},
          C{"Size", 100, true}, C{"Size on Disk", 100, true}},
         3,
         {}},
        {"Custom Types Summary",
         {C{"Type", 250}, C{"Files", 70, true}, C{"Size", 100, true}, C{"Size on Disk", 100, true}},
         -1,
         {}},
        {"All Folders and SubFolders List",
         {C{"Name", 150}, C{"Path", 300}, C{"% of Parent", 80}, C{"Size", 100, true},
          C{"Size on Disk", 100, true}, C{"Files", 50, true}, C{"Folders", 50, true},
          C{"Last Modified", 130}},
         2,
         {QStringLiteral("All Folders"), QStringLiteral("Empty Folders"),
          QStringLiteral("Non-Empty Folders")}},
    };
    for (int i = 0; i < 8; ++i) {
        mPages[i] = new TSummaryPage(specs[i].columns, specs[i].percent, specs[i].radios, pcMain);
        pcMain->addTab(mPages[i], QString::fromLatin1(specs[i].caption));
    }

    // The left pane starts at 324 pixels and the right side at 839, which adds up to the 1163
    // design width FitToScreen uses. Only the right side takes extra width.
    splMain = new QSplitter(Qt::Horizontal, this);
    splMain->addWidget(pnlFolderTree);
    splMain->addWidget(BuildTreemapPane(pcMain));
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({324, 839});
    setCentralWidget(splMain);

    // Status bar: the current path, then the totals of the list.
    QStatusBar *sbrMain = statusBar();
    sbrMain->setSizeGripEnabled(false);
    // Room for their usual texts; a narrow window squeezes them rather than growing past
    // the screen.
    const int widths[6] = {160, 120, 150, 80, 90, 10};
    // Panel 0, the current path, takes all spare width; the other panels keep at least their
    // minimum width.
    for (int i = 0; i < 6; ++i) {
        sbrPanels[i] = new QLabel(sbrMain);
        sbrPanels[i]->setAlignment(Qt::AlignCenter);
        sbrPanels[i]->setMinimumWidth(widths[i]);
        QFont bold = sbrPanels[i]->font();
        bold.setBold(true);
        sbrPanels[i]->setFont(bold);
        sbrMain->addWidget(sbrPanels[i], i == 0 ? 1 : 0);
    }

    // The wait panel, centred over the window while a summary is computed.
    pnlProg = new QFrame(this);
    pnlProg->setFrameShape(QFrame::StyledPanel);
    pnlProg->setAutoFillBackground(true);
    auto *prog = new QHBoxLayout(pnlProg);
    auto *picture = new QLabel(pnlProg);
    picture->setPixmap(
        ThemeIcon(QStringLiteral("appointment-soon"), QStringLiteral("…"), QColor(70, 120, 190))
            .pixmap(47, 47));
    lblProg = new QLabel(
        QStringLiteral("Please wait for few moments while loading the report. Please note that it may take "
                       "more time if you have too many files."),
        pnlProg);
    lblProg->setWordWrap(true);
    prog->addWidget(picture);
    prog->addWidget(lblProg, 1);
    pnlProg->resize(415, 67);
    pnlProg->hide();
}

void TfrmMain::BuildToolbars() {
    // Every button is wrapped in a widget action. The QAction that addWidget returns is what hides
    // or shows the button, which is why the stop button's wrapper is kept in btnStopItem.
    pnlTB = addToolBar(QStringLiteral("Toolbar"));
    pnlTB->setObjectName(QStringLiteral("pnlTB"));
    pnlTB->setMovable(false);
    pnlTB->setIconSize(QSize(32, 32));
    pnlTB->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto add = [this](QAction *a, bool shown, bool bold = false) {
        auto *b = new QToolButton(pnlTB);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // Every toolbar button is given at least 70 pixels of width.
        b->setMinimumWidth(70);
        if (bold) {
            QFont f = b->font();
            f.setBold(true);
            b->setFont(f);
        }
        QAction *item = pnlTB->addWidget(b);
        item->setVisible(shown);
        return item;
    };
    // Only actScan, actTreemap, actReBin, actOptions, actUserGuide and actExit start visible;
    // every other toolbar button starts hidden.
    add(act.actScan, true, true);
    btnStopItem = add(act.actStopScan, false);
    add(act.actRescan, false);
    add(act.actUp, false);
    pnlTB->addSeparator();
    add(act.actLoad, false);
    add(act.actDelBin, false);
    add(act.actSaveAna, false);
    add(act.actExportToFile, false);
    for (QAction *unit : {act.actAuto, act.actBytes, act.actKBytes, act.actMBytes, act.actGBytes})
        add(unit, false);
    add(act.actTreemap, true);
    add(act.actReBin, true);
    add(act.actMapDrive, false);
    add(act.actDisDrive, false);
    add(act.actOptions, true);
    pnlTB->addSeparator();
    add(act.actUserGuide, true);
    add(act.actExit, true);

    // The small toolbar reuses the tree sort and prefix actions, but actFTPWSize and actNoSort are
    // not on it.
    for (QAction *a : {act.actSortFile, act.actSortSize, act.actFTPFileSize, act.actFTPAlSize,
                       act.actFTPFCount, act.actFTPPer, act.actFTPNoPref, act.actUp})
        pnlSmallTB->addAction(a);
}

void TfrmMain::BuildMenus() {
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(act.actScan);
    file->addAction(act.actStopScan);
    file->addSeparator();
    file->addAction(act.actCustScan);
    file->addAction(act.actRescan);
    file->addSeparator();
    file->addAction(act.actExit);

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(act.actSelAll);
    edit->addAction(act.actClearSel);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    view->addAction(act.actFoldTree);
    view->addAction(act.actTreemap);
    view->addAction(act.actSaveTreemap);
    view->addSeparator();
    QMenu *units = view->addMenu(QStringLiteral("S&ize unit"));
    // The unit, prefix and sort submenus take the actions of their groups as a whole.
    units->addActions(act.grpUnit->actions());
    QMenu *prefix = view->addMenu(QStringLiteral("Folder Tree &Prefix"));
    prefix->addActions(act.grpPrefix->actions());
    QMenu *order = view->addMenu(QStringLiteral("Folder Tree &Sorting"));
    order->addActions(act.grpSort->actions());

    QMenu *report = bar->addMenu(QStringLiteral("&DiskReport"));
    report->addAction(act.actLoad);
    report->addAction(act.actSaveAna);
    report->addAction(act.actRemTree);
    report->addSeparator();
    report->addAction(act.actExportToFile);

    QMenu *lists = bar->addMenu(QStringLiteral("Files&List"));
    lists->addAction(act.actAllFiles);
    lists->addAction(act.actBigFiles);
    lists->addAction(act.actOldFiles);
    lists->addAction(act.actCompFiles);
    lists->addSeparator();
    lists->addAction(act.actJunkFiles);
    lists->addAction(act.actZeroFiles);
    lists->addAction(act.actTempFiles);
    lists->addAction(act.actIntTempFiles);
    lists->addSeparator();
    lists->addAction(act.actImgFiles);
    lists->addAction(act.actAudFiles);
    lists->addAction(act.actVidFiles);
    lists->addSeparator();
    QMenu *dups = lists->addMenu(QStringLiteral("View &Duplicate files"));
    dups->addAction(act.actSameName);
    dups->addAction(act.actSameSize);
    dups->addAction(act.actSameDate);
    lists->addSeparator();
    lists->addAction(act.actAddRep);

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->addAction(act.actReBin);
    tools->addAction(act.actAddRem);
    tools->addSeparator();
    tools->addAction(act.actMapDrive);
    tools->addAction(act.actDisDrive);
    tools->addSeparator();
    QMenu *themes = tools->addMenu(QStringLiteral("Change visual theme"));
    // The themes are listed with index 1 first and index 0 after 4. actTheme is still indexed by
    // theme number, as ApplyTheme expects.
    for (int t : {1, 2, 3, 4, 0, 5, 6})
        themes->addAction(act.actTheme[t]);
    tools->addAction(act.actOptions);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(act.actUserGuide);
    help->addSeparator();
    help->addAction(act.actVideoDemo);
    help->addAction(act.actTutorials);
    help->addAction(act.actGetStart);
    help->addSeparator();
    help->addAction(act.actWhatNew);
    help->addAction(act.actContSupp);
    help->addSeparator();
    help->addAction(act.actAbout);
}

void TfrmMain::BuildContextMenus() {
    popListView = new QMenu(this);
    popListView->addAction(act.actViewAllFiles);
    popListView->addSeparator();
    popListView->addActions(
        {act.actOpen, act.actOpenWith, act.actOpenExp, act.actCmdPrompt, act.actNewFolder, act.actFilePrev});
    popListView->addSeparator();
    popListView->addActions(
        {act.actAddZip, act.actDelBin, act.actDelPerm, act.actCopy, act.actMove, act.actRename});
    popListView->addSeparator();
    popListView->addAction(act.actCopyPaths);
    popListView->addSeparator();
    popListView->addAction(act.actProp);

    // The tree menu acts on edPath, which is empty when nothing is selected. Its open commands do
    // nothing while it is empty and otherwise decode the byte path with QFile::decodeName.
    popTree = new QMenu(this);
    actTreeOpenExp = popTree->addAction(QStringLiteral("Open in File Manager"));
    actTreeCmdPrompt = popTree->addAction(QStringLiteral("Open Terminal Here"));
    actTreeViewAll = popTree->addAction(QStringLiteral("View all files (including sub folders)"));
    connect(actTreeViewAll, &QAction::triggered, this, [this] { ShowFilterList(TFilterKey::ALLFILES); });
    popTree->addSeparator();
    popTree->addAction(act.actRescan);
    popTree->addAction(act.actRemTree);
    popTree->addSeparator();
    actTreeDelete = popTree->addAction(QStringLiteral("&Delete"));
    actTreeProp = popTree->addAction(QStringLiteral("&Properties"));
    connect(actTreeDelete, &QAction::triggered, this, &TfrmMain::DeleteTreeFolder);
    connect(actTreeProp, &QAction::triggered, this, [this] {
        if (!edPath.empty())
            ShowProperties(edPath);
    });
    connect(actTreeOpenExp, &QAction::triggered, this, [this] {
        if (!edPath.empty() && !OpenWithDesktop(QFile::decodeName(QByteArray::fromStdString(edPath))))
            Message(QStringLiteral("The folder could not be shown in a file manager."));
    });
    connect(actTreeCmdPrompt, &QAction::triggered, this, [this] {
        if (!edPath.empty() && !OpenTerminalIn(QFile::decodeName(QByteArray::fromStdString(edPath))))
            Message(QStringLiteral("No terminal program could be started."));
    });

    // The drive menu acts on the selected drive root. ShowProperties takes bytes, so the root is
    // encoded back with QFile::encodeName.
    popAllDriveSumm = new QMenu(this);
    actDriveStart = popAllDriveSumm->addAction(QStringLiteral("&Start file search"));
    popAllDriveSumm->addSeparator();
    actDriveOpenExp = popAllDriveSumm->addAction(QStringLiteral("Open in File &Manager"));
    actDriveCmdPrompt = popAllDriveSumm->addAction(QStringLiteral("Open Ter&minal Here"));
    popAllDriveSumm->addSeparator();
    actDriveProp = popAllDriveSumm->addAction(QStringLiteral("&Properties"));
    connect(actDriveProp, &QAction::triggered, this, [this] {
        const QString root = lvwDrives->SelectedRoot();
        if (!root.isEmpty())
            ShowProperties(QFile::encodeName(root).toStdString());
    });
    connect(actDriveStart, &QAction::triggered, this, &TfrmMain::StartSearchOnDrive);
    connect(actDriveOpenExp, &QAction::triggered, this, [this] {
        const QString root = lvwDrives->SelectedRoot();
        if (!root.isEmpty() && !OpenWithDesktop(root))
            Message(QStringLiteral("The folder could not be shown in a file manager."));
    });
    connect(actDriveCmdPrompt, &QAction::triggered, this, [this] {
        const QString root = lvwDrives->SelectedRoot();
        if (!root.isEmpty() && !OpenTerminalIn(root))
            Message(QStringLiteral("No terminal program could be started."));
    });
}

void TfrmMain::ConnectActions() {
    connect(act.actScan, &QAction::triggered, this, &TfrmMain::AnalyzeDrive);
    connect(act.actCustScan, &QAction::triggered, this, &TfrmMain::CustScan);
    connect(act.actStopScan, &QAction::triggered, this, &TfrmMain::StopScan);
    connect(act.actExit, &QAction::triggered, this, &QWidget::close);
    connect(act.actRemTree, &QAction::triggered, this, &TfrmMain::RemoveReport);
    connect(act.actSaveAna, &QAction::triggered, this, &TfrmMain::SaveAnalysis);
    connect(act.actLoad, &QAction::triggered, this, &TfrmMain::LoadAnalysis);
    connect(act.actExportToFile, &QAction::triggered, this, &TfrmMain::ExportToFile);
    connect(act.actRescan, &QAction::triggered, this, &TfrmMain::RescanReport);
    connect(act.actUp, &QAction::triggered, this, &TfrmMain::Up);
    connect(act.actOpen, &QAction::triggered, this, &TfrmMain::OpenSelected);
    connect(act.actCopyPaths, &QAction::triggered, this, &TfrmMain::CopyPathsToClipboard);
    connect(act.actAddZip, &QAction::triggered, this, &TfrmMain::AddSelectedToZip);
    connect(act.actFilePrev, &QAction::triggered, this, &TfrmMain::PreviewSelected);
    connect(act.actOptions, &QAction::triggered, this, [this] { ShowOptions(); });
    connect(act.actRename, &QAction::triggered, this, &TfrmMain::RenameSelected);
    connect(act.actDelBin, &QAction::triggered, this, [this] { DeleteItem(false); });
    connect(act.actDelPerm, &QAction::triggered, this, [this] { DeleteItem(true); });
    connect(act.actMove, &QAction::triggered, this, &TfrmMain::MoveItems);
    connect(act.actCopy, &QAction::triggered, this, &TfrmMain::CopyItems);
    connect(act.actReBin, &QAction::triggered, this, &TfrmMain::EmptyTrash);
    connect(act.actNewFolder, &QAction::triggered, this, &TfrmMain::NewFolder);
    connect(act.actOpenWith, &QAction::triggered, this, &TfrmMain::OpenWithSelected);
    connect(act.actProp, &QAction::triggered, this, &TfrmMain::PropertiesSelected);
    connect(act.actSelAll, &QAction::triggered, this, [this] { SelectAllRows(true); });
    connect(act.actClearSel, &QAction::triggered, this, [this] { SelectAllRows(false); });
    connect(act.actFoldTree, &QAction::toggled, this, [this](bool on) { pnlFolderTree->setVisible(on); });
    // The unit codes are the values stored in sSizeType and compared in InitSettings and
    // SetSizeUnit.
    const std::pair<QAction *, const char *> units[] = {{act.actAuto, "GEN"},
                                                        {act.actBytes, "B"},
                                                        {act.actKBytes, "KB"},
                                                        {act.actMBytes, "MB"},
                                                        {act.actGBytes, "GB"}};
    for (const auto &[a, unit] : units) {
        const QString u = QLatin1String(unit);
        connect(a, &QAction::triggered, this, [this, u] { SetSizeUnit(u); });
    }
    // Index i becomes iTreeFilter here and iTreeSort for the sort actions, the same numbering the
    // constructor ticks from.
    const QAction *prefixes[] = {act.actFTPFileSize, act.actFTPAlSize, act.actFTPWSize,
                                 act.actFTPFCount,   act.actFTPPer,    act.actFTPNoPref};
    for (int i = 0; i < 6; ++i)
        connect(prefixes[i], &QAction::triggered, this, [this, i] { SetTreeFilter(i); });
    const QAction *sorts[] = {act.actSortFile, act.actSortSize, act.actNoSort};
    for (int i = 0; i < 3; ++i)
        connect(sorts[i], &QAction::triggered, this, [this, i] { SetTreeSort(i); });
    for (int t = 0; t < kThemeCount; ++t)
        connect(act.actTheme[t], &QAction::triggered, this, [this, t] { ApplyTheme(t); });

    // Both of these commands refuse to run before an analysis fills the list, and then they need a
    // selected row that has a path.
    connect(act.actOpenExp, &QAction::triggered, this, [this] {
        if (NeedAnalysis())
            return;
        const QString path = SelectedRowPath();
        if (path.isEmpty())
            Message(QStringLiteral("Please select a file or folder properly then run this command again"));
        else if (!OpenWithDesktop(path))
            Message(QStringLiteral("The folder could not be shown in a file manager."));
    });
    connect(act.actCmdPrompt, &QAction::triggered, this, [this] {
        if (NeedAnalysis())
            return;
        const QString path = SelectedRowPath();
        if (path.isEmpty())
            Message(QStringLiteral("Please select a file or folder properly then run this command again"));
        else if (!OpenTerminalIn(path))
            Message(QStringLiteral("No terminal program could be started."));
    });

    const std::pair<QAction *, THelpTopic> help[] = {{act.actUserGuide, THelpTopic::Manual},
                                                     {act.actWhatNew, THelpTopic::ReleaseHistory},
                                                     {act.actContSupp, THelpTopic::Troubleshooting},
                                                     {act.actVideoDemo, THelpTopic::Tour},
                                                     {act.actTutorials, THelpTopic::Tutorials}};
    // Structured bindings cannot be captured by name before C++20, hence the init-capture that
    // copies topic. Help failures come back through Message.
    for (const auto &[a, topic] : help)
        connect(a, &QAction::triggered, this,
                [this, topic = topic] { OpenHelp(topic, [this](const QString &why) { Message(why); }); });
    connect(act.actGetStart, &QAction::triggered, this, [this] {
        TfrmTip tip(this, true);
        tip.exec();
    });
    connect(act.actAbout, &QAction::triggered, this, [this] {
        TfrmAbout about(this);
        about.exec();
    });

    // Each change of tree selection feeds OnTreeSelection; only the new current item is used.
    connect(tvwFolders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *) { OnTreeSelection(current); });
    connect(tvwFolders, &QWidget::customContextMenuRequested, this, &TfrmMain::OnTreeContextMenu);
    connect(lvwFolders, &QWidget::customContextMenuRequested, this, &TfrmMain::OnListContextMenu);
    connect(lvwDrives, &QWidget::customContextMenuRequested, this, &TfrmMain::OnDriveContextMenu);
    connect(lvwDrives, &QTreeWidget::itemDoubleClicked, this, [this] { StartSearchOnDrive(); });
    connect(lvwFolders, &QAbstractItemView::activated, this, [this] { OpenSelected(); });
    connect(lvwFolders->header(), &QHeaderView::sectionClicked, this, &TfrmMain::OnSortClicked);
    // When the rename editor closes, whether the rename was committed or cancelled, the editing
    // state is cleared in both the options and the model.
    connect(lvwFolders->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        Options().iEditStatus = 0;
        mFolderModel->SetEditable(false);
    });
    // Each switch toggles two radios, one off and one on. Only the one turned on re-reads the
    // list, and not while a rescan has set bRescanning.
    for (QRadioButton *rb : {rbAllFiles, rbFilesOnly, rbFoldersOnly})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !Options().bRescanning)
                ReadFolders();
        });
}

void TfrmMain::InitSettings() {
    // Adds the tree's root item, expanded, and ticks the unit action that matches sSizeType; an
    // unknown unit leaves all five unticked. isVisibleTo judges the tree pane against this window,
    // so it works before the window is shown.
    QTreeWidgetItem *root = tvwFolders->AddRoot();
    root->setExpanded(true);
    const QString unit = Options().sSizeType;
    act.actAuto->setChecked(unit == QLatin1String("GEN"));
    act.actBytes->setChecked(unit == QLatin1String("B"));
    act.actKBytes->setChecked(unit == QLatin1String("KB"));
    act.actMBytes->setChecked(unit == QLatin1String("MB"));
    act.actGBytes->setChecked(unit == QLatin1String("GB"));
    act.actFoldTree->setChecked(pnlFolderTree->isVisibleTo(this));
}

void TfrmMain::Message(const QString &text) {
    // When messageSink is set, it takes every message in place of the modal box.
    if (messageSink)
        messageSink(text);
    else
        QMessageBox::information(this, QStringLiteral("Message"), text);
}

bool TfrmMain::NeedAnalysis() {
    // An empty File Explorer list is taken to mean there is no analysis. The user is told, and
    // true is returned so the caller stops.
    if (mFolderModel->rowCount() > 0)
        return false;
    Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
    return true;
}

void TfrmMain::SetSizeUnit(const QString &unit) {
    // With nothing selected, the unit stays unchanged and the ticks are restored to match the old
    // unit. Otherwise the list is re-read in the new unit under a wait cursor, and the tree is
    // refreshed once the cursor is restored.
    const QString old = Options().sSizeType;
    if (edPath.empty()) {
        // Nothing selected: the setting and the tick stay as they were.
        act.actAuto->setChecked(old == QLatin1String("GEN"));
        act.actBytes->setChecked(old == QLatin1String("B"));
        act.actKBytes->setChecked(old == QLatin1String("KB"));
        act.actMBytes->setChecked(old == QLatin1String("MB"));
        act.actGBytes->setChecked(old == QLatin1String("GB"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Options().sSizeType = unit;
    ReadFolders();
    QApplication::restoreOverrideCursor();
    UpdateTreeView();
}

void TfrmMain::SetTreeFilter(int filter) {
    // A prefix change only needs the tree to be redrawn, while a sort change re-sorts the tree
    // instead.
    Options().iTreeFilter = filter;
    UpdateTreeView();
}

void TfrmMain::SetTreeSort(int sort) {
    Options().iTreeSort = sort;
    tvwFolders->SortAll();
}

void TfrmMain::ApplyTheme(int theme) {
    // An index that SetTheme rejects leaves both the stored theme and the ticks unchanged.
    if (!SetTheme(theme))
        return;
    Options().iTheme = theme;
    act.actTheme[theme]->setChecked(true);
}

void TfrmMain::UpdateTreeView() {
    tvwFolders->UpdateTreeView();
}

void TfrmMain::ShowPnlProg(const QString &text) {
    // The computation it announces runs on a worker thread (TLongWork): the event loop paints
    // the panel meanwhile, so no events need processing here.
    lblProg->setText(text);
    // The panel is centred in the window. For a window 1163 wide and the 415-wide panel, x = (1163
    // - 415) / 2 = 374.
    pnlProg->move((width() - pnlProg->width()) / 2, (height() - pnlProg->height()) / 2);
    pnlProg->raise();
    pnlProg->show();
}

void TfrmMain::HidePnlProg() {
    pnlProg->hide();
}

void TfrmMain::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // Re-centres the floating wait panel after every resize. The null check skips the move while
    // the panel does not exist yet.
    if (pnlProg)
        pnlProg->move((width() - pnlProg->width()) / 2, (height() - pnlProg->height()) / 2);
}

void TfrmMain::closeEvent(QCloseEvent *event) {
    // Closing ends the running work first; its records are released with the window.
    mWork->Stop();
    // Column widths are saved before the close is accepted and Closed is emitted.
    SaveWidths();
    event->accept();
    Q_EMIT Closed();
}

QString TfrmMain::StatusText(int panel) const {
    // A panel outside 0 to 5 gives an empty text.
    return panel >= 0 && panel < 6 ? sbrPanels[panel]->text() : QString();
}

QRadioButton *TfrmMain::ViewFilter(int which) const {
    // 1 is files only, 2 is folders only, and any other value gives the all-files radio.
    return which == 1 ? rbFilesOnly : which == 2 ? rbFoldersOnly : rbAllFiles;
}

} // namespace kf::ui
