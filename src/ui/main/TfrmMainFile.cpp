// The main window's file commands: saving and loading analyses, and exporting the open page
// as a report. Each runs on a worker thread inside the busy state.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QThread>
#include <QTreeView>

#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "reports/ReportDispatch.h"
#include "ui/dialogs/TfrmProg.h"
#include "ui/main/TDriveList.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TSummaryFill.h"
#include "ui/main/TfrmMain.h"

namespace kf::ui {

namespace {
const QString kSavedFilter = QStringLiteral("Tarnwell Export File (*.mxf)");
const QStringList kExportFilters{QStringLiteral("HTML Files (*.html)"), QStringLiteral("CSV Files (*.csv)"),
                                 QStringLiteral("XML Files (*.xml)")};
} // namespace

void TfrmMain::RunWorker(std::function<void()> work, std::function<void()> done) {
    QThread *thread = QThread::create(std::move(work));
    mWorkerThread = thread;
    connect(thread, &QThread::finished, this, [this, thread, done = std::move(done)] {
        thread->wait();
        mWorkerThread = nullptr;
        delete thread;
        done();
    });
    thread->start();
}

void TfrmMain::SaveAnalysis() {
    if (IsBusy())
        return;
    if (!daCur) {
        Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
        return;
    }
    QString target = QFile::decodeName(QByteArray::fromStdString(daCur->sSavePath));
    if (target.isEmpty()) {
        if (saveFileChooser) {
            target = saveFileChooser();
        } else {
            target = QFileDialog::getSaveFileName(this, QStringLiteral("Save to disk"), QDir::homePath(),
                                                  kSavedFilter);
            if (!target.isEmpty() && QFileInfo(target).suffix().isEmpty())
                target += QStringLiteral(".mxf");
        }
    }
    if (target.isEmpty())
        return;
    TKestrafold *engine = daCur;
    const std::string path = QFile::encodeName(target).toStdString();
    auto error = std::make_shared<std::string>();
    auto saved = std::make_shared<bool>(false);
    SetBusy(true);
    ShowPnlProg(QStringLiteral("Please wait while saving the disk report..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RunWorker([engine, path, error, saved] { *saved = engine->SaveToFile(path, *error); },
              [this, target, error, saved] {
                  QApplication::restoreOverrideCursor();
                  HidePnlProg();
                  SetBusy(false);
                  Message(*saved ? QStringLiteral("Disk report saved to file : ") + target
                                 : QStringLiteral("The disk report was not saved: %1")
                                       .arg(QString::fromStdString(*error)));
              });
}

void TfrmMain::LoadAnalysis() {
    if (IsBusy())
        return;
    QString source;
    if (openFileChooser)
        source = openFileChooser();
    else
        source = QFileDialog::getOpenFileName(this, QStringLiteral("Load from disk"), QDir::homePath(),
                                              kSavedFilter);
    if (source.isEmpty())
        return;
    auto engine = std::make_shared<std::unique_ptr<TKestrafold>>(std::make_unique<TKestrafold>());
    auto message = std::make_shared<std::string>();
    auto result = std::make_shared<TLoadResult>(TLoadResult::Failed);
    const std::string path = QFile::encodeName(source).toStdString();
    SetBusy(true);
    daTemp = engine->get();
    frmProg = new TfrmProg(this);
    frmProg->SetText(QStringLiteral("Please wait while loading data from disk space archive..."));
    frmProg->SetProgress(source, 0, 0);
    connect(frmProg, &TfrmProg::StopRequested, this, [this] {
        if (daTemp && !daTemp->Terminated) {
            daTemp->Terminated = true;
            if (frmProg)
                frmProg->hide();
        }
    });
    frmProg->show();
    mProgressTimer.start();
    TKestrafold *loading = engine->get();
    RunWorker([loading, path, message, result] { *result = loading->LoadFromFile(path, *message); },
              [this, engine, message, result] {
                  mProgressTimer.stop();
                  daTemp = nullptr;
                  if (frmProg) {
                      frmProg->close();
                      frmProg->deleteLater();
                      frmProg = nullptr;
                  }
                  std::unique_ptr<TKestrafold> loaded = std::move(*engine);
                  if (*result == TLoadResult::Stopped) {
                      SetBusy(false);
                      Q_EMIT AnalysisFinished();
                      return;
                  }
                  if (*result == TLoadResult::Failed) {
                      SetBusy(false);
                      Message(QString::fromStdString(*message));
                      Q_EMIT AnalysisFinished();
                      return;
                  }
                  if (loaded->FoldList.empty()) {
                      SetBusy(false);
                      Message(QStringLiteral("No files and folders were found"));
                      Q_EMIT AnalysisFinished();
                      return;
                  }
                  ShowNewAnalysis(std::move(loaded), true);
                  if (!message->empty())
                      Message(QString::fromStdString(*message));
                  Q_EMIT AnalysisFinished();
              });
}

void TfrmMain::ExportToFile() {
    if (IsBusy())
        return;
    if (mReports.empty() || !daCur) {
        Message(QStringLiteral("Please run the \"Start File Search\" command first!"));
        return;
    }
    const int page = pcMain->currentIndex();
    if (page < 0 || page > kSummaryPages)
        return;
    int formatIndex = mExportFormat;
    QString chosen;
    if (exportFileChooser) {
        chosen = exportFileChooser(formatIndex);
    } else {
        const QString start =
            QDir(Options().registry.sDefExpPath).exists() && !Options().registry.sDefExpPath.isEmpty()
                ? Options().registry.sDefExpPath
                : QDir::homePath();
        QString filter = kExportFilters[std::clamp(mExportFormat, 0, 2)];
        chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Export report"), start,
                                              kExportFilters.join(QStringLiteral(";;")), &filter);
        formatIndex = std::max<int>(0, static_cast<int>(kExportFilters.indexOf(filter)));
    }
    if (chosen.isEmpty())
        return;
    mExportFormat = std::clamp(formatIndex, 0, 2);
    const TReportFormat format = mExportFormat == 0   ? TReportFormat::HTML
                                 : mExportFormat == 1 ? TReportFormat::CSV
                                                      : TReportFormat::XML;
    const QString fileName = ReportFileName(chosen, format);
    TReportContext context = TReportContext::FromOptions(Options());
    context.sPath = edPath;
    context.iTotSize = iTotSize;
    context.now = QDateTime::currentDateTime();
    for (int c = 0; c < kFolderColumns; ++c)
        context.filesColumns[static_cast<size_t>(c)] = !lvwFolders->isColumnHidden(c);

    auto error = std::make_shared<QString>();
    auto written = std::make_shared<bool>(false);
    std::function<void()> work;
    if (page == 0) {
        TFileRows rows(mFolderModel->Rows().begin(), mFolderModel->Rows().end());
        work = [format, rows = std::move(rows), context, fileName, error, written] {
            *written = ExportFilesReport(format, rows, context, fileName, error.get());
        };
    } else {
        const auto &pageRows = mSummaryRows[page - 1];
        if (!pageRows) {
            Message(QStringLiteral("There is nothing on this page to export."));
            return;
        }
        work = [format, rows = pageRows->ReportRows(), context, fileName, error, written] {
            *written = ExportSummaryReport(format, rows, context, fileName, error.get());
        };
    }
    SetBusy(true);
    ShowPnlProg(QStringLiteral("Please wait while writing the report..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RunWorker(std::move(work), [this, fileName, error, written] {
        QApplication::restoreOverrideCursor();
        HidePnlProg();
        SetBusy(false);
        if (!*written)
            Message(QStringLiteral("The report was not written: %1").arg(*error));
        Q_EMIT ReportWritten(fileName, *written);
    });
}

} // namespace kf::ui

namespace kf::ui {

void TfrmMain::RescanReport() {
    if (IsBusy())
        return;
    QTreeWidgetItem *selected = tvwFolders->currentItem();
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
    ClearSummaries();
    {
        const QSignalBlocker quiet(tvwFolders);
        delete node;
        tvwFolders->setCurrentItem(nullptr);
    }
    daCur = engine;
    Options().bRescanning = true;
    SetBusy(true);
    daTemp = engine;
    engine->Terminated = false;
    engine->TakeSettings(); // the update works with the settings of now, not of the first scan
    frmProg = new TfrmProg(this);
    frmProg->SetText(QStringLiteral("Updating disk report for current changes, please wait..."));
    frmProg->SetProgress(DisplayName(engine->sDrive), 0, 0);
    connect(frmProg, &TfrmProg::StopRequested, this, [this] {
        if (daTemp && !daTemp->Terminated) {
            daTemp->Terminated = true;
            if (frmProg)
                frmProg->hide();
        }
    });
    frmProg->show();
    mProgressTimer.start();
    RunWorker(
        [engine] {
            if (engine->bCustScan)
                engine->CustRescan();
            else
                engine->Update();
        },
        [this, engine] {
            mProgressTimer.stop();
            daTemp = nullptr;
            if (frmProg) {
                frmProg->close();
                frmProg->deleteLater();
                frmProg = nullptr;
            }
            Options().bRescanning = false;
            SetBusy(false);
            lvwDrives->FillDriveList();
            edPath.clear();
            for (QLabel *panel : sbrPanels)
                panel->clear();
            QTreeWidgetItem *fresh = tvwFolders->AddAnalysis(engine, false);
            tvwFolders->RootNode()->setExpanded(true);
            tvwFolders->setCurrentItem(fresh);
            fresh->setExpanded(true);
            Q_EMIT AnalysisFinished();
        });
}

} // namespace kf::ui
