/*
 * Creates the file viewer's QActions in one place. Maker builds each action into its field of
 * TViewerActions, sets its shortcuts, tips and toolbar caption, adds it to the owner widget so its
 * keys work in that window, and records it in a.all. The toolbar actions then get an icon through
 * the returned pointer. Last, the actions that need a selected row are listed in a.onSelection.
 * Each call makes new actions, so a TViewerActions should be filled only once.
 */
#include "ui/viewer/TViewerActions.h"

#include <QWidget>

#include "ui/main/TIcons.h"

namespace kf::ui {

namespace {
// Holds the target struct and the owner, so each call needs only the field and its texts.
struct Maker {
    TViewerActions &a;
    QWidget *owner;

    // caption: the menu text; iconText: the toolbar caption; hint: the tool tip.
    QAction *operator()(QAction *&slot, const QString &caption, const QList<QKeySequence> &keys = {},
                        const QString &hint = {}, const QString &iconText = {}) {
        // The owner is the parent, so the action is deleted with the owner widget.
        slot = new QAction(caption, owner);
        slot->setShortcuts(keys);
        // Window context: the keys fire while the owner's window is active, which needs the action
        // added to a widget in it, as done below.
        slot->setShortcutContext(Qt::WindowShortcut);
        // Without a hint, the tool tip stays Qt's default taken from the caption, and no status
        // tip is set.
        if (!hint.isEmpty()) {
            slot->setToolTip(hint);
            slot->setStatusTip(hint);
        }
        // Without iconText, Qt derives the toolbar caption from the menu caption.
        if (!iconText.isEmpty())
            slot->setIconText(iconText);
        owner->addAction(slot);
        a.all.push_back(slot);
        return slot;
    }
};

// Passes the theme icon name, a short mark and a colour given as 0xRRGGBB on to ThemeIcon.
QIcon Glyph(const char *name, const char *mark, QRgb colour) {
    return ThemeIcon(QLatin1String(name), QString::fromUtf8(mark), QColor(colour));
}
} // namespace

void CreateViewerActions(TViewerActions &a, QWidget *owner) {
    Maker make{a, owner};
    const auto key = [](const char *k) { return QKeySequence(QLatin1String(k)); };

    make(a.actOpen, QStringLiteral("&Open"), {key("Ctrl+O")}, QStringLiteral("Open selected file"),
         QStringLiteral("Open selected file"))
        ->setIcon(Glyph("document-open", "O", 0x3d7ad6));
    make(a.actOpenWith, QStringLiteral("Open with..."), {},
         QStringLiteral("Choose the program that opens the selected file"));
    make(a.actAddZip, QStringLiteral("Add to zip..."), {},
         QStringLiteral("Add selected file(s) to a zip file"));
    make(a.actCmdPrompt, QStringLiteral("Open Terminal at Parent Folder"), {},
         QStringLiteral("Terminal at parent folder"), QStringLiteral("Terminal"))
        ->setIcon(Glyph("utilities-terminal", ">_", 0x4a4a4a));
    make(a.actOpenParent, QStringLiteral("Open Parent Folder in File Manager"), {},
         QStringLiteral("Show the selected file in its folder"));
    make(a.actFilePrev, QStringLiteral("File Preview"), {key("F6")},
         QStringLiteral("Preview selected file (contents)"), QStringLiteral("File preview"))
        ->setIcon(Glyph("document-print-preview", "P", 0x2f8f8a));
    make(a.actRename, QStringLiteral("Rename"), {key("F2")}, QStringLiteral("Rename the selected file"));
    make(a.actDelBin, QStringLiteral("Delete to Trash"), {key("Del")},
         QStringLiteral("Delete selected file(s)"), QStringLiteral("Delete selected file(s)"))
        ->setIcon(Glyph("user-trash", "D", 0xc8463c));
    make(a.actDelPerm, QStringLiteral("Delete Permanently"), {key("Shift+Del")},
         QStringLiteral("Delete selected file(s) without the trash"));
    make(a.actCopyPath, QStringLiteral("Copy to Another Path"), {key("Ctrl+Shift+C")},
         QStringLiteral("Copy selected file(s) to another folder"));
    make(a.actMovePath, QStringLiteral("Move to Another Path"), {key("Ctrl+Shift+M")},
         QStringLiteral("Move selected file(s) to another folder"));
    // Properties answers to two key sequences.
    make(a.actProp, QStringLiteral("&Properties"), {key("Shift+F10"), key("Alt+Return")},
         QStringLiteral("Properties of the selected file"));
    make(a.actSelectAll, QStringLiteral("Select All"), {key("Ctrl+A")});
    make(a.actClear, QStringLiteral("Clear Selection"));
    make(a.actCopySelPath, QStringLiteral("Copy Selected Path(s) to Clipboard"), {key("Ctrl+C")});
    make(a.actSaveHtml, QStringLiteral("Save as HTML"));
    make(a.actSaveCSV, QStringLiteral("Save as CSV"));
    make(a.actSaveAscii, QStringLiteral("Save as ASCII"));
    make(a.actSaveXML, QStringLiteral("Save as XML"));
    make(a.actFilter, QStringLiteral("Filter window"), {}, QStringLiteral("Show / Hide file filters window"),
         QStringLiteral("Filter window"))
        ->setIcon(Glyph("edit-find", "F", 0x5a6ab0));
    // actFilter is the only checkable action; triggering it flips its checked state.
    a.actFilter->setCheckable(true);
    make(a.actGuide, QStringLiteral("&Users Guide"), {key("F1")}, QStringLiteral("Open user's manual"),
         QStringLiteral("User's manual"))
        ->setIcon(Glyph("help-contents", "?", 0x3d7ad6));
    make(a.actExit, QStringLiteral("E&xit File Viewer"), {}, QStringLiteral("Close file viewer window"),
         QStringLiteral("Close file viewer"))
        ->setIcon(Glyph("window-close", "X", 0x8a5a9a));

    // Lists the thirteen actions that need a selected row. actAddZip, actSelectAll, the four save
    // actions, actFilter, actGuide and actExit stay out of it.
    a.onSelection = {a.actOpen,   a.actOpenWith, a.actCmdPrompt,  a.actOpenParent, a.actFilePrev,
                     a.actRename, a.actDelBin,   a.actDelPerm,    a.actCopyPath,   a.actMovePath,
                     a.actProp,   a.actClear,    a.actCopySelPath};
}

} // namespace kf::ui
