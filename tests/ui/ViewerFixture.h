#pragma once
// A file viewer over the files of a temporary tree, shown without a modal loop, with its
// messages collected.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "support/QtPrinters.h"
#include "support/TempTree.h"
#include "ui/viewer/TViewerModel.h"
#include "ui/viewer/TfrmView.h"

namespace kf::test {

class ViewerTest : public ::testing::Test {
public:
    static constexpr int64_t kOld = 1577880000; // 1 January 2020, 12:00 UTC

protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        TOptions &o = Options();
        o.sSizeType = QStringLiteral("B");
        o.sSBSizeType = QStringLiteral("B");
        o.registry.sDecimals = QStringLiteral("2");
        o.registry.sCSVSep = QStringLiteral(",");
        o.registry.sVColWidths = QStringLiteral("150,300,150,100,100,130,70,90,130,130");
        o.registry.sVColVisible = QStringLiteral("1,1,1,1,1,1,1,1,1,0");
        o.registry.sFontName = QStringLiteral("Tahoma");
        o.iVSort = 0;
        o.iVSortOrder = 0;
        o.iEditStatus = 0;
        MakeTree();
        ASSERT_TRUE(engine.Analyze(tree.Root()));
        Collect(engine.FoldList);
        view = std::make_unique<ui::TfrmView>();
        view->modalRunner = [](ui::TfrmView &v) { v.show(); };
        view->messageSink = [this](const QString &text) { messages << text; };
    }
    void TearDown() override {
        view.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The tree most tests use: names in both letter cases, three folders whose names start
    // alike, sizes around the unit steps, a hidden and a read-only file, old and new times.
    virtual void MakeTree() {
        tree.File("Data/a.txt", 100);
        tree.File("Data/B.TXT", 2048);
        tree.File("Data/c.dat", 1048576);
        tree.Times("Data/c.dat", kOld, kOld);
        tree.File("Data/.hidden.txt", 10);
        tree.File("Data/sub/f.TXT", 3000);
        tree.File("DataOld/d.txt", 2097152);
        tree.Times("DataOld/d.txt", kOld, kOld);
        tree.File("Database/e.bin", 0);
        tree.Times("Database/e.bin", kOld, kOld);
        tree.File("notes.md", 1024);
        tree.Times("notes.md", kOld, kOld);
        chmod(tree.Path("notes.md").c_str(), 0444);
    }

    void Collect(const TFoldInfo::List &list) {
        for (TFoldInfo *r : list) {
            if (r->isFolder())
                Collect(*r->SubList());
            else
                files.push_back(r);
        }
    }

    // Loads `list` and shows the viewer, as the main window does.
    void Open(const std::vector<TFoldInfo *> &list, bool sort = true, const QString &title = "All Files") {
        view->BeginFileList(engine);
        view->SelFoldList = list;
        view->SetTitle(title);
        view->sMainPath = tree.Root();
        view->EndFileList(sort);
        ASSERT_TRUE(WaitIdle());
    }

    bool WaitIdle(int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while (view->IsBusy() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
        return !view->IsBusy();
    }

    static QString Name(const TFoldInfo *r) { return DisplayName(r->sName()); }

    // The names of the rows on screen, in order.
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < view->RowCount(); ++row)
            names << Name(view->Model()->RecordAt(row));
        return names;
    }
    static QStringList Sorted(QStringList names) {
        names.sort();
        return names;
    }
    TFoldInfo *File(const QString &name) const {
        for (TFoldInfo *r : files)
            if (Name(r) == name)
                return r;
        return nullptr;
    }
    // Selects the rows, as a user's clicks would.
    void Select(std::initializer_list<int> rows) {
        view->List()->clearSelection();
        for (int row : rows)
            view->List()->selectionModel()->select(view->Model()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TempTree tree;
    TKestrafold engine;
    std::vector<TFoldInfo *> files; // walk order
    std::unique_ptr<ui::TfrmView> view;
    QStringList messages;
};

} // namespace kf::test
