#pragma once
// Every command of the file viewer, each one QAction that its toolbar, popup menu and keys
// share. Captions, hints and shortcuts live here and nowhere else.

#include <QAction>
#include <QList>

namespace kf::ui {

struct TViewerActions {
    QAction *actOpen, *actOpenWith, *actAddZip, *actCmdPrompt, *actOpenParent, *actFilePrev, *actRename;
    QAction *actDelBin, *actDelPerm, *actCopyPath, *actMovePath, *actProp;
    QAction *actSelectAll, *actClear, *actCopySelPath;
    QAction *actSaveHtml, *actSaveCSV, *actSaveAscii, *actSaveXML;
    QAction *actFilter, *actGuide, *actExit;

    // Every action, in creation order.
    QList<QAction *> all;
    // Those that act on the selected rows (disabled while no row is selected).
    QList<QAction *> onSelection;
};

// Makes the actions as children of `owner`, whose window shortcuts they become.
void CreateViewerActions(TViewerActions &a, QWidget *owner);

} // namespace kf::ui
