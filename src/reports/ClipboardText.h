#pragma once
// The texts the two "Copy selected path(s) to Clipboard" commands put on the clipboard. The
// windows hand in the selected rows in the order the list shows them and set the text; the
// core never touches the clipboard itself.

#include <vector>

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

} // namespace kf
