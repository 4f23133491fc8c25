// The file viewer's commands: those the program carries out (through TViewerOperations),
// opening through the desktop, copying paths to the clipboard, and the list files.

#include <functional>
#include <unordered_set>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "ViewerFixture.h"
#include "platform/DesktopActions.h"
#include "platform/PercentEncoding.h"
#include "support/FileBytes.h"
#include "ui/dialogs/TfrmOpenWith.h"
#include "ui/main/TDesktop.h"
#include "ui/viewer/TFilterPanel.h"

namespace kf::test {

using Command = ui::TViewerOperations::TCommand;

namespace {

// The program's side as a test plays it: a locked file cannot be deleted, the outcome may be
// held back as if the work ran on a worker thread.
class TFakeOperations final : public ui::TViewerOperations {
public:
    // Tests the file viewer's commands with their effects replaced. TFakeOperations takes the
    // place of the program's operations: it records each request and, for DeleteToTrash and Move,
    // reports every record removed except the one marked locked. It renames through the analysis
    // for Rename and can hold the outcome in pending until the test calls it. TRecordingLauncher
    // and TFakeBus record launches and file-manager calls instead of making them. The
    // ViewerCommands fixture installs the fake with three commands available and destroys the view
    // before it.
    bool Available(TCommand command) const override { return available.count(int(command)) > 0; }
    // The outcome is computed before done runs. With holdBack it is captured by value into pending
    // and reaches the viewer only when the test calls pending.
    void Run(const TRequest &request, std::function<void(const TOutcome &)> done) override {
        requests.push_back(request);
        TOutcome outcome;
        if (request.command == TCommand::DeleteToTrash || request.command == TCommand::Move)
            for (TFoldInfo *r : request.records)
                if (r != locked)
                    outcome.removed.push_back(r);
        // Only the first record is renamed and a change is always reported, so requests must hold
        // at least one record.
        if (request.command == TCommand::Rename) {
            request.analysis->RenameRecord(request.records.front(), request.sNewName.toStdString());
            outcome.bChanged = true;
        }
        if (holdBack)
            pending = [done, outcome] { done(outcome); };
        else
            done(outcome);
    }

    // Commands stored as ints; a command absent here is reported as unavailable.
    std::unordered_set<int> available;
    const TFoldInfo *locked = nullptr;
    bool holdBack = false;
    std::function<void()> pending;
    std::vector<TRequest> requests;
};

class TRecordingLauncher final : public TLauncher {
public:
    // Always succeeds and leaves the error text untouched.
    bool Start(const TLaunch &launch, std::string &) override {
        launches.push_back(launch);
        return true;
    }
    std::vector<TLaunch> launches;
};

class TFakeBus final : public TFileManagerBus {
public:
    bool ShowItems(const std::vector<std::string> &uris, std::string &) override {
        items.insert(items.end(), uris.begin(), uris.end());
        return true;
    }
    bool ShowFolders(const std::vector<std::string> &uris, std::string &) override {
        folders.insert(folders.end(), uris.begin(), uris.end());
        return true;
    }
    std::vector<std::string> items, folders;
};

QStringList LinesOf(const std::string &bytes) {
    // Drops a three-byte prefix when the bytes start with it, then splits on CRLF. A file ending
    // in CRLF yields a last empty piece, so "a\r\nb\r\n" gives "a", "b", "".
    return QString::fromUtf8(bytes.substr(bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0)).split("\r\n");
}

} // namespace

class ViewerCommands : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // Only these three are available, so every other command takes the not-available path.
        for (Command c : {Command::DeleteToTrash, Command::Move, Command::Rename})
            operations.available.insert(int(c));
        view->SetOperations(&operations);
    }
    void TearDown() override {
        view.reset(); // before the operations it refers to
        ViewerTest::TearDown();
    }
    TFakeOperations operations;
};

TEST_F(ViewerCommands, DeletedRowsLeaveBothListsAndALockedFileStays) {
    Open(files, false);
    ui::TFilterPanel &p = *view->FilterPanel();
    p.edName->setText("*.txt");
    p.btnFilter->click();
    ASSERT_EQ(view->RowCount(), 5);
    const QStringList before = Names();
    // Of the five .txt rows, rows 0, 2 and 4 are chosen, and the middle one is locked so it cannot
    // leave.
    Select({0, 2, 4});
    const std::vector<TFoldInfo *> chosen = view->SelectedRecords();
    ASSERT_EQ(chosen.size(), 3u);
    operations.locked = chosen[1];
    view->Actions().actDelBin->trigger();

    ASSERT_EQ(operations.requests.size(), 1u);
    EXPECT_EQ(operations.requests[0].command, Command::DeleteToTrash);
    EXPECT_EQ(operations.requests[0].records, chosen) << "the selected rows' records, in row order";
    EXPECT_EQ(operations.requests[0].analysis, &engine);
    // Rows 0 and 4 went; rows 1 and 3 and the locked row 2 remain in order.
    EXPECT_EQ(Names(), QStringList({before[1], before[2], before[3]}));
    EXPECT_EQ(view->StatusText(0), "Files: 3");
    // Gone from the full list too: removing the filter does not bring them back.
    p.btnRFilter->click();
    // Only the two removed records leave the unfiltered list.
    EXPECT_EQ(view->RowCount(), int(files.size()) - 2);
    EXPECT_TRUE(Names().contains(Name(chosen[1])));
    EXPECT_FALSE(Names().contains(Name(chosen[0])));
    EXPECT_FALSE(Names().contains(Name(chosen[2])));
}

// After a delete the status bar totals the rows on screen, whether the list is filtered, cut to
// its first rows, or shown whole again after the filter goes.
TEST_F(ViewerCommands, TheStatusBarTotalsTheRowsLeftAfterADelete) {
    // Sums cSize and cASize over the rows still shown and compares them with the three status
    // texts.
    auto expectTotalsOfRowsShown = [this](const char *when) {
        double size = 0, onDisk = 0;
        for (int row = 0; row < view->RowCount(); ++row) {
            size += view->Model()->RecordAt(row)->cSize;
            onDisk += view->Model()->RecordAt(row)->cASize();
        }
        EXPECT_EQ(view->StatusText(0), QStringLiteral("Files: %1").arg(view->RowCount())) << when;
        EXPECT_EQ(view->StatusText(1), QStringLiteral("Size: %1 bytes").arg(qint64(size))) << when;
        EXPECT_EQ(view->StatusText(2), QStringLiteral("Size on Disk: %1 bytes").arg(qint64(onDisk))) << when;
    };
    const struct {
        const char *what, *mask, *top;
    } cases[] = {
        {"unfiltered", nullptr, nullptr},
        {"filtered", "*.txt", nullptr},
        {"first rows of the filter", "*", "3"},
    };
    // Each case reopens sorted by size, selects the first two rows and locks the second, so
    // exactly one row goes. When a filter was applied, the totals are checked again after it is
    // removed.
    for (const auto &c : cases) {
        Options().iVSort = kVColSize;
        Options().iVSortOrder = 1;
        Open(files, true);
        ui::TFilterPanel &p = *view->FilterPanel();
        if (c.mask) {
            p.edName->setText(c.mask);
            // Only the case with a limit sets one; the others clear the edit text.
            p.cbTop->setEditText(c.top ? c.top : "");
            p.btnFilter->click();
        }
        Select({0, 1});
        operations.locked = view->Model()->RecordAt(1);
        view->Actions().actDelBin->trigger();
        expectTotalsOfRowsShown(c.what);
        if (c.mask) {
            p.btnRFilter->click();
            expectTotalsOfRowsShown(c.what);
        }
        view->close();
    }
}

TEST_F(ViewerCommands, DeletingTheOnlyRowZeroesTheStatusBar) {
    Open({File("c.dat")}, false);
    Select({0});
    view->Actions().actDelBin->trigger();
    EXPECT_EQ(view->RowCount(), 0);
    EXPECT_EQ(view->StatusText(0), "Files: 0");
    EXPECT_EQ(view->StatusText(1), "Size: 0 bytes");
    // With no rows left the delete action is disabled.
    EXPECT_FALSE(view->Actions().actDelBin->isEnabled()) << "nothing left to act on";
}

TEST_F(ViewerCommands, WhileTheProgramWorksTheViewerWaits) {
    operations.holdBack = true;
    Open(files, false);
    Select({1});
    // The move's outcome is held back, so the viewer stays busy with its records in the program's
    // hands.
    view->Actions().actMovePath->trigger();
    EXPECT_TRUE(view->IsBusy());
    EXPECT_FALSE(view->Actions().actDelBin->isEnabled());
    view->Actions().actExit->trigger();
    EXPECT_TRUE(view->isVisible()) << "the window stays until the program is done with its records";
    // A header click while busy; the request count staying at one shows that no further command
    // was sent.
    Q_EMIT view->List()->horizontalHeader()->sectionClicked(kVColName);
    EXPECT_EQ(operations.requests.size(), 1u);
    // Delivering the held outcome ends the busy state and removes the moved row, after which Exit
    // closes the window.
    operations.pending();
    EXPECT_FALSE(view->IsBusy());
    EXPECT_EQ(view->RowCount(), int(files.size()) - 1);
    view->Actions().actExit->trigger();
    EXPECT_FALSE(view->isVisible());
}

TEST_F(ViewerCommands, RenameInPlaceGoesToTheProgram) {
    Open(files, false);
    // The row is a.txt's index in files.
    const int row = int(std::find(files.begin(), files.end(), File("a.txt")) - files.begin());
    Select({row});
    view->Actions().actRename->trigger();
    EXPECT_EQ(Options().iEditStatus, 1);
    EXPECT_TRUE(view->Model()->flags(view->Model()->index(row, 0)) & Qt::ItemIsEditable);
    // Committing the edit through setData sends the Rename request. The fake renames the record,
    // so the cell then shows the new name.
    view->Model()->setData(view->Model()->index(row, 0), QStringLiteral("renamed.txt"));
    ASSERT_EQ(operations.requests.size(), 1u);
    EXPECT_EQ(operations.requests[0].command, Command::Rename);
    EXPECT_EQ(operations.requests[0].sNewName, "renamed.txt");
    EXPECT_EQ(view->Model()->index(row, 0).data().toString(), "renamed.txt");
}

TEST_F(ViewerCommands, CommandsNotCarriedOutSaySo) {
    Open(files, false);
    Select({0});
    // Every command of the program's side is in place with its caption and key.
    struct Case {
        QAction *action;
        const char *key;
        Command command;
    };
    ui::TViewerActions &a = view->Actions();
    const Case cases[] = {{a.actDelPerm, "Shift+Del", Command::DeletePermanently},
                          {a.actCopyPath, "Ctrl+Shift+C", Command::Copy},
                          {a.actProp, "Shift+F10", Command::Properties},
                          {a.actFilePrev, "F6", Command::Preview}};
    // These commands have no operation available. Each action is disabled with its tooltip marked
    // but keeps its shortcut, and pressing the key on the list still reaches the viewer, which
    // answers with a message naming the command's caption.
    for (const Case &c : cases) {
        EXPECT_FALSE(c.action->isEnabled()) << c.key;
        EXPECT_TRUE(c.action->toolTip().endsWith("(not available yet)")) << c.action->toolTip().toStdString();
        EXPECT_TRUE(c.action->shortcuts().contains(QKeySequence(QLatin1String(c.key)))) << c.key;
        messages.clear();
        const QKeySequence key(QLatin1String(c.key));
        // Only the first chord of the sequence is sent, with its modifiers.
        QKeyEvent press(QEvent::KeyPress, key[0].key(), key[0].keyboardModifiers());
        QApplication::sendEvent(view->List(), &press);
        EXPECT_EQ(messages,
                  QStringList{"\"" + ui::TViewerOperations::Caption(c.command) + "\" is not available yet."})
            << c.key;
    }
    EXPECT_FALSE(a.actAddZip->isEnabled());
    // With no operations at all, even Delete, otherwise available, gives the message and sends no
    // request.
    view->SetOperations(nullptr);
    messages.clear();
    QTest::keyClick(view->List(), Qt::Key_Delete);
    EXPECT_EQ(messages, QStringList{"\"Delete to Trash\" is not available yet."});
    EXPECT_TRUE(operations.requests.empty());
}

TEST_F(ViewerCommands, ThePopupMenuHoldsEveryCommand) {
    Open(files, false);
    QStringList items;
    for (QAction *a : view->PopupMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, QStringList({"&Open",
                                  "Open with...",
                                  "Add to zip...",
                                  "Open Terminal at Parent Folder",
                                  "Open Parent Folder in File Manager",
                                  "File Preview",
                                  "Rename",
                                  "-",
                                  "Delete to Trash",
                                  "Delete Permanently",
                                  "Copy to Another Path",
                                  "Move to Another Path",
                                  "-",
                                  "Select All",
                                  "Clear Selection",
                                  "Copy Selected Path(s) to Clipboard",
                                  "-",
                                  "Save List",
                                  "-",
                                  "&Properties"}));
    // The commands on a selection wait for one.
    EXPECT_FALSE(view->Actions().actOpen->isEnabled());
    // Commands that act on a selection stay disabled until rows are selected.
    EXPECT_TRUE(view->Actions().actSelectAll->isEnabled());
    view->Actions().actSelectAll->trigger();
    EXPECT_EQ(view->SelectedRows().size(), files.size());
    EXPECT_TRUE(view->Actions().actOpen->isEnabled());
    view->Actions().actClear->trigger();
    EXPECT_TRUE(view->SelectedRows().empty());
}

class ViewerClipboard : public ViewerTest {
protected:
    void MakeTree() override {
        tree.File("Data/one.txt", 1);
        tree.File("Data/two words.txt", 2);
        tree.File("Data/bad\xff\xfe.bin", 3);
        tree.File("Data/sub/four.txt", 4);
        tree.File("Data/sub/caf\xc3\xa9.txt", 5);
        tree.File("six.txt", 6);
    }
};

TEST_F(ViewerClipboard, CopyPathsGivesTheSelectedRowsAsTextAndAsUris) {
    Open(files, false);
    ASSERT_EQ(view->RowCount(), 6);
    // Rows are picked 4 then 1, but the clipboard lists them in row order, row 1 first.
    Select({4, 1}); // rows 2 and 5 as the user counts them
    view->show();
    // The window must be active for the Ctrl+C shortcut to fire.
    QApplication::setActiveWindow(view.get());
    QTest::keyClick(view->List(), Qt::Key_C, Qt::ControlModifier);
    const TFoldInfo *second = view->Model()->RecordAt(1), *fifth = view->Model()->RecordAt(4);
    const std::string p2 = engine.FullName(second), p5 = engine.FullName(fifth);
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // The plain text holds display names, each ended by CRLF.
    EXPECT_EQ(data->text(), DisplayName(p2) + "\r\n" + DisplayName(p5) + "\r\n");
    const QList<QByteArray> uris = data->data("text/uri-list").split('\n');
    // Splitting on line breaks gives two URI lines and an empty tail.
    ASSERT_EQ(uris.size(), 3); // two lines and what follows the last line break
    std::vector<std::string> decoded;
    for (int i = 0; i < 2; ++i) {
        const QByteArray uri = uris[i].trimmed();
        ASSERT_TRUE(uri.startsWith("file://"));
        std::string path;
        ASSERT_TRUE(PercentDecode(uri.mid(7).toStdString(), path));
        decoded.push_back(path);
    }
    EXPECT_EQ(decoded, (std::vector<std::string>{p2, p5}));
    EXPECT_TRUE(data->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));

    // Every selected row, the one whose name is not UTF-8 included, comes back byte for byte.
    view->Actions().actSelectAll->trigger();
    // Select all, then decode every URI line: the full names come back in files' order, raw-byte
    // and non-ASCII names included, and the text holds one CRLF per file.
    view->Actions().actCopySelPath->trigger();
    const QList<QByteArray> all = QApplication::clipboard()->mimeData()->data("text/uri-list").split('\n');
    std::vector<std::string> paths;
    for (const QByteArray &line : all)
        if (!line.trimmed().isEmpty()) {
            std::string path;
            ASSERT_TRUE(PercentDecode(line.trimmed().mid(7).toStdString(), path));
            paths.push_back(path);
        }
    std::vector<std::string> want;
    for (const TFoldInfo *r : files)
        want.push_back(engine.FullName(r));
    EXPECT_EQ(paths, want);
    EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), qsizetype(files.size()));
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(DisplayName(want.back()) + "\r\n"));
}

TEST_F(ViewerClipboard, OpeningGoesThroughTheDesktop) {
    TempTree xdg;
    // A private XDG tree with one desktop entry that each of its three listed types defaults to,
    // so opening the .bin file resolves to viewer.desktop.
    WriteBytes(xdg.Path("data/applications/viewer.desktop"),
               "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n"
               "MimeType=text/plain;application/octet-stream;application/x-zerosize;\n");
    WriteBytes(xdg.Path("config/mimeapps.list"), "[Default Applications]\ntext/plain=viewer.desktop;\n"
                                                 "application/octet-stream=viewer.desktop;\n"
                                                 "application/x-zerosize=viewer.desktop;\n");
    TXdgDirs dirs;
    dirs.ConfigDirs = {xdg.Path("config")};
    dirs.DataDirs = {xdg.Path("data")};
    const TMimeApps apps(dirs);
    TRecordingLauncher launcher;
    TFakeBus bus;
    TDesktopActions desktop(launcher, apps, &bus);
    ui::SetDesktopActions(&desktop);
    // The terminal command launches TERMINAL, set to a program that does nothing; the launcher
    // only records it anyway.
    setenv("TERMINAL", "/bin/true", 1);

    Open(files, false);
    const int row = int(std::find(files.begin(), files.end(), File("bad\xff\xfe.bin")) - files.begin());
    Select({row});
    const std::string path = tree.Root() + "Data/bad\xff\xfe.bin";
    // Open, Enter, the terminal and the parent folder: three launches and one file-manager call.
    view->Actions().actOpen->trigger();
    QTest::keyClick(view->List(), Qt::Key_Return);
    view->Actions().actCmdPrompt->trigger();
    view->Actions().actOpenParent->trigger();
    ui::SetDesktopActions(nullptr);
    unsetenv("TERMINAL");

    ASSERT_EQ(launcher.launches.size(), 3u);
    EXPECT_EQ(launcher.launches[0].Argv, (std::vector<std::string>{"viewer", path}));
    EXPECT_EQ(launcher.launches[1].Argv, launcher.launches[0].Argv) << "Enter opens as Open does";
    EXPECT_EQ(launcher.launches[2].Argv, std::vector<std::string>{"/bin/true"});
    // The terminal starts in the file's parent folder, given with a trailing slash.
    EXPECT_EQ(launcher.launches[2].sWorkDir, tree.Root() + "Data/");
    // The parent folder is shown through the bus with the file itself as the item to show.
    EXPECT_EQ(bus.items, std::vector<std::string>{FileUri(path)});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // "Open With": the registered applications, and any other command.
    ui::TfrmOpenWith chooser(view.get(), desktop, path);
    // Only the one registered application is offered.
    ASSERT_EQ(chooser.List()->count(), 1);
    EXPECT_EQ(chooser.List()->item(0)->text(), "Viewer");
    chooser.Command()->setText("mytool --flag");
    // setText does not emit textEdited, so the signal is sent by hand, as typing would send it.
    Q_EMIT chooser.Command()->textEdited(chooser.Command()->text());
    std::string error;
    ASSERT_TRUE(chooser.Start(error)) << error;
    // A typed command is split into words, and the file's path is appended as its last argument.
    EXPECT_EQ(launcher.launches.back().Argv, (std::vector<std::string>{"mytool", "--flag", path}));
}

// The list files as the viewer writes them: which rows and which columns.
TEST_F(ViewerTest, ListFilesWriteTheRowsAndColumnsShown) {
    Open(files, false);
    QString target;
    // The chooser returns whatever target holds at trigger time, and ListSaved appends ok or
    // failed per file.
    view->saveFileChooser = [&](TListFormat) { return target; };
    QStringList saved;
    QObject::connect(
        view.get(), &ui::TfrmView::ListSaved, view.get(),
        [&](const QString &file, bool written) { saved << file + (written ? " ok" : " failed"); });
    auto dataLines = [](const std::string &file, const char *start) {
        QStringList rows;
        for (const QString &line : LinesOf(ReadBytes(file)))
            if (line.startsWith(QLatin1String(start)))
                rows << line;
        return rows;
    };

    // One selected row: HTML writes it alone, CSV every row.
    Select({2});
    // A target without an extension gets the format's one, so "one" is written as one.html.
    target = QString::fromStdString(tree.Path("one"));
    view->Actions().actSaveHtml->trigger();
    EXPECT_EQ(dataLines(tree.Path("one.html"), "<TR>").size(), 1);
    target = QString::fromStdString(tree.Path("all.csv"));
    view->Actions().actSaveCSV->trigger();
    // CSV with one selected row writes every row: fixed lines around the rows (8 + 2), one per
    // file, and 1 for the empty piece after the last CRLF.
    EXPECT_EQ(LinesOf(ReadBytes(tree.Path("all.csv"))).size(), 8 + int(files.size()) + 2 + 1);
    // Two selected rows: every format writes those.
    Select({2, 5});
    target = QString::fromStdString(tree.Path("two.xml"));
    view->Actions().actSaveXML->trigger();
    EXPECT_EQ(dataLines(tree.Path("two.xml"), "<Detail>").size(), 2);
    EXPECT_EQ(saved, QStringList({QString::fromStdString(tree.Path("one.html")) + " ok",
                                  QString::fromStdString(tree.Path("all.csv")) + " ok",
                                  QString::fromStdString(tree.Path("two.xml")) + " ok"}));

    // A hidden column is written nowhere; Top Files limits what is written.
    view->List()->clearSelection();
    // The Path column is hidden and Top Files keeps the first three rows, so both the CSV and the
    // text list drop the column and write three rows.
    view->List()->setColumnHidden(kVColPath, true);
    view->FilterPanel()->cbTop->setEditText("3");
    view->FilterPanel()->btnFilter->click();
    ASSERT_EQ(view->RowCount(), 3);
    target = QString::fromStdString(tree.Path("top.csv"));
    view->Actions().actSaveCSV->trigger();
    const QStringList csv = LinesOf(ReadBytes(tree.Path("top.csv")));
    // The column header line holds no Path.
    EXPECT_EQ(csv[6], "Name,Type,Size,Size on Disk,Last Modified,Attributes,Created Date,Last Accessed");
    EXPECT_EQ(csv.size(), 8 + 3 + 2 + 1);
    // No line carries the folder path that the hidden column would show.
    EXPECT_FALSE(csv.join('\n').contains(QString::fromStdString(tree.Root()) + "Data/"));
    target = QString::fromStdString(tree.Path("top.txt"));
    view->Actions().actSaveAscii->trigger();
    EXPECT_EQ(ReadBytes(tree.Path("top.txt")).find("Path"), std::string::npos);

    // A target that cannot be written: the reason, and the old file as it was.
    WriteBytes(tree.Path("locked.csv"), "old");
    // A read-only target: the message names the file, the old contents stay, and the signal
    // reports failure.
    chmod(tree.Path("locked.csv").c_str(), 0444);
    target = QString::fromStdString(tree.Path("locked.csv"));
    view->Actions().actSaveCSV->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("locked.csv")) << messages[0].toStdString();
    EXPECT_EQ(ReadBytes(tree.Path("locked.csv")), "old");
    EXPECT_TRUE(saved.back().endsWith(" failed"));
}

// A long list is written on a worker thread with the save bar.
TEST_F(ViewerTest, LongListsSaveOffTheWindowThread) {
    // A limit of zero sends every list, however short, to the worker thread.
    view->iSyncLimit = 0;
    Open(files, false);
    view->saveFileChooser = [this](TListFormat) { return QString::fromStdString(tree.Path("list.xml")); };
    bool written = false;
    QObject::connect(view.get(), &ui::TfrmView::ListSaved, view.get(),
                     [&](const QString &, bool ok) { written = ok; });
    view->Actions().actSaveXML->trigger();
    EXPECT_TRUE(view->IsBusy());
    EXPECT_TRUE(view->SaveBar()->isVisible());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(written);
    EXPECT_FALSE(view->SaveBar()->isVisible());
    const QStringList lines = LinesOf(ReadBytes(tree.Path("list.xml")));
    // One Detail line per file. The last piece being empty means the file ends with a line break,
    // so the write finished.
    EXPECT_EQ(lines.filter("<Detail>").size(), qsizetype(files.size()));
    EXPECT_EQ(lines.last(), "") << "complete: the last line is ended";
}

} // namespace kf::test
