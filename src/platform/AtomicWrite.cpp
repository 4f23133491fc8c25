/*
 * Makes the target's folder, then runs a TReplaceFile through Open, Write and Commit in that
 * order; a failed Open or Commit leaves its std::string cause, which becomes the Qt error text.
 */
#include "platform/AtomicWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/TReplaceFile.h"

namespace kf {

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString &error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder \"%1\"").arg(folder);
        return false;
    }
    TReplaceFile file;
    std::string cause;
    if (file.Open(QFile::encodeName(path).toStdString(), cause)) {
        file.Write(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        if (file.Commit(cause))
            return true;
    }
    // Both a failed Open and a failed Commit end here.
    error = QStringLiteral("cannot write \"%1\": %2").arg(path, QString::fromLocal8Bit(cause));
    return false;
}

} // namespace kf
