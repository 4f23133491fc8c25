/*
 * Builds a fixed-size About box: an icon, the program's name in bold at one and a half times the
 * default size, a description, the version, and a line naming the running Qt version. Below a rule
 * are a button that opens the user's manual and an OK button that closes the box.
 */
#include "ui/dialogs/TfrmAbout.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ui/main/THelp.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    auto *picture = new QLabel(this);
    picture->setPixmap(DriveImage(5).pixmap(48, 48));
    auto *sLabel4 = new QLabel(QStringLiteral("Kestrafold Personal"), this);
    QFont big = sLabel4->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    sLabel4->setFont(big);
    auto *what = new QLabel(QStringLiteral("Hard Disk Space Usage Analyzer and Manager"), this);
    auto *version = new QLabel(QStringLiteral("Version 3.5"), this);
    auto *notice = new QLabel(
        QStringLiteral("Free software for Linux, built with Qt %1.").arg(QLatin1String(qVersion())), this);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    // The program has no web site of its own: the button opens the user's manual.
    auto *btnVisit = new QPushButton(QStringLiteral("User's &Manual"), this);
    btnVisit->setToolTip(QStringLiteral("Open the user's manual in the web browser"));
    connect(btnVisit, &QPushButton::clicked, this, [this] {
        // OpenHelp hands back its reason through the callback when the manual cannot be opened,
        // and that reason is shown in a message box over this dialog.
        OpenHelp(THelpTopic::Manual, [this](const QString &why) {
            QMessageBox::information(this, QStringLiteral("Message"), why);
        });
    });
    auto *btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->addWidget(sLabel4);
    text->addWidget(what);
    text->addWidget(version);
    auto *head = new QHBoxLayout;
    head->addWidget(picture, 0, Qt::AlignTop);
    head->addLayout(text, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnVisit);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(bevel);
    layout->addWidget(notice);
    layout->addStretch(1);
    layout->addLayout(bottom);
    // The size is fixed, so the user cannot resize the box and every label must fit in 390 by 237
    // pixels.
    setFixedSize(390, 237);
}

} // namespace kf::ui
