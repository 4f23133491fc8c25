#include "ui/main/THelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/DesktopActions.h"
#include "platform/Launcher.h"
#include "platform/MimeApps.h"
#include "platform/PercentEncoding.h"
#include "ui/main/TDesktop.h"

namespace kf::ui {

namespace {
const THelp *gOverride = nullptr;
} // namespace

THelp::THelp(TLauncher &launcher, const TMimeApps &apps, QString docFolder)
    : mLauncher(launcher), mApps(apps), mDocFolder(std::move(docFolder)) {}

// Only the release history has its own page; every other topic is a section of manual.html.
QString THelp::PageName(THelpTopic topic) {
    return topic == THelpTopic::ReleaseHistory ? QStringLiteral("changes.html")
                                               : QStringLiteral("manual.html");
}

// Manual and ReleaseHistory have no section, so Open shows them from the top of the page.
QString THelp::Section(THelpTopic topic) {
    switch (topic) {
    case THelpTopic::Tour:
        return QStringLiteral("tour");
    case THelpTopic::Tutorials:
        return QStringLiteral("tutorials");
    case THelpTopic::Troubleshooting:
        return QStringLiteral("troubleshooting");
    case THelpTopic::Manual:
    case THelpTopic::ReleaseHistory:
        break;
    }
    return {};
}

QString THelp::PagePath(THelpTopic topic) const {
    if (mDocFolder.isEmpty())
        return InstalledDocument(PageName(topic));
    // With a folder given, only an existing regular file counts; a directory or a missing name
    // gives an empty path, which Open reports as missing.
    const QFileInfo page(QDir(mDocFolder).filePath(PageName(topic)));
    return page.isFile() ? page.absoluteFilePath() : QString();
}

bool THelp::Open(THelpTopic topic, QString &error) const {
    const QString page = PagePath(topic);
    if (page.isEmpty()) {
        error = QStringLiteral("The page \"%1\" is missing: it belongs beside the program, but this copy was "
                               "installed without it.")
                    .arg(PageName(topic));
        return false;
    }
    // encodeName gives the file system's local 8-bit form, which the std::string arguments of the
    // launcher need.
    const std::string path = QFile::encodeName(page).toStdString();
    const QString section = Section(topic);
    std::string why;
    if (const TDesktopEntry *browser = mApps.DefaultFor("text/html")) {
        // A terminal browser, or a topic without a section, goes through OpenWith with the bare
        // path, so no fragment is ever added on that route.
        if (browser->bTerminal || section.isEmpty()) {
            TDesktopActions desktop(mLauncher, mApps);
            if (desktop.OpenWith(path, *browser, why))
                return true;
        } else {
            // The browser takes the address of the section where its command line takes an
            // address; a browser that takes only file names opens the page at its top.
            TLaunch launch;
            if (ExpandExec(*browser, path, launch.Argv, why)) {
                const std::string uri = FileUri(path);
                for (std::string &arg : launch.Argv)
                    if (arg == uri)
                        arg += "#" + section.toStdString();
                launch.sWorkDir = browser->sWorkDir;
                if (mLauncher.Start(launch, why))
                    return true;
            }
        }
    } else if (!FindProgram("xdg-open").empty()) {
        if (mLauncher.Start(TLaunch{{"xdg-open", path}, {}}, why))
            return true;
    } else {
        why = "no web browser is set up to open pages (text/html), and xdg-open is missing";
    }
    // Every route that did not return true arrives here with `why` set by the step that failed.
    error = QStringLiteral("The page \"%1\" could not be opened: %2").arg(page, QString::fromStdString(why));
    return false;
}

const THelp &THelp::Current() {
    if (gOverride)
        return *gOverride;
    // These statics are built on the first call made without an override and are kept for the rest
    // of the run; the override pointer is not owned.
    static TProcessLauncher launcher;
    static const TMimeApps apps;
    static const THelp help(launcher, apps);
    return help;
}

void THelp::SetCurrent(const THelp *help) {
    gOverride = help;
}

void OpenHelp(THelpTopic topic, const std::function<void(const QString &)> &say) {
    QString error;
    // An empty `say` makes a failure silent.
    if (!THelp::Current().Open(topic, error) && say)
        say(error);
}

} // namespace kf::ui
