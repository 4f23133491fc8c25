#include "ui/main/TMainShots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTreeView>

#include "ui/dialogs/TfrmSearch.h"
#include "ui/main/TDialogShots.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapView.h"
#include "ui/viewer/TViewerModel.h"
#include "ui/viewer/TfrmView.h"

namespace kf::ui {

int TakeMainShots(TfrmMain &window, const QString &folder) {
    QDir().mkpath(folder);
    // The design size, whatever screen the pictures are taken on (the offscreen one is small).
    window.resize(1163, 680);
    TFolderTree *tree = window.Tree();
    if (QTreeWidgetItem *node = tree->currentItem(); node && node->childCount() > 0) {
        node->setExpanded(true);
        if (QTreeWidgetItem *first = node->child(0); first && TFolderTree::KindOf(first) == NodeKind::Folder)
            first->setExpanded(true);
    }
    // The map is drawn off the user-interface thread: wait for it (a few seconds at most).
    QElapsedTimer waited;
    waited.start();
    while (window.Treemap()->IsDrawing() && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    int failures = 0;
    QTabWidget *pages = window.Pages();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
        QString name = pages->tabText(i).toLower();
        name.replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString file = QDir(folder).filePath(QStringLiteral("main-%1-%2.png").arg(i).arg(name));
        if (!window.grab().save(file))
            ++failures;
    }
    pages->setCurrentIndex(0);

    // The custom search dialog as it opens, with the analysed folder typed in.
    TfrmSearch search(&window);
    search.cbPath->setEditText(QString::fromStdString(window.CurrentPath()));
    search.show();
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    if (!search.grab().save(QDir(folder).filePath(QStringLiteral("dialog-custom-search.png"))))
        ++failures;
    search.close();

    // The file viewer on every file of the analysis: with its filter panel, then without it and
    // with a few rows selected.
    TfrmView &viewer = window.Viewer();
    viewer.modalRunner = [](TfrmView &v) { v.show(); };
    window.Tree()->setCurrentItem(window.Tree()->currentItem());
    window.Actions().actAllFiles->trigger();
    waited.restart();
    while ((window.IsBusy() || viewer.IsBusy() || !viewer.isVisible()) && waited.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    if (!viewer.grab().save(QDir(folder).filePath(QStringLiteral("viewer-filter.png"))))
        ++failures;
    viewer.Actions().actFilter->setChecked(false);
    viewer.List()->selectRow(1);
    viewer.List()->selectionModel()->select(viewer.Model()->index(3, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
    if (!viewer.grab().save(QDir(folder).filePath(QStringLiteral("viewer-list.png"))))
        ++failures;
    viewer.close();
    viewer.modalRunner = nullptr;
    return failures + TakeDialogShots(window, folder);
}

} // namespace kf::ui
