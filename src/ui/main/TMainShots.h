#pragma once
// Pictures of the main window for the documentation: one per page.

#include <QString>

namespace kf::ui {

class TfrmMain;

// Writes main-<n>-<page>.png into `folder` for each page of the window, after opening the
// first folder of the current analysis, dialog-custom-search.png of the custom search dialog,
// and viewer-filter.png and viewer-list.png of the file viewer on every file of the analysis;
// returns the number of pictures that failed.
int TakeMainShots(TfrmMain &window, const QString &folder);

} // namespace kf::ui
