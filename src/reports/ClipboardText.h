#pragma once
// The texts the two "Copy selected path(s) to Clipboard" commands put on the clipboard. The
// windows hand in the selected rows in the order the list shows them and set the text; the
// core never touches the clipboard itself.

#include <vector>

#include <QByteArray>
#include <QString>

#include "reports/TSummaryRows.h"
#include "stats/SummaryRows.h"

namespace kf {

class TKestrafold;

// Folder contents rows: each row's full path (its folder's path, then its name; a folder
// without a trailing "/"), each followed by CR LF. No rows give an empty text.
[[nodiscard]] QString CopyPathsText(const TKestrafold &engine, const TFileRows &selectedRows);

// All-folders rows: each row's Path column (the folder's own path, ending with "/"), each
// followed by CR LF.
[[nodiscard]] QString CopyFolderPathsText(const std::vector<const TAllFoldInfo *> &selectedRows);

// The same paths as a "text/uri-list" for file managers: "file://" and the path's bytes
// percent-encoded, so that names that are not UTF-8 survive the trip; each followed by CR LF.
[[nodiscard]] QByteArray CopyPathsUriList(const TKestrafold &engine, const TFileRows &selectedRows);
[[nodiscard]] QByteArray CopyFolderPathsUriList(const std::vector<const TAllFoldInfo *> &selectedRows);

// The "x-special/gnome-copied-files" form of a URI list, which GNOME's file managers paste
// from: "copy", then one URI a line, separated by LF.
[[nodiscard]] QByteArray GnomeCopiedFiles(const QByteArray &uriList);

} // namespace kf
