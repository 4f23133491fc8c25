/*
 * Shows the progress of a long job in a non-modal, always-on-top window with a heading, the
 * current item, a counts line, an optional bar and a Stop button. The caller pushes TWorkProgress
 * snapshots into SetProgress, which rebuilds the counts line and the bar each time. The byte rate
 * counts from the moment the window was constructed. The Stop button only emits StopRequested, and
 * reject does nothing, so the window goes away only when the caller's code closes it.
 */
#include "ui/dialogs/TfrmProg.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include "common/SizeText.h"

namespace kf::ui {

namespace {
// Every byte figure in the counts line, including the rate, goes through this one SizeText call.
QString Bytes(quint64 bytes) {
    return SizeText(QStringLiteral("GEN"), QStringLiteral("#0"), QStringLiteral("1"),
                    static_cast<double>(bytes));
}
} // namespace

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
    // The Ignored width keeps a long path from widening the window; SetProgress elides the text
    // instead.
    lblSearch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblCounts = new QLabel(this);
    pbDone = new QProgressBar(this);
    // A range of 1000 steps gives the bar tenths of a percent.
    pbDone->setRange(0, 1000);
    pbDone->hide(); // only for work that knows how much it has to do
    btnStop = new QPushButton(QStringLiteral("&Stop Search"), this);
    connect(btnStop, &QPushButton::clicked, this, &TfrmProg::StopRequested);

    auto *text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(lblSearch);
    text->addWidget(lblCounts);
    text->addWidget(pbDone);
    auto *row = new QHBoxLayout(this);
    row->addLayout(text, 1);
    row->addWidget(btnStop, 0, Qt::AlignVCenter);
    resize(754, sizeHint().height());
    mShown.start();
}

void TfrmProg::SetText(const QString &text) {
    Label1->setText(text);
}

void TfrmProg::SetStopCaption(const QString &caption) {
    btnStop->setText(caption);
}

void TfrmProg::SetProgress(const TWorkProgress &p) {
    const QFontMetrics fm(lblSearch->font());
    // The text is elided in the middle to the label's width, but never narrower than 100 px, which
    // covers a label not yet laid out. The full text goes in the tooltip.
    lblSearch->setText(fm.elidedText(p.sCurrent, Qt::ElideMiddle, std::max(100, lblSearch->width())));
    lblSearch->setToolTip(p.sCurrent);
    const QLocale loc;
    QString counts = QStringLiteral("Files: %1    Folders: %2")
                         .arg(loc.toString(static_cast<qulonglong>(p.cFiles)),
                              loc.toString(static_cast<qulonglong>(p.cFolders)));
    // Items done are files plus folders, compared with the total.
    if (p.cItemsTotal > 0)
        counts += QStringLiteral("    Items: %1 of %2")
                      .arg(loc.toString(static_cast<qulonglong>(p.cFiles + p.cFolders)),
                           loc.toString(static_cast<qulonglong>(p.cItemsTotal)));
    if (p.cBytes > 0 || p.cBytesTotal > 0) {
        counts += QStringLiteral("    ") + Bytes(p.cBytes);
        if (p.cBytesTotal > 0)
            counts += QStringLiteral(" of ") + Bytes(p.cBytesTotal);
        const qint64 ms = mShown.elapsed();
        // The rate is bytes over the time since construction: 50,000,000 bytes after 2,000 ms
        // gives 25,000,000 bytes/s.
        if (ms >= 500) // a rate over less than half a second says little
            counts += QStringLiteral("    ") + Bytes(p.cBytes * 1000 / static_cast<quint64>(ms)) +
                      QStringLiteral("/s");
    }
    lblCounts->setText(counts);
    // Bytes measure the work best when known; else the items.
    const double done = p.cBytesTotal > 0 ? static_cast<double>(p.cBytes) / static_cast<double>(p.cBytesTotal)
                        : p.cItemsTotal > 0
                            ? static_cast<double>(p.cFiles + p.cFolders) / static_cast<double>(p.cItemsTotal)
                            : -1;
    pbDone->setVisible(done >= 0);
    if (done >= 0)
        pbDone->setValue(static_cast<int>(std::clamp(done, 0.0, 1.0) * 1000));
}

QString TfrmProg::CountsText() const {
    return lblCounts->text();
}

void TfrmProg::reject() {
    // Esc neither hides the window nor stops the work: only the Stop button and F5 stop it.
}

} // namespace kf::ui
