#pragma once
// The custom search paths: the folders of the latest custom scans, oldest first.

#include <QString>
#include <QStringList>

namespace kf {

inline constexpr int kMaxCustPaths = 10;

// Remembers `path` (trimmed of blanks) in `list` unless the list holds it already (compared
// without regard to case); a full list lets go of its oldest entry first. A blank path is
// not remembered.
void AddCustPath(QStringList &list, const QString &path);

} // namespace kf
