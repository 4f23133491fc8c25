#include "ui/dialogs/TfrmProg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace kf::ui {

TfrmProg::TfrmProg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("File / Folder Search"));
    setModal(false);
    Label1 = new QLabel(QStringLiteral("Please wait while searching for files on your disk drive...."), this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    lblSearch = new QLabel(this);
    lblSearch->setTextFormat(Qt::PlainText);
    lblSearch->setMinimumWidth(560);
    lblSearch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblCounts = new QLabel(this);
    btnStop = new QPushButton(QStringLiteral("&Stop Search"), this);
    connect(btnStop, &QPushButton::clicked, this, &TfrmProg::StopRequested);

    auto *text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(lblSearch);
    text->addWidget(lblCounts);
    auto *row = new QHBoxLayout(this);
    row->addLayout(text, 1);
    row->addWidget(btnStop, 0, Qt::AlignVCenter);
    resize(754, sizeHint().height());
}

void TfrmProg::SetText(const QString &text) {
    Label1->setText(text);
}

void TfrmProg::SetProgress(const QString &path, quint64 files, quint64 folders) {
    const QFontMetrics fm(lblSearch->font());
    lblSearch->setText(fm.elidedText(path, Qt::ElideMiddle, std::max(100, lblSearch->width())));
    lblSearch->setToolTip(path);
    const QLocale loc;
    lblCounts->setText(QStringLiteral("Files: %1    Folders: %2")
                           .arg(loc.toString(static_cast<qulonglong>(files)),
                                loc.toString(static_cast<qulonglong>(folders))));
}

void TfrmProg::reject() {
    // Esc neither hides the window nor stops the search: only the Stop button and F5 stop it.
}

} // namespace kf::ui
