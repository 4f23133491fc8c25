/*
 * Runs one job at a time on a QThread while the window shows either a progress window or a wait
 * cursor with an optional panel. While a job runs, the shared options are marked as scanning (and
 * rescanning for that guard), and BusyChanged brackets the job. Progress is polled every 100 ms.
 * The worker's end reaches OnWorkerEnded through the event loop, which clears the job with EndJob
 * and then calls `done` with whether the user stopped it. Abandon, also called from the
 * destructor, stops a running job and waits for its thread.
 */
#include "ui/main/TLongWork.h"

#include <QApplication>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include "common/TOptions.h"

namespace kf::ui {

// The object is parented to the window, so it is destroyed with it, and Abandon then waits for any
// worker still running.
TLongWork::TLongWork(QWidget *window) : QObject(window), mWindow(window) {
    mPollTimer.setInterval(100);
    connect(&mPollTimer, &QTimer::timeout, this, &TLongWork::Poll);
}

TLongWork::~TLongWork() {
    Abandon();
}

void TLongWork::SetWaitPanel(std::function<void(const QString &)> show, std::function<void()> hide) {
    mShowWait = std::move(show);
    mHideWait = std::move(hide);
}

bool TLongWork::Start(TJob job) {
    // A second job while one runs, or a job without work, is refused before any state changes.
    if (Running() || !job.work)
        return false;
    mRunning = true;
    mJob = std::move(job);
    mStopped = false;
    TOptions &o = Options();
    o.bScanning = true;
    if (mJob.guard == TGuard::Rescanning)
        o.bRescanning = true;
    Q_EMIT BusyChanged(true);

    if (mJob.show == TShow::ProgressWindow) {
        mProgressWindow = new TfrmProg(mWindow);
        mProgressWindow->SetText(mJob.sText);
        if (!mJob.sTitle.isEmpty())
            mProgressWindow->setWindowTitle(mJob.sTitle);
        if (!mJob.sStopCaption.isEmpty())
            mProgressWindow->SetStopCaption(mJob.sStopCaption);
        // The stop button is enabled only when the job supplies a stop function.
        mProgressWindow->StopButton()->setEnabled(static_cast<bool>(mJob.stop));
        connect(mProgressWindow, &TfrmProg::StopRequested, this, &TLongWork::Stop);
        if (mJob.modal)
            mProgressWindow->setWindowModality(Qt::ApplicationModal);
        mProgressWindow->show();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (mShowWait)
            mShowWait(mJob.sText);
    }
    // Polling once at the start shows the first progress value without waiting 100 ms for the
    // first tick.
    Poll();

    mThread = QThread::create(mJob.work);
    // Queued: the end is handled by the event loop, after every event the worker posted. The
    // end of a worker abandoned meanwhile is not the end of the job that runs now.
    const quint64 serial = ++mSerial;
    connect(
        mThread, &QThread::finished, this,
        [this, serial] {
            if (serial == mSerial && Running())
                OnWorkerEnded();
        },
        Qt::QueuedConnection);
    mPollTimer.start();
    mThread->start();
    return true;
}

bool TLongWork::Stop() {
    // Stopping happens at most once and only asks the worker to stop. The job still ends through
    // OnWorkerEnded, with `done` told it was stopped.
    if (!Running() || mStopped || !mJob.stop)
        return false;
    mStopped = true;
    mJob.stop();
    if (mProgressWindow)
        mProgressWindow->hide();
    return true;
}

void TLongWork::Poll() {
    if (mProgressWindow && mJob.progress)
        mProgressWindow->SetProgress(mJob.progress());
}

void TLongWork::OnWorkerEnded() {
    const bool stopped = mStopped;
    // `done` may start the next job at once: take it before this one's state is cleared.
    std::function<void(bool)> done = std::move(mJob.done);
    EndJob();
    if (done)
        done(stopped);
}

void TLongWork::EndJob() {
    mPollTimer.stop();
    if (mThread) {
        // After a normal end the thread has finished, so wait returns at once; from Abandon it
        // blocks until the worker returns.
        mThread->wait();
        delete mThread;
        mThread = nullptr;
    }
    // Whichever of the two displays Start chose is undone, told apart by whether a progress window
    // exists.
    if (mProgressWindow) {
        mProgressWindow->close();
        mProgressWindow->deleteLater();
        mProgressWindow = nullptr;
    } else {
        if (mHideWait)
            mHideWait();
        QApplication::restoreOverrideCursor();
    }
    // The guard is read before mJob is cleared so the rescanning flag can be reset.
    const bool rescanning = mJob.guard == TGuard::Rescanning;
    mJob = {};
    mRunning = false;
    TOptions &o = Options();
    if (rescanning)
        o.bRescanning = false;
    o.bScanning = false;
    Q_EMIT BusyChanged(false);
}

void TLongWork::Abandon() {
    // After Abandon no `done` is called: EndJob clears the job, and a late finished signal fails
    // the Running check.
    if (!Running())
        return;
    Stop();
    EndJob();
}

} // namespace kf::ui
