#pragma once
// Pictures of the dialogs and of the main window in every theme, for the documentation and
// for looking at them without a display.

#include <QString>

namespace kf::ui {

class TfrmMain;

// Writes dialog-*.png (Options with each of its pages, the folder pickers, the file type
// picker, the preview of a picture, a text, another file and a missing one, About, Getting
// Started, the Folder Browser, the custom types report) and theme-<n>-<name>.png of `window`
// in each visual theme into `folder`. Returns the number of pictures that failed.
int TakeDialogShots(TfrmMain &window, const QString &folder);

} // namespace kf::ui
