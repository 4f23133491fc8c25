// The main window under load, offscreen:
//   kf_uibench [FILES [BIGTREE]]   (defaults 100000 and /tmp/kfbench/tree-1000000)
// makes a folder with FILES direct children and a tree of FILES files in folders of 50, then
// measures (1) selecting the big folder's node until the contents list is filled, and (2) the
// longest gap between 5 ms timer ticks on the UI thread while the tree is scanned. Then (3) it
// scans BIGTREE (a tree made by kf_gentree, 1,000,000 files) with the File Types tab open and
// measures selecting the analysis root until the File Types rows are shown: first right after
// the scan (nothing computed yet), then again after a visit to another folder.
// Goals: (1) under 0.3 s for 100,000 children; (2) no gap over 100 ms; (3) under 0.5 s.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include "common/TOptions.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TfrmMain.h"

namespace {
void Touch(const std::string &path) {
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
}

void WaitIdle(kf::ui::TfrmMain &w) {
    while (w.IsBusy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    QCoreApplication::processEvents();
}
} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long files = argc > 1 ? std::atol(argv[1]) : 100000;
    char base[] = "/tmp/kf-uibench-XXXXXX";
    if (!mkdtemp(base))
        return 1;
    const std::string root = std::string(base) + "/";
    const std::string flat = root + "flat/", deep = root + "deep/";
    mkdir(flat.c_str(), 0755);
    mkdir(deep.c_str(), 0755);
    for (long i = 0; i < files; ++i)
        Touch(flat + "f" + std::to_string(i) + ".dat");
    for (long i = 0; i < files; ++i) {
        const std::string dir = deep + "d" + std::to_string(i / 50) + "/";
        if (i % 50 == 0)
            mkdir(dir.c_str(), 0755);
        Touch(dir + "f" + std::to_string(i) + ".txt");
    }

    kf::Options().sSizeType = QStringLiteral("GEN");
    kf::ui::TfrmMain window;
    window.messageSink = [](const QString &) {};
    window.InitSettings();
    window.show();

    // (2) The UI thread during a scan of the deep tree.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &window,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    QElapsedTimer scan;
    scan.start();
    window.CmdAnalyze(QString::fromStdString(deep));
    WaitIdle(window);
    ticker.stop();
    std::printf("scan of %ld files in %ld folders: %.3f s, longest UI gap %lld ms (goal: under 100 ms)\n",
                files, files / 50, scan.elapsed() / 1000.0, static_cast<long long>(longestGap));

    // (1) The contents list of a folder with many direct children.
    window.CmdAnalyze(QString::fromStdString(root));
    WaitIdle(window);
    QTreeWidgetItem *analysis = window.Tree()->currentItem();
    QTreeWidgetItem *flatNode = nullptr;
    for (int i = 0; analysis && i < analysis->childCount(); ++i)
        if (const kf::TFoldInfo *rec = kf::ui::TFolderTree::RecordOf(analysis->child(i));
            rec && rec->sName() == "flat")
            flatNode = analysis->child(i);
    if (!flatNode)
        return 1;
    QElapsedTimer select;
    select.start();
    window.Tree()->setCurrentItem(flatNode);
    window.List()->viewport()->repaint();
    std::printf("selecting a folder of %d children fills the list in %.3f s (goal: under 0.3 s)\n",
                window.ListModel()->rowCount(), select.elapsed() / 1000.0);

    window.FreeReports();
    std::system((std::string("rm -rf '") + base + "'").c_str());

    // (3) The root of a big analysis and its File Types page.
    const std::string big = argc > 2 ? argv[2] : "/tmp/kfbench/tree-1000000";
    struct stat st {};
    if (stat(big.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::printf("no tree at %s: make one with kf_gentree 1000000 %s\n", big.c_str(), big.c_str());
        return 0;
    }
    constexpr int fileTypes = 0; // the first summary page, tab 1
    window.Pages()->setCurrentIndex(fileTypes + 1);
    bool shown = false;
    QObject::connect(&window, &kf::ui::TfrmMain::SummaryShown, &window, [&](int page) {
        if (page == fileTypes) {
            window.SummaryPage(fileTypes)->List()->viewport()->repaint();
            shown = true;
        }
    });
    // The scan's end selects the new root: time from the moment the analysis is handed to the
    // window (the busy state ends) until the page's rows are painted.
    QElapsedTimer sinceIdle;
    bool scanning = true;
    double scanSeconds = 0;
    QObject::connect(&window, &kf::ui::TfrmMain::BusyChanged, &window, [&](bool busy) {
        if (!busy && scanning) {
            scanning = false;
            scanSeconds = scan.elapsed() / 1000.0;
            sinceIdle.start();
        }
    });
    // An empty folder computes no page: give up after a minute rather than wait for ever.
    const auto waitShown = [&] {
        QElapsedTimer limit;
        limit.start();
        while (!shown && limit.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
        return shown;
    };
    scan.restart();
    window.CmdAnalyze(QString::fromStdString(big));
    WaitIdle(window);
    if (!waitShown()) {
        std::printf("the File Types page of %s was not shown\n", big.c_str());
        return 1;
    }
    const double cold = sinceIdle.elapsed() / 1000.0;
    std::printf("scan of %s: %.3f s, %d file types\n", big.c_str(), scanSeconds,
                window.SummaryPage(fileTypes)->Model()->rowCount());
    std::printf("selecting the root of the new analysis shows File Types in %.3f s (goal: under 0.5 s)\n",
                cold);

    QTreeWidgetItem *rootNode = window.Tree()->currentItem();
    QTreeWidgetItem *other = nullptr;
    for (int i = 0; rootNode && !other && i < rootNode->childCount(); ++i)
        if (const kf::TFoldInfo *rec = kf::ui::TFolderTree::RecordOf(rootNode->child(i));
            rec && rec->SubList() && !rec->SubList()->empty())
            other = rootNode->child(i);
    if (!other)
        return 1;
    shown = false;
    window.Tree()->setCurrentItem(other);
    WaitIdle(window);
    waitShown();
    shown = false;
    QElapsedTimer again;
    again.start();
    window.Tree()->setCurrentItem(rootNode);
    if (!waitShown())
        return 1;
    std::printf("selecting it again after another folder shows File Types (%d rows) in %.3f s "
                "(goal: under 0.5 s)\n",
                window.SummaryPage(fileTypes)->Model()->rowCount(), again.elapsed() / 1000.0);
    window.FreeReports();
    return 0;
}
