/*
 * Builds the Getting Started window: a heading, two lines of text, four buttons that each open a
 * help topic, a check box bound to the show-at-start option, and a button that accepts the dialog.
 * The check box writes the option as soon as it changes, so the caller has nothing to read back
 * from the dialog.
 */
#include "ui/dialogs/TfrmTip.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "common/TOptions.h"
#include "ui/main/THelp.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

TfrmTip::TfrmTip(QWidget *parent, bool fromMenu) : QDialog(parent) {
    setWindowTitle(QString());
    auto *picture = new QLabel(this);
    picture->setPixmap(DriveImage(5).pixmap(48, 48));
    auto *title = new QLabel(QStringLiteral("Getting Started"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);
    auto *Label1 = new QLabel(QStringLiteral("Thank you for using Kestrafold Personal."), this);
    auto *Label2 =
        new QLabel(QStringLiteral("Before you begin, you may like to go through the available help such as "
                                  "the quick tour, tutorials etc. "),
                   this);
    Label2->setWordWrap(true);
    chkShowTip = new QCheckBox(QStringLiteral("&Show when program starts"), this);
    const QString tips = Options().registry.sShowTips;
    // An unset option or "1" means on, so the window shows at first start; any other text, such as
    // "0", means off.
    chkShowTip->setChecked(tips.isEmpty() || tips == QLatin1String("1"));
    // The option is written at each toggle, so the choice is kept however the window is closed.
    connect(chkShowTip, &QCheckBox::toggled, this,
            [](bool on) { Options().registry.sShowTips = on ? QStringLiteral("1") : QStringLiteral("0"); });

    auto *btnClose = new QPushButton(fromMenu ? QStringLiteral("Close") : QStringLiteral("Continue"), this);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Each help button opens its part of the user's manual.
    auto *btnTutorial = new QPushButton(QStringLiteral("&Quick Tour"), this);
    auto *btnManual = new QPushButton(QStringLiteral("User's &Manual"), this);
    auto *btnTutorials = new QPushButton(QStringLiteral("&Tutorials"), this);
    auto *sButton1 = new QPushButton(QStringLiteral("T&roubleshooting"), this);
    // Pairs each help button with its topic so that one loop wires all four.
    const std::pair<QPushButton *, THelpTopic> topics[] = {{btnTutorial, THelpTopic::Tour},
                                                           {btnManual, THelpTopic::Manual},
                                                           {btnTutorials, THelpTopic::Tutorials},
                                                           {sButton1, THelpTopic::Troubleshooting}};
    // topic = topic copies the topic into each lambda, so every button keeps its own topic after
    // the loop ends.
    for (const auto &[button, topic] : topics)
        connect(button, &QPushButton::clicked, this, [this, topic = topic] {
            // Any text OpenHelp passes to the callback is shown in an information box over this
            // window.
            OpenHelp(topic, [this](const QString &why) {
                QMessageBox::information(this, QStringLiteral("Message"), why);
            });
        });

    auto *head = new QHBoxLayout;
    head->addWidget(picture);
    head->addWidget(title, 1);
    auto *help = new QHBoxLayout;
    for (QPushButton *b : {btnTutorial, btnManual, btnTutorials, sButton1})
        help->addWidget(b);
    help->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkShowTip);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addLayout(help);
    layout->addStretch(1);
    layout->addLayout(bottom);
    resize(600, 200);
}

} // namespace kf::ui
