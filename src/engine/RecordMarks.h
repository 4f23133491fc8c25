#pragma once
// What the lists say of a record beyond its fields: a file with more than one hard link, a
// folder on which another file system is mounted.

#include <QString>

namespace kf {

class TFoldInfo;
struct TMountInfo;

// The letter the lists add to the attribute letters of a file with more than one hard link
// ("L"); empty for any other record.
[[nodiscard]] QString LinkMark(const TFoldInfo &rec);
// A sentence for a tooltip on such a file: whether its size counts here or at another of its
// paths; empty for any other record.
[[nodiscard]] QString LinkText(const TFoldInfo &rec);

// A sentence for a tooltip on a mount point: the file system mounted there, its size and use.
[[nodiscard]] QString MountText(const TMountInfo &mount);

} // namespace kf
