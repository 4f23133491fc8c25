#include "ui/UiLaunch.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include "common/TOptions.h"
#include "ui/dialogs/TfrmTip.h"
#include "ui/main/TfrmMain.h"
#include "ui/main/TMainShots.h"

namespace kf::ui {

namespace {
bool EnvSet(const char *name) { return !qEnvironmentVariableIsEmpty(name); }

bool IsCommandWord(const std::string &word)
{
    if (word == "help" || word.empty() || word[0] == '-')
        return true;
    for (const auto &c : cli::Commands())
        if (word == c.name)
            return true;
    return false;
}
} // namespace

bool DisplayAvailable() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM"); }

bool WantsWindow(const cli::Args &args)
{
    if (args.size() == 3 && args[0] == "--screenshots")
        return true;
    if (args.size() > 1 || (args.size() == 1 && IsCommandWord(args[0])))
        return false;
    return DisplayAvailable();
}

int RunWindow(int argc, char **argv, const cli::Args &args)
{
    const bool shots = !args.empty() && args[0] == "--screenshots";
    if (shots && !DisplayAvailable())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrafold Pro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kestrafold Pro"));

    TfrmMain frmMain;
    frmMain.InitSettings();
    frmMain.show();

    if (shots) {
        // Screenshot mode: analyse, then write one picture per page and end.
        const QString dir = QString::fromLocal8Bit(args[1].c_str());
        QObject::connect(&frmMain, &TfrmMain::AnalysisFinished, &frmMain, [&frmMain, dir] {
            QTimer::singleShot(200, &frmMain, [&frmMain, dir] {
                const int failures = TakeMainShots(frmMain, dir);
                QApplication::exit(failures == 0 ? 0 : 1);
            });
        });
        frmMain.CmdAnalyze(QString::fromLocal8Bit(args[2].c_str()));
        return app.exec();
    }

    const QString tips = Options().registry.sShowTips;
    if (tips.isEmpty() || tips == QLatin1String("1")) {
        TfrmTip tip(&frmMain, false);
        tip.exec();
        frmMain.AnalyzeDrive();
    }
    if (!args.empty()) {
        const QString path = QString::fromLocal8Bit(args[0].c_str());
        if (!frmMain.IsBusy()) {
            frmMain.CmdAnalyze(path);
        } else {
            // The analysis chosen in the folder browser runs first; the argument follows it.
            auto *pending = new QMetaObject::Connection;
            *pending = QObject::connect(&frmMain, &TfrmMain::AnalysisFinished, &frmMain, [&frmMain, path, pending] {
                QObject::disconnect(*pending);
                delete pending;
                frmMain.CmdAnalyze(path);
            });
        }
    }
    return app.exec();
}

} // namespace kf::ui
