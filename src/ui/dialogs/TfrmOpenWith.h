#pragma once
// "Open With": the applications registered for a file's type (the default first) and a line
// for any other command, for the file viewer and the main window alike.
//
//     QString error;
//     if (!TfrmOpenWith::OpenFileWith(this, DesktopActions(), path, error))
//         Message(error); // cancelled: true, with nothing started
//
// The path is bytes and reaches the chosen program unchanged.

#include <string>
#include <vector>

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kf {
class TDesktopActions;
struct TDesktopEntry;
} // namespace kf

namespace kf::ui {

class TfrmOpenWith : public QDialog {
    Q_OBJECT
public:
    TfrmOpenWith(QWidget *parent, const TDesktopActions &desktop, const std::string &path);

    // Starts the chosen application, or the typed command, on the file. False, with `error`,
    // when it could not be started or nothing was chosen.
    [[nodiscard]] bool Start(std::string &error) const;

    // Shows the chooser modally and starts what the user chose. True when it started or the user
    // cancelled; false with `error` when it could not be started.
    [[nodiscard]] static bool OpenFileWith(QWidget *parent, const TDesktopActions &desktop,
                                           const std::string &path, QString &error);

    [[nodiscard]] QListWidget *List() const { return lbApps; }
    [[nodiscard]] QLineEdit *Command() const { return edCommand; }

private:
    void UpdateOk();

    const TDesktopActions &mDesktop;
    std::string mPath;
    std::vector<const TDesktopEntry *> mApps;
    QListWidget *lbApps;
    QLineEdit *edCommand;
    QPushButton *btnOK;
};

} // namespace kf::ui
