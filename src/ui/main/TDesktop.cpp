/*
 * Gives the windows one place to reach the desktop: a replaceable TDesktopActions, the clipboard,
 * opening with default programs, a terminal and the program's installed documents. DesktopActions
 * returns the override set through SetDesktopActions while there is one. Otherwise it returns a
 * TRealDesktop, built on first use, whose launcher, applications and (with D-Bus) file manager
 * feed its actions. The other functions stand alone and call Qt directly.
 */
#include "ui/main/TDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/DesktopActions.h"
#include "reports/ClipboardText.h"
#ifdef KF_HAVE_DBUS
#include "platform/dbus/TDBusFileManager.h"
#endif

namespace kf::ui {

namespace {
// Not owned. While it is non-null, DesktopActions returns it instead of the real desktop; setting
// nullptr brings back the real one.
TDesktopActions *gDesktopOverride = nullptr;

// Member order is construction order: actions comes last because it is built from launcher, apps
// and bus.
struct TRealDesktop {
    TProcessLauncher launcher;
    TMimeApps apps;
#ifdef KF_HAVE_DBUS
    TDBusFileManager bus;
    TDesktopActions actions{launcher, apps, &bus};
#else
    // Built without D-Bus, no file manager is passed.
    TDesktopActions actions{launcher, apps, nullptr};
#endif
};
} // namespace

TDesktopActions &DesktopActions() {
    if (gDesktopOverride)
        return *gDesktopOverride;
    // A function-local static, built by the first call that finds no override and kept for the
    // program's life. An override set later hides it but does not destroy it.
    static TRealDesktop real;
    return real.actions;
}

void SetDesktopActions(TDesktopActions *actions) {
    gDesktopOverride = actions;
}

void PutPathsOnClipboard(const QString &text, const QByteArray &uriList) {
    auto *data = new QMimeData;
    data->setText(text);
    // With an empty list, only the plain text is offered.
    if (!uriList.isEmpty()) {
        data->setData(QStringLiteral("text/uri-list"), uriList);
        data->setData(QStringLiteral("x-special/gnome-copied-files"), GnomeCopiedFiles(uriList));
    }
    QApplication::clipboard()->setMimeData(data); // the clipboard owns it now
}

bool OpenWithDesktop(const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool OpenTerminalIn(const QString &folder) {
    QStringList candidates;
    // $TERMINAL is tried first when set, then the fixed names in the order listed.
    const QString own = qEnvironmentVariable("TERMINAL");
    if (!own.isEmpty())
        candidates << own;
    candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("gnome-terminal")
               << QStringLiteral("konsole") << QStringLiteral("xfce4-terminal") << QStringLiteral("xterm");
    for (const QString &name : candidates) {
        const QString program = QStandardPaths::findExecutable(name);
        // A name not found on PATH is skipped, and a program that fails to start lets the loop try
        // the next. The folder becomes the working directory, and no arguments are passed.
        if (!program.isEmpty() && QProcess::startDetached(program, {}, folder))
            return true;
    }
    return false;
}

QString InstalledDocument(const QString &name) {
    // Search order is the executable's folder, its doc subfolder, then each application data
    // location. The first regular file called `name` wins.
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
