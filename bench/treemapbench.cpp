// The treemap over a million files: how long the map of the root takes, how square its tiles
// are, what it costs in memory, and whether the window's user-interface thread stalls while
// the map is drawn or the window is resized.
//
//   kf_treemapbench [TREE]   (default /tmp/kfbench/tree-1000000, made by kf_gentree)
//
// Goals, for the map of the root at 1600 x 1000: layout and painting together under 0.5 s
// (on 2 cores); mean aspect ratio of the tiles at most 2.0 (slice-and-dice shown beside it);
// at most 32 bytes per tile drawn and none per record not drawn; no gap over 100 ms between
// 5 ms timer ticks on the user-interface thread while the map is drawn or the window resized.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <sys/stat.h>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QSplitter>
#include <QThread>
#include <QTimer>

#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "stats/TTreemapLayout.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapPainter.h"
#include "ui/treemap/TTreemapView.h"

// Heap use, counted at every allocation of the process, to see what a layout allocates.
namespace {
std::atomic<long long> gHeapNow{0}, gHeapPeak{0};

void Count(long long bytes) {
    const long long now = gHeapNow.fetch_add(bytes) + bytes;
    long long peak = gHeapPeak.load();
    while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

void *operator new(std::size_t size) {
    auto *block = static_cast<std::size_t *>(std::malloc(size + 16));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    Count(static_cast<long long>(size));
    return reinterpret_cast<char *>(block) + 16;
}
void operator delete(void *p) noexcept {
    if (!p)
        return;
    auto *block = reinterpret_cast<std::size_t *>(static_cast<char *>(p) - 16);
    Count(-static_cast<long long>(*block));
    std::free(block);
}
void operator delete(void *p, std::size_t) noexcept {
    operator delete(p);
}

namespace {
using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}
const char *Verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

constexpr std::atomic<bool> kGo{false};

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

bool WaitDrawn(kf::ui::TfrmMain &w, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while ((w.IsBusy() || w.Treemap()->IsDrawing() || w.Treemap()->Picture().image.isNull()) &&
           t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return !w.Treemap()->IsDrawing();
}
} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string tree = argc > 1 ? argv[1] : "/tmp/kfbench/tree-1000000";
    struct stat st {};
    if (stat(tree.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::printf("no tree at %s: make one with kf_gentree 1000000 %s\n", tree.c_str(), tree.c_str());
        return 1;
    }
    kf::Options().sSizeType = QStringLiteral("GEN");

    // The analysis, as the window's scan makes it.
    kf::TKestrafold engine;
    const auto scanStart = Clock::now();
    engine.Analyze(tree);
    const double scanned = Seconds(scanStart);
    size_t records = 0, files = 0;
    {
        std::vector<const kf::TFoldInfo::List *> stack{&engine.FoldList};
        while (!stack.empty()) {
            const auto *list = stack.back();
            stack.pop_back();
            for (const kf::TFoldInfo *r : *list) {
                ++records;
                if (r->isFolder())
                    stack.push_back(r->SubList());
                else
                    ++files;
            }
        }
    }
    std::printf("tree %s: %zu files, %zu folders, scanned in %.2f s\n", tree.c_str(), files, records - files,
                scanned);

    // (1) Layout and painting of the root at 1600 x 1000.
    kf::TTreemapOptions options;
    options.width = 1600;
    options.height = 1000;
    options.minTileSide = 4;
    double layoutBest = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        const auto map = kf::TTreemapLayout::Build(engine.FoldList, nullptr, options, kGo);
        layoutBest = std::min(layoutBest, Seconds(start));
    }
    kf::ui::TTreemapRequest request;
    request.width = 1600;
    request.height = 1000;
    request.legend = false;
    double first = 0, best = 1e9;
    size_t labelsOk = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        const kf::ui::TTreemapPicture picture =
            kf::ui::TTreemapPainter::Paint(engine.FoldList, nullptr, request, kGo);
        const double s = Seconds(start);
        if (i == 0)
            first = s;
        best = std::min(best, s);
        labelsOk = picture.image.isNull() ? 0 : 1;
    }
    std::printf("map of the root at 1600x1000: layout %.3f s; layout and painting first %.3f s, best %.3f s "
                "on %u cores (goal: under 0.5 s) %s\n",
                layoutBest, first, best, std::thread::hardware_concurrency(),
                Verdict(best < 0.5 && labelsOk));

    // (2) Memory: what a layout keeps, and the most it holds while it is built. A smaller map
    // of the same records shows that the cost follows the tiles, not the records walked.
    kf::TTreemapLayout map;
    for (const auto &[w, h] : {std::pair{1600, 1000}, std::pair{400, 250}}) {
        kf::TTreemapOptions sized = options;
        sized.width = w;
        sized.height = h;
        const long long before = gHeapNow.load();
        gHeapPeak.store(before);
        kf::TTreemapLayout built = kf::TTreemapLayout::Build(engine.FoldList, nullptr, sized, kGo);
        const long long peak = gHeapPeak.load() - before;
        const size_t tiles = built.Tiles().size();
        const double kept = static_cast<double>(built.Tiles().capacity() * sizeof(kf::TTreemapTile)) / tiles;
        std::printf("map %dx%d: %zu tiles for %zu records; kept %.1f bytes per tile (goal: at most 32) %s; "
                    "at most %.1f bytes per tile while building\n",
                    w, h, tiles, records, kept, Verdict(kept <= 32), static_cast<double>(peak) / tiles);
        if (w == 1600)
            map = std::move(built);
    }

    // (3) Squareness, against the plain slice-and-dice layout of the same tree.
    const double square = map.MeanAspectRatio();
    options.sliceAndDice = true;
    const double sliced = kf::TTreemapLayout::Build(engine.FoldList, nullptr, options, kGo).MeanAspectRatio();
    std::printf(
        "mean aspect ratio of the tiles: squarified %.2f, slice-and-dice %.2f (goal: at most 2.0) %s\n",
        square, sliced, Verdict(square <= 2.0));
    engine.DeAnalyze();

    // (4) The user-interface thread while the window draws the map and is resized.
    kf::ui::TfrmMain window;
    window.messageSink = [](const QString &) {};
    window.InitSettings();
    window.resize(1900, 1500);
    window.show();
    if (auto *split = qobject_cast<QSplitter *>(window.TreemapPane()->parentWidget()))
        split->setSizes({300, 1100});
    window.CmdAnalyze(QString::fromStdString(tree));
    if (!WaitDrawn(window)) {
        std::printf("the window's map was not drawn\n");
        return 1;
    }
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, &window,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    const QSize mapSize = window.Treemap()->size();
    sinceTick.start();
    ticker.start();
    QElapsedTimer drawing;
    drawing.start();
    window.Treemap()->Redraw();
    WaitDrawn(window);
    const qint64 drawn = drawing.elapsed();
    Pump(50);
    ticker.stop();
    std::printf("window map %dx%d redrawn in %lld ms; longest UI gap %lld ms (goal: under 100 ms) %s\n",
                mapSize.width(), mapSize.height(), static_cast<long long>(drawn),
                static_cast<long long>(longestGap), Verdict(longestGap < 100));

    longestGap = 0;
    sinceTick.restart();
    ticker.start();
    for (int step = 0; step < 30; ++step) { // a drag of the window's corner, 30 ms a step
        window.resize(1900 - step * 10, 1500 - step * 8);
        Pump(30);
    }
    QElapsedTimer afterResize;
    afterResize.start();
    WaitDrawn(window);
    const qint64 settled = afterResize.elapsed();
    Pump(50);
    ticker.stop();
    std::printf(
        "resizing the window for 0.9 s: longest UI gap %lld ms (goal: under 100 ms) %s; map redrawn %lld "
        "ms after the last step\n",
        static_cast<long long>(longestGap), Verdict(longestGap < 100), static_cast<long long>(settled));
    window.FreeReports();
    return 0;
}
