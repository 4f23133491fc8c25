/*
 * Shows one file's attributes from ReadFileProperties as caption/value rows in a modal dialog. For
 * a folder, the size rows start as "Counting...". A detached worker then runs CountFolderContents
 * on a copy of the properties and queues the result back, where ShowSizes rewrites those rows and
 * CountFinished is emitted. The worker and the dialog share a block with a mutex-guarded owner
 * pointer and an atomic cancel flag. The destructor clears the one and sets the other, so a closed
 * window takes no result.
 */
#include "ui/dialogs/TfrmProperties.h"

#include <mutex>
#include <thread>

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QVBoxLayout>

#include "common/SizeText.h"
#include "common/TextHelpers.h"

namespace kf::ui {

namespace {

// Values below 1024 show only the exact count, as in "512 bytes". Larger values show the SizeText
// form followed by the exact count, grouped in the system locale.
QString Bytes(uint64_t value) {
    const QString exact = QLocale::system().toString(static_cast<qulonglong>(value));
    if (value < 1024)
        return exact + QStringLiteral(" bytes");
    return SizeText(QStringLiteral("GEN"), QStringLiteral("##########0"), QStringLiteral("2"),
                    static_cast<double>(value)) +
           QStringLiteral(" (") + exact + QStringLiteral(" bytes)");
}

// Shows local time with zero-padded nanoseconds and the zone abbreviation: 5 ns shows as
// ".000000005".
QString Time(const TFileTime &t) {
    if (!t.bKnown)
        return QStringLiteral("Not kept by this file system");
    const QDateTime when = QDateTime::fromSecsSinceEpoch(t.iSeconds);
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('.') +
           QStringLiteral("%1").arg(t.iNanoseconds, 9, 10, QLatin1Char('0')) + QLatin1Char(' ') +
           when.timeZoneAbbreviation();
}

QString Text(const std::string &bytes) {
    return DisplayName(bytes);
}

} // namespace

// The worker holds this after the window is gone: it tells the worker to stop and whether
// anyone still waits for its result.
struct TfrmProperties::TShared {
    std::mutex mutex;
    TfrmProperties *owner = nullptr;
    // Atomic because the worker reads it through a pointer while the GUI thread may set it; it is
    // handed to CountFolderContents.
    std::atomic<bool> cancel{false};
};

// owner is set before Open can start a worker that copies mShared.
TfrmProperties::TfrmProperties(QWidget *parent) : QDialog(parent), mShared(std::make_shared<TShared>()) {
    mShared->owner = this;
    setWindowTitle(QStringLiteral("Properties"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    mForm = new QFormLayout;
    mForm->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->addLayout(mForm, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 520);
}

TfrmProperties::~TfrmProperties() {
    // The lock makes a worker that is posting its result finish first; afterwards it sees null and
    // posts nothing.
    const std::lock_guard lock(mShared->mutex);
    mShared->owner = nullptr;
    mShared->cancel = true;
}

// Rows are keyed by caption, so a repeated caption updates its label in place and keeps the row
// where it was first added. Plain-text labels show names containing '<' literally.
void TfrmProperties::SetRow(const QString &caption, const QString &value) {
    if (QLabel *label = mValues.value(caption)) {
        label->setText(value);
        return;
    }
    auto *label = new QLabel(value, this);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    mForm->addRow(caption + QLatin1Char(':'), label);
    mValues.insert(caption, label);
}

// An unknown caption yields an empty QString.
QString TfrmProperties::Value(const QString &caption) const {
    const QLabel *label = mValues.value(caption);
    return label ? label->text() : QString();
}

// There are three cases: an uncounted folder gets placeholders, a counted folder gets sizes and
// Contains with " (count stopped)" when the count was incomplete, and anything else gets the two
// size rows without Contains.
void TfrmProperties::ShowSizes() {
    const bool folder = mProps.eKind == TFileKind::Folder;
    if (folder && !mProps.bCounted) {
        SetRow(QStringLiteral("Size"), QStringLiteral("Counting..."));
        SetRow(QStringLiteral("Size on disk"), QStringLiteral("Counting..."));
        SetRow(QStringLiteral("Contains"), QStringLiteral("Counting..."));
        return;
    }
    const QString partial = folder && !mProps.bCountComplete ? QStringLiteral(" (count stopped)") : QString();
    SetRow(QStringLiteral("Size"), Bytes(mProps.iSize) + partial);
    SetRow(QStringLiteral("Size on disk"), Bytes(mProps.iSizeOnDisk) + partial);
    if (folder) {
        QString contains =
            QStringLiteral("%1 files, %2 folders")
                .arg(QLocale::system().toString(static_cast<qulonglong>(mProps.iContainedFiles)),
                     QLocale::system().toString(static_cast<qulonglong>(mProps.iContainedFolders)));
        if (mProps.iUnreadable > 0)
            contains += QStringLiteral(" (%1 folders could not be read)").arg(mProps.iUnreadable);
        SetRow(QStringLiteral("Contains"), contains + partial);
    }
}

// On a read failure, error gets the reason and no rows are added.
bool TfrmProperties::Open(const std::string &path, QString &error) {
    std::string why;
    if (!ReadFileProperties(path, mProps, why)) {
        error = Text(why);
        return false;
    }
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    setWindowTitle(QStringLiteral("Properties - ") +
                   Text(slash == std::string::npos ? path : path.substr(slash + 1)));
    // sPath is used when set; otherwise the path as given.
    SetRow(QStringLiteral("Path"), Text(mProps.sPath.empty() ? path : mProps.sPath));
    SetRow(QStringLiteral("Type"), Text(mProps.sKindText));
    if (!mProps.sLinkTarget.empty())
        SetRow(QStringLiteral("Link target"), Text(mProps.sLinkTarget));
    SetRow(QStringLiteral("MIME type"), Text(mProps.sMimeType));
    // Only a folder leaves mCounted false, which is what starts the worker below.
    mCounted = mProps.eKind != TFileKind::Folder;
    // Called here so the size rows sit between MIME type and Owner; the later count only updates
    // them.
    ShowSizes();
    SetRow(QStringLiteral("Owner"), QStringLiteral("%1 (%2)").arg(Text(mProps.sOwner)).arg(mProps.iUid));
    SetRow(QStringLiteral("Group"), QStringLiteral("%1 (%2)").arg(Text(mProps.sGroup)).arg(mProps.iGid));
    // The mode is masked to its permission bits and shown as four octal digits: 0100644 gives
    // "0644".
    SetRow(QStringLiteral("Permissions"), QStringLiteral("%1 (%2)")
                                              .arg(Text(mProps.sPermissions))
                                              .arg(mProps.iMode & 07777, 4, 8, QLatin1Char('0')));
    SetRow(QStringLiteral("Accessed"), Time(mProps.tAccess));
    SetRow(QStringLiteral("Modified"), Time(mProps.tModify));
    SetRow(QStringLiteral("Changed"), Time(mProps.tChange));
    SetRow(QStringLiteral("Created"), Time(mProps.tBirth));
    SetRow(QStringLiteral("Links"), QString::number(mProps.iLinks));
    SetRow(QStringLiteral("Device and inode"),
           QStringLiteral("%1:%2, inode %3").arg(mProps.iDevMajor).arg(mProps.iDevMinor).arg(mProps.iInode));
    SetRow(QStringLiteral("File system"),
           mProps.sDevice.empty()
               ? Text(mProps.sFsType)
               : QStringLiteral("%1 on %2").arg(Text(mProps.sFsType), Text(mProps.sDevice)));
    SetRow(QStringLiteral("Mount point"), Text(mProps.sMountPoint));

    if (!mCounted) {
        // The worker counts on its own copy of mProps without the lock, so it never touches the
        // dialog's fields while counting.
        std::thread([shared = mShared, props = mProps]() mutable {
            CountFolderContents(props, &shared->cancel);
            const std::lock_guard lock(shared->mutex);
            if (TfrmProperties *owner = shared->owner)
                QMetaObject::invokeMethod(
                    owner,
                    [owner, props = std::move(props)]() mutable {
                        // This runs on the dialog's thread and replaces all of mProps with the
                        // counted copy.
                        owner->mProps = std::move(props);
                        owner->mCounted = true;
                        owner->ShowSizes();
                        Q_EMIT owner->CountFinished();
                    },
                    Qt::QueuedConnection);
        }).detach();
    }
    return true;
}

// If Open fails, the error goes to a message box and no dialog is shown.
void TfrmProperties::ShowProperties(QWidget *parent, const std::string &path) {
    TfrmProperties window(parent);
    QString error;
    if (!window.Open(path, error)) {
        QMessageBox::information(parent, QStringLiteral("Message"), error);
        return;
    }
    window.exec();
}

} // namespace kf::ui
