#pragma once
// How every report reaches the disk: UTF-8 with a byte-order mark, each line ended by CR LF,
// written to a temporary file beside the target and renamed over it only when complete.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kf {

// The file's bytes: EF BB BF, then every line in UTF-8 followed by CR LF. A line is never
// split again: a CR or LF inside it (a quoted CSV field) stays as it is.
[[nodiscard]] QByteArray ReportBytes(const QStringList &lines);

// Writes the bytes to `fileName` atomically: on any failure the target is left as it was (a
// previous file keeps its content, no truncated report appears), false is returned and
// `error`, when given, receives the reason.
[[nodiscard]] bool WriteReportFile(const QString &fileName, const QByteArray &bytes, QString *error);
[[nodiscard]] bool WriteReportFile(const QString &fileName, const QStringList &lines, QString *error);

} // namespace kf
