#pragma once
// Replacing a file in one step.

#include <QByteArray>
#include <QString>

namespace kf {

// Writes `bytes` into a temporary file beside `path`, flushes it to the disk and renames it
// over `path` (TReplaceFile: only a regular file the user may write is replaced); the folder
// is made when missing. On any failure (false, `error` says which file and why) the old file
// stays exactly as it was and no temporary file is left.
[[nodiscard]] bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString &error);

} // namespace kf
