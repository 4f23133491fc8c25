#pragma once
// How every report reaches the disk: UTF-8 with a byte-order mark, each line ended by CR LF,
// streamed line by line into a temporary file beside the target that replaces it only when
// complete. A report of a million rows never has to be in memory as a whole.
//
// The target follows the rules of TReplaceFile: a new file or a regular one the user may
// write is replaced; a folder, a FIFO, a device, a link to one of them or to nothing, and a
// read-only file are refused.

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/TReplaceFile.h"

namespace kf {

// Where the writers put a report's lines, one at a time. A line is never split again: a CR or
// LF inside it (a quoted CSV field) stays as it is.
class TReportSink {
public:
    virtual ~TReportSink() = default;
    virtual void Line(const QString &line) = 0;
    TReportSink &operator<<(const QString &line)
    {
        Line(line);
        return *this;
    }
    TReportSink &operator<<(const QStringList &lines)
    {
        for (const QString &line : lines)
            Line(line);
        return *this;
    }
};

// Keeps the lines (for the tests and small texts).
class TReportLines final : public TReportSink {
public:
    void Line(const QString &line) override { lines << line; }
    QStringList lines;
};

// Writes the lines to a file as ReportBytes lays them out.
class TReportFile final : public TReportSink {
public:
    // False, with `error` naming the file and the cause, when the target may not or cannot
    // be written.
    [[nodiscard]] bool Open(const QString &fileName, QString *error);
    void Line(const QString &line) override;
    // Replaces the target with what was written; on failure the target is left as it was.
    [[nodiscard]] bool Commit(QString *error);

private:
    TReplaceFile mFile;
    QString mFileName;
};

// The file's bytes: EF BB BF, then every line in UTF-8 followed by CR LF.
[[nodiscard]] QByteArray ReportBytes(const QStringList &lines);

// Writes a report to `fileName`: `write` gives its lines. On any failure the target is left as
// it was (a previous file keeps its content, no truncated report appears), false is returned
// and `error`, when given, receives the reason.
[[nodiscard]] bool WriteReport(const QString &fileName, QString *error,
                               const std::function<void(TReportSink &)> &write);
[[nodiscard]] bool WriteReportFile(const QString &fileName, const QByteArray &bytes, QString *error);
[[nodiscard]] bool WriteReportFile(const QString &fileName, const QStringList &lines, QString *error);

} // namespace kf
