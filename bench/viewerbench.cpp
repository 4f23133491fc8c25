// The file viewer over a million files, offscreen:
//   kf_viewerbench [TREE [OUTDIR]]   (defaults /tmp/kfbench/tree-1000000 and /tmp)
// scans TREE (a tree made by kf_gentree) in the main window, then measures, with a 5 ms timer
// on the UI thread recording its longest gap meanwhile:
//   (1) "All files": from the command until the viewer shows every file, sorted;
//   (2) a header click on each of the ten columns, until the list shows the new order;
//   (3) a filter pass (a name mask, then a size range) over the whole list;
//   (4) "Save as CSV" of the whole list, beside `find TREE -type f -printf '%f,%s\n'` writing
//       the same names and sizes to a file in the same run.
// Goals: (1) under 1 s; (2) under 1 s each, no UI gap over 100 ms; (3) under 0.5 s; (4) within
// 1.5 x of find.
// Each step also prints the processor time the whole process spent on it ("cpu"): on a machine
// shared with other work the wall time alone says more about the neighbours than about us.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include "common/TOptions.h"
#include "ui/main/TfrmMain.h"
#include "ui/viewer/TFilterPanel.h"
#include "ui/viewer/TViewerModel.h"
#include "ui/viewer/TfrmView.h"

namespace {

// The longest time the UI thread went without running its 5 ms timer.
class TGapMeter {
public:
    explicit TGapMeter(QObject *owner) {
        mTicker.setInterval(5);
        QObject::connect(&mTicker, &QTimer::timeout, owner,
                         [this] { mLongest = std::max(mLongest, mSince.restart()); });
    }
    void Start() {
        mLongest = 0;
        mSince.start();
        mTicker.start();
    }
    qint64 Stop() {
        mTicker.stop();
        return std::max(mLongest, mSince.elapsed());
    }

private:
    QTimer mTicker;
    QElapsedTimer mSince;
    qint64 mLongest = 0;
};

void Spin(const std::function<bool()> &done, int limitMs = 120000) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    QCoreApplication::processEvents();
}

const char *Met(bool met) {
    return met ? "met" : "NOT met";
}

double Seconds(const QElapsedTimer &t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// User and system time of this process (every thread) or, with RUSAGE_CHILDREN, of its
// waited-for children.
double CpuSeconds(int who = RUSAGE_SELF) {
    rusage use{};
    getrusage(who, &use);
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string tree = argc > 1 ? argv[1] : "/tmp/kfbench/tree-1000000";
    const std::string out = argc > 2 ? argv[2] : "/tmp";
    struct stat st {};
    if (stat(tree.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::printf("no tree at %s: make one with kf_gentree 1000000 %s\n", tree.c_str(), tree.c_str());
        return 1;
    }
    kf::TOptions &o = kf::Options();
    o.sSizeType = QStringLiteral("GEN");
    o.sSBSizeType = QStringLiteral("GEN");
    o.registry.sDecimals = QStringLiteral("2");
    o.registry.sCSVSep = QStringLiteral(",");
    o.registry.sVColWidths = QStringLiteral("150,300,150,100,100,160,70,160,160,130");
    o.registry.sVColVisible = QStringLiteral("1,1,1,1,1,1,1,1,1,0");
    o.iVSort = 3; // biggest first, as a new installation
    o.iVSortOrder = 1;

    kf::ui::TfrmMain window;
    window.messageSink = [](const QString &text) { std::printf("message: %s\n", qPrintable(text)); };
    window.InitSettings();
    window.show();
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average before the run: %.2f %.2f %.2f on %ld processors\n", load[0], load[1],
                    load[2], sysconf(_SC_NPROCESSORS_ONLN));
    QElapsedTimer scan;
    scan.start();
    window.CmdAnalyze(QString::fromStdString(tree));
    Spin([&] { return !window.IsBusy(); });
    std::printf("scan of %s: %.3f s\n", tree.c_str(), Seconds(scan));

    kf::ui::TfrmView &viewer = window.Viewer();
    viewer.modalRunner = [](kf::ui::TfrmView &v) { v.show(); };
    viewer.messageSink = [](const QString &text) { std::printf("viewer message: %s\n", qPrintable(text)); };
    TGapMeter gaps(&viewer);

    // (1) "All files".
    gaps.Start();
    QElapsedTimer open;
    open.start();
    const double openCpu0 = CpuSeconds();
    window.Actions().actAllFiles->trigger();
    Spin([&] { return !window.IsBusy() && viewer.isVisible() && !viewer.IsBusy() && viewer.RowCount() > 0; });
    viewer.List()->viewport()->repaint();
    const double openSeconds = Seconds(open);
    const double openCpu = CpuSeconds() - openCpu0;
    const qint64 openGap = gaps.Stop();
    const int rows = viewer.RowCount();
    std::printf("\"All files\" shows %d rows sorted by size: %.3f s (cpu %.3f s), longest UI gap %lld ms "
                "(goal: under 1 s): %s\n",
                rows, openSeconds, openCpu, static_cast<long long>(openGap), Met(openSeconds < 1.0));

    // (2) A sort by each column.
    double slowest = 0;
    qint64 worstGap = 0;
    for (int column = 0; column < kf::kViewColumnCount; ++column) {
        gaps.Start();
        QElapsedTimer sort;
        sort.start();
        const double cpu0 = CpuSeconds();
        Q_EMIT viewer.List()->horizontalHeader()->sectionClicked(column);
        Spin([&] { return !viewer.IsBusy(); });
        viewer.List()->viewport()->repaint();
        const double seconds = Seconds(sort);
        const double cpu = CpuSeconds() - cpu0;
        const qint64 gap = gaps.Stop();
        slowest = std::max(slowest, seconds);
        worstGap = std::max(worstGap, gap);
        std::printf("sort by %-15s %.3f s (cpu %.3f s), longest UI gap %3lld ms\n",
                    qPrintable(kf::ui::TViewerModel::ColumnCaption(column) + QLatin1Char(':')), seconds, cpu,
                    static_cast<long long>(gap));
    }
    std::printf(
        "slowest sort %.3f s (goal: under 1 s): %s; longest UI gap %lld ms (goal: under 100 ms): %s\n",
        slowest, Met(slowest < 1.0), static_cast<long long>(worstGap), Met(worstGap < 100));

    // (3) Filter passes over the whole list.
    kf::ui::TFilterPanel &panel = *viewer.FilterPanel();
    struct TPass {
        const char *what;
        std::function<void()> set;
    };
    const TPass passes[] = {
        {"name *.c", [&] { panel.edName->setText(QStringLiteral("*.c")); }},
        {"size 1..64 KB",
         [&] {
             panel.edName->clear();
             panel.rbSizeBet->setChecked(true);
             panel.edSizeFrom->setText(QStringLiteral("1"));
             panel.edSizeTo->setText(QStringLiteral("64"));
         }},
    };
    for (const TPass &pass : passes) {
        pass.set();
        gaps.Start();
        QElapsedTimer filter;
        filter.start();
        const double cpu0 = CpuSeconds();
        panel.btnFilter->click();
        Spin([&] { return !viewer.IsBusy(); });
        viewer.List()->viewport()->repaint();
        const double seconds = Seconds(filter);
        const double cpu = CpuSeconds() - cpu0;
        const qint64 gap = gaps.Stop();
        std::printf("filter %s: %d of %zu rows in %.3f s (cpu %.3f s), longest UI gap %lld ms "
                    "(goal: under 0.5 s): %s\n",
                    pass.what, viewer.RowCount(), viewer.SelFoldList.size(), seconds, cpu,
                    static_cast<long long>(gap), Met(seconds < 0.5));
    }
    panel.btnRFilter->click();

    // (4) The whole list as CSV, then find writing the same names and sizes.
    const QString csv = QString::fromStdString(out + "/kf-viewerbench.csv");
    bool saved = false, written = false;
    QObject::connect(&viewer, &kf::ui::TfrmView::ListSaved, &viewer, [&](const QString &, bool ok) {
        saved = true;
        written = ok;
    });
    viewer.List()->clearSelection();
    gaps.Start();
    QElapsedTimer save;
    save.start();
    const double saveCpu0 = CpuSeconds();
    viewer.SaveListCsv(csv);
    Spin([&] { return saved; });
    const double saveSeconds = Seconds(save);
    const double saveCpu = CpuSeconds() - saveCpu0;
    const qint64 saveGap = gaps.Stop();
    struct stat csvStat {};
    stat(csv.toLocal8Bit().constData(), &csvStat);

    const std::string findOut = out + "/kf-viewerbench-find.txt";
    const std::string command = "find '" + tree + "' -type f -printf '%f,%s\\n' > '" + findOut + "'";
    const double findCpu0 = CpuSeconds(RUSAGE_CHILDREN);
    const auto findStart = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double findSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - findStart).count();
    const double findCpu = CpuSeconds(RUSAGE_CHILDREN) - findCpu0;
    struct stat findStat {};
    stat(findOut.c_str(), &findStat);
    std::printf(
        "\"Save as CSV\" of %d rows (%lld bytes, 9 columns): %.3f s (cpu %.3f s), longest UI gap %lld "
        "ms%s\n",
        rows, static_cast<long long>(csvStat.st_size), saveSeconds, saveCpu, static_cast<long long>(saveGap),
        written ? "" : " (NOT written)");
    std::printf("find -printf of names and sizes (%lld bytes): %.3f s (cpu %.3f s)%s\n",
                static_cast<long long>(findStat.st_size), findSeconds, findCpu,
                rc == 0 ? "" : " (find failed)");
    const double ratio = saveSeconds / findSeconds;
    std::printf("CSV / find = %.2f x (goal: at most 1.5 x): %s\n", ratio, Met(ratio <= 1.5));
    unlink(csv.toLocal8Bit().constData());
    unlink(findOut.c_str());
    viewer.close();
    window.FreeReports();
    return 0;
}
