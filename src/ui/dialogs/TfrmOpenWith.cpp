/*
 * Lets the user pick one of the applications the desktop lists for a file, or type a command of
 * their own, and then starts it on that file. The constructor asks TDesktopActions for the choices
 * once and fills the list in the same order, so list row i is always mApps[i]. Picking an
 * application and typing a command cancel each other out, and UpdateOk enables Open whenever
 * either one is set. OpenFileWith runs the dialog modally and then calls Start, which tries the
 * typed command before the selected row.
 */
#include "ui/dialogs/TfrmOpenWith.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/TextHelpers.h"
#include "platform/DesktopActions.h"

namespace kf::ui {

TfrmOpenWith::TfrmOpenWith(QWidget *parent, const TDesktopActions &desktop, const std::string &path)
    : QDialog(parent), mDesktop(desktop), mPath(path), mApps(desktop.OpenWithChoices(path)) {
    setWindowTitle(QStringLiteral("Open With"));
    // Only the last part of the path is named in the prompt: "/home/a/notes.txt" shows as
    // "notes.txt", and a path with no "/" is shown whole.
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto *prompt =
        new QLabel(QStringLiteral("Choose the program to open \"%1\" with:").arg(DisplayName(name)), this);
    prompt->setWordWrap(true);

    lbApps = new QListWidget(this);
    lbApps->setIconSize(QSize(24, 24));
    for (const TDesktopEntry *app : mApps) {
        auto *item = new QListWidgetItem(QString::fromStdString(app->sName), lbApps);
        item->setIcon(QIcon::fromTheme(QString::fromStdString(app->sIcon)));
        item->setToolTip(QString::fromStdString(app->sExec));
    }
    // The placeholder row has no flags, so it cannot be selected. It sits at row 0 while mApps is
    // empty, so the bounds checks in UpdateOk and Start never treat it as an application.
    if (mApps.empty()) {
        auto *none = new QListWidgetItem(
            QStringLiteral("(no application is registered for this type of file)"), lbApps);
        none->setFlags(Qt::NoItemFlags);
    } else {
        // The first choice is selected at the start, so Open works at once.
        lbApps->setCurrentRow(0);
    }

    edCommand = new QLineEdit(this);
    edCommand->setPlaceholderText(QStringLiteral("a program and its options, e.g. gedit --new-window"));
    edCommand->setToolTip(QStringLiteral("The file is added as the last argument unless the command names it "
                                         "with %f"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    btnOK->setText(QStringLiteral("&Open"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbApps, &QListWidget::itemDoubleClicked, this, [this] {
        if (btnOK->isEnabled())
            accept();
    });
    // Picking a real application clears the command line; otherwise Start would still run the
    // typed command, because it tries that first.
    connect(lbApps, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && lbApps->item(row)->flags() != Qt::NoItemFlags)
            edCommand->clear();
        UpdateOk();
    });
    // textEdited fires only on user typing, so the clear() above does not come back here. Any text
    // that is not blank deselects the list (row -1).
    connect(edCommand, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.trimmed().isEmpty())
            lbApps->setCurrentRow(-1);
        UpdateOk();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(lbApps, 1);
    layout->addWidget(new QLabel(QStringLiteral("Other command:"), this));
    layout->addWidget(edCommand);
    layout->addWidget(buttons);
    resize(420, 380);
    UpdateOk();
}

void TfrmOpenWith::UpdateOk() {
    const int row = lbApps->currentRow();
    // The check against mApps.size() leaves out the placeholder row.
    const bool app = row >= 0 && static_cast<size_t>(row) < mApps.size();
    btnOK->setEnabled(app || !edCommand->text().trimmed().isEmpty());
}

bool TfrmOpenWith::Start(std::string &error) const {
    const QString command = edCommand->text().trimmed();
    // A command that is not blank wins over any selected row.
    if (!command.isEmpty())
        return mDesktop.OpenWithCommand(mPath, command.toStdString(), error);
    const int row = lbApps->currentRow();
    if (row >= 0 && static_cast<size_t>(row) < mApps.size())
        return mDesktop.OpenWith(mPath, *mApps[static_cast<size_t>(row)], error);
    error = "no program was chosen";
    return false;
}

bool TfrmOpenWith::OpenFileWith(QWidget *parent, const TDesktopActions &desktop, const std::string &path,
                                QString &error) {
    TfrmOpenWith chooser(parent, desktop, path);
    // Cancelling counts as success with nothing started, so the caller shows no message.
    if (chooser.exec() != QDialog::Accepted)
        return true;
    std::string why;
    if (chooser.Start(why))
        return true;
    error = QString::fromStdString(why);
    return false;
}

} // namespace kf::ui
