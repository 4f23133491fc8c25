/*
 * Gives each window test a fresh main window over a temporary folder tree, with the shared options
 * reset to fixed values and with the window's message output and folder chooser replaced by
 * callbacks that record into the fixture. A test sets chosenFolder and triggers the scan action.
 * The chooser hands back that folder, and WaitIdle pumps the Qt event loop until the window stops
 * being busy. The helpers then read the folder tree: an analysis node by index, the children's
 * display texts, or their record names decoded from UTF-8.
 */
#pragma once
// A main window over a temporary folder tree, driven through its own actions.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QTreeWidgetItem>

#include "common/TOptions.h"
#include "support/TempTree.h"
#include "ui/main/TFolderTree.h"
#include "ui/main/TfrmMain.h"

namespace kf::test {

class MainWindowTest : public ::testing::Test {
protected:
    // Options() hands back one object that every test shares, so each field a test may change is
    // set back here before the window is built from it.
    void SetUp() override {
        TOptions &o = Options();
        o.iTreeFilter = 0;
        o.iTreeSort = 0;
        o.sSizeType = QStringLiteral("GEN");
        o.sSBSizeType = QStringLiteral("GEN");
        o.sFTSizeType = QStringLiteral("MB");
        o.registry.sDecimals = QStringLiteral("2");
        o.iLVSort[1] = 0;
        o.iLVSortOrder[1] = 0;
        o.iEditStatus = 0;
        window = std::make_unique<ui::TfrmMain>();
        window->messageSink = [this](const QString &text) { messages << text; };
        // Returns chosenFolder as it is when the window asks, not when SetUp runs, so a test may
        // set it after SetUp; chooserCalls counts the asks.
        window->folderChooser = [this] {
            ++chooserCalls;
            return chosenFolder;
        };
        window->InitSettings();
        window->show();
    }

    // Destroys the window while the fixture is still whole, so no callback capturing this outlives
    // the members it writes to.
    void TearDown() override { window.reset(); }

    // Waits until the window is no longer busy (a scan ended and was shown).
    bool WaitIdle(int ms = 20000) {
        // Polls for at most ms milliseconds, each pass running events for up to 20 ms and then
        // sleeping 2 ms; the last processEvents runs events posted as the scan ended, and false
        // means the timeout was hit.
        QElapsedTimer t;
        t.start();
        while (window->IsBusy() && t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
        return !window->IsBusy();
    }

    // Scans `folder` through the Start command, as a user would.
    void ScanThroughStart(const std::string &folder) {
        chosenFolder = QString::fromStdString(folder);
        window->Actions().actScan->trigger();
        // A fatal failure here leaves only this helper; the calling test goes on unless it checks
        // for it.
        ASSERT_TRUE(WaitIdle());
    }

    QTreeWidgetItem *AnalysisNode(int i = 0) const {
        QTreeWidgetItem *root = window->Tree()->RootNode();
        // Null when there is no root or when index i is past the last analysis node.
        return root && i < root->childCount() ? root->child(i) : nullptr;
    }

    static QStringList ChildTexts(const QTreeWidgetItem *node) {
        QStringList texts;
        for (int i = 0; node && i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }

    // The folder names of the children, in the order shown.
    static QStringList ChildNames(const QTreeWidgetItem *node) {
        QStringList names;
        for (int i = 0; node && i < node->childCount(); ++i)
            if (const TFoldInfo *rec = ui::TFolderTree::RecordOf(node->child(i)))
                names << QString::fromUtf8(rec->sName().data(), static_cast<qsizetype>(rec->sName().size()));
        return names;
    }

    static QTreeWidgetItem *ChildNamed(QTreeWidgetItem *node, const QString &name) {
        // The first child in tree order whose record name matches; null if none does, or if node
        // is null.
        for (int i = 0; node && i < node->childCount(); ++i)
            if (const TFoldInfo *rec = ui::TFolderTree::RecordOf(node->child(i)))
                if (QString::fromUtf8(rec->sName().data(), static_cast<qsizetype>(rec->sName().size())) ==
                    name)
                    return node->child(i);
        return nullptr;
    }

    TempTree tree;
    std::unique_ptr<ui::TfrmMain> window;
    QStringList messages;
    QString chosenFolder;
    int chooserCalls = 0;
};

} // namespace kf::test
