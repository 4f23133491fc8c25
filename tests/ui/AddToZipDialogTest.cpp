// The add-to-zip dialog from the main window: its defaults, a run on the selected rows with
// names relative to the folder shown, the trash taking only what the archive holds in full,
// Cancel leaving nothing, and the refusal of an empty selection.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdlib>
#include <set>
#include <sys/stat.h>

#include "engine/TKestrafold.h"
#include "support/FileBytes.h"
#include "support/RunProgram.h"
#include "support/TreeDump.h"
#include "ui/UiFixture.h"
#include "ui/dialogs/TfrmAddZip.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TLongWork.h"

using namespace kf;
using namespace kf::ui;
using kf::test::RunProgram;
using kf::test::TempTree;
using kf::test::WriteBytes;

namespace {

// Uses lstat, so a link whose target is gone still counts as present. The result is true whenever
// the path itself names something on disk.
bool Exists(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Runs zipinfo -1, which prints one entry name per line, and splits its output at each '\n' into a
// set, so entry order and repeats do not affect the comparison.
std::set<std::string> Listed(const std::string &archive) {
    std::set<std::string> names;
    const std::string out = RunProgram({"zipinfo", "-1", archive}).out;
    size_t start = 0;
    // A trailing newline moves start to out.size() and ends the loop, so no empty name is added:
    // "a\nb\n" gives {"a", "b"}.
    while (start < out.size()) {
        const size_t end = out.find('\n', start);
        // For a last line with no newline, end is npos and end - start is huge, but substr stops
        // at the string's end, so that line is still taken whole.
        names.insert(out.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return names;
}

// Polls a flag that a slot sets while processEvents runs, in 20 ms event slices with 2 ms sleeps,
// for at most ms milliseconds (20 s by default). It returns the flag's last value, so false means
// the time ran out.
bool WaitFor(const bool &flag, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!flag && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return flag;
}

// Points XDG_DATA_HOME at mOut/data for each test, so anything trashed lands under
// mOut/data/Trash, which the trash checks below look into. The earlier value is put back
// afterwards.
class AddToZipDialogTest : public kf::test::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const char *old = std::getenv("XDG_DATA_HOME");
        // mHadData separates "unset" from "set to empty", so TearDown can restore exactly the
        // state it found.
        mHadData = old != nullptr;
        if (old)
            mOldData = old;
        // The third argument 1 overwrites any value already set.
        setenv("XDG_DATA_HOME", mOut.Path("data").c_str(), 1);
    }
    void TearDown() override {
        if (mHadData)
            setenv("XDG_DATA_HOME", mOldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The variable is restored before the base fixture tears the window down.
        MainWindowTest::TearDown();
    }

    // Selects the contents rows with these names.
    void SelectRows(const std::set<std::string> &names) {
        // Any earlier selection is dropped first, so only the named rows end up selected. Names
        // with no row are ignored, and every row whose record has a listed name is selected.
        QTreeView *list = window->List();
        list->clearSelection();
        for (int row = 0; row < window->ListModel()->rowCount(); ++row)
            if (const TFoldInfo *rec = window->ListModel()->RecordAt(row))
                if (names.count(std::string(rec->sName())))
                    list->selectionModel()->select(window->ListModel()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // A second temporary tree, apart from the scanned `tree`, so the archive and the trash folder
    // never show up as rows of the folder under test.
    TempTree mOut;
    bool mHadData = false;
    std::string mOldData;
};

} // namespace

// Builds the dialog directly with no parent or window. Main and View share the unchecked boxes and
// the captions, but only Main enables SaveFolderPaths and Subfolders and checks Subfolders.
TEST(AddToZipDialog, OpensWithTheDefaultsOfItsSource) {
    // The first item shows the second field in column 0, and the second item shows the third field
    // in column 1, as the checks on items 0 and 1 read them.
    const std::vector<TZipRow> rows = {{"/x/a.txt", "a.txt", "Text", false, 0},
                                       {"/x/d", "d", "File Folder", true, 0}};
    for (const TZipSource source : {TZipSource::Main, TZipSource::View}) {
        const bool main = source == TZipSource::Main;
        SCOPED_TRACE(main ? "Main" : "View");
        TfrmAddZip dialog(nullptr, rows, source, "/x/");
        EXPECT_EQ(dialog.windowTitle(), "File Compression Tool");
        ASSERT_EQ(dialog.Files()->topLevelItemCount(), 2);
        EXPECT_EQ(dialog.Files()->topLevelItem(0)->text(0), "a.txt");
        EXPECT_EQ(dialog.Files()->topLevelItem(1)->text(1), "File Folder");
        EXPECT_TRUE(dialog.SaveFolderPaths()->isChecked());
        EXPECT_EQ(dialog.SaveFolderPaths()->isEnabled(), main);
        EXPECT_EQ(dialog.Subfolders()->isChecked(), main);
        EXPECT_EQ(dialog.Subfolders()->isEnabled(), main);
        // The message on failure names the box by its caption.
        for (const QCheckBox *off :
             {dialog.DeleteAfter(), dialog.SystemFiles(), dialog.ArchiveOnly(), dialog.HiddenFiles()})
            EXPECT_FALSE(off->isChecked()) << off->text().toStdString();
        EXPECT_EQ(dialog.DeleteAfter()->text(), "&Delete Selected files once compressed");
        EXPECT_EQ(dialog.CompressButton()->text(), "&Compress");
    }
}

// "Add to zip" on two selected rows with "Delete ... once compressed": the archive names them
// relative to the folder shown; the file goes to the trash, the folder whose hidden file was
// left out stays whole; the window is told what went.
TEST_F(AddToZipDialogTest, CompressesTheSelectedRowsAndTrashesOnlyWhatTheArchiveHolds) {
    WriteBytes(tree.Path("docs/a.txt"), "aaa");
    WriteBytes(tree.Path("docs/.hidden"), "left out");
    // The name holds glob characters that would match star1x.txt as a pattern. The archive listing
    // and the files that stay show that the name is taken literally.
    WriteBytes(tree.Path("star[1]*.txt"), "starred");
    WriteBytes(tree.Path("star1x.txt"), "not chosen");
    WriteBytes(tree.Path("other.txt"), "not chosen");
    ScanThroughStart(tree.Root());
    // Four rows: the folder docs and the three top-level files. .hidden sits inside docs.
    ASSERT_EQ(window->ListModel()->rowCount(), 4);
    SelectRows({"docs", "star[1]*.txt"});

    const std::string archive = mOut.Path("out.zip");
    std::vector<std::string> trashed;
    bool zipTrashedCalled = false;
    QStringList zipMessages, questions;
    // Takes the place of the window's reaction to trashed paths and records what it is told.
    window->zipTrashed = [&](std::vector<std::string> paths) {
        trashed = std::move(paths);
        zipTrashedCalled = true;
    };
    // Runs in place of showing the dialog, while the action is still being handled, so everything
    // after trigger() sees a finished run.
    window->addZipRunner = [&](TfrmAddZip &dialog) {
        EXPECT_EQ(dialog.Files()->topLevelItemCount(), 2);
        // Returns the target instead of asking with a file dialog. decodeName turns the local
        // 8-bit path into a QString.
        dialog.saveChooser = [&] { return QFile::decodeName(QByteArray::fromStdString(archive)); };
        dialog.messageSink = [&](const QString &text) { zipMessages << text; };
        // Answers yes to the delete question and records it, so the test can check that it is
        // asked exactly once.
        dialog.questionSink = [&](const QString &text) {
            questions << text;
            return true;
        };
        // With folder paths off, the entries are checked below to be relative to the folder shown,
        // such as "docs/a.txt".
        dialog.SaveFolderPaths()->setChecked(false);
        dialog.DeleteAfter()->setChecked(true);
        bool finished = false;
        // The dialog is the connection's context, so the lambda that writes the local `finished`
        // is dropped together with the dialog.
        QObject::connect(&dialog, &TfrmAddZip::RunFinished, &dialog, [&] { finished = true; });
        dialog.CompressButton()->click();
        // WaitFor keeps the event loop running, so RunFinished can be delivered before the
        // callback returns.
        EXPECT_TRUE(WaitFor(finished));
        // The trashed row left the dialog; the folder that stays is still listed.
        EXPECT_EQ(dialog.Files()->topLevelItemCount(), 1);
    };
    window->Actions().actAddZip->trigger();

    // unzip -t exits with 0 only when every entry tests correctly.
    EXPECT_EQ(RunProgram({"unzip", "-t", archive}).code, 0);
    // .hidden is missing because HiddenFiles is unchecked by default, as the first test checks.
    EXPECT_EQ(Listed(archive), (std::set<std::string>{"docs/", "docs/a.txt", "star[1]*.txt"}));
    ASSERT_FALSE(zipMessages.isEmpty());
    EXPECT_TRUE(zipMessages.front().startsWith("Created new ZIP file : " + QString::fromStdString(archive)))
        << zipMessages.front().toStdString();
    EXPECT_TRUE(zipMessages.join("\n").contains(".hidden"));
    EXPECT_EQ(questions, QStringList{"Are you sure to delete selected file(s)?"});
    EXPECT_TRUE(zipTrashedCalled);
    // Only the file goes to the trash. docs is left out because the archive lacks its .hidden, so
    // the archive does not hold that folder in full.
    EXPECT_EQ(trashed, std::vector<std::string>{tree.Path("star[1]*.txt")});
    EXPECT_FALSE(Exists(tree.Path("star[1]*.txt")));
    // The trash is the freedesktop one under XDG_DATA_HOME: the item keeps its name under
    // Trash/files.
    EXPECT_TRUE(Exists(mOut.Path("data/Trash/files/star[1]*.txt")));
    // docs/a.txt is in the archive yet stays, because its folder was not trashed.
    for (const char *stays : {"docs/a.txt", "docs/.hidden", "star1x.txt", "other.txt"})
        EXPECT_TRUE(Exists(tree.Path(stays))) << stays;
}

// Cancel and a target that cannot be written leave no archive and no temporary file, a file
// of the chosen name keeps its bytes, and nothing is deleted; without a selected row the
// dialog says so and asks for no file name.
TEST_F(AddToZipDialogTest, CancelAndAnEmptySelectionWriteNothing) {
    // 16u << 20 is 16,777,216 bytes.
    std::string noise(16u << 20, '\0');
    uint32_t x = 12345;
    for (char &c : noise) {
        // Each byte comes from bits 24 to 31 of a linear congruential state started at 12345, so
        // the file is not a run of zero bytes.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    WriteBytes(tree.Path("big.txt"), noise);
    ScanThroughStart(tree.Root());
    const std::string archive = mOut.Path("kept.zip");
    // An existing file with known bytes, which all three cases must leave as it is.
    WriteBytes(archive, "an older file");
    enum class How { Cancelled, Unwritable, NothingSelected };
    // The cases share one tree and one archive, so each case must leave them unchanged for the
    // next one to pass.
    for (const How how : {How::Cancelled, How::Unwritable, How::NothingSelected}) {
        SCOPED_TRACE(static_cast<int>(how));
        // Only the last case empties the selection; the first two select big.txt again.
        if (how == How::NothingSelected)
            window->List()->clearSelection();
        else
            SelectRows({"big.txt"});
        // A folder that does not exist cannot take the archive: the writer's error is shown,
        // no success and no question follow.
        const std::string chosen = how == How::Unwritable ? mOut.Path("missing/kept.zip") : archive;
        // Counts calls to the save chooser. The empty selection must not reach it.
        int asked = 0;
        QStringList zipMessages;
        window->addZipRunner = [&](TfrmAddZip &dialog) {
            dialog.saveChooser = [&] {
                ++asked;
                return QFile::decodeName(QByteArray::fromStdString(chosen));
            };
            dialog.messageSink = [&](const QString &text) { zipMessages << text; };
            // Fails the test if the delete question is ever asked: no case may reach deletion.
            dialog.questionSink = [](const QString &) {
                ADD_FAILURE() << "asked to delete";
                return true;
            };
            // Delete is on, so a wrong deletion would show up as big.txt missing.
            dialog.DeleteAfter()->setChecked(true);
            bool finished = false;
            QObject::connect(&dialog, &TfrmAddZip::RunFinished, &dialog, [&] { finished = true; });
            dialog.CompressButton()->click();
            // Stop is called right after the click, while Running() is still true, so the run ends
            // through cancellation.
            if (how == How::Cancelled) {
                EXPECT_TRUE(dialog.Running());
                dialog.Work().Stop();
            }
            // An empty selection starts no run and sends no RunFinished, so waiting for it would
            // use the whole 20 s and fail.
            if (how != How::NothingSelected) {
                EXPECT_TRUE(WaitFor(finished));
            }
        };
        window->Actions().actAddZip->trigger();
        EXPECT_EQ(asked, how == How::NothingSelected ? 0 : 1);
        ASSERT_EQ(zipMessages.size(), 1);
        switch (how) {
        case How::Cancelled:
            EXPECT_EQ(zipMessages.front(), "Compression was cancelled: no ZIP file was written.");
            break;
        case How::Unwritable:
            EXPECT_TRUE(zipMessages.front().startsWith("The ZIP file could not be created: ") &&
                        zipMessages.front().contains("missing/kept.zip"))
                << zipMessages.front().toStdString();
            break;
        case How::NothingSelected:
            EXPECT_EQ(zipMessages.front(), "Please select at least one file in order to create ZIP file !");
            break;
        }
        // In the Cancelled case the chosen name is this file, yet its bytes are still the older
        // ones.
        EXPECT_EQ(kf::test::ReadBytes(archive), "an older file");
        // ls -A also shows dot files. A temporary file, a missing/ folder or a data/ trash folder
        // would each add a line to the output.
        EXPECT_EQ(RunProgram({"ls", "-A", mOut.Root()}).out, "kept.zip\n");
        EXPECT_TRUE(Exists(tree.Path("big.txt")));
    }
}

// Without a stand-in, what the archive took to the trash leaves the analysis as a deletion
// does: the analysis then equals a fresh scan of the disk, and the row is gone.
TEST_F(AddToZipDialogTest, WhatWentToTheTrashLeavesTheAnalysis) {
    // Three rows: docs, gone.txt and other.txt.
    WriteBytes(tree.Path("docs/a.txt"), "aaa");
    WriteBytes(tree.Path("gone.txt"), "compressed, then trashed");
    WriteBytes(tree.Path("other.txt"), "not chosen");
    ScanThroughStart(tree.Root());
    ASSERT_EQ(window->ListModel()->rowCount(), 3);
    SelectRows({"gone.txt"});
    const std::string archive = mOut.Path("out.zip");
    window->addZipRunner = [&](TfrmAddZip &dialog) {
        dialog.saveChooser = [&] { return QFile::decodeName(QByteArray::fromStdString(archive)); };
        dialog.messageSink = [](const QString &) {};
        dialog.questionSink = [](const QString &) { return true; };
        dialog.DeleteAfter()->setChecked(true);
        bool finished = false;
        QObject::connect(&dialog, &TfrmAddZip::RunFinished, &dialog, [&] { finished = true; });
        dialog.CompressButton()->click();
        EXPECT_TRUE(WaitFor(finished));
    };
    window->Actions().actAddZip->trigger();

    EXPECT_FALSE(Exists(tree.Path("gone.txt")));
    // The analysis behind the list, which the window updated after the trash.
    auto *engine = const_cast<TKestrafold *>(window->ListModel()->Engine());
    ASSERT_NE(engine, nullptr);
    // A new analysis of the disk as it is now. Equal totals show that the trashed file's size and
    // count were taken off the kept analysis.
    TKestrafold fresh;
    fresh.Analyze(tree.Root());
    EXPECT_EQ(kf::test::DumpTotals(*engine), kf::test::DumpTotals(fresh));
    // docs and other.txt remain.
    EXPECT_EQ(window->ListModel()->rowCount(), 2);
}
