#include "reports/ReportFile.h"

#include <cerrno>
#include <cstring>

#include <QSaveFile>

namespace kf {

QByteArray ReportBytes(const QStringList &lines)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteReportFile(const QString &fileName, const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Cannot write the report \"%1\": %2").arg(fileName, reason);
        return false;
    };
    if (fileName.isEmpty())
        return fail(QStringLiteral("no file name given"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Qt may report a failed buffered write as an unknown error; the system's reason is
        // the one worth showing.
        const QString reason = errno ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool WriteReportFile(const QString &fileName, const QStringList &lines, QString *error)
{
    return WriteReportFile(fileName, ReportBytes(lines), error);
}

} // namespace kf
