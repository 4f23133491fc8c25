#pragma once
// The file viewer's commands that change the disk or the analysis, or that need windows of
// the program's own: the one place through which the viewer asks for them. The program (its
// main window) implements this; while it offers a command nowhere, the viewer shows that
// command disabled and says it is not available yet.
//
// The viewer hands over the records of the rows the user selected, in row order. The program
// asks its questions (confirmations, a destination folder), does the work, brings the
// analysis up to date (a deleted or moved record leaves its folder's list, the totals of the
// folders above it shrink, ExtList and the main window's tree, list and status bar follow) and
// then says which records left the analysis. The viewer drops exactly those from both of its
// lists (the full list and the filter result), keeps every other row in its order and
// updates its status bar: a file that could not be deleted keeps its row.
//
// Records that left the analysis must stay valid (kept by the analysis, not freed) at least
// until `done` has run: the viewer still holds them until then.

#include <functional>
#include <vector>

#include <QString>

#include "engine/TFoldInfo.h"

class QWidget;

namespace kf {
class TKestrafold;
}

namespace kf::ui {

class TViewerOperations {
public:
    enum class TCommand {
        DeleteToTrash,     // the selected rows, to the desktop's trash
        DeletePermanently, // the selected rows, without the trash, after its own question
        Move,              // the selected rows, to a folder the program asks for
        Copy,              // the selected rows, to a folder the program asks for; nothing leaves
        Rename,            // the first selected row, to sNewName
        AddToZip,          // the add-to-zip dialog on the selected rows (it may delete them after)
        Properties,        // the first selected row
        Preview,           // the first selected row
    };

    struct TRequest {
        TCommand command = TCommand::DeleteToTrash;
        TKestrafold *analysis = nullptr;  // the analysis the records belong to
        std::vector<TFoldInfo *> records; // the selected rows' records, in row order
        QString sNewName;                 // Rename: the name the user typed
        QWidget *window = nullptr;        // the viewer: the parent of dialogs and messages
    };

    struct TOutcome {
        // Records that left the analysis (deleted, moved, zipped and deleted): the viewer drops
        // them from both of its lists.
        std::vector<const TFoldInfo *> removed;
        // Records whose name, extension or type changed (a rename): their rows are repainted.
        bool bChanged = false;
    };

    virtual ~TViewerOperations() = default;

    // Whether the program carries out the command at all (not whether a selection allows it).
    [[nodiscard]] virtual bool Available(TCommand command) const = 0;

    // Carries out the command. `done` must be called exactly once, on the UI thread, when the
    // command has ended, also when the user cancelled it (with an empty outcome); it may be
    // called before Run returns, or later when the work ran on a worker thread. Until then the
    // viewer takes no other command and leaves the records alone.
    virtual void Run(const TRequest &request, std::function<void(const TOutcome &)> done) = 0;

    // The caption of a command in the viewer ("Delete to Trash", "Move to Another Path"...).
    [[nodiscard]] static QString Caption(TCommand command);
};

} // namespace kf::ui
