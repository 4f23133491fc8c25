#pragma once
// The one way the window runs long work (a scan, a load, a save, an update, an export, a
// summary, a file list, and next the file operations): the work runs on a worker thread while
// the window stays responsive, shows what the work is doing, and holds the busy guards from
// the work's start to its very end.
//
// Guards. From Start until the worker has returned and been joined, Running() is true and
// Options().bScanning is set (bRescanning too for an update); a second Start is refused. Then
// the progress display goes, the guards are released, and the job's `done` runs on the UI
// thread at once: no event is handled between the worker's end and `done`, so nothing can
// slip in while the records are being handed over.
//
// Stop. Stop() (the Stop command, the progress window's button) calls the job's `stop` hook
// once, on the UI thread. The hook tells the work to end (an engine's Terminated, a cancel
// flag); the work polls it between two items, so it ends within a fraction of a second.
// A job without a hook cannot be stopped: Stop() then does nothing.

#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "ui/dialogs/TfrmProg.h"

class QThread;
class QWidget;

namespace kf::ui {

class TLongWork : public QObject {
    Q_OBJECT
public:
    // How the work shows itself: the progress window (with its Stop button), or the window's
    // wait panel (the Stop command still reaches a job with a stop hook).
    enum class TShow { ProgressWindow, WaitPanel };
    // The guards held: bScanning alone, or bRescanning as well (an update).
    enum class TGuard { Scanning, Rescanning };

    struct TJob {
        // The progress window's upper label, or the wait panel's text.
        QString sText;
        TShow show = TShow::ProgressWindow;
        TGuard guard = TGuard::Scanning;
        // The progress window's caption and its button's; empty keeps the search's.
        QString sTitle;
        QString sStopCaption;
        // The progress window is application-modal: work asked for from a modal window (the
        // file viewer) keeps its Stop button reachable.
        bool modal = false;
        // Runs on the worker thread. It must not touch widgets, and must poll what `stop` sets.
        std::function<void()> work;
        // Called on the UI thread when the work starts and then every 100 ms while it runs.
        std::function<TWorkProgress()> progress;
        // Called on the UI thread, at most once, when the user stops the work. None: the work
        // cannot be stopped.
        std::function<void()> stop;
        // Called on the UI thread after the guards are released; `stopped` says whether the
        // user stopped the work.
        std::function<void(bool stopped)> done;
    };

    // `window` is the parent of the progress window.
    explicit TLongWork(QWidget *window);
    // Stops a running job and waits for its worker (see Abandon).
    ~TLongWork() override;
    TLongWork(const TLongWork &) = delete;
    TLongWork &operator=(const TLongWork &) = delete;

    // How the window shows and hides its wait panel (by default, nothing is shown).
    void SetWaitPanel(std::function<void(const QString &)> show, std::function<void()> hide);

    // Starts the job. False, and nothing happens, while another job runs or without work.
    [[nodiscard]] bool Start(TJob job);
    [[nodiscard]] bool Running() const { return mRunning; }
    // Whether the running job has been told to stop.
    [[nodiscard]] bool Stopped() const { return mStopped; }
    // Tells the running job to stop and hides the progress window. False when no job runs,
    // the job cannot be stopped, or it was told already.
    bool Stop();
    // For a closing window: stops the job, waits for its worker to end and releases the
    // guards, without calling `done` (whose window is going away).
    void Abandon();

    // The progress window while a job shows one; none otherwise.
    [[nodiscard]] TfrmProg *ProgressWindow() const { return mProgressWindow; }

Q_SIGNALS:
    // The guards were taken (true) or released (false); `done` follows the release.
    void BusyChanged(bool busy);

private:
    void Poll();
    void OnWorkerEnded();
    // Joins the worker, removes the progress display, releases the guards.
    void EndJob();

    QWidget *mWindow;
    std::function<void(const QString &)> mShowWait;
    std::function<void()> mHideWait;
    TJob mJob;
    QThread *mThread = nullptr;
    TfrmProg *mProgressWindow = nullptr;
    QTimer mPollTimer;
    bool mRunning = false; // from the start of Start to the end of EndJob
    bool mStopped = false;
    quint64 mSerial = 0; // of the job started last
};

} // namespace kf::ui
