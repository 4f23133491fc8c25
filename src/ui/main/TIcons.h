#pragma once
// The program's pictures: glyphs of the desktop icon theme where it has them, our own drawn
// ones otherwise, so that the window looks whole on a bare machine too.

#include <cstdint>

#include <QBrush>
#include <QIcon>
#include <QString>

namespace kf::ui {

// A theme icon by name; when the theme lacks it, a drawn square of `colour` carrying `mark`
// (one or two characters).
[[nodiscard]] QIcon ThemeIcon(const QString &name, const QString &mark, const QColor &colour);

// The small pictures of the tree, the drive list and the program's own file icons, by the
// indices the records and nodes use: 2 drive or scanned analysis, 3 closed folder, 4 open
// folder, 5 "My Reports", 6 generic file, 7 loaded analysis.
[[nodiscard]] QIcon DriveImage(int index);

// The icon of a record: its shell-table icon, or our own list when the analysis was made
// with own icons (`ownIcons`).
[[nodiscard]] QIcon RecordIcon(int32_t iconIndex, bool ownIcons);

// The marks of a folder that was not read in full: its icon with a small warning badge, and
// the muted colour of its text.
[[nodiscard]] QIcon WithNotReadMark(const QIcon &icon);
[[nodiscard]] QBrush NotReadBrush();

// Makes sure a theme is chosen when the desktop names none (a bare machine or offscreen).
void PrepareIconTheme();

} // namespace kf::ui
