#pragma once
// The treemap pane's picture: the map of one folder, drawn off the user-interface thread and
// answering the mouse.
//
// A drawing (layout and painting, TTreemapPainter) runs on a worker thread into an image; a
// new root or a new size restarts it after a short pause, so a resize or a run of selections
// costs one drawing, and until the new image is there the old one stays, dimmed once the wait
// is noticeable. At most one drawing runs at a time.
//
// The drawing reads records, so it must never overlap a change of them:
// - Hold() before records are written on the user-interface thread (it stops a running
//   drawing and waits for it, which takes a fraction of a millisecond: the walk polls its stop
//   flag every few thousand records); the drawing is redone afterwards.
// - SetPaused(true) while long work runs on another thread (scan, update, summaries, file
//   operations): no drawing starts and the mouse is ignored until SetPaused(false), which
//   draws again, since that work may have changed the tree.
// - Clear() before records are freed: the view forgets every record it knew.

#include <atomic>
#include <memory>

#include <QTimer>
#include <QWidget>

#include "ui/treemap/TTreemapPainter.h"

class QThread;

namespace kf {
class TKestrafold;
}

namespace kf::ui {

class TTreemapView : public QWidget {
    Q_OBJECT
public:
    explicit TTreemapView(QWidget *parent = nullptr);
    ~TTreemapView() override;

    // The folder to draw: `folder`'s contents, or the top list of `engine` when `folder` is
    // null. Neither is owned; both must stay until Clear() or the next SetRoot.
    void SetRoot(const TKestrafold *engine, const TFoldInfo *folder);
    [[nodiscard]] const TKestrafold *Engine() const { return mEngine; }
    [[nodiscard]] const TFoldInfo *RootFolder() const { return mFolder; }
    [[nodiscard]] bool HasRoot() const { return mEngine != nullptr; }

    void Clear();
    void Hold();
    void SetPaused(bool paused);
    [[nodiscard]] bool Paused() const { return mPaused; }
    // Draws again, after records changed in a way the map shows (a name, a size).
    void Redraw();

    // Entries smaller than this (logical pixels each way) are merged into their folder's area.
    void SetMinTileSide(int pixels);

    // Outlines the tile that shows `rec` (its own, or where it is merged); null for none.
    void SetHighlight(const TFoldInfo *rec);
    [[nodiscard]] const TFoldInfo *Highlighted() const { return mHighlight; }

    // Whether the picture shown is not the one asked for yet (a drawing is due or running).
    [[nodiscard]] bool IsDrawing() const { return mDirty; }
    // The picture shown (image and layout); its image is null before the first drawing.
    [[nodiscard]] const TTreemapPicture &Picture() const { return mPicture; }

    // The widget point at the centre of the tile showing `rec` (for tests and scripted use);
    // (-1, -1) when none shows it.
    [[nodiscard]] QPoint CentreOf(const TFoldInfo *rec) const;
    // The text the tooltip and the status bar show for the tile at a widget point; empty over
    // no tile.
    [[nodiscard]] QString DescribeAt(const QPoint &pos) const;

Q_SIGNALS:
    // A click on a tile: `rec` is the file or folder drawn there; for the area of a folder's
    // small items, that folder (null for the root's) with `smallItems` set.
    void TileClicked(const TFoldInfo *rec, bool smallItems);
    // A double click: the folder to show next (the innermost folder under the mouse).
    void FolderEntered(const TFoldInfo *folder);
    void ZoomOutRequested();
    void TileMenuRequested(const TFoldInfo *rec, bool smallItems, const QPoint &globalPos);
    // The mouse moved over another tile (its description) or left the map (empty).
    void Hovered(const QString &text);
    // A new picture is shown.
    void Drawn();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void Schedule();
    void Start();
    void Finished(QThread *thread, quint64 generation);
    void StopAndWait();
    // The tile under a widget point, or -1 (also while paused).
    [[nodiscard]] int TileUnder(const QPoint &pos) const;
    // Device pixels of the picture per logical pixel of the widget, each way.
    [[nodiscard]] QPointF Scale() const;

    const TKestrafold *mEngine = nullptr;
    const TFoldInfo *mFolder = nullptr;
    const TFoldInfo *mHighlight = nullptr;
    int mMinTileSide = 4;
    bool mPaused = false;
    bool mDirty = false;  // the picture shown is not the one asked for
    bool mDimmed = false; // and the wait has been long enough to show it
    quint64 mGeneration = 0;
    TTreemapPicture mPicture;
    int mHovered = -1;

    QThread *mThread = nullptr;
    std::shared_ptr<std::atomic<bool>> mStop;
    std::shared_ptr<TTreemapPicture> mResult;
    quint64 mResultGeneration = 0;
    QTimer mDebounce;
    QTimer mDimDelay;
};

} // namespace kf::ui
