/*
 * Builds every main-window command as one QAction parented to the owner widget, and fills a
 * TMainActions record that menus, toolbars and context menus then share. CreateMainActions drives
 * a small Maker functor. For each command it creates the action, sets its shortcut, hints and
 * toolbar text, registers it on the owner, and appends it to `all` in creation order. Related
 * choices (size unit, folder-tree prefix, tree sort, theme) are then bound into exclusive groups.
 * The commands with no Linux meaning are hidden and disabled, and any action placed in `notYet` is
 * disabled with a marked hint. It must run before anything reads the action pointers, which get
 * their values only here.
 */
#include "ui/main/TMainActions.h"

#include <QWidget>

#include "ui/main/TIcons.h"
#include "ui/main/TThemes.h"

namespace kf::ui {

// Kept as one function so every hint that marks a pending command uses the same words;
// CreateMainActions appends it in parentheses.
QString NotAvailableYetText() {
    return QStringLiteral("not available yet");
}

namespace {
// Each call creates one action and writes it into the caller's slot by reference, so every
// TMainActions field is set as a side effect; the returned pointer lets a call chain setIcon or
// setCheckable onto the new action.
struct Maker {
    TMainActions &a;
    QWidget *owner;

    // caption: the menu text; iconText: the toolbar caption (when it differs); hint: tool tip.
    QAction *operator()(QAction *&slot, const QString &caption, const QKeySequence &key = {},
                        const QString &hint = {}, const QString &iconText = {}) {
        // The owner becomes the QObject parent, so the actions are deleted together with the owner
        // widget and need no separate cleanup.
        slot = new QAction(caption, owner);
        slot->setShortcut(key);
        // WindowShortcut makes the key fire while any widget of the owner's window is active, not
        // only while a menu holding the action is open.
        slot->setShortcutContext(Qt::WindowShortcut);
        // One hint feeds both the tool tip and the status bar tip; an empty hint leaves both at
        // Qt's defaults.
        if (!hint.isEmpty()) {
            slot->setToolTip(hint);
            slot->setStatusTip(hint);
        }
        // Without its own icon text, Qt derives the toolbar caption from the menu text with the
        // '&' removed; passing iconText lets a caption differ, as "Search and &Update" becomes
        // "Search Again".
        if (!iconText.isEmpty())
            slot->setIconText(iconText);
        owner->addAction(slot); // shortcuts work anywhere in the window, shown or not
        // Appended in creation order, so `all` ends with the theme actions, which are the last
        // ones made in CreateMainActions.
        a.all.push_back(slot);
        return slot;
    }
};

// Binds actions into one exclusive group: at most one member is checked at a time, and checking
// one unchecks the others; the group checks no member by itself, so the starting choice must be
// set elsewhere.
QActionGroup *Group(QWidget *owner, std::initializer_list<QAction *> members) {
    auto *group = new QActionGroup(owner);
    group->setExclusive(true);
    for (QAction *m : members) {
        // Members are made checkable here, because the plain actions from Maker are not, and an
        // exclusive group needs checkable members to show which one is chosen.
        m->setCheckable(true);
        group->addAction(m);
    }
    return group;
}

// Icon of an action: the theme icon `name` through ThemeIcon, with the short `mark` text and the
// packed RGB `colour`, converted to a QColor, passed alongside.
QIcon Glyph(const char *name, const char *mark, QRgb colour) {
    return ThemeIcon(QLatin1String(name), QString::fromUtf8(mark), QColor(colour));
}
} // namespace

void CreateMainActions(TMainActions &a, QWidget *owner) {
    Maker make{a, owner};
    // Parses portable key text such as "Ctrl+Shift+C" into a QKeySequence; an action made without
    // a key gets an empty sequence and therefore no shortcut.
    const auto key = [](const char *k) { return QKeySequence(QLatin1String(k)); };

    // Each Maker call returns the new action, so setIcon can be chained onto it in the same
    // statement.
    make(a.actScan, QStringLiteral("&Start file search"), key("F3"),
         QStringLiteral("Select a disk drive and start file search"), QStringLiteral("Start file search"))
        ->setIcon(Glyph("system-search", "S", 0x3d7ad6));
    make(a.actCustScan, QStringLiteral("&Custom Search"), key("F4"));
    make(a.actRescan, QStringLiteral("Search and &Update"), {},
         QStringLiteral("Search again and update recent disk changes"), QStringLiteral("Search Again"))
        ->setIcon(Glyph("view-refresh", "U", 0x3a9a5b));
    make(a.actStopScan, QStringLiteral("S&top Search"), key("F5"), QStringLiteral("Stop Search"),
         QStringLiteral("Stop Search"))
        ->setIcon(Glyph("process-stop", "X", 0xc8463c));
    make(a.actExit, QStringLiteral("E&xit Kestrafold"), {}, QStringLiteral("Close the software"),
         QStringLiteral("Exit"))
        ->setIcon(Glyph("application-exit", "Q", 0x8a5a9a));
    make(a.actSelAll, QStringLiteral("Select &all items"), key("Ctrl+A"));
    make(a.actClearSel, QStringLiteral("Clear &selection"));
    // actFoldTree and actTreemap are independent toggles: they are checkable but in no group, so
    // each keeps its own checked state.
    make(a.actFoldTree, QStringLiteral("&Folder tree"))->setCheckable(true);
    make(a.actTreemap, QStringLiteral("&Treemap"), {},
         QStringLiteral("Show or hide the map of the selected folder"), QStringLiteral("Treemap"))
        ->setIcon(Glyph("view-grid", "▦", 0x4e79a7));
    // Set in a separate statement because the chained setIcon above returns nothing to chain onto.
    a.actTreemap->setCheckable(true);
    make(a.actSaveTreemap, QStringLiteral("Save Treemap as &Picture..."), {},
         QStringLiteral("Save the map of the selected folder as a PNG picture"));

    make(a.actAuto, QStringLiteral("&Automatic"), {}, QStringLiteral("Auto display file size"),
         QStringLiteral("Auto"));
    make(a.actBytes, QStringLiteral("&Bytes"), {}, QStringLiteral("Display file size in bytes"),
         QStringLiteral("Bytes"));
    make(a.actKBytes, QStringLiteral("&KiloBytes"), {}, QStringLiteral("Display file size in KB"),
         QStringLiteral("Kilobytes"));
    make(a.actMBytes, QStringLiteral("&MegaBytes"), {}, QStringLiteral("Display file size in MB"),
         QStringLiteral("Megabytes"));
    make(a.actGBytes, QStringLiteral("&GigaBytes"), {}, QStringLiteral("Display file size in GB"),
         QStringLiteral("Gigabytes"));
    // The five size-unit choices form one exclusive group: choosing Bytes unchecks Automatic and
    // the other units.
    a.grpUnit = Group(owner, {a.actAuto, a.actBytes, a.actKBytes, a.actMBytes, a.actGBytes});

    make(a.actFTPFileSize, QStringLiteral("File Size"), {},
         QStringLiteral("Prefix \"file size\" for each folder in folder tree"))
        ->setIcon(Glyph("", "S", 0x3d7ad6));
    make(a.actFTPAlSize, QStringLiteral("Allocated Size"), {},
         QStringLiteral("Prefix \"size on disk (allocated space)\" for each folder in folder tree"))
        ->setIcon(Glyph("", "A", 0x2f8f8a));
    make(a.actFTPWSize, QStringLiteral("Wasted Size"), {},
         QStringLiteral("Prefix wasted space (size on disk less file size) for each folder in folder tree"))
        ->setIcon(Glyph("", "W", 0x9a6a2a));
    make(a.actFTPFCount, QStringLiteral("File Count"), {},
         QStringLiteral("Prefix file count for each folder in folder tree"))
        ->setIcon(Glyph("", "#", 0x5a6ab0));
    make(a.actFTPPer, QStringLiteral("Percent"), {},
         QStringLiteral("Prefix % of parent for each folder in folder tree"))
        ->setIcon(Glyph("", "%", 0xb0584a));
    make(a.actFTPNoPref, QStringLiteral("No Prefix"), {}, QStringLiteral("No prefix"))
        ->setIcon(Glyph("", "–", 0x808890));
    // No Prefix is a member too, so turning prefixes off is a choice within the group rather than
    // unchecking the current one.
    a.grpPrefix = Group(owner, {a.actFTPFileSize, a.actFTPAlSize, a.actFTPWSize, a.actFTPFCount, a.actFTPPer,
                                a.actFTPNoPref});

    make(a.actSortFile, QStringLiteral("File Name"), {}, QStringLiteral("Sort Tree by folder name"))
        ->setIcon(Glyph("view-sort-ascending", "Az", 0x4a7a4a));
    make(a.actSortSize, QStringLiteral("File Size"), {}, QStringLiteral("Sort tree by folder size"))
        ->setIcon(Glyph("view-sort-descending", "9↓", 0x4a5a8a));
    make(a.actNoSort, QStringLiteral("No Sorting"), {},
         QStringLiteral("Keep the order in which folders were found"));
    // Folder name, folder size and found order exclude one another in the same way.
    a.grpSort = Group(owner, {a.actSortFile, a.actSortSize, a.actNoSort});

    make(a.actOpen, QStringLiteral("&Open"), key("Ctrl+O"))->setIcon(Glyph("document-open", "O", 0x3d7ad6));
    make(a.actOpenWith, QStringLiteral("Open &with..."));
    make(a.actOpenExp, QStringLiteral("Open in File &Manager"), {},
         QStringLiteral("Show the folder in the file manager"));
    make(a.actCmdPrompt, QStringLiteral("Open Ter&minal Here"), {},
         QStringLiteral("Open a terminal in the folder"));
    make(a.actFilePrev, QStringLiteral("File Preview"), key("F6"));
    make(a.actAddZip, QStringLiteral("Add to &zip..."), {},
         QStringLiteral("Add selected file(s) to a zip file"), QStringLiteral("Zip"));
    make(a.actDelBin, QStringLiteral("&Delete to Trash"), key("Del"),
         QStringLiteral("Delete selected file(s) to the Trash"), QStringLiteral("Delete"))
        ->setIcon(Glyph("edit-delete", "D", 0xc8463c));
    make(a.actDelPerm, QStringLiteral("Delete &Permanently..."), key("Shift+Del"),
         QStringLiteral("Delete selected file(s) for good, without the Trash"));
    make(a.actCopy, QStringLiteral("Cop&y To Another Path..."), key("Ctrl+Shift+C"),
         QStringLiteral("Copy selected file(s)"), QStringLiteral("Copy"));
    make(a.actMove, QStringLiteral("Move &To Another Path..."), key("Ctrl+Shift+M"),
         QStringLiteral("Move selected file(s)"), QStringLiteral("Move"));
    make(a.actRename, QStringLiteral("Re&name"), key("F2"));
    make(a.actProp, QStringLiteral("&Properties"), key("Shift+F10"));
    make(a.actNewFolder, QStringLiteral("Create &new folder..."));
    make(a.actViewAllFiles, QStringLiteral("&View all files from this folder (including subfolders)"));
    make(a.actCopyPaths, QStringLiteral("Copy selected path(s) to Clipboard"), key("Ctrl+C"));

    make(a.actLoad, QStringLiteral("&Load from disk"), key("Ctrl+L"),
         QStringLiteral("Load saved report from disk (to avoid searching the drive again)"),
         QStringLiteral("Load from disk"))
        ->setIcon(Glyph("document-open", "L", 0x3a9a5b));
    make(a.actSaveAna, QStringLiteral("&Save to disk"), key("Ctrl+S"),
         QStringLiteral(
             "Save all reports in a single archive file so that you can reload it anytime (faster than "
             "searching the drive again)"),
         QStringLiteral("Save to disk"))
        ->setIcon(Glyph("document-save", "S", 0x3a6a9a));
    make(a.actRemTree, QStringLiteral("&Remove disk report from folder tree"));
    make(a.actExportToFile, QStringLiteral("&Export disk reports to HTML, CSV etc."), key("Ctrl+E"),
         QStringLiteral("Export disk reports to HTML, CSV and XML file format"),
         QStringLiteral("Export report"))
        ->setIcon(Glyph("document-send", "E", 0x6a5a9a));

    make(a.actAllFiles, QStringLiteral("View &All files (including subfolders)"));
    make(a.actFilesWE, QStringLiteral("View &Files without Extension"));
    make(a.actBigFiles, QStringLiteral("View &Big size files"));
    make(a.actOldFiles, QStringLiteral("View &Oldest files"));
    make(a.actCompFiles, QStringLiteral("View &Compressed files"));
    make(a.actJunkFiles, QStringLiteral("View &Junk files"));
    make(a.actZeroFiles, QStringLiteral("View &Zero size files"));
    make(a.actTempFiles, QStringLiteral("View &Temporary files"));
    make(a.actIntTempFiles, QStringLiteral("View &Internet Temporary files"));
    make(a.actImgFiles, QStringLiteral("View I&mage files"));
    make(a.actAudFiles, QStringLiteral("View A&udio files"));
    make(a.actVidFiles, QStringLiteral("View &Video files"));
    make(a.actSameName, QStringLiteral("&Same Name"));
    make(a.actSameSize, QStringLiteral("S&ame Name && Size"));
    make(a.actSameDate, QStringLiteral("Sa&me Name && Date"));
    make(a.actAddRep, QStringLiteral("View Cu&stom types reports"));

    make(a.actReBin, QStringLiteral("&Empty Trash"), {}, QStringLiteral("Empty Trash"),
         QStringLiteral("Empty Trash"))
        ->setIcon(Glyph("user-trash", "T", 0x7a7a7a));
    make(a.actAddRem, QStringLiteral("&Add / Remove programs"));
    make(a.actMapDrive, QStringLiteral("&Map network drive"), {}, QStringLiteral("Map network drive"));
    make(a.actDisDrive, QStringLiteral("&Disconnect network drive"), {},
         QStringLiteral("Disconnect mapped network drive"));
    make(a.actOptions, QStringLiteral("Program &Options"), {},
         QStringLiteral("Open program configuration and settings window"), QStringLiteral("Program settings"))
        ->setIcon(Glyph("preferences-system", "O", 0x5a6a7a));

    make(a.actUserGuide, QStringLiteral("&User's manual"), key("F1"), QStringLiteral("Open User's Manual"),
         QStringLiteral("User's Manual"))
        ->setIcon(Glyph("help-contents", "?", 0x3d7ad6));
    make(a.actWhatNew, QStringLiteral("&Release history"), {},
         QStringLiteral("What changed in each version of the program"));
    make(a.actGetStart, QStringLiteral("&Getting started"));
    make(a.actContSupp, QStringLiteral("&Troubleshooting"), {},
         QStringLiteral("Common problems, what to do about them, and how to report one"),
         QStringLiteral("Troubleshooting"))
        ->setIcon(Glyph("help-faq", "!", 0x3a8a9a));
    make(a.actAbout, QStringLiteral("About Kestrafold Personal"));
    make(a.actVideoDemo, QStringLiteral("&Quick tour"), {},
         QStringLiteral("A short tour of the program in the user's manual"));
    make(a.actTutorials, QStringLiteral("Step-by-step &tutorials"), {},
         QStringLiteral("Common tasks step by step in the user's manual"));
    make(a.actUp, QStringLiteral("One Level Up"), {}, QStringLiteral("Go to parent folder"),
         QStringLiteral("Go to Parent"))
        ->setIcon(Glyph("go-up", "↑", 0x4a7ab0));

    // One action per theme index from 0 to kThemeCount - 1, each captioned by ThemeCaption for
    // that index.
    for (int t = 0; t < kThemeCount; ++t)
        make(a.actTheme[t], ThemeCaption(t));
    // The group names actTheme[0] to actTheme[6] one by one, matching the seven slots that
    // TMainActions declares.
    a.grpTheme = Group(owner, {a.actTheme[0], a.actTheme[1], a.actTheme[2], a.actTheme[3], a.actTheme[4],
                               a.actTheme[5], a.actTheme[6]});

    // No Linux meaning: hidden and disabled for good.
    for (QAction *none : {a.actAddRem, a.actMapDrive, a.actDisDrive}) {
        // Hidden so they appear in no menu or toolbar, and disabled so no trigger can run them;
        // they still stay in `all`.
        none->setVisible(false);
        none->setEnabled(false);
    }

    // Every command has its code; an action that waits for it would be listed here.
    a.notYet = {};
    // For each pending action the hint is rebuilt from its tool tip or, when it has none, from its
    // caption without '&': "Re&name" with no hint becomes "Rename (not available yet)".
    for (QAction *later : a.notYet) {
        const QString base =
            later->toolTip().isEmpty() ? later->text().remove(QLatin1Char('&')) : later->toolTip();
        later->setToolTip(base + QStringLiteral(" (") + NotAvailableYetText() + QLatin1Char(')'));
        // The status tip copies the marked tool tip, so the status bar and the tool tip say the
        // same thing.
        later->setStatusTip(later->toolTip());
        later->setEnabled(false);
    }
}

} // namespace kf::ui
