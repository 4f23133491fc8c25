/*
 * Finds the program's folder by following the /proc/self/exe link; empty when that link cannot be
 * read.
 */
#include "platform/ExecutableFolder.h"

#include <QFileInfo>

namespace kf {

QString ExecutableFolder()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (exe.isEmpty())
        return {};
    return QFileInfo(exe).absolutePath() + QLatin1Char('/');
}

} // namespace kf
