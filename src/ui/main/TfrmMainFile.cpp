// The main window's file commands: saving, loading and updating analyses, and exporting the
// open page as a report. Each runs through the window's TLongWork.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTreeView>

#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "engine/TNcduFile.h"
#include "reports/ReportDispatch.h"
#include "ui/main/TDriveList.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TLongWork.h"
#include "ui/main/TSummaryFill.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapView.h"

namespace kf::ui {

namespace {
// Used as the only filter of the save dialog and as the first filter of the load dialog; a save
// path picked without a suffix gets ".mxf" added.
const QString kSavedFilter = QStringLiteral("Tarnwell Export File (*.mxf)");
// What the load also reads: the exports ncdu writes (plain or compressed).
const QString kNcduFilter = QStringLiteral("ncdu Export (*.json *.json.gz *.gz)");
// The order is the format index: 0 is HTML, 1 CSV, 2 XML, matching both mExportFormat and the
// format mapping in ExportToFile.
const QStringList kExportFilters{QStringLiteral("HTML Files (*.html)"), QStringLiteral("CSV Files (*.csv)"),
                                 QStringLiteral("XML Files (*.xml)")};
} // namespace

// Wraps a job in a wait panel; callers pass shared state into work and done, because both run
// after this returns and the result of Start is dropped.
void TfrmMain::RunWithWaitPanel(const QString &text, std::function<void()> work,
                                std::function<void(bool)> done, bool stoppable) {
    TLongWork::TJob job;
    job.sText = text;
    job.show = TLongWork::TShow::WaitPanel;
    job.work = std::move(work);
    job.done = std::move(done);
    if (stoppable) {
        // Cleared before each stoppable run so a stop from an earlier run does not end this one at
        // once.
        mListStop = false;
        job.stop = [this] { mListStop = true; };
    }
    (void)mWork->Start(std::move(job)); // the callers checked IsBusy
}

// Saves to the analysis' own sSavePath when it has one; only otherwise asks, through the
// saveFileChooser hook if set or else a save dialog.
void TfrmMain::SaveAnalysis() {
    if (IsBusy())
        return;
    if (!daCur) {
        Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
        return;
    }
    // sSavePath holds the encoded byte form of the path; decodeName turns it into a QString for
    // the dialog logic and the message.
    QString target = QFile::decodeName(QByteArray::fromStdString(daCur->sSavePath));
    if (target.isEmpty()) {
        if (saveFileChooser) {
            target = saveFileChooser();
        } else {
            target = QFileDialog::getSaveFileName(this, QStringLiteral("Save to disk"), QDir::homePath(),
                                                  kSavedFilter);
            // The suffix is added only on the dialog path and only when none is given: "report"
            // becomes "report.mxf", while "report.bak" stays as is.
            if (!target.isEmpty() && QFileInfo(target).suffix().isEmpty())
                target += QStringLiteral(".mxf");
        }
    }
    if (target.isEmpty())
        return;
    TKestrafold *engine = daCur;
    const std::string path = QFile::encodeName(target).toStdString();
    // The error text and success flag live in shared pointers because the worker writes them and
    // the done callback, run later, reads them.
    auto error = std::make_shared<std::string>();
    auto saved = std::make_shared<bool>(false);
    RunWithWaitPanel(
        QStringLiteral("Please wait while saving the disk report..."),
        [engine, path, error, saved] { *saved = engine->SaveToFile(path, *error); },
        [this, target, error, saved](bool) {
            // The done flag is ignored; the message depends only on what SaveToFile returned.
            Message(*saved ? QStringLiteral("Disk report saved to file : ") + target
                           : QStringLiteral("The disk report was not saved: %1")
                                 .arg(QString::fromStdString(*error)));
        },
        false);
}

// Loads into a fresh engine off this thread, and hands it to the window only from done, and only
// when the load succeeded.
void TfrmMain::LoadAnalysis() {
    if (IsBusy())
        return;
    QString source;
    if (openFileChooser)
        source = openFileChooser();
    else
        source = QFileDialog::getOpenFileName(this, QStringLiteral("Load from disk"), QDir::homePath(),
                                              kSavedFilter + QStringLiteral(";;") + kNcduFilter);
    if (source.isEmpty())
        return;
    // A shared pointer around the unique_ptr lets the copyable done callback own the engine until
    // it moves it out.
    auto engine = std::make_shared<std::unique_ptr<TKestrafold>>(std::make_unique<TKestrafold>());
    auto message = std::make_shared<std::string>();
    auto result = std::make_shared<TLoadResult>(TLoadResult::Failed);
    const std::string path = QFile::encodeName(source).toStdString();
    // The worker, progress and stop callbacks use this raw pointer, while daTemp exposes the
    // engine being loaded for as long as the job runs.
    TKestrafold *loading = engine->get();
    daTemp = loading;
    TLongWork::TJob job;
    job.sText = QStringLiteral("Please wait while loading data from disk space archive...");
    // Files recognised by LooksLikeNcduExport go through the ncdu importer; every other file goes
    // through the engine's own loader.
    job.work = [loading, path, message, result] {
        *result = LooksLikeNcduExport(path) ? LoadNcduExport(*loading, path, *message)
                                            : loading->LoadFromFile(path, *message);
    };
    job.progress = [loading, source] { return EngineProgress(*loading, source); };
    // Stopping only raises Terminated; the loader has to notice the flag and end the load itself.
    job.stop = [loading] { loading->Terminated = true; };
    job.done = [this, engine, message, result](bool) {
        daTemp = nullptr;
        std::unique_ptr<TKestrafold> loaded = std::move(*engine);
        // Failed shows the loader's text, and Loaded with an empty FoldList shows "No files and
        // folders were found". A Loaded analysis with records is shown, and any leftover message
        // follows as a warning. With any other result nothing is shown, and the engine is freed
        // when `loaded` goes out of scope.
        if (*result == TLoadResult::Failed)
            Message(QString::fromStdString(*message));
        else if (*result == TLoadResult::Loaded && loaded->FoldList.empty())
            Message(QStringLiteral("No files and folders were found"));
        else if (*result == TLoadResult::Loaded) {
            ShowNewAnalysis(std::move(loaded), true);
            if (!message->empty())
                Message(QString::fromStdString(*message));
        }
        // Emitted whatever the outcome, so listeners always learn that the load ended.
        Q_EMIT AnalysisFinished();
    };
    // When Start returns false, daTemp is cleared here so it does not keep pointing at the engine.
    if (!mWork->Start(std::move(job)))
        daTemp = nullptr;
}

void TfrmMain::ExportToFile() {
    if (IsBusy())
        return;
    if (mReports.empty() || !daCur) {
        Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
        return;
    }
    // Page 0 is the file list; pages 1 to kSummaryPages are summaries kept in mSummaryRows at page
    // - 1.
    const int page = pcMain->currentIndex();
    if (page < 0 || page > kSummaryPages)
        return;
    int formatIndex = mExportFormat;
    QString chosen;
    if (exportFileChooser) {
        chosen = exportFileChooser(formatIndex);
    } else {
        // The start folder is sDefExpPath only when it is set and exists; otherwise it is the home
        // folder.
        const QString start =
            QDir(Options().registry.sDefExpPath).exists() && !Options().registry.sDefExpPath.isEmpty()
                ? Options().registry.sDefExpPath
                : QDir::homePath();
        // A stored format outside 0..2 is clamped, so the dialog still preselects a real filter.
        QString filter = kExportFilters[std::clamp(mExportFormat, 0, 2)];
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Export report"), start,
                                              kExportFilters.join(QStringLiteral(";;")), &filter);
        // indexOf gives -1 when the returned filter text is not in the list; max turns that into
        // 0, which is HTML.
        formatIndex = std::max<int>(0, static_cast<int>(kExportFilters.indexOf(filter)));
    }
    if (chosen.isEmpty())
        return;
    // The choice is remembered for the next export, and its index picks the format: 0 HTML, 1 CSV,
    // anything else XML.
    mExportFormat = std::clamp(formatIndex, 0, 2);
    const TReportFormat format = mExportFormat == 0   ? TReportFormat::HTML
                                 : mExportFormat == 1 ? TReportFormat::CSV
                                                      : TReportFormat::XML;
    // fileName, not `chosen`, is what gets written and what ReportWritten reports.
    const QString fileName = ReportFileName(chosen, format);
    TReportContext context = TReportContext::FromOptions(Options());
    context.sPath = edPath;
    context.iTotSize = iTotSize;
    context.now = QDateTime::currentDateTime();
    // The files report takes the column visibility of the file list as it is now.
    for (int c = 0; c < kFolderColumns; ++c)
        context.filesColumns[static_cast<size_t>(c)] = !lvwFolders->isColumnHidden(c);

    auto error = std::make_shared<QString>();
    auto written = std::make_shared<bool>(false);
    std::function<void()> work;
    if (page == 0) {
        // The rows are copied out of the model here, on this thread, and moved into the worker, so
        // the worker never reads the model while it writes.
        TFileRows rows(mFolderModel->Rows().begin(), mFolderModel->Rows().end());
        work = [format, rows = std::move(rows), context, fileName, error, written] {
            *written = ExportFilesReport(format, rows, context, fileName, error.get());
        };
    } else {
        // For example, page 1 reads mSummaryRows[0]; an empty pointer means the page was never
        // filled, so the export stops with a message.
        const auto &pageRows = mSummaryRows[page - 1];
        if (!pageRows) {
            Message(QStringLiteral("There is nothing on this page to export."));
            return;
        }
        work = [format, rows = pageRows->ReportRows(), context, fileName, error, written] {
            *written = ExportSummaryReport(format, rows, context, fileName, error.get());
        };
    }
    RunWithWaitPanel(
        QStringLiteral("Please wait while writing the report..."), std::move(work),
        [this, fileName, error, written](bool) {
            // On failure the error is shown; ReportWritten is emitted in both cases, with the
            // success flag.
            if (!*written)
                Message(QStringLiteral("The report was not written: %1").arg(*error));
            Q_EMIT ReportWritten(fileName, *written);
        },
        false);
}

} // namespace kf::ui

namespace kf::ui {

// Updates the analysis of the selected tree node in place: its node is dropped, the engine
// rescans, and a fresh node is added back.
void TfrmMain::RescanReport() {
    if (IsBusy())
        return;
    QTreeWidgetItem *selected = tvwFolders->currentItem();
    // The root node belongs to no analysis, so selecting it is treated like having nothing
    // selected.
    if (mReports.empty() || !selected || TFolderTree::KindOf(selected) == NodeKind::Root) {
        Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
        return;
    }
    QTreeWidgetItem *node = TFolderTree::ReportNode(selected);
    TKestrafold *engine = TFolderTree::AnalysisOf(node);
    if (!node || !engine)
        return;
    // Every view lets go of the analysis' records before the update may drop or free them.
    mFolderModel->Clear();
    mTreemap->Clear();
    ClearSummaries();
    {
        // Signals stay blocked while the node is deleted and the selection cleared, so no
        // selection handler reacts to a node that is being freed.
        const QSignalBlocker quiet(tvwFolders);
        delete node;
        tvwFolders->setCurrentItem(nullptr);
    }
    daCur = engine;
    daTemp = engine;
    // Cleared so a stop raised in an earlier run does not end this update at once.
    engine->Terminated = false;
    engine->TakeSettings(); // the update works with the settings of now, not of the first scan
    TLongWork::TJob job;
    job.sText = QStringLiteral("Updating disk report for current changes, please wait...");
    job.guard = TLongWork::TGuard::Rescanning;
    // An analysis made by a custom scan is updated with CustRescan; any other analysis is updated
    // with Update.
    job.work = [engine] {
        if (engine->bCustScan)
            engine->CustRescan();
        else
            engine->Update();
    };
    // The display name is worked out once, when the job is built, and captured by the progress
    // callback.
    job.progress = [engine, shown = DisplayName(engine->sDrive)] { return EngineProgress(*engine, shown); };
    job.stop = [engine] { engine->Terminated = true; };
    // The analysis' node comes back whatever the outcome: a stopped update keeps what it has.
    auto showAgain = [this, engine](bool) {
        // Rebuilds the window around the updated analysis: it refreshes the drive list, clears the
        // path and status panels, and adds the analysis' node again, expanded and selected.
        daTemp = nullptr;
        lvwDrives->FillDriveList();
        edPath.clear();
        for (QLabel *panel : sbrPanels)
            panel->clear();
        QTreeWidgetItem *fresh = tvwFolders->AddAnalysis(engine, false);
        tvwFolders->RootNode()->setExpanded(true);
        tvwFolders->setCurrentItem(fresh);
        fresh->setExpanded(true);
        Q_EMIT AnalysisFinished();
    };
    job.done = showAgain;
    // If the job cannot start, the node deleted above is still put back straight away.
    if (!mWork->Start(std::move(job)))
        showAgain(false);
}

} // namespace kf::ui
