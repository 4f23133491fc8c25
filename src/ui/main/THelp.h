#pragma once
// The program's own documents, the user's manual and the release history, opened in the
// desktop's web browser: pages installed beside the program (manual.html, changes.html, made
// from docs/*.md at build time), a topic being a section of the manual.
//
// The browser is the application the desktop associates with "text/html"; it gets the page
// as a file:// address with the section after "#". Without one, xdg-open gets the page. Every
// start goes through a TLauncher, so that tests see the arguments.

#include <functional>

#include <QString>

namespace kf {
class TLauncher;
class TMimeApps;
} // namespace kf

namespace kf::ui {

enum class THelpTopic {
    Manual,          // its front page
    Tour,            // "A quick tour"
    Tutorials,       // "Step-by-step tutorials"
    Troubleshooting, // "Troubleshooting", with how to report a problem
    ReleaseHistory,  // the change log
};

class THelp {
public:
    // `docFolder`: where the pages are; empty: beside the program (or in the data folders).
    THelp(TLauncher &launcher, const TMimeApps &apps, QString docFolder = {});

    // Opens the topic in the browser. False, with the reason, when the page is missing or no
    // program could be started.
    [[nodiscard]] bool Open(THelpTopic topic, QString &error) const;

    // The page and the section (its heading's id) of a topic.
    [[nodiscard]] static QString PageName(THelpTopic topic);
    [[nodiscard]] static QString Section(THelpTopic topic);
    // The page's full path; empty when it is missing.
    [[nodiscard]] QString PagePath(THelpTopic topic) const;

    // The help the windows use: the real launcher and the desktop's associations, unless a
    // test put another in place (SetCurrent; null restores the real one).
    [[nodiscard]] static const THelp &Current();
    static void SetCurrent(const THelp *help);

private:
    TLauncher &mLauncher;
    const TMimeApps &mApps;
    QString mDocFolder;
};

// Opens the topic through THelp::Current(); when that fails, `say` gets the message.
void OpenHelp(THelpTopic topic, const std::function<void(const QString &)> &say);

} // namespace kf::ui
