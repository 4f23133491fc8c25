#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include "common/TCustTypeInfo.h"
#include "common/TOptions.h"
#include "common/TStartUp.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"
#include "ui/UiLaunch.h"

using namespace kf;
using kf::test::WriteBytes;

namespace {

QString Q(const std::string &s) { return QString::fromStdString(s); }

// The texts of every message box shown while `run` runs; each box is answered with OK.
template <typename Run>
QStringList BoxesShownDuring(Run run) {
    QStringList shown;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, &answer, [&shown] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->accept();
        }
    });
    answer.start();
    run();
    return shown;
}

} // namespace

// A start that cannot read its custom types or its settings tells the user in a box and ends
// before any window; a good start shows nothing.
TEST(StartUpWindow, MissingFiltersOrUnreadableSettingsSayWhyAndStop) {
    struct Case {
        const char *what;
        bool filters;        // an installed filters.dat
        bool settingsFolder; // a folder where the settings file should be
        bool ok;
        const char *box;
    } cases[] = {
        {"good start", true, false, true, nullptr},
        {"no filters.dat", false, false, false,
         "Error: Kestrafold Pro is not installed properly, Filters file missing !"},
        {"unreadable settings", true, true, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CustTypeList().clear();
        Options().registry = TReginfo{};
        kf::test::TempTree t;
        if (c.filters)
            WriteBytes(t.Path("bin/filters.dat"), "Junk Files|*.BAK \r\n");
        if (c.settingsFolder)
            t.Dir("conf/settings.ini");
        TStartUp start(
            {Q(t.Path("conf/settings.ini")), Q(t.Path("conf/filters.dat")), Q(t.Path("bin/filters.dat"))});
        bool ok = false;
        const QStringList boxes = BoxesShownDuring([&] { ok = ui::StartOrSayWhy(start); });
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1);
            if (c.box)
                EXPECT_EQ(boxes.front(), QString::fromUtf8(c.box));
            else
                EXPECT_TRUE(boxes.front().contains(QStringLiteral("not installed properly")))
                    << boxes.front().toStdString();
        }
    }
    CustTypeList().clear();
    Options().registry = TReginfo{};
}
