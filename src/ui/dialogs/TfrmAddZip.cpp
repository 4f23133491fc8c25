/*
 * Shows the rows built from the selected analysis records together with archive options. On
 * Compress it asks for a target, turns the rows into TZipItem entries and runs TAddToZip on
 * TLongWork in up to three steps: plan, write, and, when deletion was asked for, verify which rows
 * the archive holds in full. The worker and the progress callback share mPhase and mCancel, and
 * results return through shared_ptr objects held by the job's callbacks. Compressed reports the
 * outcome and may start a second job, Trash, which moves the verified paths to the Trash and drops
 * their rows. Each run ends in EndRun, which enables the controls again and emits RunFinished.
 */
#include "ui/dialogs/TfrmAddZip.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "engine/TDirEntry.h"
#include "engine/TKestrafold.h"
#include "platform/FileOpResult.h"
#include "platform/TAddToZip.h"
#include "platform/Trash.h"
#include "ui/main/TLongWork.h"
#include "ui/main/TThemes.h"

namespace kf::ui {

namespace {

// Decodes bytes in the local file-name encoding for display only; the work itself always uses the
// byte paths.
QString Shown(const std::string &bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The name an item gets in the archive: below `base` when it lies there and folder paths are
// not kept, else its whole path without the leading "/".
std::string EntryName(const std::string &path, bool wholePath, const std::string &base) {
    // With base "/home/u/" and path "/home/u/a/b.txt" the name is "a/b.txt", and with wholePath it
    // is "home/u/a/b.txt". A base without a trailing "/", or the base folder itself, falls through
    // to the whole path.
    if (!wholePath && !base.empty() && base.back() == '/' && path.size() > base.size() &&
        path.compare(0, base.size(), base) == 0)
        return path.substr(base.size());
    const size_t first = path.find_first_not_of('/');
    // A path made only of slashes, such as "/", gives an empty name.
    return first == std::string::npos ? std::string() : path.substr(first);
}

// A few lines of `paths` with the reason of each, and how many more there are.
QString Listing(const std::vector<std::pair<std::string, std::string>> &lines) {
    // At most ten lines are shown, so thirteen entries give ten lines and "... and 3 more".
    constexpr size_t kShown = 10;
    QString text;
    for (size_t i = 0; i < lines.size() && i < kShown; ++i) {
        text += QLatin1Char('\n') + Shown(lines[i].first);
        if (!lines[i].second.empty())
            text += QStringLiteral(" (") + Shown(lines[i].second) + QLatin1Char(')');
    }
    if (lines.size() > kShown)
        text += QStringLiteral("\n... and %1 more").arg(lines.size() - kShown);
    return text;
}

} // namespace

std::vector<TZipRow> TfrmAddZip::RowsOf(const TKestrafold &analysis,
                                        const std::vector<TFoldInfo *> &records) {
    std::vector<TZipRow> rows;
    rows.reserve(records.size());
    for (const TFoldInfo *rec : records) {
        // Null records are skipped, so there may be fewer rows than records.
        if (!rec)
            continue;
        TZipRow row;
        row.sPath = analysis.FullName(rec);
        // Trailing slashes are removed and the root keeps its single "/". Rows are later matched
        // to the verified and trashed paths by exact string.
        while (row.sPath.size() > 1 && row.sPath.back() == '/')
            row.sPath.pop_back();
        row.sName = Shown(std::string(rec->sName()));
        row.sType = rec->sType();
        row.bFolder = rec->isFolder();
        row.iAttr = rec->iAttr;
        rows.push_back(std::move(row));
    }
    return rows;
}

TfrmAddZip::TfrmAddZip(QWidget *parent, std::vector<TZipRow> rows, TZipSource source, std::string basePath)
    : QDialog(parent), mRows(std::move(rows)), mSource(source), mBasePath(std::move(basePath)),
      mWork(new TLongWork(this)) {
    setWindowTitle(QStringLiteral("File Compression Tool"));
    ApplyUserFont(*this);

    auto *banner = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    auto *title = new QLabel(QStringLiteral("File Compression Tool"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    banner->addWidget(picture);
    banner->addWidget(title, 1);

    lvwFiles = new QTreeWidget(this);
    lvwFiles->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type")});
    lvwFiles->setRootIsDecorated(false);
    lvwFiles->setSelectionMode(QAbstractItemView::NoSelection);
    lvwFiles->header()->resizeSection(0, 200);
    lvwFiles->header()->resizeSection(1, 200);
    for (const TZipRow &row : mRows) {
        auto *item = new QTreeWidgetItem(lvwFiles, {row.sName, row.sType});
        item->setToolTip(0, Shown(row.sPath));
    }

    gbOptions = new QGroupBox(QStringLiteral("Options"), this);
    cbSFP = new QCheckBox(QStringLiteral("&Save Folder Path Information"), gbOptions);
    cbIS = new QCheckBox(QStringLiteral("&Include Subfolders"), gbOptions);
    cbDelFiles = new QCheckBox(QStringLiteral("&Delete Selected files once compressed"), gbOptions);
    cbExSys = new QCheckBox(QStringLiteral("Include S&ystem Files"), gbOptions);
    cbExArchive = new QCheckBox(QStringLiteral("Include only if &Archive attribute is set"), gbOptions);
    cbExHid = new QCheckBox(QStringLiteral("Include &Hidden Files"), gbOptions);
    cbDelFiles->setToolTip(
        QStringLiteral("After the archive is written, move to the Trash the selected items "
                       "that it holds in full"));
    cbExSys->setToolTip(
        QStringLiteral("Devices, pipes and sockets have no contents to store: they are always "
                       "left out"));
    auto *grid = new QGridLayout(gbOptions);
    grid->addWidget(cbSFP, 0, 0);
    grid->addWidget(cbIS, 1, 0);
    grid->addWidget(cbDelFiles, 2, 0);
    grid->addWidget(cbExSys, 0, 1);
    grid->addWidget(cbExArchive, 1, 1);
    grid->addWidget(cbExHid, 2, 1);

    cbSFP->setChecked(true);
    cbIS->setChecked(true);
    // From the View source the subfolders option is always off and whole paths are always kept
    // (Compress forces wholePath), so both boxes are disabled.
    if (mSource == TZipSource::View) {
        cbIS->setChecked(false);
        cbIS->setEnabled(false);
        cbSFP->setEnabled(false);
    }

    btnZip = new QPushButton(QStringLiteral("&Compress"), this);
    btnZip->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Close"), this);
    connect(btnZip, &QPushButton::clicked, this, &TfrmAddZip::Compress);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAddZip::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnZip);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(banner);
    layout->addWidget(new QLabel(QStringLiteral("Zip file contents"), this));
    layout->addWidget(lvwFiles, 1);
    layout->addWidget(gbOptions);
    layout->addLayout(buttons);
    resize(516, 402);
}

TfrmAddZip::~TfrmAddZip() = default;

bool TfrmAddZip::Running() const {
    return mWork->Running();
}

void TfrmAddZip::Message(const QString &text) {
    // A set sink replaces the message box, and questionSink likewise replaces the yes/no question.
    if (messageSink)
        messageSink(text);
    else
        QMessageBox::information(this, QStringLiteral("Message"), text);
}

bool TfrmAddZip::Question(const QString &text) {
    if (questionSink)
        return questionSink(text);
    return QMessageBox::question(this, QStringLiteral("WARNING!"), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString TfrmAddZip::ChooseArchive() {
    if (saveChooser)
        return saveChooser();
    QFileDialog dlgSave(this, QStringLiteral("Save As"),
                        mBasePath.empty() ? QDir::homePath() : Shown(mBasePath),
                        QStringLiteral("ZIP Files (*.zip)"));
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setFileMode(QFileDialog::AnyFile);
    dlgSave.setDefaultSuffix(QStringLiteral("zip"));
    // An empty result means the user cancelled, and Compress stops on it.
    if (dlgSave.exec() != QDialog::Accepted || dlgSave.selectedFiles().isEmpty())
        return {};
    return dlgSave.selectedFiles().constFirst();
}

void TfrmAddZip::reject() {
    // While a job runs, Close and Escape are ignored so the dialog cannot be destroyed under
    // callbacks that capture this; closeEvent does the same for the window's close button.
    if (!Running())
        QDialog::reject();
}

void TfrmAddZip::closeEvent(QCloseEvent *event) {
    if (Running())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfrmAddZip::Compress() {
    if (Running())
        return;
    if (mRows.empty()) {
        Message(QStringLiteral("Please select at least one file in order to create ZIP file !"));
        return;
    }
    const QString chosen = ChooseArchive();
    if (chosen.isEmpty())
        return;
    // The chosen name is made absolute and converted to bytes before the worker ever sees it.
    const std::string target = QFile::encodeName(QFileInfo(chosen).absoluteFilePath()).toStdString();

    // Rows without the archive attribute are left out when asked; the rest by their own paths.
    const bool wholePath = mSource == TZipSource::View || cbSFP->isChecked();
    std::vector<TZipItem> items;
    for (const TZipRow &row : mRows) {
        // With the archive-only option, a row whose iAttr lacks kAttrArchive is skipped; if all
        // rows are skipped, nothing is written.
        if (cbExArchive->isChecked() && !(row.iAttr & kAttrArchive))
            continue;
        items.push_back({row.sPath, EntryName(row.sPath, wholePath, mBasePath)});
    }
    if (items.empty()) {
        Message(
            QStringLiteral("None of the selected files can be added to the ZIP file: none has the archive "
                           "attribute."));
        return;
    }
    TZipOptions options;
    // Subfolders can be included only for the Main source.
    options.bSubfolders = mSource == TZipSource::Main && cbIS->isChecked();
    options.bHidden = cbExHid->isChecked();
    // Verification runs only when deletion is asked for, since only deletion needs its list.
    const bool verify = cbDelFiles->isChecked();

    // The job's callbacks capture zip and outcome as shared_ptr, so both live as long as any
    // callback that uses them.
    auto zip = std::make_shared<TAddToZip>(std::move(items), options);
    struct Outcome {
        bool ok = false;
        std::string error;
        std::vector<std::string> verified;
    };
    auto outcome = std::make_shared<Outcome>();
    // Reset before starting, so a Cancel from an earlier run does not stop this one.
    mCancel = false;
    mPhase = 0;

    TLongWork::TJob job;
    job.sTitle = QStringLiteral("File Compression Tool");
    job.sStopCaption = QStringLiteral("Cancel");
    job.sText = QStringLiteral("Compressing into ") + QFileInfo(chosen).fileName();
    job.work = [this, zip, target, verify, outcome] {
        // When Plan returns false, outcome->ok stays false and the done callback reports a failure
        // or a cancel.
        if (!zip->Plan(target, &mCancel))
            return;
        // The release store pairs with the acquire load in progress, so totals read once phase 1
        // is seen come from a finished plan.
        mPhase.store(1, std::memory_order_release);
        outcome->ok = zip->Write(target, &mCancel, outcome->error);
        if (outcome->ok && verify) {
            mPhase.store(2, std::memory_order_release);
            outcome->verified = zip->Verified(target, &mCancel);
        }
    };
    job.progress = [this, zip] {
        TWorkProgress p;
        const int phase = mPhase.load(std::memory_order_acquire);
        // Phase 2 adds "Checking" before the current name. The byte and file counters are reported
        // only once planning has ended, at phase 1 or later.
        p.sCurrent = (phase == 2 ? QStringLiteral("Checking ") : QString()) + Shown(zip->Current());
        if (phase >= 1) {
            p.cBytesTotal = zip->TotalBytes();
            p.cBytes = zip->BytesDone();
            p.cFiles = zip->EntriesDone();
        }
        return p;
    };
    // stop only raises the flag; each TAddToZip step watches it through the pointer it was given.
    job.stop = [this] { mCancel = true; };
    job.done = [this, zip, target, outcome, verify](bool stopped) {
        Compressed(zip, target, outcome->ok, outcome->error, verify, std::move(outcome->verified), stopped);
    };
    // Close is disabled too, matching reject and closeEvent, until EndRun.
    btnZip->setEnabled(false);
    btnCancel->setEnabled(false);
    gbOptions->setEnabled(false);
    // Start fails while other work is running, and then the controls are enabled again at once.
    if (!mWork->Start(std::move(job))) {
        Message(QStringLiteral("Please wait until the running work has ended."));
        EndRun();
    }
}

void TfrmAddZip::Compressed(const std::shared_ptr<TAddToZip> &zip, const std::string &target, bool ok,
                            const std::string &error, bool deleteAfter, std::vector<std::string> verified,
                            bool stopped) {
    if (!ok) {
        QString text = stopped || mCancel
                           ? QStringLiteral("Compression was cancelled: no ZIP file was written.")
                           : QStringLiteral("The ZIP file could not be created: ") + Shown(error);
        // When nothing at all could be stored and the run was not cancelled, the left-out paths
        // are added to explain the failure.
        if (!stopped && !mCancel && zip->EntryCount() == 0 && !zip->LeftOut().empty()) {
            std::vector<std::pair<std::string, std::string>> lines;
            for (const TZipLeftOut &l : zip->LeftOut())
                lines.emplace_back(l.sPath, l.sWhy);
            text += Listing(lines);
        }
        Message(text);
        EndRun();
        return;
    }
    // A Cancel that came too late to stop the writing still leaves a complete archive.
    QString text = QStringLiteral("Created new ZIP file : ") + Shown(target);
    if (!zip->LeftOut().empty()) {
        std::vector<std::pair<std::string, std::string>> lines;
        for (const TZipLeftOut &l : zip->LeftOut())
            lines.emplace_back(l.sPath, l.sWhy);
        text += QStringLiteral("\n\nNot stored (%1):").arg(lines.size()) + Listing(lines);
    }
    Message(text);
    // Deletion is skipped unless it was asked for, and also after a stop, even though the archive
    // is complete.
    if (!deleteAfter || stopped) {
        EndRun();
        return;
    }

    // Only what the archive holds in full goes; say which of the rows stay and why.
    std::vector<std::pair<std::string, std::string>> kept;
    // A row whose path is missing from verified is kept and listed without a reason.
    for (const TZipRow &row : mRows)
        if (std::find(verified.begin(), verified.end(), row.sPath) == verified.end())
            kept.emplace_back(row.sPath, std::string());
    // With nothing verified there is nothing to delete, so the run ends before the question is
    // asked.
    if (verified.empty()) {
        Message(QStringLiteral("Nothing was deleted: the ZIP file does not hold all of any selected item.") +
                Listing(kept));
        EndRun();
        return;
    }
    if (!kept.empty())
        Message(QStringLiteral("These selected items stay, because the ZIP file does not hold all of them:") +
                Listing(kept));
    // Answering No ends the run and keeps every file.
    if (!Question(QStringLiteral("Are you sure to delete selected file(s)?"))) {
        EndRun();
        return;
    }
    // Trash starts a second job; its done callback calls EndRun, so none is called here.
    Trash(std::move(verified));
}

void TfrmAddZip::Trash(std::vector<std::string> paths) {
    auto results = std::make_shared<std::vector<TItemResult>>();
    // MoveToTrash advances this counter, and the progress callback reads it.
    auto done = std::make_shared<std::atomic<uint64_t>>(0);
    const auto total = static_cast<quint64>(paths.size());
    mCancel = false;
    mPhase = 3;
    TLongWork::TJob job;
    job.sTitle = QStringLiteral("File Compression Tool");
    job.sStopCaption = QStringLiteral("Cancel");
    job.sText = QStringLiteral("Moving the compressed files to the Trash");
    job.work = [this, paths, results, done] { *results = MoveToTrash(paths, &mCancel, done.get()); };
    job.progress = [done, total] {
        TWorkProgress p;
        p.cFiles = done->load();
        p.cItemsTotal = total;
        return p;
    };
    job.stop = [this] { mCancel = true; };
    job.done = [this, results](bool) {
        std::vector<std::string> trashed;
        std::vector<std::pair<std::string, std::string>> failed;
        // Cancelled items are counted neither as trashed nor as failed.
        for (const TItemResult &r : *results) {
            if (r.Ok())
                trashed.push_back(r.sPath);
            else if (r.eStatus != TOpStatus::Cancelled)
                failed.emplace_back(r.sPath, r.sError);
        }
        // Rows that went leave the dialog, so that another run does not look for them.
        for (size_t i = mRows.size(); i-- > 0;)
            if (std::find(trashed.begin(), trashed.end(), mRows[i].sPath) != trashed.end()) {
                // Walking backwards keeps lower indices valid after an erase. Tree item i matches
                // row i because both were filled in the same order and are removed together.
                mRows.erase(mRows.begin() + static_cast<std::ptrdiff_t>(i));
                delete lvwFiles->takeTopLevelItem(static_cast<int>(i));
            }
        if (!failed.empty())
            Message(QStringLiteral("These items could not be moved to the Trash:") + Listing(failed));
        // afterTrash receives only the paths that actually reached the Trash.
        if (afterTrash && !trashed.empty())
            afterTrash(std::move(trashed));
        EndRun();
    };
    if (!mWork->Start(std::move(job))) {
        Message(QStringLiteral("Please wait until the running work has ended."));
        EndRun();
    }
}

void TfrmAddZip::EndRun() {
    btnZip->setEnabled(true);
    btnCancel->setEnabled(true);
    gbOptions->setEnabled(true);
    Q_EMIT RunFinished();
}

void RunAddToZip(QWidget *parent, const TKestrafold &analysis, const std::vector<TFoldInfo *> &records,
                 TZipSource source, const std::string &currentPath,
                 std::function<void(std::vector<std::string> trashed)> afterTrash,
                 const std::function<void(TfrmAddZip &)> &runner) {
    // Gathers the paths of every trash run, since the dialog can compress and delete more than
    // once before it closes.
    std::vector<std::string> allTrashed;
    {
        // The block destroys the dialog, together with its TLongWork, before afterTrash runs.
        TfrmAddZip dialog(parent, TfrmAddZip::RowsOf(analysis, records), source, currentPath);
        dialog.afterTrash = [&allTrashed](std::vector<std::string> trashed) {
            allTrashed.insert(allTrashed.end(), trashed.begin(), trashed.end());
        };
        // runner lets a test drive the dialog in place of exec.
        if (runner)
            runner(dialog);
        else
            dialog.exec();
    }
    // After the dialog has gone: the caller may now start work of its own on the analysis.
    if (afterTrash && !allTrashed.empty())
        afterTrash(std::move(allTrashed));
}

} // namespace kf::ui
