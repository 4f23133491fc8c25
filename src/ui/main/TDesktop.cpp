#include "ui/main/TDesktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kf::ui {

bool OpenWithDesktop(const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool OpenTerminalIn(const QString &folder) {
    QStringList candidates;
    const QString own = qEnvironmentVariable("TERMINAL");
    if (!own.isEmpty())
        candidates << own;
    candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("gnome-terminal")
               << QStringLiteral("konsole") << QStringLiteral("xfce4-terminal") << QStringLiteral("xterm");
    for (const QString &name : candidates) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty() && QProcess::startDetached(program, {}, folder))
            return true;
    }
    return false;
}

QString InstalledDocument(const QString &name) {
    QStringList folders{QCoreApplication::applicationDirPath(),
                        QCoreApplication::applicationDirPath() + QStringLiteral("/doc")};
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation))
        folders << base;
    for (const QString &folder : folders) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return {};
}

} // namespace kf::ui
