/*
 * Carries out the file viewer's commands through the main window. Each request is checked,
 * confirmed where it removes or moves files, and then handed to the window's own file operation,
 * rename, properties or preview; `done` then reports what changed. Every branch either calls
 * `done` itself, with an empty outcome when nothing happened, or passes it on, wrapped, to
 * RunFileOp or to the zip hook.
 */
#include "ui/main/TMainViewerOperations.h"

#include <sys/stat.h>

#include "common/TextHelpers.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "ui/dialogs/TfrmPreview.h"
#include "ui/main/TfrmMain.h"

namespace kf::ui {

// Only AddToZip depends on a hook; every other command is offered whenever it is asked about.
bool TMainViewerOperations::Available(TCommand command) const {
    return command != TCommand::AddToZip || static_cast<bool>(mWindow.addToZip);
}

void TMainViewerOperations::Run(const TRequest &request, std::function<void(const TOutcome &)> done) {
    using Op = TfrmMain::TFileOp;
    TKestrafold *engine = request.analysis;
    // Wraps `done` for the file operations, which report the removed records. `done` is captured
    // by value, so the wrapper owns its own copy whenever it is later called.
    const auto removedOnly = [done](const TfrmMain::TFileOpOutcome &outcome) {
        TOutcome o;
        o.removed = outcome.removed;
        o.bChanged = true; // moved records keep their rows under their new paths
        done(o);
    };
    // AddToZip is handled before the engine and selection checks, so the zip hook receives the
    // request unchanged, even with an empty selection.
    if (request.command == TCommand::AddToZip) {
        if (mWindow.addToZip)
            mWindow.addToZip(request, removedOnly);
        else
            done({});
        return;
    }
    if (!engine || request.records.empty()) {
        done({});
        return;
    }
    // Rename, Properties and Preview act on the first selected record only.
    TFoldInfo *first = request.records.front();
    switch (request.command) {
    case TCommand::DeleteToTrash:
        if (!mWindow.AskWarning(QStringLiteral("Are you sure to delete selected file(s)?"))) {
            done({});
            return;
        }
        mWindow.RunFileOp(Op::Trash, engine, request.records, {}, removedOnly);
        return;
    case TCommand::DeletePermanently: {
        // Sums the allocated size after ReadTotals refreshes each record. For example, two items
        // taking 4 KB and 8 KB on disk give 12 KB, shown in the status-bar size format.
        double size = 0;
        for (TFoldInfo *rec : request.records) {
            ReadTotals(*rec);
            size += rec->cASize();
        }
        if (!mWindow.AskWarning(QStringLiteral("Delete %1 selected item(s) permanently? They take %2 on disk "
                                               "and cannot be restored from the Trash.")
                                    .arg(request.records.size())
                                    .arg(mWindow.StatusSizeText(size)))) {
            done({});
            return;
        }
        mWindow.RunFileOp(Op::DeletePermanently, engine, request.records, {}, removedOnly);
        return;
    }
    case TCommand::Move:
    case TCommand::Copy: {
        const bool move = request.command == TCommand::Move;
        const std::string destination = mWindow.AskDestination(move, request.window);
        // An empty destination means the user gave none, so nothing runs and the outcome is empty.
        if (destination.empty()) {
            done({});
            return;
        }
        mWindow.RunFileOp(move ? Op::Move : Op::Copy, engine, request.records, destination, removedOnly);
        return;
    }
    case TCommand::Rename: {
        QString error;
        TOutcome outcome;
        outcome.bChanged = mWindow.RenameOnDisk(*engine, first, request.sNewName, error);
        if (!outcome.bChanged)
            mWindow.Message(error);
        else
            mWindow.ReadFolders();
        done(outcome);
        return;
    }
    case TCommand::Properties:
        mWindow.ShowProperties(engine->FullName(first));
        done({});
        return;
    case TCommand::Preview: {
        const std::string path = engine->FullName(first);
        struct stat st {};
        // A folder is refused. lstat checks the path itself, so a symbolic link counts as existing
        // even when its target is gone. The window's previewer hook, when set, is used before the
        // default preview dialog.
        if (first->isFolder())
            mWindow.Message(QStringLiteral("File Preview shows files only: please select a file."));
        else if (lstat(path.c_str(), &st) != 0)
            mWindow.Message(QStringLiteral("This file does not exist !"));
        else if (mWindow.previewer)
            mWindow.previewer(path);
        else
            TfrmPreview::ShowPreview(request.window, path);
        done({});
        return;
    }
    // Already handled above. It is listed so the switch names every command, and it reaches the
    // final empty `done`.
    case TCommand::AddToZip:
        break;
    }
    done({});
}

} // namespace kf::ui
