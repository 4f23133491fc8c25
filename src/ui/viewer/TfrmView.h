#pragma once
// "File Viewer - search and filter files list": the one window that shows every file list of
// the program (the FilesList commands, the duplicate finders, the files behind a summary row),
// sorts it by any column, totals it, narrows it with the filter panel, acts on the chosen
// files and saves the list to a file. One instance lives as long as the main window; it is
// loaded and shown modally again for every list.
//
//     TfrmView &v = Viewer();
//     v.BeginFileList(*daCur);
//     v.SelFoldList = std::move(files);
//     v.SetTitle(title);
//     v.EndFileList(sort);   // shows the window modally
//
// The lists refer to records of one analysis and own none; the main window is blocked while
// the viewer is shown, so only the viewer's own commands change those records (through
// TViewerOperations). Closing the window lets go of the lists.
//
// Long lists are sorted, filtered and saved on a worker thread (TLongWork): the window stays
// responsive, keeps showing the list as it was, and takes no other command meanwhile.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QTimer>

#include "engine/TFoldInfo.h"
#include "reports/ViewListFile.h"
#include "ui/viewer/TViewerActions.h"
#include "ui/viewer/TViewerOperations.h"

class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QTableView;
class QToolBar;

namespace kf {
class TKestrafold;
}

namespace kf::ui {

class TFilterPanel;
class TLongWork;
class TViewerModel;

class TfrmView : public QDialog {
    Q_OBJECT
public:
    explicit TfrmView(QWidget *parent = nullptr);
    ~TfrmView() override;

    // Loading a list. BeginFileList empties the full list and the view; the caller then fills
    // SelFoldList and sets the title. EndFileList sorts the list by the stored column and
    // order when `sort` (the duplicate lists keep theirs), shows it and shows the window
    // modally (through modalRunner when set).
    void BeginFileList(TKestrafold &analysis);
    void SetTitle(const QString &title); // a doubled "&" shows one
    void EndFileList(bool sort);

    std::vector<TFoldInfo *> SelFoldList; // the full list (non-owning)
    std::vector<TFoldInfo *> FilterList;  // what passed the filter (non-owning)
    bool bProcessing = false;             // a list is being loaded: the view shows no row
    bool bFiltered = false;               // the view shows FilterList
    // The main window's current folder: the path in the text and CSV list files, and where
    // the path browser starts.
    std::string sMainPath;

    // The three status panels over the rows shown: files, size, size on disk.
    void UpdateStatusBar();
    struct TTotals {
        size_t files = 0;
        double size = 0, onDisk = 0;
    };
    // The totals of the first `count` records of `list`.
    [[nodiscard]] static TTotals TotalsOf(const std::vector<TFoldInfo *> &list, size_t count);
    // Column widths and visibility from the settings, and the widths back into them.
    void SetColumns();
    void SaveWidths();
    // A click on a column header: the other order, by that column.
    void SortByColumn(int column);

    // The filter panel's buttons.
    void ApplyFilter();
    void RemoveFilter();

    // The commands on the selected rows (TfrmViewCommands.cpp).
    void OpenSelected();
    void OpenSelectedWith();
    void OpenTerminal();
    void OpenParentFolder();
    void SelectAll();
    void ClearSelection();
    void CopySelectedPaths();
    void StartRename();
    // A command carried out by the program (TViewerOperations); says so when it is not
    // available.
    void RunOperation(TViewerOperations::TCommand command);

    // The list files (TfrmViewSave.cpp): ask for the file, then write it.
    void SaveList(TListFormat format);
    // Writes the rows shown (or the selected ones, by the format's rule) to `fileName`.
    void SaveListHtml(const QString &fileName) { SaveListTo(TListFormat::Html, fileName); }
    void SaveListAscii(const QString &fileName) { SaveListTo(TListFormat::Ascii, fileName); }
    void SaveListCsv(const QString &fileName) { SaveListTo(TListFormat::Csv, fileName); }
    void SaveListXml(const QString &fileName) { SaveListTo(TListFormat::Xml, fileName); }
    void SaveListTo(TListFormat format, const QString &fileName);

    // The program's side of the commands that change the disk or the analysis; none: those
    // commands are shown disabled, "not available yet".
    void SetOperations(TViewerOperations *operations);

    // Seams for tests and scripted runs (by default: exec(), message boxes, the file, type and
    // folder dialogs).
    std::function<void(TfrmView &)> modalRunner;
    std::function<void(const QString &)> messageSink;
    std::function<QString(TListFormat)> saveFileChooser;                             // empty: cancelled
    std::function<std::optional<QStringList>(const QStringList &types)> typeChooser; // none: cancelled
    std::function<std::string(const std::string &root)> folderBrowser;               // "": cancelled
    // Lists longer than this are sorted, filtered and saved on a worker thread.
    size_t iSyncLimit = 20000;

    // What the window shows, for tests, the screenshots and the benchmarks.
    [[nodiscard]] bool IsBusy() const;
    [[nodiscard]] const std::vector<TFoldInfo *> &Displayed() const {
        return bFiltered ? FilterList : SelFoldList;
    }
    [[nodiscard]] int RowCount() const;
    [[nodiscard]] std::vector<int> SelectedRows() const; // ascending
    [[nodiscard]] std::vector<TFoldInfo *> SelectedRecords() const;
    [[nodiscard]] QString Title() const;
    [[nodiscard]] QString StatusText(int panel) const;
    [[nodiscard]] QTableView *List() const { return lvwFolders; }
    [[nodiscard]] TViewerModel *Model() const { return mModel; }
    [[nodiscard]] TFilterPanel *FilterPanel() const { return pnlFilter; }
    [[nodiscard]] TViewerActions &Actions() { return act; }
    [[nodiscard]] QMenu *PopupMenu() const { return popView; }
    [[nodiscard]] QFrame *SaveBar() const { return pnlSave; }

Q_SIGNALS:
    // The rows on screen changed: a list was loaded, sorted, filtered or acted on.
    void ListShown();
    // A list file was written (or not).
    void ListSaved(const QString &fileName, bool written);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void BuildPopup();
    void ConnectActions();
    // Every time the window is shown: font, filter panel reset, status bar, columns, focus.
    void PrepareShowing();
    // The model over the displayed list, as many rows as shown.
    void Reload();
    [[nodiscard]] size_t ShownCount() const;
    void UpdateActions();
    void Message(const QString &text);
    // Runs `work` on a worker thread when `rows` is above iSyncLimit, else at once; `done`
    // follows on the UI thread (not after a stop). `saving` shows the save bar meanwhile.
    void RunLong(size_t rows, std::function<void()> work, std::function<void()> done, bool saving = false);
    void SetBusy(bool busy);
    void ShowTotals(const TTotals &totals);
    void ApplyOutcome(const TViewerOperations::TOutcome &outcome);
    void ChooseTypes();
    void BrowsePath();
    void ShowUsersGuide();
    // Lets go of the lists and the analysis (the window closed).
    void ReleaseLists();
    [[nodiscard]] std::string FullPath(const TFoldInfo *rec) const;

    TViewerActions act{};
    QToolBar *pnlViewer = nullptr;
    QLabel *pnlTitle = nullptr;
    TFilterPanel *pnlFilter = nullptr;
    QTableView *lvwFolders = nullptr;
    TViewerModel *mModel = nullptr;
    QFrame *pnlSave = nullptr;
    QProgressBar *pbrSave = nullptr;
    QLabel *sbrPanels[3] = {};
    QMenu *popView = nullptr;
    QMenu *mnuSave = nullptr;

    TKestrafold *mAnalysis = nullptr;
    TViewerOperations *mOperations = nullptr;
    int mTopCount = 0; // "Top Files" of the filter in force; 0 none
    // Totals kept up to date, so that a long list is not summed again on the UI thread (its
    // records lie all over memory once sorted): of the full list, of the whole filter result,
    // and of the rows shown.
    TTotals mFullTotals, mFilterTotals, mShownTotals;
    bool mPlaced = false;
    bool mOperationPending = false;

    TLongWork *mWork = nullptr;
    std::atomic<bool> mStop{false};
    std::atomic<uint64_t> mSaveDone{0};
    QTimer mSaveTimer;
};

} // namespace kf::ui
