#pragma once
// The file viewer's sort by any of its ten columns.
//
// Keys: Name by its name, Path by the folder path, Type by the extension (texts compared byte by
// byte with a-z taken as A-Z), Size, Size on Disk, the three dates and the attribute word as
// numbers; DOS Name is empty here, so it keeps the order. Rows with equal keys keep their
// order in both directions.
//
// Tuned for a million rows: each row gets a fixed-size key (a text's first eight folded bytes,
// a folder's rank among the folders of the list), so the comparisons rarely touch the records.
// The records are only read: a sort may run on a worker thread while the window shows the list.

#include <atomic>
#include <vector>

#include "engine/TFoldInfo.h"

namespace kf {
class TKestrafold;
}

namespace kf::ui {

// The folded three-way comparison of two texts (a-z as A-Z, then byte values).
[[nodiscard]] int CompareFolded(std::string_view a, std::string_view b);

// Sorts `list` by `column` (0 Name ... 9 DOS Name), descending when `descending`. `engine`
// gives the folder paths. False, with `list` unchanged, when `stop` was set on the way.
bool SortFileList(std::vector<TFoldInfo *> &list, const TKestrafold &engine, int column, bool descending,
                  const std::atomic<bool> *stop = nullptr);

} // namespace kf::ui
