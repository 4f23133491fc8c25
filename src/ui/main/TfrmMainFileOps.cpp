// The main window's file operations: delete to the trash or for good, move, copy, empty the
// trash, new folder, open with, properties, rename. The disk work runs off this thread
// (TLongWork); then every loaded analysis follows what really happened to each item.

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unordered_set>

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTreeView>

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "platform/DeleteTree.h"
#include "platform/DesktopActions.h"
#include "platform/RenameNoReplace.h"
#include "platform/Trash.h"
#include "ui/dialogs/TShBrowse.h"
#include "ui/dialogs/TfrmClash.h"
#include "ui/dialogs/TfrmOpenWith.h"
#include "ui/dialogs/TfrmProg.h"
#include "ui/dialogs/TfrmProperties.h"
#include "ui/main/TDesktop.h"
#include "ui/main/TDriveList.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TLongWork.h"
#include "ui/main/TMainViewerOperations.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapView.h"

namespace kf::ui {

namespace {

// Shared by DeleteItem, OpenWithSelected and PropertiesSelected when no usable row is selected.
const QString kSelectRow =
    QStringLiteral("Please select a file or folder properly then run this command again");

QString Size(double bytes) {
    return TfrmMain::StatusSizeText(bytes);
}

// The size on disk of a record: a file's own, a folder's whole subtree.
double OnDisk(TFoldInfo *rec) {
    // ReadTotals runs first so that cASize gives the record's full total, which for a folder
    // covers its whole subtree.
    ReadTotals(*rec);
    return rec->cASize();
}

// The record of `engine` for the item at `path`; none when the analysis does not hold it.
TFoldInfo *RecordOfPath(const TKestrafold &engine, const std::string &path) {
    // A parent lookup that succeeds with a null result means the top level, so the search then
    // goes through engine.FoldList. The first record whose name matches is returned.
    std::string folder, name;
    SplitPath(path, folder, name);
    bool found = false;
    TFoldInfo *parent = engine.FolderOfPath(folder, found);
    if (!found || name.empty())
        return nullptr;
    const TFoldInfo::List &list = parent ? *parent->SubList() : engine.FoldList;
    for (TFoldInfo *rec : list)
        if (rec && rec->sName() == name)
            return rec;
    return nullptr;
}

// The topmost records below `folder` whose items are gone from the disk (a tree deletion
// that stopped half way): only what was really removed leaves the analysis.
void GoneBelow(const TKestrafold &engine, TFoldInfo *folder, std::vector<TFoldInfo *> &gone) {
    // A depth-first walk with an explicit stack. A record whose lstat fails with ENOENT is taken,
    // and its children are not visited. Any other lstat error counts as present, so the walk goes
    // on below it. Example: A exists, its child B is gone, and its child C exists but C's child D
    // is gone; `gone` gets B and D.
    std::vector<TFoldInfo *> stack{folder};
    while (!stack.empty()) {
        TFoldInfo *rec = stack.back();
        stack.pop_back();
        struct stat st {};
        if (lstat(engine.FullName(rec).c_str(), &st) != 0 && errno == ENOENT) {
            gone.push_back(rec);
            continue;
        }
        if (rec->isFolder())
            for (TFoldInfo *child : *rec->SubList())
                if (child)
                    stack.push_back(child);
    }
}

// Turns an error text into a display sentence by capitalising its first character; empty text
// stays empty.
QString Sentence(const std::string &text) {
    QString s = DisplayName(text);
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// What the worker and the window share while a file operation runs.
struct TFileJob {
    std::vector<std::string> paths;
    // Holds one result per path, in the same order; ApplyFileOp pairs them with the records by
    // index.
    std::vector<TItemResult> results;
    // Atomic because the window sets it through stop while the worker reads it; `done` is likewise
    // written by the worker and read by progress.
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> done{0};
    TTransferProgress progress;
};

} // namespace

QString TfrmMain::StatusSizeText(double bytes) {
    const TOptions &o = Options();
    return SizeText(o.sSBSizeType, QStringLiteral("##########0"), o.registry.sDecimals, bytes);
}

// The questionSink hook, when set, answers in place of the dialog; the dialog defaults to No.
bool TfrmMain::AskWarning(const QString &text) {
    if (questionSink)
        return questionSink(text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("WARNING!"), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// Rows are sorted so the records come in list order, whatever order they were selected in; rows
// with no record are skipped.
std::vector<TFoldInfo *> TfrmMain::SelectedRecords() const {
    std::vector<int> rows;
    for (const QModelIndex &index : lvwFolders->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<TFoldInfo *> records;
    for (const int row : rows)
        if (TFoldInfo *rec = mFolderModel->RecordAt(row))
            records.push_back(rec);
    return records;
}

// Runs a file operation on the disk through TLongWork, then has ApplyFileOp make the analyses
// follow the per-item results. done is always called, with an empty outcome when nothing ran.
void TfrmMain::RunFileOp(TFileOp op, TKestrafold *engine, std::vector<TFoldInfo *> records,
                         std::string destination, std::function<void(const TFileOpOutcome &)> done) {
    const auto finish = [done](const TFileOpOutcome &outcome) {
        if (done)
            done(outcome);
    };
    // Records no longer attached to the engine are dropped, and with no engine every record is
    // dropped, so only live records reach the worker.
    std::erase_if(records, [engine](const TFoldInfo *r) { return !engine || !engine->IsAttached(r); });
    if (!engine || records.empty() || IsBusy()) {
        finish({});
        return;
    }
    auto job = std::make_shared<TFileJob>();
    for (const TFoldInfo *rec : records)
        job->paths.push_back(engine->FullName(rec));

    TLongWork::TJob work;
    // The progress is shown as modal when a modal window is already open.
    work.modal = QApplication::activeModalWidget() != nullptr;
    work.sStopCaption = QStringLiteral("Cancel");
    switch (op) {
    case TFileOp::Trash:
        work.sTitle = QStringLiteral("Delete to Trash");
        work.sText = QStringLiteral("Moving to the Trash, please wait...");
        work.work = [job] { job->results = MoveToTrash(job->paths, &job->cancel, &job->done); };
        break;
    case TFileOp::DeletePermanently:
        work.sTitle = QStringLiteral("Delete Permanently");
        work.sText = QStringLiteral("Deleting, please wait...");
        // Once cancelled, every remaining path still gets a Cancelled result, so `results` stays
        // aligned with `records`. `done` counts only the paths that were tried.
        work.work = [job] {
            for (const std::string &path : job->paths) {
                if (job->cancel) {
                    TItemResult r;
                    r.sPath = path;
                    r.eStatus = TOpStatus::Cancelled;
                    job->results.push_back(r);
                    continue;
                }
                job->progress.SetCurrentPath(path);
                job->results.push_back(DeletePermanently(path, &job->cancel));
                ++job->done;
            }
        };
        break;
    case TFileOp::Move:
    case TFileOp::Copy: {
        const bool move = op == TFileOp::Move;
        work.sTitle = move ? QStringLiteral("Move files") : QStringLiteral("Copy files");
        work.sText =
            (move ? QStringLiteral("Moving to ") : QStringLiteral("Copying to ")) + DisplayName(destination);
        // The clash question is asked on this thread, while the worker waits for the answer.
        TClashQuestion ask = [this, job](const TClash &clash) {
            TClashAnswer answer;
            answer.eChoice = TClashChoice::Cancel;
            if (job->cancel)
                return answer;
            QMetaObject::invokeMethod(
                this,
                [this, &answer, &clash] {
                    answer = clashAsker ? clashAsker(clash) : TfrmClash::Ask(this, clash);
                },
                Qt::BlockingQueuedConnection);
            return answer;
        };
        // The fail-at value is copied when the job is built, so later changes to
        // iTransferFailWriteAt do not reach a running transfer.
        work.work = [job, destination, move, ask, failAt = iTransferFailWriteAt] {
            TTransferOptions options;
            options.iFailWriteAt = failAt;
            options.eMode = move ? TTransferMode::Move : TTransferMode::Copy;
            options.Ask = ask;
            options.pProgress = &job->progress;
            options.pCancel = &job->cancel;
            job->results = TransferItems(job->paths, destination, options);
        };
        break;
    }
    }
    const bool transfer = op == TFileOp::Move || op == TFileOp::Copy;
    // Moves and copies report the transfer's own item and byte counters. Deletions report the
    // `done` counter against the number of paths. While no current path is set, the first path is
    // shown.
    work.progress = [job, transfer] {
        TWorkProgress p;
        const std::string current = job->progress.CurrentPath();
        p.sCurrent = DisplayName(current.empty() && !job->paths.empty() ? job->paths.front() : current);
        if (transfer) {
            p.cFiles = job->progress.iItemsDone;
            p.cItemsTotal = job->progress.iItemsTotal;
            p.cBytes = job->progress.iBytesDone;
            p.cBytesTotal = job->progress.iBytesTotal;
        } else {
            p.cFiles = job->done;
            p.cItemsTotal = job->paths.size();
        }
        return p;
    };
    work.stop = [job] { job->cancel = true; };
    // Runs back on the window once the worker ends: it updates the analyses, reports failures, and
    // then deals with items that had no trash.
    work.done = [this, op, engine, records, job, finish](bool) {
        TFileOpOutcome outcome;
        QStringList failures;
        std::vector<TFoldInfo *> noTrash;
        ApplyFileOp(op, engine, records, job->results, outcome, failures, noTrash);
        if (!failures.isEmpty()) {
            QString text = QStringLiteral("%1 of the %2 selected item(s) could not be handled:\n\n")
                               .arg(failures.size())
                               .arg(records.size());
            // At most ten failures are listed: with 13 failures the message shows ten lines and
            // "... and 3 more."
            text += failures.mid(0, 10).join(QLatin1Char('\n'));
            if (failures.size() > 10)
                text += QStringLiteral("\n... and %1 more.").arg(failures.size() - 10);
            Message(text);
        }
        if (noTrash.empty()) {
            finish(outcome);
            return;
        }
        // No trash on their file system: only a permanent delete is left, asked for apart.
        double size = 0;
        for (TFoldInfo *rec : noTrash)
            size += OnDisk(rec);
        const QString question =
            QStringLiteral("%1 item(s) cannot be moved to the Trash: their file system has no trash "
                           "that can be used.\n\nDelete them permanently? They take %2 on disk and cannot "
                           "be restored.")
                .arg(noTrash.size())
                .arg(Size(size));
        if (!AskWarning(question)) {
            finish(outcome);
            return;
        }
        // The permanent delete is a second run of this method. Its outcome is merged into this one
        // and `finish` is called once with the sum.
        RunFileOp(TFileOp::DeletePermanently, engine, noTrash, {},
                  [outcome, finish](const TFileOpOutcome &more) mutable {
                      outcome.removed.insert(outcome.removed.end(), more.removed.begin(), more.removed.end());
                      outcome.cFreed += more.cFreed;
                      finish(outcome);
                  });
    };
    // When the job cannot start, the caller still gets its callback, with an empty outcome.
    if (!mWork->Start(std::move(work)))
        finish({});
}

// Makes the analyses match the disk: each record is paired with its result by index, up to the
// shorter of the two lists.
void TfrmMain::ApplyFileOp(TFileOp op, TKestrafold *engine, const std::vector<TFoldInfo *> &records,
                           const std::vector<TItemResult> &results, TFileOpOutcome &outcome,
                           QStringList &failures, std::vector<TFoldInfo *> &noTrash) {
    const bool deleting = op == TFileOp::Trash || op == TFileOp::DeletePermanently;
    std::vector<TFoldInfo *> gone;       // records of `engine` whose items left the disk
    std::vector<std::string> leftPaths;  // their paths, for the other analyses
    std::vector<std::string> newPaths;   // items that appeared on the disk
    std::vector<std::string> movedPaths; // ... moved within `engine`: new to the others only
    std::vector<std::pair<TFoldInfo *, std::string>> moved; // re-attached within `engine`
    size_t deleted = 0;
    for (size_t i = 0; i < records.size() && i < results.size(); ++i) {
        TFoldInfo *rec = records[i];
        const TItemResult &r = results[i];
        switch (r.eStatus) {
        // A done delete removes the record. A done move re-attaches the record when the target
        // folder is in the same analysis, and otherwise removes it and reports the new path. A
        // done copy only reports the new path.
        case TOpStatus::Done:
            if (deleting) {
                gone.push_back(rec);
                leftPaths.push_back(r.sPath);
                ++deleted;
            } else if (op == TFileOp::Move) {
                std::string folder, name;
                SplitPath(r.sNewPath, folder, name);
                bool found = false;
                (void)engine->FolderOfPath(folder, found);
                if (found) {
                    moved.emplace_back(rec, r.sNewPath);
                    movedPaths.push_back(r.sNewPath);
                } else {
                    gone.push_back(rec);
                    newPaths.push_back(r.sNewPath);
                }
                leftPaths.push_back(r.sPath);
            } else {
                newPaths.push_back(r.sNewPath);
            }
            break;
        // The item reached its target but the source did not fully go, so only the parts truly
        // missing from the disk leave, and the item counts as a failure.
        case TOpStatus::SourceLeft:
            newPaths.push_back(r.sNewPath);
            GoneBelow(*engine, rec, gone);
            failures << Sentence(r.sError);
            break;
        // Left untouched here; RunFileOp asks about a permanent delete for these afterwards.
        case TOpStatus::NoTrash:
            noTrash.push_back(rec);
            break;
        case TOpStatus::Failed:
        case TOpStatus::Cancelled:
            // A tree deletion that stopped half way removed part of the tree all the same.
            if (op == TFileOp::DeletePermanently && rec->isFolder() && r.iEntries > 0)
                GoneBelow(*engine, rec, gone);
            if (r.eStatus == TOpStatus::Failed)
                failures << Sentence(r.sError.empty() ? r.sPath + ": " + ErrnoText(r.iErrno) : r.sError);
            break;
        case TOpStatus::Skipped:
            break;
        }
    }
    // With nothing changed there is nothing to hold, remove or redraw.
    if (gone.empty() && moved.empty() && newPaths.empty())
        return;

    // The views let go of nothing (taken-out records stay valid), but the map must not draw
    // while records change.
    mTreemap->Hold();
    std::vector<const TFoldInfo *> removedFolders;
    for (TFoldInfo *rec : gone)
        outcome.cFreed += deleting ? OnDisk(rec) : 0;
    // RemoveRecords returns the records it took out; their folders are kept so their tree nodes
    // can be deleted below.
    for (TFoldInfo *rec : engine->RemoveRecords(gone)) {
        outcome.removed.push_back(rec);
        if (rec->isFolder())
            removedFolders.push_back(rec);
    }
    // Moved within the analysis: the records go along, a record that was replaced leaves.
    std::vector<std::pair<TFoldInfo *, TFoldInfo *>> movedFolders; // record, old parent
    // For a move within the analysis, a record that already sits at the target path is removed
    // first, because the move replaced it on the disk.
    for (auto &[rec, path] : moved) {
        std::string folder, name;
        SplitPath(path, folder, name);
        bool found = false;
        TFoldInfo *parent = engine->FolderOfPath(folder, found);
        if (TFoldInfo *old = RecordOfPath(*engine, path); old && old != rec)
            for (TFoldInfo *out : engine->RemoveRecords({old})) {
                outcome.removed.push_back(out);
                if (out->isFolder())
                    removedFolders.push_back(out);
            }
        // Saved before MoveRecord changes PFoldInfo, so the tree node can later be taken from the
        // old parent.
        TFoldInfo *oldParent = rec->PFoldInfo;
        if (engine->MoveRecord(rec, parent, name)) {
            if (rec->isFolder())
                movedFolders.emplace_back(rec, oldParent);
            continue;
        }
        // A record the analysis cannot carry along leaves, and what is there now is read.
        for (TFoldInfo *out : engine->RemoveRecords({rec})) {
            outcome.removed.push_back(out);
            if (out->isFolder())
                removedFolders.push_back(out);
        }
        if (TFoldInfo *added = engine->AddEntry(parent, name); added && added->isFolder())
            tvwFolders->AddChildNode(tvwFolders->BuiltNodeOf(engine, parent), added);
    }
    // The other analyses that hold what left or appeared.
    for (const auto &report : mReports) {
        TKestrafold *other = report.get();
        if (other != engine) {
            std::vector<TFoldInfo *> out;
            for (const std::string &path : leftPaths)
                if (TFoldInfo *rec = RecordOfPath(*other, path))
                    out.push_back(rec);
            for (TFoldInfo *rec : other->RemoveRecords(out))
                if (rec->isFolder())
                    removedFolders.push_back(rec);
        }
        std::vector<std::string> appeared = newPaths;
        if (other != engine)
            appeared.insert(appeared.end(), movedPaths.begin(), movedPaths.end());
        for (const std::string &path : appeared) {
            std::string folder, name;
            SplitPath(path, folder, name);
            bool found = false;
            TFoldInfo *parent = other->FolderOfPath(folder, found);
            // An analysis that does not hold the target folder ignores the new item.
            if (!found)
                continue;
            // An existing record at the same path was overwritten on the disk, so it leaves before
            // the entry is read again.
            if (TFoldInfo *old = RecordOfPath(*other, path))
                for (TFoldInfo *out : other->RemoveRecords({old})) {
                    // Only this analysis' removed records go into the outcome handed back to the
                    // caller.
                    if (other == engine)
                        outcome.removed.push_back(out);
                    if (out->isFolder())
                        removedFolders.push_back(out);
                }
            if (TFoldInfo *added = other->AddEntry(parent, name); added && added->isFolder())
                tvwFolders->AddChildNode(tvwFolders->BuiltNodeOf(other, parent), added);
        }
    }

    // The tree: nodes of folders that left go (the selection moves up first), moved ones move.
    const std::unordered_set<const TFoldInfo *> goneFolders(removedFolders.begin(), removedFolders.end());
    QTreeWidgetItem *current = tvwFolders->currentItem();
    // Walks up from the selection, and each ancestor that left moves the selection to that
    // ancestor's parent, so it ends above the topmost one that left. Example: C under B under A,
    // with B gone, selects A. A node with no parent is never chosen as the new selection.
    for (QTreeWidgetItem *up = current; up; up = up->parent())
        if (goneFolders.count(TFolderTree::RecordOf(up)) && up->parent())
            current = up->parent();
    if (current != tvwFolders->currentItem()) {
        // Signals are blocked while the selection changes, so edPath is set by hand instead.
        const QSignalBlocker quiet(tvwFolders);
        tvwFolders->setCurrentItem(current);
        edPath = TFolderTree::NodePath(current);
    }
    // Items are collected first, because deleting while iterating would break the iterator. They
    // are deleted in reverse pre-order, so children go before parents and no item is deleted
    // twice.
    std::vector<QTreeWidgetItem *> doomed;
    for (QTreeWidgetItemIterator it(tvwFolders); *it; ++it)
        if (goneFolders.count(TFolderTree::RecordOf(*it)))
            doomed.push_back(*it);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        delete *it;
    // The node of each moved folder leaves its old parent's node, if that node was built, and is
    // added under its new parent's node.
    for (const auto &[rec, oldParent] : movedFolders) {
        if (QTreeWidgetItem *from = tvwFolders->BuiltNodeOf(engine, oldParent))
            TFolderTree::DeleteChildNode(from, rec);
        tvwFolders->AddChildNode(tvwFolders->BuiltNodeOf(engine, rec->PFoldInfo), rec);
    }
    RefreshAfterFileOp(outcome.removed);
    // The freed-space status is shown only for deletions that removed at least one item.
    if (deleting && deleted > 0)
        sbrPanels[0]->setText(QStringLiteral("Freed %1 (%2 item(s) %3)")
                                  .arg(Size(outcome.cFreed))
                                  .arg(deleted)
                                  .arg(op == TFileOp::Trash ? QStringLiteral("moved to the Trash")
                                                            : QStringLiteral("deleted")));
}

// Takes paths already moved to the trash out of the analysis by running ApplyFileOp as a done
// trash operation. Paths the analysis does not hold are skipped, and failures and no-trash items
// are dropped.
void TfrmMain::TakeOutTrashed(TKestrafold *engine, const std::vector<std::string> &paths,
                              TFileOpOutcome &outcome) {
    std::vector<TFoldInfo *> records;
    std::vector<TItemResult> results;
    for (const std::string &path : paths)
        if (TFoldInfo *rec = RecordOfPath(*engine, path)) {
            records.push_back(rec);
            TItemResult &r = results.emplace_back();
            r.sPath = path;
            r.eStatus = TOpStatus::Done;
        }
    QStringList failures;
    std::vector<TFoldInfo *> noTrash;
    ApplyFileOp(TFileOp::Trash, engine, records, results, outcome, failures, noTrash);
}

// Rebuilds every view from the records: the lists and summaries, the tree texts, and then the
// treemap for the current node.
void TfrmMain::RefreshAfterFileOp(const std::vector<const TFoldInfo *> &) {
    // The lists, summaries, tree texts and map follow the changed records.
    ReadFolders();
    UpdateTreeView();
    ShowNodeInTreemap(tvwFolders->currentItem());
    mTreemap->Redraw();
}

void TfrmMain::DeleteItem(bool permanently) {
    if (IsBusy() || NeedAnalysis())
        return;
    std::vector<TFoldInfo *> records = SelectedRecords();
    // Engine() gives a const pointer, while the file operation needs to change the analysis.
    TKestrafold *engine = const_cast<TKestrafold *>(mFolderModel->Engine());
    if (records.empty() || !engine) {
        Message(kSelectRow);
        return;
    }
    // A permanent delete asks with the total size on disk; a move to the trash asks a plain
    // question.
    if (permanently) {
        double size = 0;
        for (TFoldInfo *rec : records)
            size += OnDisk(rec);
        if (!AskWarning(
                QStringLiteral("Delete %1 selected item(s) permanently? They take %2 on disk and cannot "
                               "be restored from the Trash.")
                    .arg(records.size())
                    .arg(Size(size))))
            return;
    } else if (!AskWarning(QStringLiteral("Are you sure to delete selected file(s)?"))) {
        return;
    }
    RunFileOp(permanently ? TFileOp::DeletePermanently : TFileOp::Trash, engine, std::move(records), {});
}

void TfrmMain::DeleteTreeFolder() {
    QTreeWidgetItem *node = tvwFolders->currentItem();
    // A node with no folder record, or with no analysis, leaves the command doing nothing.
    TFoldInfo *folder = TFolderTree::RecordOf(node);
    TKestrafold *engine = TFolderTree::AnalysisOf(node);
    if (IsBusy() || !folder || !engine)
        return;
    if (!AskWarning(QStringLiteral("Are you sure to delete selected folder to Trash ?")))
        return;
    RunFileOp(TFileOp::Trash, engine, {folder}, {});
}

// Returns an empty string when no folder is picked or the confirmation is declined;
// destinationChooser, when set, replaces the folder picker.
std::string TfrmMain::AskDestination(bool move, QWidget *parent) {
    std::string destination;
    if (destinationChooser) {
        destination = destinationChooser(move);
    } else {
        TShBrowse picker(parent, move ? TShBrowse::kMoveFiles : TShBrowse::kCopyFiles);
        if (picker.Execute())
            destination = picker.Folder();
    }
    if (destination.empty() ||
        !AskWarning((move ? QStringLiteral("Are you sure to move selected file(s) to ")
                          : QStringLiteral("Are you sure to copy selected file(s) to ")) +
                    DisplayName(destination) + QStringLiteral(" ?")))
        return {};
    return destination;
}

void TfrmMain::MoveOrCopyItems(bool move) {
    // Needs a current folder and a non-empty file list before anything is asked.
    if (IsBusy() || edPath.empty() || mFolderModel->rowCount() == 0)
        return;
    std::vector<TFoldInfo *> records = SelectedRecords();
    TKestrafold *engine = const_cast<TKestrafold *>(mFolderModel->Engine());
    if (records.empty() || !engine)
        return;
    const std::string destination = AskDestination(move, this);
    if (!destination.empty())
        RunFileOp(move ? TFileOp::Move : TFileOp::Copy, engine, std::move(records), destination);
}

// Runs two jobs in a chain: the first measures the user's trashes, and its done callback asks and
// then starts the emptying job. Both share the trash list and the cancel flag.
void TfrmMain::EmptyTrash() {
    if (IsBusy())
        return;
    auto trashes = std::make_shared<std::vector<TTrashDir>>();
    auto contents = std::make_shared<TTrashContents>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    TLongWork::TJob measure;
    measure.show = TLongWork::TShow::WaitPanel;
    measure.sText = QStringLiteral("Measuring the Trash, please wait...");
    measure.work = [trashes, contents, cancel] {
        *trashes = UserTrashes();
        *contents = MeasureTrash(*trashes, cancel.get());
    };
    measure.stop = [cancel] { *cancel = true; };
    // A stopped measurement ends the command without a question.
    measure.done = [this, trashes, contents, cancel](bool stopped) {
        if (stopped)
            return;
        if (contents->iItems == 0) {
            Message(QStringLiteral("The Trash is empty."));
            return;
        }
        if (!AskWarning(QStringLiteral("Empty the Trash? %1 item(s) will be deleted for good, freeing %2.")
                            .arg(contents->iItems)
                            .arg(Size(static_cast<double>(contents->iBytesOnDisk)))))
            return;
        auto results = std::make_shared<std::vector<TItemResult>>();
        TLongWork::TJob empty;
        empty.show = TLongWork::TShow::WaitPanel;
        empty.sText = QStringLiteral("Emptying the Trash, please wait...");
        *cancel = false;
        empty.work = [trashes, results, cancel] { *results = kf::EmptyTrash(*trashes, cancel.get()); };
        empty.stop = [cancel] { *cancel = true; };
        empty.done = [this, results](bool) {
            QStringList failures;
            // Cancelled items are not reported as failures.
            for (const TItemResult &r : *results)
                if (!r.Ok() && r.eStatus != TOpStatus::Cancelled)
                    failures << Sentence(r.sError.empty() ? r.sPath + ": " + ErrnoText(r.iErrno) : r.sError);
            if (!failures.isEmpty())
                Message(QStringLiteral("The Trash could not be emptied in full:\n\n") +
                        failures.join(QLatin1Char('\n')));
            // The drive list is refreshed, so the drives show their free space after emptying.
            lvwDrives->FillDriveList();
        };
        if (!mWork->Start(std::move(empty)))
            return;
    };
    (void)mWork->Start(std::move(measure));
}

void TfrmMain::NewFolder() {
    QTreeWidgetItem *node = tvwFolders->currentItem();
    TKestrafold *engine = TFolderTree::AnalysisOf(node);
    if (IsBusy() || mReports.empty() || !engine || edPath.empty())
        return;
    const QString answer = folderNameAsker ? folderNameAsker()
                                           : QInputDialog::getText(this, QStringLiteral("Create New Folder"),
                                                                   QStringLiteral("Folder Name"));
    // A name of only spaces is rejected, but any other name is used untrimmed.
    if (answer.trimmed().isEmpty())
        return;
    const std::string name = QFile::encodeName(answer).toStdString();
    if (!IsValidEntryName(name)) {
        Message(QStringLiteral("Folder cannot be created !\n\n\"%1\" cannot be the name of a folder: a name "
                               "cannot be \".\" or \"..\" or hold \"/\".")
                    .arg(answer));
        return;
    }
    // The name is appended to edPath as it is, with no separator added.
    const std::string path = edPath + name;
    // mkdir fails with EEXIST when any item of that name exists; other errors are shown through
    // strerror.
    if (mkdir(path.c_str(), 0777) != 0) {
        const int err = errno;
        Message(err == EEXIST
                    ? QStringLiteral("Folder cannot be created !\n\nAn item named \"%1\" already exists.")
                          .arg(answer)
                    : QStringLiteral("Folder cannot be created !\n\n%1.")
                          .arg(QString::fromLocal8Bit(std::strerror(err))));
        return;
    }
    // The new folder enters the analysis and, under the current node, the tree; it is then
    // selected in the list when it has a row there.
    mTreemap->Hold();
    TFoldInfo *parent = TFolderTree::RecordOf(node);
    TFoldInfo *made = engine->AddEntry(parent, name);
    if (made)
        tvwFolders->AddChildNode(node, made);
    RefreshAfterFileOp({});
    if (made)
        if (const int row = mFolderModel->RowOf(made); row >= 0)
            lvwFolders->setCurrentIndex(mFolderModel->index(row, 0));
}

void TfrmMain::OpenWithSelected() {
    if (IsBusy() || NeedAnalysis())
        return;
    const TFoldInfo *rec = SelectedRow();
    const TKestrafold *engine = mFolderModel->Engine();
    if (!rec || !engine) {
        Message(kSelectRow);
        return;
    }
    // Folders are ignored without a message.
    if (rec->isFolder())
        return;
    QString error;
    if (!TfrmOpenWith::OpenFileWith(this, DesktopActions(), engine->FullName(rec), error))
        Message(error);
}

void TfrmMain::PropertiesSelected() {
    if (IsBusy() || NeedAnalysis())
        return;
    const TFoldInfo *rec = SelectedRow();
    const TKestrafold *engine = mFolderModel->Engine();
    if (!rec || !engine) {
        Message(kSelectRow);
        return;
    }
    ShowProperties(engine->FullName(rec));
}

void TfrmMain::ShowProperties(const std::string &path) {
    if (path.empty())
        return;
    // The propertiesShower hook, when set, replaces the properties window.
    if (propertiesShower) {
        propertiesShower(path);
        return;
    }
    TfrmProperties window(this);
    QString error;
    if (!window.Open(path, error)) {
        Message(error);
        return;
    }
    window.exec();
}

// Renames on the disk first and changes the record only after that succeeds, so a failed rename
// leaves the analysis untouched.
bool TfrmMain::RenameOnDisk(TKestrafold &engine, TFoldInfo *rec, const QString &newName, QString &error) {
    const std::string name = QFile::encodeName(newName).toStdString();
    if (!IsValidEntryName(name)) {
        error = QStringLiteral("\"%1\" cannot be the name of a file or folder.").arg(newName);
        return false;
    }
    if (!engine.IsAttached(rec)) {
        error = QStringLiteral("This item is no longer part of the analysis.");
        return false;
    }
    // A top-level record sits directly under the analysis' sDrive.
    const std::string folder = rec->PFoldInfo ? engine.GetPath(rec->PFoldInfo) : engine.sDrive;
    const std::string from = folder + std::string(rec->sName());
    const std::string to = folder + name;
    // An unchanged name counts as success without touching the disk.
    if (from == to)
        return true;
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) {
        error = rec->isFolder() ? QStringLiteral("This folder does not exist on the disk, cannot rename !")
                                : QStringLiteral("This file does not exist on the disk, cannot rename !");
        return false;
    }
    // RenameNoReplace returns an errno value; EEXIST means the target name is taken, and it is
    // given its own message.
    if (const int err = RenameNoReplace(from, to); err != 0) {
        error =
            err == EEXIST
                ? QStringLiteral("Cannot rename \"%1\" to \"%2\": an item of that name already exists.")
                      .arg(DisplayName(rec->sName()), newName)
                : QStringLiteral("Cannot rename \"%1\" to \"%2\": %3.")
                      .arg(DisplayName(rec->sName()), newName, QString::fromLocal8Bit(std::strerror(err)));
        return false;
    }
    // The disk has the new name: now the analysis follows, and the tree and map with it.
    mTreemap->Hold();
    engine.RenameRecord(rec, name);
    // Every tree node showing this folder gets its text rebuilt from the renamed record.
    if (rec->isFolder())
        for (QTreeWidgetItemIterator it(tvwFolders); *it; ++it)
            if (TFolderTree::RecordOf(*it) == rec)
                (*it)->setText(0, NodeText(rec, Options().iTreeFilter, ParentTotal(engine, rec)));
    mTreemap->Redraw();
    return true;
}

TViewerOperations &TfrmMain::ViewerOperations() {
    // Created on first use and kept for the window's lifetime.
    if (!mViewerOps)
        mViewerOps = std::make_unique<TMainViewerOperations>(*this);
    return *mViewerOps;
}

} // namespace kf::ui
