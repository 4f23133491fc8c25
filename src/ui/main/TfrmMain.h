#pragma once
// The main window: the folder tree and drive list on the left, the pages of the selected
// folder on the right, and every command of the program.
//
// The window owns the loaded analyses. Long work (a scan, a load, an update, a save, an export,
// a summary) runs through one TLongWork; from its start to its very end the window is busy:
// every command but Stop is disabled and no view reads the records, and views are emptied
// before any record is freed.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QStringList>

#include "engine/TFoldInfo.h"
#include "stats/FileLists.h"

#include "platform/FileOpResult.h"
#include "platform/FileTransfer.h"
#include "ui/main/TMainActions.h"
#include "ui/viewer/TViewerOperations.h"

class QLabel;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QTreeView;
class QTreeWidgetItem;
class QFrame;
class QMenu;
class QToolBar;

namespace kf {
class TCmdAnalyze;
class TKestrafold;
class TFoldInfo;
} // namespace kf

namespace kf::ui {

class TDriveList;
class TFolderContentsModel;
class TFolderTree;
class TfrmProg;
class TLongWork;
struct TWorkProgress;
class TfrmAddZip;
class TfrmOptions;
class TfrmSearch;
class TSummaryPage;
class TSummaryPageRows;
class TTreemapView;
class TfrmView;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The tree's root node and the size unit ticked in the View menu, from the settings.
    void InitSettings();

    // The Start command: asks for a folder, then analyses it.
    void AnalyzeDrive();
    // Analyses `path` without asking; ignored while busy.
    void CmdAnalyze(const QString &path);
    // "&Custom Search": asks for a folder and criteria, then scans it keeping only the files
    // that meet them (and every folder); ignored while busy.
    void CustScan();
    // Stop: tells the running work to stop; with none, says so and offers the Start dialog.
    void StopScan();
    void RemoveReport();
    void FreeReports();

    // Rebuilds the contents list from the selected tree node.
    void ReadFolders();
    void UpdateStatus();
    void UpdateTreeView();
    void OpenSelected();
    // "File Preview" (F6): the selected file in the preview window.
    void PreviewSelected();
    void Up();
    // The rename command (F2): opens the name editor on the selected row.
    void RenameSelected();
    // Renames a row's file or folder on disk and in the analysis; false (with a message)
    // when that cannot be done, everything left as it was.
    bool RenameRecord(TFoldInfo *record, const QString &newName);

    // File operations (TfrmMainFileOps.cpp). The disk changes first, off this thread, with
    // the progress window and Stop; then every loaded analysis follows what really happened
    // on the disk, the views are refreshed and failures are reported.
    enum class TFileOp { Trash, DeletePermanently, Move, Copy };
    struct TFileOpOutcome {
        std::vector<const TFoldInfo *> removed; // records that left `engine`
        double cFreed = 0;                      // size on disk of what was deleted
    };
    // Carries out `op` on `records` of `engine` (Move and Copy: into the folder `destination`)
    // without asking first; a name clash is asked about, and items no trash can take are
    // offered to be deleted permanently. `done` (optional) runs once at the end, on this
    // thread, also when nothing was done.
    void RunFileOp(TFileOp op, TKestrafold *engine, std::vector<TFoldInfo *> records, std::string destination,
                   std::function<void(const TFileOpOutcome &)> done = {});
    // "Delete to Trash" (Del) and "Delete Permanently" (Shift+Del) of the selected rows; the
    // tree menu's "&Delete" of the selected folder node.
    void DeleteItem(bool permanently = false);
    void DeleteTreeFolder();
    // "Move To Another Path..." and "Copy To Another Path..." of the selected rows.
    void MoveItems() { MoveOrCopyItems(true); }
    void CopyItems() { MoveOrCopyItems(false); }
    // The destination folder of a move or copy, asked for and confirmed; empty: none chosen.
    [[nodiscard]] std::string AskDestination(bool move, QWidget *parent);
    // "Empty Trash": says what it will free, asks, then empties every trash of the user.
    void EmptyTrash();
    // "Create new folder..." in the selected folder.
    void NewFolder();
    // "Open with..." and "Properties" of the selected row; properties of any item.
    void OpenWithSelected();
    void PropertiesSelected();
    void ShowProperties(const std::string &path);
    // Renames a record's item on disk without replacing anything, then the analysis; false,
    // with `error` for the user, when the name is not valid or the rename failed.
    bool RenameOnDisk(TKestrafold &engine, TFoldInfo *record, const QString &newName, QString &error);
    // The viewer's commands, carried out by this window.
    [[nodiscard]] TViewerOperations &ViewerOperations();
    // Where the hook of "Add to zip" is put by the zip dialog's part (none: not available).
    std::function<void(const TViewerOperations::TRequest &, std::function<void(const TFileOpOutcome &)>)>
        addToZip;

    // A "WARNING!" question with Yes and No, No the default; true for Yes.
    [[nodiscard]] bool AskWarning(const QString &text);
    // A message box "Message" (or the messageSink).
    void Message(const QString &text);
    // A size in the status bar's unit.
    [[nodiscard]] static QString StatusSizeText(double bytes);

    // Seams of the file operations (by default the dialogs): a "WARNING!" question (true for
    // Yes), the destination folder (empty cancels), a name clash, the new folder's name
    // (a null text cancels), and the properties window.
    std::function<bool(const QString &text)> questionSink;
    std::function<std::string(bool move)> destinationChooser;
    std::function<TClashAnswer(const TClash &)> clashAsker;
    std::function<QString()> folderNameAsker;
    std::function<void(const std::string &path)> propertiesShower;
    // For tests: the Nth data write of a move or copy fails (0: none does).
    uint64_t iTransferFailWriteAt = 0;

    // "Program Options": the Options dialog opened on `page` (a TfrmOptions::TPage); after
    // Save the window follows the new settings at once and they are written to disk.
    void ShowOptions(int page = 0);
    // Makes the window show what the settings say now: theme, font, units, decimals, columns.
    void ApplySettings(bool columnsChanged);

    void SetSizeUnit(const QString &unit);
    void SetTreeFilter(int filter);
    void SetTreeSort(int sort);
    void ApplyTheme(int theme);

    void ShowPnlProg(const QString &text);
    void HidePnlProg();

    [[nodiscard]] bool IsBusy() const;

    // Seams for tests and scripted runs: where the Start command gets its folder, and where
    // messages go (by default the folder browser and a message box).
    std::function<QString()> folderChooser;
    std::function<void(const QString &)> messageSink;
    // Where the file lists go (by default the file viewer).
    std::function<void(const QString &title, const std::vector<TFoldInfo *> &files)> fileListSink;

    // The file viewer: one window for every file list, made on first use and kept.
    [[nodiscard]] TfrmView &Viewer();

    // Where Save, Load and Export get their file (by default the file dialogs); an empty
    // text cancels. The export chooser also picks the format: 0 HTML, 1 CSV, 2 XML.
    std::function<QString()> saveFileChooser, openFileChooser;
    std::function<QString(int &format)> exportFileChooser;
    // Runs the custom search dialog (by default modally); a test fills it and presses a button.
    std::function<void(TfrmSearch &)> customSearchRunner;
    // Where "Custom Types Reports" gets its type (by default the type picker).
    std::function<QString()> customTypeChooser;
    // Where "Save Treemap as Picture..." writes (by default the file dialog); empty cancels.
    std::function<QString()> pictureFileChooser;
    // Shows a file's preview (by default the preview window, modally); the path is bytes.
    std::function<void(const std::string &path)> previewer;
    // Runs the Options dialog (by default modally); a test fills it and presses a button.
    std::function<void(TfrmOptions &)> optionsRunner;
    // Writes the settings and the custom types to disk, false with the reason when it could
    // not; set by the program's start (none: they are kept in memory only).
    std::function<bool(QString &error)> settingsWriter;

    // "&Save to disk", "&Load from disk" and the export of the open page.
    void SaveAnalysis();
    void LoadAnalysis();
    void ExportToFile();
    // "View Cu&stom types reports": every file of one custom type below the selected node.
    void CustomTypesReport();
    // "Search and &Update": brings the selected analysis up to date with the disk.
    void RescanReport();
    // "Copy selected path(s) to Clipboard" of the contents list and of the all-folders list:
    // the selected rows' paths in list order, as text and as a URI list.
    void CopyPathsToClipboard();
    void CopyFolderPathsToClipboard();

    // "Add to &zip...": the selected rows of the contents list in the add-to-zip dialog. What it
    // moves to the trash leaves the analysis, once the dialog has closed.
    void AddSelectedToZip();
    // The add-to-zip dialog on `records` of `engine` (from the viewer: its rows); what went to
    // the trash leaves the analysis as a deletion does, and `done` hears of it.
    void ZipRecords(TKestrafold *engine, const std::vector<TFoldInfo *> &records, bool fromViewer,
                    const std::string &currentPath, QWidget *parent,
                    const std::function<void(const TFileOpOutcome &)> &done);
    // Takes out of `engine` the records of items that went to the trash outside RunFileOp.
    void TakeOutTrashed(TKestrafold *engine, const std::vector<std::string> &paths, TFileOpOutcome &outcome);
    // A test's stand-in for taking the trashed items out of the analysis.
    std::function<void(std::vector<std::string> trashed)> zipTrashed;
    // Runs the add-to-zip dialog (by default modally); a test fills it and presses a button.
    std::function<void(TfrmAddZip &)> addZipRunner;

    // Computes the summary page (0 "File Types" ...) for the selected folder unless it is
    // computed already; the rows arrive when the work is done (SummaryShown).
    void ShowSummary(int page);

    // The treemap pane (TfrmMainTreemap.cpp). A click on a tile selects its item: the tree
    // goes to the folder holding it and the list to its row, while the map stays on its root;
    // a double click makes a folder the root, and zooming out its parent. "Save Treemap as
    // Picture..." writes the map shown as a PNG file.
    void SelectFromTreemap(const TFoldInfo *rec, bool smallItems);
    void EnterFromTreemap(const TFoldInfo *folder);
    void TreemapZoomOut();
    void SaveTreemapPicture();

    // What the views show, for tests and screenshots.
    [[nodiscard]] TMainActions &Actions() { return act; }
    [[nodiscard]] TFolderTree *Tree() const { return tvwFolders; }
    [[nodiscard]] QTreeView *List() const { return lvwFolders; }
    [[nodiscard]] TFolderContentsModel *ListModel() const { return mFolderModel; }
    [[nodiscard]] TDriveList *Drives() const { return lvwDrives; }
    [[nodiscard]] QTabWidget *Pages() const { return pcMain; }
    // The summary pages, 0 "File Types" to 7 "All Folders and SubFolders List".
    [[nodiscard]] TSummaryPage *SummaryPage(int i) const { return i >= 0 && i < 8 ? mPages[i] : nullptr; }
    [[nodiscard]] QString StatusText(int panel) const;
    [[nodiscard]] QRadioButton *ViewFilter(int which) const; // 0 all, 1 files, 2 folders
    [[nodiscard]] TfrmProg *ProgressWindow() const;
    [[nodiscard]] TKestrafold *CurrentAnalysis() const { return daCur; }
    [[nodiscard]] TKestrafold *ScanningAnalysis() const { return daTemp; }
    [[nodiscard]] size_t ReportCount() const { return mReports.size(); }
    [[nodiscard]] const std::string &CurrentPath() const { return edPath; }
    [[nodiscard]] TTreemapView *Treemap() const { return mTreemap; }
    [[nodiscard]] QWidget *TreemapPane() const { return pnlTreemap; }

Q_SIGNALS:
    // A scan ended and its outcome is shown (or reported).
    void AnalysisFinished();
    void BusyChanged(bool busy);
    // The window closed (its column widths are back in the settings record).
    void Closed();
    // A summary page got its rows (or was left empty).
    void SummaryShown(int page);
    // An export ended; `written` says whether the file was made.
    void ReportWritten(const QString &fileName, bool written);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildLayout();
    // Gives the window its design size within the screen's free area, centred there.
    void FitToScreen();
    void BuildMenus();
    void BuildToolbars();
    void BuildContextMenus();
    void ConnectSummaries();
    void ConnectFileLists();
    // The files of a predefined list for the selected node (or, with `path`, every file below
    // that folder path), shown in the list window.
    void ShowFilterList(TFilterKey key, const std::string &path = {});
    // Shows `files` in the viewer under `title`, sorted by the viewer's column unless `sort` is
    // false (the duplicate lists keep their name order).
    void ShowFileList(const QString &title, std::vector<TFoldInfo *> files, bool sort = true);
    void ClearSummaries();
    void SummaryFinished(int page, std::unique_ptr<TSummaryPageRows> rows, bool stopped);
    void OnSummarySort(int page, int column);
    void OnSummaryKind(int page, int kind);
    void OnSummaryActivated(int page, int row);
    // A page came to the front (0 "File Types" ...; -1 "File Explorer"): computed when needed;
    // the all-folders list is sorted by size, largest first, each time it is shown.
    void OnPageShown(int page);
    // "Select &all items" and "Clear &selection" on the list of the page in front.
    void SelectAllRows(bool select);
    [[nodiscard]] int SelectedSummaryRow(int page) const;
    void ConnectActions();
    // Locks (true) or frees the commands and views while long work runs.
    void SetBusy(bool busy);
    // Runs `work` on a worker thread with the wait panel showing `text`, then `done` on this
    // thread. `stoppable`: the Stop command ends it (through mListStop).
    void RunWithWaitPanel(const QString &text, std::function<void()> work, std::function<void(bool)> done,
                          bool stoppable);
    // Scans `path` on a worker thread with the progress window; `prepare` sets up the engine
    // first (a custom scan's criteria). The result joins "My Reports".
    void StartScan(const QString &path, const std::function<void(TKestrafold &)> &prepare,
                   const QString &progressText);
    void ScanFinished();
    // What the engine being scanned, loaded or updated has done; `fallback` names the work
    // until the engine names a folder.
    [[nodiscard]] static TWorkProgress EngineProgress(const TKestrafold &engine, const QString &fallback);
    // Takes a finished scan or load into "My Reports" and selects its node.
    void ShowNewAnalysis(std::unique_ptr<TKestrafold> engine, bool loaded);
    void OnTreeSelection(QTreeWidgetItem *item);
    void SetColumns();
    void SaveWidths();
    void OnListContextMenu(const QPoint &pos);
    void OnTreeContextMenu(const QPoint &pos);
    void OnDriveContextMenu(const QPoint &pos);
    void StartSearchOnDrive();
    void OnSortClicked(int column);
    [[nodiscard]] TFoldInfo *SelectedRow() const;
    [[nodiscard]] QString SelectedRowPath() const;
    [[nodiscard]] bool NeedAnalysis();
    // The treemap pane below `pages`; returns the splitter holding both.
    QWidget *BuildTreemapPane(QWidget *pages);
    void ConnectTreemap();
    // Makes the map show the node's folder (the tree's selection, unless the map chose it).
    void ShowNodeInTreemap(QTreeWidgetItem *node);
    void OnTreemapMenu(const TFoldInfo *rec, bool smallItems, const QPoint &globalPos);
    // The tree node of a folder record of `engine` (null: the analysis node), with the levels
    // above it built and opened; none when it cannot be found.
    [[nodiscard]] QTreeWidgetItem *TreeNodeOf(const TKestrafold *engine, const TFoldInfo *folder);

    TMainActions act{};
    QToolBar *pnlTB = nullptr;
    QToolBar *pnlSmallTB = nullptr;
    QSplitter *splMain = nullptr;
    QWidget *pnlFolderTree = nullptr;
    TFolderTree *tvwFolders = nullptr;
    QTabWidget *pcSummary = nullptr;
    TDriveList *lvwDrives = nullptr;
    QTabWidget *pcMain = nullptr;
    QTreeView *lvwFolders = nullptr;
    TFolderContentsModel *mFolderModel = nullptr;
    QRadioButton *rbAllFiles = nullptr, *rbFilesOnly = nullptr, *rbFoldersOnly = nullptr;
    QLabel *sbrPanels[6] = {};
    TSummaryPage *mPages[8] = {};
    std::unique_ptr<TSummaryPageRows> mSummaryRows[8];
    int mExportFormat = 0;
    std::atomic<bool> mListStop{false}; // set by Stop while a summary or file list is computed
    QMenu *popAna = nullptr, *popAllFold = nullptr;
    QFrame *pnlProg = nullptr;
    QLabel *lblProg = nullptr;
    QMenu *popListView = nullptr, *popTree = nullptr, *popAllDriveSumm = nullptr;
    QAction *actTreeOpenExp = nullptr, *actTreeCmdPrompt = nullptr, *actDriveOpenExp = nullptr,
            *actDriveCmdPrompt = nullptr, *actDriveStart = nullptr, *actTreeDelete = nullptr,
            *actTreeProp = nullptr, *actDriveProp = nullptr;
    QAction *btnStopItem = nullptr;    // the toolbar's Stop button
    QAction *actTreeViewAll = nullptr; // the tree menu's "View all files (including sub folders)"
    bool mAllFoldKeepSort = false;     // the all-folders list is refilled for Empty or Non-Empty Folders

    std::vector<std::unique_ptr<TKestrafold>> mReports; // the loaded analyses, in order
    TKestrafold *daCur = nullptr;                       // the analysis shown
    TKestrafold *daTemp = nullptr;                      // the analysis being scanned
    std::unique_ptr<TCmdAnalyze> mAnalysis;             // owns daTemp while it scans
    TLongWork *mWork = nullptr;
    std::map<QAction *, bool> mEnabledBeforeBusy;
    std::string edPath; // the selected node's folder path, ending with "/"
    double iTotSize = 0;

    QSplitter *splMap = nullptr; // the pages above, the treemap pane below
    QWidget *pnlTreemap = nullptr;
    QLabel *lblTreemapPath = nullptr;
    QAction *actZoomOut = nullptr;
    TTreemapView *mTreemap = nullptr;
    bool mTreemapNavigating = false; // the map selects in the tree: it keeps its root

    TfrmView *frmView = nullptr; // made by Viewer()
    std::unique_ptr<TViewerOperations> mViewerOps;

    // The file operations' steps (TfrmMainFileOps.cpp).
    [[nodiscard]] std::vector<TFoldInfo *> SelectedRecords() const;
    void MoveOrCopyItems(bool move);
    void ApplyFileOp(TFileOp op, TKestrafold *engine, const std::vector<TFoldInfo *> &records,
                     const std::vector<TItemResult> &results, TFileOpOutcome &outcome, QStringList &failures,
                     std::vector<TFoldInfo *> &noTrash);
    void RefreshAfterFileOp(const std::vector<const TFoldInfo *> &removed);
};

} // namespace kf::ui
