#pragma once
// "File Compression Tool": compresses the files and folders the user selected into a new zip
// archive (TAddToZip), on a worker thread with progress and Cancel (TLongWork), and optionally
// moves them to the trash afterwards: only those the written archive verifiably holds, a folder
// only when everything below it was stored, after the usual question.
//
// Choosing an existing archive replaces it (the save dialog asks first) once the new one is
// complete; a failed or cancelled run leaves it as it was. The dialog stays open after a run;
// its rows are taken when it opens (paths, names, types), so it never reads the analysis again,
// and rows that went to the trash leave it.
//
//     RunAddToZip(window, analysis, records, TZipSource::Main, currentPath,
//                 [&](std::vector<std::string> trashed) { /* take them out of the analysis */ });

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "engine/TFoldInfo.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;

namespace kf {
class TKestrafold;
class TAddToZip;
} // namespace kf

namespace kf::ui {

class TLongWork;

// Which window the selection comes from (the dialog's `sForm`: "Main" or "View").
enum class TZipSource { Main, View };

// One selected row as the dialog keeps it.
struct TZipRow {
    std::string sPath; // the file or folder (bytes, no trailing "/")
    QString sName;     // as shown
    QString sType;
    bool bFolder = false;
    int iAttr = 0;
};

class TfrmAddZip : public QDialog {
    Q_OBJECT
public:
    // `basePath` is the main window's current folder (ending with "/"): entry names are made
    // relative to it when "Save Folder Path Information" is off.
    TfrmAddZip(QWidget *parent, std::vector<TZipRow> rows, TZipSource source, std::string basePath);
    ~TfrmAddZip() override;

    // The rows of the selected records, in order.
    [[nodiscard]] static std::vector<TZipRow> RowsOf(const TKestrafold &analysis,
                                                     const std::vector<TFoldInfo *> &records);

    // "&Compress": asks for the archive's name, then compresses in the background.
    void Compress();
    [[nodiscard]] bool Running() const;

    // Seams for tests: where the archive's name comes from (empty cancels), where messages
    // go, and how the delete question is answered (true: Yes). By default the save dialog, an
    // information box "Message" and a question box "WARNING!".
    std::function<QString()> saveChooser;
    std::function<void(const QString &)> messageSink;
    std::function<bool(const QString &)> questionSink;
    // Told the paths that went to the trash, after each run that moved some there, while the
    // dialog is still open.
    std::function<void(std::vector<std::string> trashed)> afterTrash;

    [[nodiscard]] QTreeWidget *Files() const { return lvwFiles; }
    [[nodiscard]] QCheckBox *SaveFolderPaths() const { return cbSFP; }
    [[nodiscard]] QCheckBox *Subfolders() const { return cbIS; }
    [[nodiscard]] QCheckBox *DeleteAfter() const { return cbDelFiles; }
    [[nodiscard]] QCheckBox *SystemFiles() const { return cbExSys; }
    [[nodiscard]] QCheckBox *ArchiveOnly() const { return cbExArchive; }
    [[nodiscard]] QCheckBox *HiddenFiles() const { return cbExHid; }
    [[nodiscard]] QPushButton *CompressButton() const { return btnZip; }
    [[nodiscard]] TLongWork &Work() const { return *mWork; }

Q_SIGNALS:
    // A run ended: compressed (and trashed, when asked), failed or cancelled.
    void RunFinished();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Message(const QString &text);
    [[nodiscard]] bool Question(const QString &text);
    [[nodiscard]] QString ChooseArchive();
    void Compressed(const std::shared_ptr<TAddToZip> &zip, const std::string &target, bool ok,
                    const std::string &error, bool deleteAfter, std::vector<std::string> verified,
                    bool stopped);
    void Trash(std::vector<std::string> paths);
    void EndRun();

    std::vector<TZipRow> mRows;
    TZipSource mSource;
    std::string mBasePath;
    TLongWork *mWork;
    std::atomic<bool> mCancel{false};
    std::atomic<int> mPhase{0}; // 0 listing, 1 compressing, 2 checking, 3 moving to the trash

    QTreeWidget *lvwFiles;
    QGroupBox *gbOptions;
    QCheckBox *cbSFP, *cbIS, *cbDelFiles, *cbExSys, *cbExArchive, *cbExHid;
    QPushButton *btnZip, *btnCancel;
};

// Opens the dialog modally on `records` of `analysis` and returns when it closes. Then, when
// something went to the trash, `afterTrash` is told every path that went (once, after the
// dialog has gone: the caller may start work of its own on the analysis there). `runner`
// shows the dialog (by default modally).
void RunAddToZip(QWidget *parent, const TKestrafold &analysis, const std::vector<TFoldInfo *> &records,
                 TZipSource source, const std::string &currentPath,
                 std::function<void(std::vector<std::string> trashed)> afterTrash,
                 const std::function<void(TfrmAddZip &)> &runner = {});

} // namespace kf::ui
