/*
 * Builds the name-clash question from a TClash and turns the pressed button into a TClashAnswer.
 * Every button goes through Choose, which records the choice and ends the dialog accepted, or
 * rejected for Cancel. Answer then reads the dialog's result, so closing the window or pressing
 * Esc, which reject without Choose, also gives Cancel. Ask runs the dialog modally and returns
 * that answer.
 */
#include "ui/dialogs/TfrmClash.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/TextHelpers.h"
#include "platform/FileOpResult.h"

namespace kf::ui {

namespace {

// One side of the clash for the message: folders show no size, and the date uses only whole
// seconds, in the system locale's short format; a size of 1234567 shows with that locale's group
// separators, such as "1,234,567 bytes" in English.
QString Describe(bool folder, uint64_t size, const timespec &modified) {
    const QString when =
        QLocale::system().toString(QDateTime::fromSecsSinceEpoch(modified.tv_sec), QLocale::ShortFormat);
    if (folder)
        return QStringLiteral("a folder, modified %1").arg(when);
    return QStringLiteral("%1 bytes, modified %2")
        .arg(QLocale::system().toString(static_cast<qulonglong>(size)), when);
}

} // namespace

TfrmClash::TfrmClash(QWidget *parent, const TClash &clash) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Name already taken"));
    std::string folder, name;
    // The target is split so the message can name the item and its folder separately.
    SplitPath(clash.sTarget, folder, name);
    QString text = QStringLiteral("\"%1\" already exists in \"%2\".\n\nExisting: %3\nNew: %4")
                       .arg(DisplayName(name), DisplayName(folder),
                            Describe(clash.bTargetIsFolder, clash.iTargetSize, clash.tTargetModified),
                            Describe(clash.bSourceIsFolder, clash.iSourceSize, clash.tSourceModified));
    if (clash.bSameItem)
        text += QStringLiteral("\n\nIt is the item itself: it cannot replace itself.");
    lblText = new QLabel(text, this);
    // Plain text, so names holding markup characters are shown as they are.
    lblText->setTextFormat(Qt::PlainText);
    lblText->setWordWrap(true);
    btnReplace = new QPushButton(QStringLiteral("&Replace"), this);
    btnSkip = new QPushButton(QStringLiteral("&Skip"), this);
    btnKeepBoth = new QPushButton(QStringLiteral("&Keep both"), this);
    btnKeepBoth->setToolTip(
        QStringLiteral("The new item is named \"%1\"").arg(DisplayName(clash.sKeepBothName)));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // An item cannot replace itself, so Replace stays disabled when bSameItem is set.
    btnReplace->setEnabled(!clash.bSameItem);
    // With auto-default off, focusing Replace, Keep both or Cancel does not make it the Enter
    // button; Enter keeps pressing Skip.
    btnReplace->setAutoDefault(false);
    btnKeepBoth->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    btnSkip->setDefault(true);
    cbForAll = new QCheckBox(QStringLiteral("Do this for &all the following name clashes"), this);

    connect(btnReplace, &QPushButton::clicked, this, [this] { Choose(TClashChoice::Replace); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { Choose(TClashChoice::Skip); });
    connect(btnKeepBoth, &QPushButton::clicked, this, [this] { Choose(TClashChoice::KeepBoth); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Choose(TClashChoice::Cancel); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {btnReplace, btnSkip, btnKeepBoth, btnCancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblText);
    layout->addWidget(cbForAll);
    layout->addLayout(buttons);
}

void TfrmClash::Choose(TClashChoice choice) {
    mChoice = choice;
    if (choice == TClashChoice::Cancel)
        reject();
    else
        accept();
}

TClashAnswer TfrmClash::Answer() const {
    TClashAnswer answer;
    // A dialog that was not accepted reports Cancel whatever mChoice holds.
    answer.eChoice = result() == QDialog::Accepted ? mChoice : TClashChoice::Cancel;
    // The tick is reported even with Cancel; the caller decides whether it matters then.
    answer.bForAll = cbForAll->isChecked();
    return answer;
}

TClashAnswer TfrmClash::Ask(QWidget *parent, const TClash &clash) {
    TfrmClash dialog(parent, clash);
    dialog.exec();
    return dialog.Answer();
}

QPushButton *TfrmClash::Button(TClashChoice choice) const {
    switch (choice) {
    case TClashChoice::Replace:
        return btnReplace;
    case TClashChoice::Skip:
        return btnSkip;
    case TClashChoice::KeepBoth:
        return btnKeepBoth;
    case TClashChoice::Cancel:
        // Cancel and any value outside the switch both fall through to the Cancel button.
        break;
    }
    return btnCancel;
}

} // namespace kf::ui
