#pragma once
// Every command of the main window, each one QAction that menus, toolbars and context menus
// share. Captions, hints, shortcuts and start states live here and nowhere else.

#include <QAction>
#include <QActionGroup>
#include <QList>

namespace kf::ui {

struct TMainActions {
    QAction *actScan, *actCustScan, *actRescan, *actStopScan, *actExit;
    QAction *actSelAll, *actClearSel, *actFoldTree;
    QAction *actTreemap, *actSaveTreemap;
    QAction *actAuto, *actBytes, *actKBytes, *actMBytes, *actGBytes;
    QAction *actFTPFileSize, *actFTPAlSize, *actFTPWSize, *actFTPFCount, *actFTPPer, *actFTPNoPref;
    QAction *actSortFile, *actSortSize, *actNoSort;
    QAction *actOpen, *actOpenWith, *actOpenExp, *actCmdPrompt, *actFilePrev, *actAddZip, *actDelBin,
        *actDelPerm, *actCopy, *actMove, *actRename, *actProp, *actNewFolder, *actViewAllFiles, *actCopyPaths;
    QAction *actLoad, *actSaveAna, *actRemTree, *actExportToFile;
    QAction *actAllFiles, *actFilesWE, *actBigFiles, *actOldFiles, *actCompFiles, *actJunkFiles,
        *actZeroFiles, *actTempFiles, *actIntTempFiles, *actImgFiles, *actAudFiles, *actVidFiles;
    QAction *actSameName, *actSameSize, *actSameDate, *actAddRep;
    QAction *actReBin, *actAddRem, *actMapDrive, *actDisDrive, *actOptions;
    QAction *actUserGuide, *actWhatNew, *actGetStart, *actContSupp, *actAbout, *actVideoDemo, *actTutorials;
    QAction *actUp;
    QAction *actTheme[7];
    QActionGroup *grpUnit, *grpPrefix, *grpSort, *grpTheme;

    // Every action, in creation order.
    QList<QAction *> all;
    // The commands whose work is not built yet: shown, disabled, and saying so in their hint.
    QList<QAction *> notYet;
};

// Makes the actions as children of `owner` (whose window shortcuts they become).
void CreateMainActions(TMainActions &a, QWidget *owner);

// The text that marks a command that is not available yet.
[[nodiscard]] QString NotAvailableYetText();

} // namespace kf::ui
