/*
 * Shows a treemap of an engine's folder, or of its top list, painted on a worker thread and
 * stretched over the widget. Every request (root change, resize, Redraw, show, unpause) goes
 * through Schedule. Schedule bumps a generation counter, marks the picture dirty, sets the running
 * drawing's stop flag and restarts a debounce timer, whose timeout calls Start. Start runs at most
 * one QThread at a time, sharing a stop flag and a result slot with it. Finished keeps that result
 * only if its generation is current and it was not stopped; otherwise it tries again while still
 * dirty. Mouse, key and tooltip events map widget positions to image pixels through Scale and emit
 * the record of the tile under them.
 */
#include "ui/treemap/TTreemapView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QToolTip>

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"

namespace kf::ui {

namespace {
// Long enough to let a resize drag or a run of arrow keys in the tree end, short enough not
// to feel late.
constexpr int kDebounceMs = 120;
// A drawing quicker than this swaps the picture without showing the wait at all.
constexpr int kDimDelayMs = 250;

// Uses the user's size unit, or "GEN" when none is set, with their decimals setting.
QString SizeOf(double bytes) {
    const TOptions &o = Options();
    return SizeText(o.sSizeType.isEmpty() ? QStringLiteral("GEN") : o.sSizeType,
                    QStringLiteral("##########0"), o.registry.sDecimals, bytes);
}
} // namespace

TTreemapView::TTreemapView(QWidget *parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(40, 40);
    // paintEvent covers the whole rectangle in both of its branches, so Qt may skip erasing the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    mDebounce.setSingleShot(true);
    mDebounce.setInterval(kDebounceMs);
    connect(&mDebounce, &QTimer::timeout, this, &TTreemapView::Start);
    mDimDelay.setSingleShot(true);
    mDimDelay.setInterval(kDimDelayMs);
    // Only dims if the drawing is still pending when the timer fires, so a result arriving within
    // kDimDelayMs never shows the overlay.
    connect(&mDimDelay, &QTimer::timeout, this, [this] {
        if (mDirty) {
            mDimmed = true;
            update();
        }
    });
}

TTreemapView::~TTreemapView() {
    mDebounce.stop();
    // Raising the stop flag makes Paint return early, which keeps the wait short.
    if (mThread) {
        *mStop = true;
        mThread->wait();
        delete mThread; // its finished signal is never delivered now: this object is going
    }
}

void TTreemapView::SetRoot(const TKestrafold *engine, const TFoldInfo *folder) {
    // Skips only when the same root is already drawn or on its way. After Clear, or after a
    // drawing came back without an image, the same root is drawn again.
    if (engine == mEngine && folder == mFolder && (mDirty || !mPicture.image.isNull()))
        return;
    mEngine = engine;
    mFolder = folder;
    mHighlight = nullptr;
    Schedule();
}

void TTreemapView::Clear() {
    StopAndWait();
    // Bumping the generation means the finished signal still queued for the stopped thread leaves
    // the emptied picture alone, and mDirty is false, so nothing restarts.
    ++mGeneration;
    mEngine = nullptr;
    mFolder = nullptr;
    mHighlight = nullptr;
    mPicture = {};
    mDirty = mDimmed = false;
    mDebounce.stop();
    mDimDelay.stop();
    if (mHovered >= 0)
        Q_EMIT Hovered({});
    mHovered = -1;
    update();
}

void TTreemapView::Hold() {
    // Without a running drawing nothing is reading the records, so there is nothing to hold.
    if (!mThread)
        return;
    StopAndWait();
    Schedule(); // what it drew may be outdated by the change about to be made
}

void TTreemapView::SetPaused(bool paused) {
    if (paused == mPaused)
        return;
    mPaused = paused;
    if (paused) {
        // Stops the worker and forgets the hover; the tile lookups return nothing while paused.
        StopAndWait();
        mDebounce.stop();
        if (mHovered >= 0)
            Q_EMIT Hovered({});
        mHovered = -1;
        QToolTip::hideText();
    } else if (mEngine) {
        Schedule();
    }
    update();
}

void TTreemapView::Redraw() {
    if (mEngine)
        Schedule();
}

void TTreemapView::SetMinTileSide(int pixels) {
    // Keeps the side within 1 to 64: 100 becomes 64 and 0 becomes 1.
    const int side = std::clamp(pixels, 1, 64);
    if (side == mMinTileSide)
        return;
    mMinTileSide = side;
    Redraw();
}

void TTreemapView::SetHighlight(const TFoldInfo *rec) {
    if (rec == mHighlight)
        return;
    mHighlight = rec;
    update();
}

void TTreemapView::Schedule() {
    if (!mEngine)
        return;
    ++mGeneration;
    mDirty = true;
    if (mStop)
        *mStop = true; // a drawing for the old request is wasted work
    // The dim delay is started once per wait. Repeated schedules during a resize drag do not push
    // back the moment the overlay appears.
    if (!mDimmed && !mDimDelay.isActive())
        mDimDelay.start();
    // Restarting the debounce on every call makes Start run kDebounceMs after the last request of
    // a burst.
    mDebounce.start();
}

void TTreemapView::Start() {
    // Returns with mDirty left set, so a hidden widget draws once showEvent reschedules.
    if (!mDirty || mPaused || !mEngine || !isVisible() || width() <= 0 || height() <= 0)
        return;
    if (mThread) {
        *mStop = true; // it ends soon; Finished starts the drawing asked for now
        return;
    }
    // A null folder draws the engine's top list; a folder that yields no sublist empties the view.
    const TFoldInfo::List *list = mFolder ? mFolder->SubList() : &mEngine->FoldList;
    if (!list) {
        Clear();
        return;
    }
    TTreemapRequest request;
    request.width = width();
    request.height = height();
    request.devicePixelRatio = devicePixelRatioF();
    request.minTileSide = mMinTileSide;
    // Taken from the whole analysis on this thread, so a colour keeps its meaning across folders.
    request.colourOrder = TTreemapPainter::ColourOrder(*mEngine);
    // The thread holds its own references to the stop flag and the result. Replacing mStop and
    // mResult later does not free them under it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<TTreemapPicture>();
    const TFoldInfo *folder = mFolder;
    mStop = stop;
    mResult = result;
    // Captured so Finished can tell a result for an outdated request.
    const quint64 generation = mGeneration;
    mThread = QThread::create([list, folder, request, stop, result] {
        *result = TTreemapPainter::Paint(*list, folder, request, *stop);
    });
    QThread *thread = mThread;
    connect(thread, &QThread::finished, this, [this, thread, generation] { Finished(thread, generation); });
    thread->start();
}

void TTreemapView::Finished(QThread *thread, quint64 generation) {
    // Waiting before the delete makes sure the thread has fully returned from run.
    thread->wait();
    delete thread;
    if (thread == mThread)
        mThread = nullptr;
    // Only one thread runs at a time, so mResult belongs to the thread that just finished.
    std::shared_ptr<TTreemapPicture> result = std::move(mResult);
    const bool stopped = mStop && mStop->load();
    // Schedule raises the stop flag for every newer request. So stopped and a changed generation
    // both mean the picture is out of date.
    if (generation == mGeneration && !stopped && result && !result->image.isNull()) {
        mPicture = std::move(*result);
        mDirty = mDimmed = false;
        mDimDelay.stop();
        mHovered = -1;
        update();
        Q_EMIT Drawn();
        return;
    }
    // When the debounce is pending, its timeout calls Start itself.
    if (mDirty && !mDebounce.isActive())
        Start();
}

void TTreemapView::StopAndWait() {
    if (!mThread)
        return;
    *mStop = true;
    mThread->wait(); // the finished signal still comes, and cleans up
}

QPointF TTreemapView::Scale() const {
    const QImage &image = mPicture.image;
    if (image.isNull() || width() <= 0 || height() <= 0)
        return {1, 1};
    // Image pixels per widget pixel: a 1600-wide image in an 800-wide widget gives 2. Without a
    // picture it gives 1, 1.
    return {static_cast<double>(image.width()) / width(), static_cast<double>(image.height()) / height()};
}

int TTreemapView::TileUnder(const QPoint &pos) const {
    if (mPaused || mPicture.image.isNull())
        return -1;
    const QPointF s = Scale();
    // Converts to the image's device pixels, in which the layout is kept.
    return mPicture.layout.TileAt(static_cast<int>(pos.x() * s.x()), static_cast<int>(pos.y() * s.y()));
}

QPoint TTreemapView::CentreOf(const TFoldInfo *rec) const {
    const int tile = mPaused ? -1 : mPicture.layout.TileShowing(rec);
    // Returns -1, -1 while paused or when no tile shows the record.
    if (tile < 0)
        return {-1, -1};
    const TTreemapTile &t = mPicture.layout.Tiles()[static_cast<size_t>(tile)];
    const QPointF s = Scale();
    return {static_cast<int>((t.x0 + t.x1) / 2.0 / s.x()), static_cast<int>((t.y0 + t.y1) / 2.0 / s.y())};
}

QString TTreemapView::DescribeAt(const QPoint &pos) const {
    const int tile = TileUnder(pos);
    if (tile < 0 || !mEngine)
        return {};
    const TTreemapTile &t = mPicture.layout.Tiles()[static_cast<size_t>(tile)];
    // Files show their full name, folders their path, and tiles without a record the engine's
    // drive.
    const QString where =
        DisplayName(t.rec ? (t.kind == TTileKind::File ? mEngine->FullName(t.rec) : mEngine->GetPath(t.rec))
                          : mEngine->sDrive);
    if (t.kind == TTileKind::SmallItems)
        return QStringLiteral("%1\nSmall items: %2 in entries too small to draw on their own")
            .arg(where, SizeOf(t.size));
    if (!t.rec)
        return QStringLiteral("%1\nSize: %2").arg(where, SizeOf(t.size));
    // A folder's on-disk size is read from its sublist's totals rather than from the record
    // itself.
    const double onDisk = t.rec->isFolder() ? ReadSize(*t.rec->SubList()).cASize : t.rec->cASize();
    return QStringLiteral("%1\nSize: %2\nSize on Disk: %3\nType: %4")
        .arg(where, SizeOf(t.size), SizeOf(onDisk), t.rec->sType());
}

void TTreemapView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect all = rect();
    if (mPicture.image.isNull()) {
        p.fillRect(all, palette().window());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(all, Qt::AlignCenter | Qt::TextWordWrap,
                   mEngine ? QStringLiteral("Drawing the map…")
                           : QStringLiteral("Select a folder to see its map."));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(all), mPicture.image);
    // Highlights the tile that shows mHighlight, unless the view is paused.
    const int tile = mHighlight && !mPaused ? mPicture.layout.TileShowing(mHighlight) : -1;
    if (tile >= 0) {
        const TTreemapTile &t = mPicture.layout.Tiles()[static_cast<size_t>(tile)];
        const QPointF s = Scale();
        const QRectF r(t.x0 / s.x(), t.y0 / s.y(), (t.x1 - t.x0) / s.x(), (t.y1 - t.y0) / s.y());
        p.setBrush(Qt::NoBrush);
        // A white 3-pixel frame inside a dark 1-pixel frame, so the outline reads on light and
        // dark tiles alike.
        p.setPen(QPen(Qt::white, 3));
        p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(QPen(QColor(20, 20, 20), 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // The old picture stays visible, washed out, with a pill at the top right while the new one is
    // drawn.
    if (mDimmed) {
        p.fillRect(all, QColor(255, 255, 255, 120));
        const QString text = QStringLiteral("Drawing the map…");
        const QRect box = p.fontMetrics().boundingRect(text).adjusted(-8, -4, 8, 4);
        const QRect place(all.right() - box.width() - 8, all.top() + 8, box.width(), box.height());
        QPainterPath pill;
        pill.addRoundedRect(place, 4, 4);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(pill, QColor(30, 34, 40, 200));
        p.setPen(Qt::white);
        p.drawText(place, Qt::AlignCenter, text);
    }
}

void TTreemapView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    Redraw();
}

void TTreemapView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (mDirty)
        Schedule(); // nothing was drawn while hidden
}

void TTreemapView::mouseMoveEvent(QMouseEvent *event) {
    const int tile = TileUnder(event->position().toPoint());
    // Emits only when the tile changes, so moving within one tile sends nothing.
    if (tile == mHovered)
        return;
    mHovered = tile;
    Q_EMIT Hovered(tile < 0 ? QString() : DescribeAt(event->position().toPoint()));
}

void TTreemapView::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    if (mHovered >= 0)
        Q_EMIT Hovered({});
    mHovered = -1;
}

void TTreemapView::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const int tile = TileUnder(event->position().toPoint());
    if (tile < 0)
        return;
    const TTreemapTile &t = mPicture.layout.Tiles()[static_cast<size_t>(tile)];
    // The second argument tells a small-items tile from a record's own tile.
    Q_EMIT TileClicked(t.rec, t.kind == TTileKind::SmallItems);
}

void TTreemapView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || TileUnder(event->position().toPoint()) < 0)
        return;
    const QPointF s = Scale();
    const std::vector<int> path = mPicture.layout.PathAt(static_cast<int>(event->position().x() * s.x()),
                                                         static_cast<int>(event->position().y() * s.y()));
    const auto &tiles = mPicture.layout.Tiles();
    // Walks from the innermost tile outwards and enters the deepest folder below the root. The
    // root, at depth 0, is never entered.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const TTreemapTile &t = tiles[static_cast<size_t>(*it)];
        if (t.depth > 0 && t.kind == TTileKind::Folder) {
            Q_EMIT FolderEntered(t.rec);
            return;
        }
    }
}

void TTreemapView::contextMenuEvent(QContextMenuEvent *event) {
    const int tile = TileUnder(event->pos());
    if (tile < 0)
        return;
    const TTreemapTile &t = mPicture.layout.Tiles()[static_cast<size_t>(tile)];
    Q_EMIT TileMenuRequested(t.rec, t.kind == TTileKind::SmallItems, event->globalPos());
}

void TTreemapView::keyPressEvent(QKeyEvent *event) {
    // Backspace asks to zoom out. Other keys, and Backspace while paused, go to QWidget.
    if (event->key() == Qt::Key_Backspace && !mPaused) {
        Q_EMIT ZoomOutRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TTreemapView::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = DescribeAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Returns true so QWidget does not show a tooltip of its own as well.
        return true;
    }
    return QWidget::event(event);
}

} // namespace kf::ui
