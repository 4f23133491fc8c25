// Help that exists: the manual and the release history beside the program, and every help
// command, button and menu item opening them in the browser (through a launcher the test
// watches).

#include <QAbstractButton>
#include <QFileInfo>
#include <QPushButton>

#include "UiFixture.h"
#include "platform/Launcher.h"
#include "platform/MimeApps.h"
#include "platform/PercentEncoding.h"
#include "support/FileBytes.h"
#include "ui/dialogs/TfrmAbout.h"
#include "ui/dialogs/TfrmTip.h"
#include "ui/main/THelp.h"
#include "ui/viewer/TfrmView.h"

namespace kf::test {

namespace {

// Records the argv of every start instead of running anything and always reports success, leaving
// the error text untouched.
class TRecordingLauncher final : public TLauncher {
public:
    bool Start(const TLaunch &launch, std::string &) override {
        launches.push_back(launch.Argv);
        return true;
    }
    std::vector<std::vector<std::string>> launches;
};

// The folder the installed programs are in.
std::string ProgramFolder() {
    // Keeps everything up to and including the last "/". With no "/", rfind gives npos, npos + 1
    // wraps to 0 and the result is empty.
    const std::string exe = KF_CLI_BINARY;
    return exe.substr(0, exe.rfind('/') + 1);
}

// XDG folders with one browser set to open web pages; `exec` is its command line.
TXdgDirs BrowserDesktop(const TempTree &tree, const std::string &exec) {
    // The entry claims text/html, and mimeapps.list makes it the default for that type, so it
    // becomes the browser.
    WriteBytes(tree.Path("data/applications/browser.desktop"),
               "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + exec + "\nMimeType=text/html;\n");
    WriteBytes(tree.Path("config/mimeapps.list"), "[Default Applications]\ntext/html=browser.desktop\n");
    // The first list holds the config folders and the second the data folders; the third is left
    // empty.
    return TXdgDirs{{tree.Path("config")}, {tree.Path("data")}, {}};
}

// Matches the exact text, including the & mnemonic marker, and returns the first such button or
// nullptr.
QPushButton *ButtonNamed(QWidget &window, const QString &text) {
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(HelpPages, TheManualAndTheReleaseHistoryAreBesideTheProgramWithEverySectionHelpOpens) {
    const std::string folder = ProgramFolder();
    bool read = false;
    const std::string manual = ReadBytes(folder + "manual.html", &read);
    ASSERT_TRUE(read) << "no manual.html in " << folder;
    const std::string changes = ReadBytes(folder + "changes.html", &read);
    ASSERT_TRUE(read) << "no changes.html in " << folder;
    // Each section help opens must exist as an id attribute, or the "#section" address would open
    // the page at its top.
    for (ui::THelpTopic topic :
         {ui::THelpTopic::Tour, ui::THelpTopic::Tutorials, ui::THelpTopic::Troubleshooting}) {
        const std::string id = "id=\"" + ui::THelp::Section(topic).toStdString() + "\"";
        EXPECT_NE(manual.find(id), std::string::npos) << id;
    }
    // rfind from position 0 only matches at the start, so this checks that the page begins with
    // the doctype.
    EXPECT_EQ(manual.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(manual.find("<title>Kestrafold user's manual</title>"), std::string::npos);
    EXPECT_NE(changes.find("<title>Kestrafold release history</title>"), std::string::npos);
    // The program finds them where it looks for its documents.
    TRecordingLauncher launcher;
    // Empty XDG folders are enough, since only PagePath is queried and nothing is launched.
    const TMimeApps apps(TXdgDirs{});
    const ui::THelp help(launcher, apps, QString::fromStdString(folder));
    EXPECT_FALSE(help.PagePath(ui::THelpTopic::Manual).isEmpty());
}

TEST(HelpPages, TheBrowserGetsThePageAndTheSectionOrThePageAloneOrSaysWhy) {
    TempTree tree;
    WriteBytes(tree.Path("docs/manual.html"), "<html></html>");
    WriteBytes(tree.Path("docs/changes.html"), "<html></html>");
    const std::string manual = FileUri(tree.Path("docs/manual.html"));
    const QString docs = QString::fromStdString(tree.Path("docs"));
    struct Case {
        const char *exec;
        ui::THelpTopic topic;
        std::vector<std::string> argv;
    };
    // %u and %U get the file URI with its section; %f gets the plain file path and loses the
    // section. An Exec line with no field code gets the path appended. Other arguments such as
    // --new-window pass through unchanged.
    const Case cases[] = {
        {"browser --new-window %u", ui::THelpTopic::Manual, {"browser", "--new-window", manual}},
        {"browser %u", ui::THelpTopic::Tour, {"browser", manual + "#tour"}},
        {"browser %U", ui::THelpTopic::Troubleshooting, {"browser", manual + "#troubleshooting"}},
        {"browser %f", ui::THelpTopic::Tutorials, {"browser", tree.Path("docs/manual.html")}},
        {"browser", ui::THelpTopic::ReleaseHistory, {"browser", tree.Path("docs/changes.html")}},
    };
    for (const Case &c : cases) {
        // A fresh folder for each case, so each THelp sees only that case's desktop entry.
        TempTree desk;
        const TMimeApps apps(BrowserDesktop(desk, c.exec));
        TRecordingLauncher launcher;
        const ui::THelp help(launcher, apps, docs);
        QString error;
        EXPECT_TRUE(help.Open(c.topic, error)) << c.exec << ": " << error.toStdString();
        ASSERT_EQ(launcher.launches.size(), 1u) << c.exec;
        EXPECT_EQ(launcher.launches[0], c.argv) << c.exec;
    }

    // No browser set up: xdg-open gets the page when there is one.
    {
        TRecordingLauncher launcher;
        // The folders point at a path that does not exist, so no handler for web pages is found.
        const TMimeApps none(TXdgDirs{{tree.Path("none")}, {tree.Path("none")}, {}});
        const ui::THelp help(launcher, none, docs);
        QString error;
        const bool opened = help.Open(ui::THelpTopic::Manual, error);
        // The result depends on whether xdg-open is on the test machine, and both outcomes are
        // checked. xdg-open gets the plain path, not a URI.
        if (!FindProgram("xdg-open").empty()) {
            EXPECT_TRUE(opened) << error.toStdString();
            EXPECT_EQ(launcher.launches,
                      (std::vector<std::vector<std::string>>{{"xdg-open", tree.Path("docs/manual.html")}}));
        } else {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(error.contains("xdg-open is missing")) << error.toStdString();
        }
    }
    // A copy installed without its pages says which is missing and starts nothing.
    {
        TempTree desk;
        const TMimeApps apps(BrowserDesktop(desk, "browser %u"));
        TRecordingLauncher launcher;
        // The "empty" folder is never created, so neither page can be found.
        const ui::THelp help(launcher, apps, QString::fromStdString(tree.Path("empty")));
        QString error;
        EXPECT_FALSE(help.Open(ui::THelpTopic::ReleaseHistory, error));
        EXPECT_TRUE(error.startsWith("The page \"changes.html\" is missing")) << error.toStdString();
        EXPECT_TRUE(launcher.launches.empty());
    }
}

class HelpCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The help is made current so that window actions and dialogs reach it. It is declared
        // after launcher and apps, so it is destroyed before the objects it refers to.
        apps = std::make_unique<TMimeApps>(BrowserDesktop(desk, "browser %u"));
        help = std::make_unique<ui::THelp>(launcher, *apps, QString::fromStdString(ProgramFolder()));
        ui::THelp::SetCurrent(help.get());
        manual = FileUri(ProgramFolder() + "manual.html");
    }
    void TearDown() override {
        // Cleared before the base teardown, so nothing is left pointing at the help once it is
        // destroyed.
        ui::THelp::SetCurrent(nullptr);
        MainWindowTest::TearDown();
    }
    // What the last start opened: the address the browser got.
    std::string Opened() const {
        // With "browser %u" the address is the last argument of the last start, and empty means
        // nothing was started.
        return launcher.launches.empty() ? std::string() : launcher.launches.back().back();
    }

    TempTree desk;
    TRecordingLauncher launcher;
    std::unique_ptr<TMimeApps> apps;
    std::unique_ptr<ui::THelp> help;
    std::string manual;
};

TEST_F(HelpCommandsTest, EveryHelpItemOpensItsPageAndNoneSaysNotInstalled) {
    auto &a = window->Actions();
    EXPECT_EQ(a.actUserGuide->shortcut(), QKeySequence(Qt::Key_F1));
    struct Case {
        QAction *action;
        std::string opens;
    };
    const Case cases[] = {
        {a.actUserGuide, manual},
        {a.actVideoDemo, manual + "#tour"},
        {a.actTutorials, manual + "#tutorials"},
        {a.actContSupp, manual + "#troubleshooting"},
        {a.actWhatNew, FileUri(ProgramFolder() + "changes.html")},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.action->isEnabled()) << c.action->text().toStdString();
        c.action->trigger();
        EXPECT_EQ(Opened(), c.opens) << c.action->text().toStdString();
    }
    // Exactly one start per action, and no message reported by any of them.
    EXPECT_EQ(launcher.launches.size(), std::size(cases));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(HelpCommandsTest, GettingStartedAndAboutButtonsOpenTheManual) {
    ui::TfrmTip tip(window.get(), true);
    const std::pair<const char *, std::string> buttons[] = {
        {"&Quick Tour", manual + "#tour"},
        {"User's &Manual", manual},
        {"&Tutorials", manual + "#tutorials"},
        {"T&roubleshooting", manual + "#troubleshooting"}};
    // Each button must be found by its exact text before it is clicked.
    for (const auto &[text, opens] : buttons) {
        QPushButton *b = ButtonNamed(tip, QString::fromUtf8(text));
        ASSERT_NE(b, nullptr) << text;
        b->click();
        EXPECT_EQ(Opened(), opens) << text;
    }
    ui::TfrmAbout about(window.get());
    QPushButton *visit = ButtonNamed(about, QStringLiteral("User's &Manual"));
    ASSERT_NE(visit, nullptr);
    visit->click();
    EXPECT_EQ(Opened(), manual);
    // The file viewer's "User's manual" opens the same page.
    const size_t before = launcher.launches.size();
    // Viewer messages are sent to messages, so any error it reports fails the final check.
    window->Viewer().messageSink = [this](const QString &text) { messages << text; };
    window->Viewer().Actions().actGuide->trigger();
    ASSERT_EQ(launcher.launches.size(), before + 1);
    EXPECT_EQ(Opened(), manual);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace kf::test
