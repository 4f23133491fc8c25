// The runner of the window's long work: Stop reaches the work, the guards hold from the start
// to the very end, the event loop runs meanwhile, and a second job waits its turn.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "common/TOptions.h"
#include "ui/dialogs/TfrmProg.h"
#include "ui/main/TLongWork.h"

using namespace kf;
using ui::TLongWork;

namespace {

// Waits (on the worker) until `flag` is set; false when that took longer than a test may.
bool WaitFor(const std::atomic<bool> &flag) {
    // The 20-second limit is shorter than the 30-second loop in RunUntilDone, so a wait that never
    // ends still returns false on the worker, and the job can deliver done before the UI side
    // stops waiting.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        // A 1 ms sleep between polls keeps the worker from spinning while the flag is set from the
        // UI thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Each test gets a shown parent window, a TLongWork bound to it, and a `finished` flag. The job's
// done callback sets the flag, and RunUntilDone polls it.
class LongWorkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Options() is shared by every test, so both guards are cleared first. Each test then
        // starts with no scan running as far as the guards can tell, and the guard test can see
        // Start set them.
        Options().bScanning = false;
        Options().bRescanning = false;
        window.show();
    }

    // Runs the event loop until `done` was called (or a test's patience ends).
    bool RunUntilDone() {
        // processEvents gets at most 20 ms per call, so `finished` is checked again often. The
        // 30000 ms limit makes a job that never ends fail the test instead of hanging it.
        QElapsedTimer t;
        t.start();
        while (!finished && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return finished;
    }

    // This member is declared before `work`, so it is built first and destroyed last, because
    // `work` keeps a pointer to it.
    QWidget window;
    TLongWork work{&window};
    bool finished = false;
};

TEST_F(LongWorkTest, StopReachesTheWorkOnceAndDoneSaysItWasStopped) {
    // `told` is written by the stop hook on the UI thread and read by the work on the worker,
    // hence atomic. `sawStop` is true only if the work saw it before WaitFor's limit.
    std::atomic<bool> told{false}, sawStop{false};
    int stopCalls = 0;
    bool stoppedSeen = false;
    TLongWork::TJob job;
    job.sText = QStringLiteral("Working...");
    // The work can only end once the stop hook has set `told`, so it is certainly still running
    // when the button is clicked.
    job.work = [&] { sawStop = WaitFor(told); };
    job.stop = [&] {
        ++stopCalls;
        told = true;
    };
    job.done = [&](bool stopped) {
        stoppedSeen = stopped;
        finished = true;
    };
    ASSERT_TRUE(work.Start(std::move(job)));
    ui::TfrmProg *progress = work.ProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->StopButton()->text(), QStringLiteral("&Stop Search"));

    // A single click is expected to do three things at once: Stopped() turns true, the window
    // hides, and a direct Stop() afterwards returns false.
    progress->StopButton()->click();
    EXPECT_TRUE(work.Stopped());
    EXPECT_FALSE(progress->isVisible()); // the button closes the window at once
    EXPECT_FALSE(work.Stop());           // told already: nothing more
    // This second click comes after the window was hidden and must not reach the stop hook again;
    // stopCalls is checked to stay 1.
    progress->StopButton()->click();
    ASSERT_TRUE(RunUntilDone());
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(stopCalls, 1);
    EXPECT_TRUE(stoppedSeen);
    // Once done has run, no progress window is left and there is nothing for Stop to reach.
    EXPECT_EQ(work.ProgressWindow(), nullptr);
    EXPECT_FALSE(work.Stop()); // nothing runs
}

// Without a stop hook, Stop returns false and the job runs on. WaitPanel display also means no
// progress window is created.
TEST_F(LongWorkTest, WorkWithoutAStopHookCannotBeStopped) {
    std::atomic<bool> release{false};
    // The flag starts true, so the check below proves that done really passed false.
    bool stoppedSeen = true;
    TLongWork::TJob job;
    job.show = TLongWork::TShow::WaitPanel;
    job.work = [&] { WaitFor(release); };
    job.done = [&](bool stopped) {
        stoppedSeen = stopped;
        finished = true;
    };
    ASSERT_TRUE(work.Start(std::move(job)));
    EXPECT_EQ(work.ProgressWindow(), nullptr);
    EXPECT_FALSE(work.Stop());
    EXPECT_TRUE(work.Running());
    release = true;
    ASSERT_TRUE(RunUntilDone());
    EXPECT_FALSE(stoppedSeen);
}

// In both cases bScanning is expected to be set. bRescanning is expected to be set only for the
// Rescanning guard.
TEST_F(LongWorkTest, TheGuardsHoldFromTheStartToTheVeryEnd) {
    const struct {
        TLongWork::TGuard guard;
        bool rescanning;
    } cases[] = {{TLongWork::TGuard::Scanning, false}, {TLongWork::TGuard::Rescanning, true}};
    for (const auto &c : cases) {
        finished = false;
        std::vector<bool> busyChanges;
        // The lambda refers to this iteration's `busyChanges`, which is gone in the next
        // iteration. That is why the connection is removed at the end of each case.
        const auto watch = QObject::connect(&work, &TLongWork::BusyChanged, &window,
                                            [&](bool busy) { busyChanges.push_back(busy); });
        std::atomic<bool> guardsAtWorkEnd{false};
        // Each flag starts at the opposite of the expected value, so every check below proves its
        // code actually ran.
        bool secondRefused = false, guardsBeforeDone = false, guardsInDone = true, runningInDone = true;
        TLongWork::TJob job;
        job.guard = c.guard;
        job.work = [&] {
            // Checked on the worker as its last step: at that point both guards must still be set.
            guardsAtWorkEnd = Options().bScanning && Options().bRescanning == c.rescanning;
            // Posted before the worker ends, so handled before its end is: the job is not over
            // for anyone until `done`.
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    guardsBeforeDone = Options().bScanning && work.Running();
                    TLongWork::TJob second;
                    second.work = [] {};
                    // The job has not reached done yet, so Start must refuse a second job.
                    secondRefused = !work.Start(std::move(second));
                },
                Qt::QueuedConnection);
        };
        job.done = [&](bool) {
            // Expected false: the guards are cleared before done is called.
            guardsInDone = Options().bScanning || Options().bRescanning;
            runningInDone = work.Running();
            finished = true;
        };
        ASSERT_TRUE(work.Start(std::move(job)));
        EXPECT_TRUE(Options().bScanning);
        EXPECT_EQ(Options().bRescanning.load(), c.rescanning);
        ASSERT_TRUE(RunUntilDone());
        QObject::disconnect(watch);
        EXPECT_TRUE(guardsAtWorkEnd);
        EXPECT_TRUE(guardsBeforeDone);
        EXPECT_TRUE(secondRefused);
        // Released before `done`, which may start the next job or select a tree node.
        EXPECT_FALSE(guardsInDone);
        EXPECT_FALSE(runningInDone);
        // Exactly one true and then one false per job, with no extra busy toggles in between.
        EXPECT_EQ(busyChanges, (std::vector<bool>{true, false}));
    }
}

TEST_F(LongWorkTest, TheEventLoopRunsWhileTheWorkRuns) {
    // The work can only end after the UI thread ticked several times, and it shows progress.
    std::atomic<int> ticks{0};
    // The timer fires every 5 ms and sets `ticked` on its third tick. Because the work waits for
    // `ticked`, it can only end if the UI thread's event loop keeps handling timers while the work
    // runs.
    std::atomic<bool> ticked{false};
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &window, [&] {
        if (++ticks >= 3)
            ticked = true;
    });
    ticker.start();
    bool sawTicks = false;
    int polls = 0;
    TLongWork::TJob job;
    job.work = [&] { sawTicks = WaitFor(ticked); };
    job.progress = [&] {
        ++polls;
        ui::TWorkProgress p;
        p.sCurrent = QStringLiteral("/data/");
        p.cFiles = 3;
        p.cFolders = 1;
        return p;
    };
    job.done = [&](bool) { finished = true; };
    ASSERT_TRUE(work.Start(std::move(job)));
    // The window shows the progress from the start.
    ASSERT_NE(work.ProgressWindow(), nullptr);
    // The two counts are separated by four blanks, which is the format the ProgressWindow test
    // below also expects.
    EXPECT_EQ(work.ProgressWindow()->CountsText(), QStringLiteral("Files: 3    Folders: 1"));
    ASSERT_TRUE(RunUntilDone());
    EXPECT_TRUE(sawTicks);
    EXPECT_GE(polls, 1);
}

TEST_F(LongWorkTest, ASecondJobWaitsUntilTheFirstIsDone) {
    std::atomic<bool> release{false};
    int doneCalls = 0;
    TLongWork::TJob first;
    // The first job blocks until `release` is set from the UI thread.
    first.work = [&] { WaitFor(release); };
    first.done = [&](bool) { ++doneCalls; };
    ASSERT_TRUE(work.Start(std::move(first)));

    bool secondRan = false;
    // A factory is used because each Start call takes a temporary job. The refused attempt and the
    // later accepted one each get a fresh job.
    auto second = [&] {
        TLongWork::TJob job;
        job.work = [&] { secondRan = true; };
        job.done = [&](bool) { finished = true; };
        return job;
    };
    EXPECT_FALSE(work.Start(second()));
    EXPECT_FALSE(work.Start(TLongWork::TJob{})); // no work: nothing to run
    release = true;
    QElapsedTimer t;
    t.start();
    // The loop waits on Running() rather than `finished`, because the first job's done does not
    // set `finished`.
    while (work.Running() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(doneCalls, 1);
    ASSERT_TRUE(work.Start(second()));
    ASSERT_TRUE(RunUntilDone());
    EXPECT_TRUE(secondRan);
}

TEST_F(LongWorkTest, AbandonStopsWaitsAndReleasesWithoutDone) {
    std::atomic<bool> told{false};
    bool doneCalled = false;
    QString panel = QStringLiteral("hidden");
    // The show hook records the text, and the hide hook puts "hidden" back, so `panel` always
    // tells whether the wait panel is showing and with which text.
    work.SetWaitPanel([&](const QString &text) { panel = text; }, [&] { panel = QStringLiteral("hidden"); });
    TLongWork::TJob job;
    job.sText = QStringLiteral("Please wait...");
    job.show = TLongWork::TShow::WaitPanel;
    job.work = [&] { WaitFor(told); };
    job.stop = [&] { told = true; };
    job.done = [&](bool) { doneCalled = true; };
    ASSERT_TRUE(work.Start(std::move(job)));
    EXPECT_EQ(panel, QStringLiteral("Please wait..."));
    // Abandon is expected to call the stop hook, wait for the worker, and release the guards and
    // the panel, all without calling done.
    work.Abandon();
    EXPECT_TRUE(told);
    EXPECT_FALSE(work.Running());
    EXPECT_FALSE(Options().bScanning);
    EXPECT_EQ(panel, QStringLiteral("hidden"));
    // The worker's end message is still queued at this point. Handling it must neither call done
    // nor set the guards again.
    QCoreApplication::processEvents(); // the worker's end arrives late and changes nothing
    EXPECT_FALSE(doneCalled);
    EXPECT_FALSE(Options().bScanning);
}

TEST(ProgressWindow, ShowsWhatTheWorkKnows) {
    // The first three progress fields are the path, files and folders. The bar value is what has
    // been done out of a total, in thousandths. In the second row, 3 files plus 1 folder is 4
    // items of 8, which gives 500. In the third row, 1024 of 4096 bytes gives 250, so the byte
    // total is used instead of the item total of 1 of 2. The last row has no totals, so it shows
    // only 2.0 KB and no bar.
    const struct {
        ui::TWorkProgress p;
        QString counts; // start of the counts line
        bool bar;
        int value; // per mille
    } cases[] = {
        {{QStringLiteral("/a/"), 5, 2, 0, 0, 0}, QStringLiteral("Files: 5    Folders: 2"), false, 0},
        {{QStringLiteral("/a/"), 3, 1, 0, 0, 8},
         QStringLiteral("Files: 3    Folders: 1    Items: 4 of 8"),
         true,
         500},
        {{QStringLiteral("/a/b"), 1, 0, 1024, 4096, 2},
         QStringLiteral("Files: 1    Folders: 0    Items: 1 of 2    1.0 KB of 4.0 KB"),
         true,
         250},
        {{QStringLiteral("/a/b"), 1, 0, 2048, 0, 0},
         QStringLiteral("Files: 1    Folders: 0    2.0 KB"),
         false,
         0},
    };
    for (const auto &c : cases) {
        ui::TfrmProg window;
        window.SetProgress(c.p);
        EXPECT_TRUE(window.CountsText().startsWith(c.counts)) << window.CountsText().toStdString();
        // The first QProgressBar found among the window's children.
        const auto *bar = window.findChild<QProgressBar *>();
        ASSERT_NE(bar, nullptr);
        // isHidden is used rather than isVisible because the window is never shown, and isVisible
        // would be false for the bar in every case.
        EXPECT_EQ(!bar->isHidden(), c.bar) << c.counts.toStdString();
        if (c.bar) {
            EXPECT_EQ(bar->value(), c.value) << c.counts.toStdString();
        }
    }
}

} // namespace
