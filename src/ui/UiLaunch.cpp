#include "ui/UiLaunch.h"

#include <iostream>

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

#include "app/ProgramArgs.h"
#include "common/TOptions.h"
#include "common/TStartUp.h"
#include "common/TerminalText.h"
#include "platform/DisplayAvailable.h"
#include "ui/dialogs/TfrmTip.h"
#include "ui/main/TMainShots.h"
#include "ui/main/TfrmMain.h"

namespace kf::ui {

void SetProgramNames()
{
    // The name of the program's data folders; the window system shows the display name after
    // every window's own title unless the title is that name already.
    QApplication::setApplicationName(QStringLiteral("Kestrafold Pro"));
    QApplication::setApplicationDisplayName(kProductName);
}

bool StartOrSayWhy(TStartUp &start)
{
    const TStartUpResult started = start.Run();
    if (!started.bOk) {
        QMessageBox box(QMessageBox::NoIcon, started.sCaption, started.sMessage, QMessageBox::Ok);
        box.setInformativeText(started.sDetail);
        box.exec();
        return false;
    }
    if (!started.sWarning.isEmpty())
        QMessageBox::warning(nullptr, QStringLiteral("Message"), started.sWarning);
    return true;
}

int RunWindow(int argc, char **argv, const TProgramArgs &given)
{
    TProgramArgs args = given;
    TStartUpPlaces places;
    TTerminalStream err(std::cerr);
    if (!TakeSettingsOption(args, places, err))
        return kExitUsage;
    const bool shots = !args.empty() && args[0] == "--screenshots";
    if (shots && !DisplayAvailable())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetProgramNames();

    // The custom types and the settings, before any window.
    TStartUp start(places);
    if (!StartOrSayWhy(start))
        return kExitFailed;

    TfrmMain frmMain;
    // Closing the window keeps the custom types, destroying it the settings; a failure says so.
    QObject::connect(&frmMain, &TfrmMain::Closed, &frmMain, [&start, &frmMain, shots] {
        QString error;
        if (!shots && !start.SaveCustTypes(error))
            QMessageBox::warning(&frmMain, QStringLiteral("Error"), error);
    });
    const auto saveSettings = qScopeGuard([&start, shots] {
        QString error;
        if (!shots && !start.SaveSettings(error)) {
            std::cerr << "kestrafold: " << TerminalText(error.toStdString()) << "\n";
            QMessageBox::warning(nullptr, QStringLiteral("Error"), error);
        }
    });
    if (!shots)
        frmMain.settingsWriter = [&start](QString &error) {
            return start.SaveSettings(error) && start.SaveCustTypes(error);
        };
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
        // A folder named on the command line is what the user wants analysed: no need to ask.
        if (args.empty())
            frmMain.AnalyzeDrive();
    }
    if (!args.empty()) {
        const QString path = QString::fromLocal8Bit(args[0].c_str());
        if (!frmMain.IsBusy()) {
            frmMain.CmdAnalyze(path);
        } else {
            // The analysis chosen in the folder browser runs first; the argument follows it.
            auto *pending = new QMetaObject::Connection;
            *pending =
                QObject::connect(&frmMain, &TfrmMain::AnalysisFinished, &frmMain, [&frmMain, path, pending] {
                    QObject::disconnect(*pending);
                    delete pending;
                    frmMain.CmdAnalyze(path);
                });
        }
    }
    return app.exec();
}

} // namespace kf::ui
