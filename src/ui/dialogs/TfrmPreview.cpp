/*
 * Shows one file in a modal preview window as a scaled picture, read-only text, a fixed-width hex
 * dump, or a "No Preview" message. Open resets the window to its waiting label and starts a
 * detached worker that calls LoadPreview. When the worker finishes, it locks the shared block and,
 * only while owner is still set, queues Show onto the dialog's thread. The destructor clears owner
 * under the same mutex, so a worker that finishes after the window is gone posts nothing. Show
 * stores the content, switches the stacked page and emits ContentShown.
 */
#include "ui/dialogs/TfrmPreview.h"

#include <mutex>
#include <thread>

#include <QBoxLayout>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>

#include "common/TextHelpers.h"
#include "ui/main/TThemes.h"

namespace kf::ui {

// The picture, scaled down (never up) to the space it has, centred.
class TPreviewPicture : public QWidget {
public:
    using QWidget::QWidget;
    // The image is taken by value and moved in; update() schedules the repaint that draws it.
    void SetImage(QImage image) {
        mImage = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (mImage.isNull())
            return;
        QPainter p(this);
        QSize size = mImage.size();
        // Only a picture larger than the widget in either direction is scaled down, and its aspect
        // ratio is kept. For example, 1000×500 in a 400×400 widget becomes 400×200, while a
        // 200×100 picture keeps its own size.
        if (size.width() > width() || size.height() > height())
            size.scale(this->size(), Qt::KeepAspectRatio);
        // Centres the picture: the 400×200 case gets offsets (0, 100).
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, mImage);
    }

private:
    // A null image paints nothing, which is the state before SetImage.
    QImage mImage;
};

// The worker holds this after the window is gone: it tells the worker whether anyone still
// waits for its result.
struct TfrmPreview::TShared {
    std::mutex mutex;
    // Points at the live dialog, or is null once the destructor has run; it is read and written
    // only under mutex.
    TfrmPreview *owner = nullptr;
};

// The shared block exists from construction, so owner points back before any worker can copy the
// pointer.
TfrmPreview::TfrmPreview(QWidget *parent) : QDialog(parent), mShared(std::make_shared<TShared>()) {
    mShared->owner = this;
    setWindowTitle(QStringLiteral("File Preview"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(true);

    // The three pages are the state label, the picture and the text; Open and Show pick one with
    // setCurrentWidget.
    mPages = new QStackedWidget(this);
    lblState = new QLabel(QStringLiteral("Reading the file..."), mPages);
    lblState->setAlignment(Qt::AlignCenter);
    lblState->setWordWrap(true);
    mPicture = new TPreviewPicture(mPages);
    mText = new QPlainTextEdit(mPages);
    mText->setReadOnly(true);
    mText->setLineWrapMode(QPlainTextEdit::NoWrap);
    mText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    mPages->addWidget(lblState);
    mPages->addWidget(mPicture);
    mPages->addWidget(mText);
    lblNote = new QLabel(this);
    lblNote->setWordWrap(true);
    // Stays hidden until Show receives a non-empty note.
    lblNote->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(mPages, 1);
    layout->addWidget(lblNote);
    resize(720, 520);
    ApplyUserFont(*this);
}

TfrmPreview::~TfrmPreview() {
    // Taking the lock makes a worker that is posting its result finish first; after this, the
    // worker sees null and posts nothing.
    const std::lock_guard lock(mShared->mutex);
    mShared->owner = nullptr;
}

void TfrmPreview::Open(const std::string &path) {
    // Searching from size-2 skips a trailing slash: "/a/b/" searches from index 3, finds the slash
    // at 2, and the name becomes "b/". A path without a slash is used whole.
    const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    mName = DisplayName(slash == std::string::npos ? path : path.substr(slash + 1));
    setWindowTitle(QStringLiteral("File Preview - ") + mName);
    // Loaded() reports false until the new result reaches Show.
    mLoaded = false;
    mPages->setCurrentWidget(lblState);
    // The load bound is 2048×2048 capped by the primary screen in device pixels. A 1920×1080
    // screen at ratio 1 gives 1920×1080; at ratio 2 it gives 3840×2160, so the bound stays
    // 2048×2048.
    QSize bound(2048, 2048);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        bound = bound.boundedTo(screen->availableSize() * screen->devicePixelRatio());
    // A file on a slow or hung disk keeps only the worker waiting; it is let go of when the
    // window closes first.
    std::thread([shared = mShared, path, bound] {
        // The read runs without the lock, so a long read never blocks the destructor.
        TPreviewContent content = LoadPreview(path, bound);
        const std::lock_guard lock(shared->mutex);
        // The queued call runs Show on the dialog's thread, not on the worker; the content is
        // moved into the lambda.
        if (TfrmPreview *owner = shared->owner)
            QMetaObject::invokeMethod(
                owner, [owner, content = std::move(content)]() mutable { owner->Show(std::move(content)); },
                Qt::QueuedConnection);
    }).detach();
}

void TfrmPreview::Show(TPreviewContent content) {
    mContent = std::move(content);
    mLoaded = true;
    using K = TPreviewContent::TKind;
    switch (mContent.eKind) {
    case K::Image: {
        // The title uses imageSize, while the window sizing below uses the loaded image's own
        // size.
        const QSize s = mContent.imageSize;
        setWindowTitle(
            QStringLiteral("File Preview - %1 (%2 × %3)").arg(mName).arg(s.width()).arg(s.height()));
        mPicture->SetImage(mContent.image);
        mPages->setCurrentWidget(mPicture);
        // A window that fits the picture, as far as the screen allows.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QSize room = screen->availableSize() * 8 / 10;
            // The image is taken in logical pixels plus 8 for the 4-pixel margins on each side,
            // then bounded to 80% of the screen and raised to at least 335×226. A 3000×2000 image
            // on a 1920×1080 screen at ratio 1 gives 1536×864; a 100×50 image gives 335×226.
            const QSize want = (mContent.image.size() / screen->devicePixelRatio() + QSize(8, 8))
                                   .boundedTo(room)
                                   .expandedTo(QSize(335, 226));
            resize(want);
        }
        break;
    }
    case K::Text:
    case K::Hex:
        // Hex uses the system fixed-width font so its columns line up; text uses the dialog's own
        // font.
        mText->setFont(mContent.eKind == K::Hex ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                                : font());
        mText->setPlainText(mContent.sText);
        mPages->setCurrentWidget(mText);
        break;
    case K::None:
        // The error is escaped because the label's text is rich text here, given the <b> tag.
        lblState->setText(QStringLiteral("<b>No Preview</b><br>") + mContent.sError.toHtmlEscaped());
        mPages->setCurrentWidget(lblState);
        break;
    }
    lblNote->setText(mContent.sNote);
    lblNote->setVisible(!mContent.sNote.isEmpty());
    // Emitted after every Show, whatever the kind.
    Q_EMIT ContentShown();
}

QString TfrmPreview::NoteText() const {
    return lblNote->text();
}

// The window lives on the stack. When exec returns, the destructor clears owner, so a worker still
// reading discards its result.
void TfrmPreview::ShowPreview(QWidget *parent, const std::string &path) {
    TfrmPreview window(parent);
    window.Open(path);
    window.exec();
}

} // namespace kf::ui
