/*
 * Writes report text to disk as UTF-8 with a byte order mark and CR LF line ends. It does so
 * either line by line through TReportFile, or all at once from prepared bytes. Both paths open,
 * write and commit a file object, and both turn its cause text into one message that names the
 * file.
 */
#include "reports/ReportFile.h"

#include <QFile>

namespace kf {

namespace {
QString Failure(const QString &fileName, const std::string &cause)
{
    return QStringLiteral("Cannot write the report \"%1\": %2").arg(fileName, QString::fromLocal8Bit(cause));
}
} // namespace

bool TReportFile::Open(const QString &fileName, QString *error)
{
    mFileName = fileName;
    std::string cause;
    if (fileName.isEmpty()) {
        cause = "no file name given";
    } else if (mFile.Open(QFile::encodeName(fileName).toStdString(), cause)) {
        // The UTF-8 byte order mark goes before any line, marking the text as UTF-8 for readers
        // that look for it.
        mFile.Write("\xEF\xBB\xBF");
        return true;
    }
    if (error)
        *error = Failure(fileName, cause);
    return false;
}

void TReportFile::Line(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    mFile.Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    mFile.Write("\r\n");
}

bool TReportFile::Commit(QString *error)
{
    std::string cause;
    if (mFile.Commit(cause))
        return true;
    if (error)
        *error = Failure(mFileName, cause);
    return false;
}

QByteArray ReportBytes(const QStringList &lines)
{
    // Produces the same bytes TReportFile would write for these lines: the mark, then each line
    // followed by CR LF.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteReport(const QString &fileName, QString *error, const std::function<void(TReportSink &)> &write)
{
    TReportFile file;
    // When Open fails the writer never runs. Commit decides the result, so a failure at commit is
    // reported as well.
    if (!file.Open(fileName, error))
        return false;
    write(file);
    return file.Commit(error);
}

bool WriteReportFile(const QString &fileName, const QByteArray &bytes, QString *error)
{
    TReplaceFile file;
    std::string cause;
    // An empty name is refused before any file is opened, with the same message form as other
    // failures.
    if (fileName.isEmpty())
        cause = "no file name given";
    else if (file.Open(QFile::encodeName(fileName).toStdString(), cause)) {
        file.Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        if (file.Commit(cause))
            return true;
    }
    if (error)
        *error = Failure(fileName, cause);
    return false;
}

bool WriteReportFile(const QString &fileName, const QStringList &lines, QString *error)
{
    return WriteReport(fileName, error, [&](TReportSink &out) { out << lines; });
}

} // namespace kf
