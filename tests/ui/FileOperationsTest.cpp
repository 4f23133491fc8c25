// The main window's file operations on a temporary tree: the disk changes as asked, nothing
// else is touched, and the analysis afterwards equals a fresh scan of the disk.

#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <sys/stat.h>

#include "UiFixture.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "platform/Trash.h"
#include "support/TreeDump.h"
#include "ui/dialogs/TfrmClash.h"
#include "ui/dialogs/TfrmProperties.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/viewer/TViewerModel.h"
#include "ui/viewer/TfrmView.h"

namespace kf::test {

namespace {

using Op = ui::TViewerOperations::TCommand;

// Makes a file the trash cannot take (immutable); undone when the test ends, so that the
// tree can be removed.
class TLockedFile {
public:
    // Runs the main window's file commands on a temporary tree under root/ and checks the disk,
    // the window's rows and the analysis after each one. FileOperationsTest builds the tree and
    // points XDG_DATA_HOME at data/, so the trash lands inside the tree. It replaces the question,
    // destination and clash dialogs with members a test sets beforehand, scans root/ and opens
    // docs. After a command a test waits for the window to go idle, then compares DumpTotals of
    // the live analysis with Fresh, a new scan of the disk. TLockedFile makes a path immutable
    // through chattr for its own lifetime, and tests that need a lock skip or narrow their checks
    // when chattr fails.
    explicit TLockedFile(std::string path) : mPath(std::move(path)) {
        // The echo runs only after chattr succeeds and its errors are discarded, so mLocked is
        // true only when the output is exactly that one line.
        mLocked = Shell("chattr +i '" + mPath + "' 2>/dev/null && echo locked") == "locked\n";
    }
    // Only a flag this object set is cleared, so the tree can be deleted afterwards; a failed
    // chattr leaves nothing to undo.
    ~TLockedFile() {
        if (mLocked)
            (void)Shell("chattr -i '" + mPath + "'");
    }
    [[nodiscard]] bool Locked() const { return mLocked; }

private:
    std::string mPath;
    bool mLocked = false;
};

class FileOperationsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // docs holds four files and a sub folder of two (4000 + 10 = 4010 bytes), one of the four
        // named by raw bytes. other holds its own a.txt, so moving or copying docs/a.txt into
        // other clashes.
        tree.File("root/docs/a.txt", 1000);
        tree.File("root/docs/b.bin", 2000);
        tree.File("root/docs/keep.txt", 50);
        tree.File("root/docs/\xff\xfe.dat", 30);
        tree.File("root/docs/sub/c.txt", 4000);
        tree.File("root/docs/sub/d.c", 10);
        tree.File("root/other/a.txt", 7);
        tree.Dir("data");
        // The old value is kept so that TearDown can put it back.
        oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(tree.Path("data")));
        // Each question is recorded and answered with `answer`, so a test sets that before it
        // triggers a command that asks.
        window->questionSink = [this](const QString &text) {
            questions << text;
            return answer;
        };
        window->destinationChooser = [this](bool) { return destination; };
        // Clashes are recorded in the order they are asked, and every one gets the same
        // clashAnswer.
        window->clashAsker = [this](const TClash &clash) {
            clashes.push_back(clash);
            return clashAnswer;
        };
        ScanThroughStart(tree.Path("root/"));
        // engine is the analysis the window holds after this scan; a test that rescans reads it
        // again.
        engine = window->CurrentAnalysis();
        ASSERT_NE(engine, nullptr);
        Open("docs");
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        // isNull tells an unset variable from an empty one, so an unset variable is unset again
        // rather than left empty.
        if (oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome);
    }

    // Selects the folder's node below the analysis node.
    void Open(const QString &folder) {
        // Only direct children of the analysis node are searched, so a nested folder such as
        // docs/sub cannot be opened this way.
        QTreeWidgetItem *node = ChildNamed(AnalysisNode(), folder);
        ASSERT_NE(node, nullptr);
        window->Tree()->setCurrentItem(node);
    }

    // Selects the contents rows with these names (bytes).
    void Select(const std::vector<std::string> &names) {
        QItemSelectionModel *selection = window->List()->selectionModel();
        // The selection is cleared first. Names are compared as raw bytes with each row's record
        // name, every matching row is selected whole, and a name with no row is ignored.
        selection->clearSelection();
        const auto *model = window->ListModel();
        for (int r = 0; r < model->rowCount(); ++r)
            for (const std::string &name : names)
                if (model->RecordAt(r)->sName() == name)
                    selection->select(model->index(r, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    [[nodiscard]] std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        const auto *model = window->ListModel();
        for (int r = 0; r < model->rowCount(); ++r)
            names.emplace_back(model->RecordAt(r)->sName());
        // Sorted, so comparisons do not depend on the list's current sort column.
        std::sort(names.begin(), names.end());
        return names;
    }

    TFoldInfo *Record(const std::string &relative) {
        // Depth-first walk over the whole analysis, matching by full path with or without a
        // trailing slash. It returns nullptr when nothing matches, which tests use to check that a
        // record exists.
        std::function<TFoldInfo *(TFoldInfo::List &)> walk = [&](TFoldInfo::List &list) -> TFoldInfo * {
            for (TFoldInfo *r : list) {
                const std::string full = engine->FullName(r);
                if (full == tree.Path("root/" + relative) || full == tree.Path("root/" + relative + "/"))
                    return r;
                // Only folders are descended into, through their SubList.
                if (r->isFolder())
                    if (TFoldInfo *found = walk(*r->SubList()))
                        return found;
            }
            return nullptr;
        };
        return walk(engine->FoldList);
    }

    [[nodiscard]] std::string Fresh() const {
        // A separate TKestrafold scans root/ from scratch, so its totals are what the disk holds
        // now, while the window's analysis was updated in place.
        TKestrafold fresh;
        fresh.Analyze(tree.Path("root/"));
        return DumpTotals(fresh);
    }

    static bool Exists(const std::string &path) {
        struct stat st {};
        // lstat does not follow links, so a link counts as existing even when its target is gone.
        return lstat(path.c_str(), &st) == 0;
    }

    // Runs a viewer command as the viewer would and waits for its outcome.
    ui::TViewerOperations::TOutcome RunViewer(Op command, std::vector<TFoldInfo *> records,
                                              const QString &newName = {}) {
        ui::TViewerOperations::TRequest request;
        request.command = command;
        request.analysis = engine;
        request.records = std::move(records);
        request.sNewName = newName;
        request.window = window.get();
        bool finished = false;
        ui::TViewerOperations::TOutcome result;
        // The outcome arrives through the callback, maybe later, so events are pumped for up to 20
        // seconds. A timeout fails the EXPECT and returns a default-built outcome instead of
        // hanging.
        window->ViewerOperations().Run(request, [&](const ui::TViewerOperations::TOutcome &outcome) {
            result = outcome;
            finished = true;
        });
        QElapsedTimer t;
        t.start();
        while (!finished && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(finished);
        return result;
    }

    // Belongs to the window; tests never delete it.
    TKestrafold *engine = nullptr;
    QByteArray oldDataHome;
    QStringList questions;
    // Yes to every question until a test says otherwise.
    bool answer = true;
    // What destinationChooser returns for copy and move targets.
    std::string destination;
    std::vector<TClash> clashes;
    TClashAnswer clashAnswer;
};

} // namespace

TEST_F(FileOperationsTest, TrashKeepsALockedFileAndTheAnalysisFollowsTheDisk) {
    TLockedFile locked(tree.Path("root/docs/b.bin"));
    if (!locked.Locked())
        GTEST_SKIP() << "no immutable files here (chattr needs root on a file system that has them)";
    TFoldInfo *docs = Record("docs");
    // Called before cSize is taken as the baseline for the size check below.
    ReadTotals(*docs);
    const double before = docs->cSize;
    Select({"a.txt", "b.bin", "\xff\xfe.dat", "sub"});
    window->Actions().actDelBin->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(questions, QStringList{QStringLiteral("Are you sure to delete selected file(s)?")});
    // The locked file keeps its row; the others are in the trash, the analysis follows.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"b.bin", "keep.txt"}));
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.front().contains(QStringLiteral("b.bin"))) << messages.front().toStdString();
    // Everything selected left except the locked b.bin: 1000 for a.txt, 30 for the raw-byte file
    // and 4010 for sub.
    EXPECT_EQ(docs->cSize, before - 1000 - 30 - 4010);
    EXPECT_EQ(DumpTotals(*engine), Fresh());
    EXPECT_TRUE(window->StatusText(0).startsWith(QStringLiteral("Freed ")))
        << window->StatusText(0).toStdString();
    // Three of the four selected items went, and the status line counts only those.
    EXPECT_TRUE(window->StatusText(0).contains(QStringLiteral("3 item(s) moved to the Trash")));
    // Another implementation of the trash sees them where they were.
    const std::string listed = Shell("XDG_DATA_HOME='" + tree.Path("data") + "' trash-list 2>/dev/null");
    EXPECT_NE(listed.find(tree.Path("root/docs/a.txt")), std::string::npos) << listed;
    EXPECT_NE(listed.find(tree.Path("root/docs/sub")), std::string::npos) << listed;
    // The raw-byte name is checked directly in Trash/files, where it must keep its bytes.
    EXPECT_TRUE(Exists(tree.Path("data/Trash/files/\xff\xfe.dat")));
}

TEST_F(FileOperationsTest, DeletePermanentlyAsksWithCountAndSizeAndNoKeepsAll) {
    Select({"a.txt", "sub"});
    const std::string before = DumpTotals(*engine);
    // With No, the question is still asked, but the disk and the analysis stay exactly as they
    // were.
    answer = false;
    window->Actions().actDelPerm->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().startsWith(QStringLiteral("Delete 2 selected item(s) permanently?")))
        << questions.front().toStdString();
    // Sizes on disk: whole clusters of the sparse fixture files, as the analysis has them.
    double onDisk = 0;
    // The expected size is built the way the question builds it: cASize summed over both records
    // and formatted by StatusSizeText.
    for (const char *name : {"docs/a.txt", "docs/sub"}) {
        TFoldInfo *rec = Record(name);
        ReadTotals(*rec);
        onDisk += rec->cASize();
    }
    EXPECT_TRUE(questions.front().contains(ui::TfrmMain::StatusSizeText(onDisk)));
    EXPECT_TRUE(Exists(tree.Path("root/docs/a.txt")));
    EXPECT_EQ(DumpTotals(*engine), before);

    answer = true;
    // The same two rows are still selected because No changed nothing; this time they go.
    window->Actions().actDelPerm->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Exists(tree.Path("root/docs/a.txt")));
    EXPECT_FALSE(Exists(tree.Path("root/docs/sub")));
    // A permanent delete bypasses the trash, so nothing named a.txt appears in Trash/files.
    EXPECT_FALSE(Exists(tree.Path("data/Trash/files/a.txt")));
    EXPECT_EQ(DumpTotals(*engine), Fresh());
    EXPECT_TRUE(window->StatusText(0).contains(QStringLiteral("2 item(s) deleted")));
}

TEST_F(FileOperationsTest, MoveIntoTheAnalysisReattachesTheRecords) {
    TFoldInfo *a = Record("docs/a.txt");
    TFoldInfo *sub = Record("docs/sub");
    TFoldInfo *odd = Record("docs/\xff\xfe.dat");
    TFoldInfo *other = Record("other");
    ChildNamed(AnalysisNode(), QStringLiteral("other"))->setExpanded(true);
    destination = tree.Path("root/other");
    // Only a.txt exists in both folders, so exactly one clash is asked. KeepBoth moves it under a
    // new name, here a (2).txt.
    clashAnswer = {TClashChoice::KeepBoth, false};
    Select({"a.txt", "sub", "\xff\xfe.dat"});
    window->Actions().actMove->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes.front().sTarget, tree.Path("root/other/a.txt"));
    // The same records, now in the other folder; the one that clashed under its new name.
    EXPECT_EQ(a->PFoldInfo, other);
    EXPECT_EQ(a->sName(), "a (2).txt");
    EXPECT_EQ(sub->PFoldInfo, other);
    EXPECT_EQ(odd->PFoldInfo, other);
    EXPECT_TRUE(Exists(tree.Path("root/other/\xff\xfe.dat")));
    // docs keeps only the two unselected files.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"b.bin", "keep.txt"}));
    EXPECT_EQ(DumpTotals(*engine), Fresh());
    // The folder's node moved along.
    EXPECT_EQ(ChildNamed(ChildNamed(AnalysisNode(), QStringLiteral("docs")), QStringLiteral("sub")), nullptr);
    EXPECT_NE(ChildNamed(ChildNamed(AnalysisNode(), QStringLiteral("other")), QStringLiteral("sub")),
              nullptr);
}

TEST_F(FileOperationsTest, CopyIntoTheAnalysisScansTheCopies) {
    destination = tree.Path("root/other");
    // Replace overwrites the 7-byte other/a.txt with docs/a.txt, and cmp confirms the bytes match.
    clashAnswer = {TClashChoice::Replace, false};
    Select({"a.txt", "sub"});
    window->Actions().actCopy->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Shell("cmp '" + tree.Path("root/docs/a.txt") + "' '" + tree.Path("root/other/a.txt") +
                    "' && echo same"),
              "same\n");
    // The copied sub appears as new records while the source sub stays.
    EXPECT_NE(Record("other/sub/c.txt"), nullptr);
    EXPECT_NE(Record("docs/sub/c.txt"), nullptr);
    EXPECT_EQ(DumpTotals(*engine), Fresh());
}

TEST_F(FileOperationsTest, CancelAtAClashLeavesEverythingAsItWas) {
    destination = tree.Path("root/other");
    clashAnswer = {TClashChoice::Cancel, false};
    const std::string before = DumpTotals(*engine);
    // Every path with its size, sorted, so any change anywhere under root shows up as a
    // difference.
    const std::string listing = Shell("cd '" + tree.Path("root") + "' && find . -printf '%p %s\\n' | sort");
    Select({"a.txt", "b.bin", "sub"});
    window->Actions().actMove->trigger();
    ASSERT_TRUE(WaitIdle());
    // Only a.txt clashes, yet Cancel at that clash leaves b.bin and sub unmoved as well.
    EXPECT_EQ(Shell("cd '" + tree.Path("root") + "' && find . -printf '%p %s\\n' | sort"), listing);
    EXPECT_EQ(DumpTotals(*engine), before);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"a.txt", "b.bin", "keep.txt", "sub", "\xff\xfe.dat"}));
}

TEST_F(FileOperationsTest, ACopyFailingMidwayLeavesNoPartialItemAndTheAnalysisFollows) {
    // Files with data: the failure seam counts data writes.
    for (const char *name : {"one.bin", "two.bin", "three.bin"})
        ASSERT_EQ(Shell("head -c 3000000 /dev/urandom > '" + tree.Path(std::string("root/docs/") + name) +
                        "' && echo ok"),
                  "ok\n");
    // The three 3,000,000-byte random files were written behind the analysis, so the report is
    // rescanned, engine is read again and docs is reopened.
    window->RescanReport();
    ASSERT_TRUE(WaitIdle());
    engine = window->CurrentAnalysis();
    Open(QStringLiteral("docs"));
    destination = tree.Path("root/other");
    // A transfer write fails partway through the copy, which must then end with one message.
    window->iTransferFailWriteAt = 2;
    Select({"one.bin", "two.bin", "three.bin"});
    window->Actions().actCopy->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.front().contains(QStringLiteral("could not be handled")))
        << messages.front().toStdString();
    // What arrived is whole, nothing half-copied or hidden stays behind, the originals are whole.
    const std::string listed = Shell("cd '" + tree.Path("root/other") + "' && ls -A | sort");
    for (const char *name : {"one.bin", "two.bin", "three.bin"}) {
        const std::string copy = tree.Path(std::string("root/other/") + name);
        // Which copies arrived is not fixed, but any that did must equal its source byte for byte.
        if (Exists(copy)) {
            EXPECT_EQ(Shell("cmp '" + copy + "' '" + tree.Path(std::string("root/docs/") + name) +
                            "' && echo same"),
                      "same\n");
        }
    }
    // No leftover with .kf in its name remains in the target.
    EXPECT_EQ(listed.find(".kf"), std::string::npos) << listed;
    // other began with a.txt alone. Had all three copies arrived, the listing would be exactly
    // that four-line string, so a shorter one proves at least one copy is missing.
    EXPECT_LT(listed.size(), std::string("a.txt\none.bin\nthree.bin\ntwo.bin\n").size()) << listed;
    EXPECT_EQ(DumpTotals(*engine), Fresh());
}

TEST_F(FileOperationsTest, NewFolderIsValidatedAndJoinsTheAnalysis) {
    const struct {
        const char *name;
        bool made;
        const char *message; // the start of the message
    } cases[] = {
        {"fresh", true, nullptr},
        {"keep.txt", false, "Folder cannot be created !\n\nAn item named"},
        {"../escape", false, "Folder cannot be created !\n\n\"../escape\" cannot be"},
        {"a/b", false, "Folder cannot be created !\n\n\"a/b\" cannot be"},
        {"..", false, "Folder cannot be created !"},
    };
    // The name asker is replaced for each case. keep.txt names an existing item, ../escape and a/b
    // contain a separator, and .. is refused too; only fresh is made.
    for (const auto &c : cases) {
        messages.clear();
        window->folderNameAsker = [&c] { return QString::fromUtf8(c.name); };
        window->Actions().actNewFolder->trigger();
        if (c.message) {
            ASSERT_EQ(messages.size(), 1) << c.name;
            EXPECT_TRUE(messages.front().startsWith(QString::fromUtf8(c.message)))
                << messages.front().toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << c.name;
        }
    }
    // Neither a folder outside root/ nor a nested a/b was made.
    EXPECT_FALSE(Exists(tree.Path("root/escape")));
    EXPECT_FALSE(Exists(tree.Path("root/docs/a")));
    TFoldInfo *made = Record("docs/fresh");
    ASSERT_NE(made, nullptr);
    // The new folder joins the analysis with zero size.
    EXPECT_EQ(made->cSize, 0);
    const std::vector<std::string> rows = RowNames();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "fresh"), rows.end());
    EXPECT_EQ(DumpTotals(*engine), Fresh());
}

TEST_F(FileOperationsTest, ViewerCommandsChangeTheDiskAndTheWindowFollows) {
    TLockedFile locked(tree.Path("root/docs/b.bin"));
    TFoldInfo *a = Record("docs/a.txt");
    TFoldInfo *b = Record("docs/b.bin");
    TFoldInfo *odd = Record("docs/\xff\xfe.dat");
    // Rename: checked, never replacing, bytes kept.
    const struct {
        QString name;
        bool renamed;
    } renames[] = {{QStringLiteral("keep.txt"), false},
                   {QStringLiteral("../x"), false},
                   {QString(), false},
                   {QStringLiteral("renamed.md"), true}};
    // Renaming the raw-byte file: onto keep.txt, to ../x and to an empty name are each refused
    // with one message and no change. renamed.md succeeds silently.
    for (const auto &r : renames) {
        messages.clear();
        const auto outcome = RunViewer(Op::Rename, {odd}, r.name);
        EXPECT_EQ(outcome.bChanged, r.renamed) << r.name.toStdString();
        EXPECT_EQ(messages.isEmpty(), r.renamed) << r.name.toStdString();
    }
    // keep.txt still holds its 50 bytes, so the refused rename did not replace it.
    EXPECT_EQ(Shell("cat '" + tree.Path("root/docs/keep.txt") + "' | wc -c"), "50\n");
    EXPECT_TRUE(Exists(tree.Path("root/docs/renamed.md")));
    EXPECT_EQ(odd->sName(), "renamed.md");
    EXPECT_EQ(DumpTotals(*engine), Fresh());

    // Trash: the outcome names only what really went.
    const auto outcome = RunViewer(Op::DeleteToTrash, {a, b});
    if (locked.Locked()) {
        EXPECT_EQ(outcome.removed, (std::vector<const TFoldInfo *>{a}));
        EXPECT_EQ(RowNames(), (std::vector<std::string>{"b.bin", "keep.txt", "renamed.md", "sub"}));
    }
    EXPECT_EQ(DumpTotals(*engine), Fresh());
    EXPECT_TRUE(window->ViewerOperations().Available(Op::AddToZip));
    EXPECT_TRUE(window->ViewerOperations().Available(Op::Move));
}

TEST_F(FileOperationsTest, TreeDeleteActsOnlyOnWhatReallyWentToTheTrash) {
    // The locked pass runs first. Its TLockedFile is destroyed at the end of that iteration, or at
    // the continue, so docs can be moved in the second pass.
    for (const bool lockIt : {true, false}) {
        SCOPED_TRACE(lockIt ? "folder that cannot be moved" : "folder that can");
        messages.clear();
        questions.clear();
        Open(QStringLiteral("docs"));
        std::unique_ptr<TLockedFile> locked;
        if (lockIt) {
            locked = std::make_unique<TLockedFile>(tree.Path("root/docs"));
            if (!locked->Locked())
                continue; // no immutable folders here: only the other half is checked
        }
        const std::string before = DumpTotals(*engine);
        window->DeleteTreeFolder();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(questions,
                  QStringList{QStringLiteral("Are you sure to delete selected folder to Trash ?")});
        if (lockIt) {
            // The immutable folder stays: one message, its node kept, totals unchanged.
            EXPECT_EQ(messages.size(), 1);
            EXPECT_NE(ChildNamed(AnalysisNode(), QStringLiteral("docs")), nullptr);
            EXPECT_EQ(DumpTotals(*engine), before);
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(ChildNamed(AnalysisNode(), QStringLiteral("docs")), nullptr);
            // With docs gone the current node falls back to the analysis node, whose list then
            // shows only other.
            EXPECT_EQ(window->Tree()->currentItem(), AnalysisNode());
            EXPECT_EQ(RowNames(), (std::vector<std::string>{"other"}));
            EXPECT_EQ(DumpTotals(*engine), Fresh());
            // The folder went to the trash whole, sub and its files included.
            EXPECT_TRUE(Exists(tree.Path("data/Trash/files/docs/sub/c.txt")));
        }
    }
}

TEST_F(FileOperationsTest, TrashFromTheViewerKeepsALockedFileAndTheWindowFollows) {
    TLockedFile locked(tree.Path("root/docs/b.bin"));
    if (!locked.Locked())
        GTEST_SKIP() << "no immutable files here (chattr needs root on a file system that has them)";
    ui::TfrmView &viewer = window->Viewer();
    // Showing the viewer instead of running a modal loop keeps control with the test; its messages
    // go to the fixture's list.
    viewer.modalRunner = [](ui::TfrmView &v) { v.show(); };
    viewer.messageSink = [this](const QString &text) { messages << text; };
    window->Actions().actAllFiles->trigger(); // every file below "docs"
    ASSERT_TRUE(WaitIdle());
    // Every file below docs: four directly in docs and two in sub.
    ASSERT_EQ(viewer.RowCount(), 6);
    TFoldInfo *a = Record("docs/a.txt");
    TFoldInfo *b = Record("docs/b.bin");
    TFoldInfo *docs = Record("docs");
    ReadTotals(*docs);
    const double before = docs->cSize;
    QItemSelectionModel *selection = viewer.List()->selectionModel();
    for (int r = 0; r < viewer.Model()->rowCount(); ++r)
        if (viewer.Model()->RecordAt(r) == a || viewer.Model()->RecordAt(r) == b)
            selection->select(viewer.Model()->index(r, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    viewer.Actions().actDelBin->trigger();
    ASSERT_TRUE(WaitIdle());
    // WaitIdle covers the window, and the viewer has its own busy flag, so that is polled
    // separately for up to 10 seconds.
    QElapsedTimer t;
    t.start();
    while (viewer.IsBusy() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The viewer drops the file that went, keeps the locked one; the window's totals shrink by
    // the file that went only.
    EXPECT_EQ(viewer.RowCount(), 5);
    for (int r = 0; r < viewer.Model()->rowCount(); ++r)
        EXPECT_NE(viewer.Model()->RecordAt(r), a);
    // Only a.txt's 1000 bytes leave the folder's total; the locked b.bin stays counted.
    EXPECT_EQ(docs->cSize, before - 1000);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"b.bin", "keep.txt", "sub", "\xff\xfe.dat"}));
    EXPECT_EQ(DumpTotals(*engine), Fresh());
    viewer.close();
}

TEST_F(FileOperationsTest, PropertiesShowWhatTheFileSystemSays) {
    // A known mode, so the Permissions text can be compared exactly.
    ASSERT_EQ(chmod(tree.Path("root/docs/a.txt").c_str(), 0640), 0);
    std::string shown;
    // The properties action hands the selected row's full path to propertiesShower, raw bytes
    // kept.
    window->propertiesShower = [&shown](const std::string &path) { shown = path; };
    Select({"\xff\xfe.dat"});
    window->Actions().actProp->trigger();
    EXPECT_EQ(shown, tree.Path("root/docs/\xff\xfe.dat"));

    ui::TfrmProperties file;
    QString error;
    ASSERT_TRUE(file.Open(tree.Path("root/docs/a.txt"), error)) << error.toStdString();
    EXPECT_TRUE(file.Value(QStringLiteral("Size")).contains(QStringLiteral("1")));
    EXPECT_EQ(file.Value(QStringLiteral("Permissions")), QStringLiteral("rw-r----- (0640)"));
    EXPECT_EQ(file.Value(QStringLiteral("Links")), QStringLiteral("1"));
    EXPECT_FALSE(file.Value(QStringLiteral("Mount point")).isEmpty());

    ui::TfrmProperties folder;
    ASSERT_TRUE(folder.Open(tree.Path("root/docs"), error)) << error.toStdString();
    QElapsedTimer t;
    t.start();
    // A folder's contents are counted after Open returns, so Counted is polled for up to 10
    // seconds.
    while (!folder.Counted() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(folder.Counted());
    EXPECT_TRUE(folder.Value(QStringLiteral("Contains")).startsWith(QStringLiteral("6 files, 1 folders")))
        << folder.Value(QStringLiteral("Contains")).toStdString();

    ui::TfrmProperties missing;
    // A missing path makes Open fail and fill in the error text.
    EXPECT_FALSE(missing.Open(tree.Path("root/none"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(FileOperationsTest, EmptyTrashSaysWhatItFreesAndNoKeepsIt) {
    // A file is trashed first, so the trash has something to free when the question is asked.
    Select({"a.txt"});
    window->Actions().actDelBin->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Exists(tree.Path("data/Trash/files/a.txt")));
    questions.clear();
    answer = false;
    window->Actions().actReBin->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().startsWith(QStringLiteral("Empty the Trash? ")))
        << questions.front().toStdString();
    EXPECT_TRUE(questions.front().contains(QStringLiteral("freeing"))) << questions.front().toStdString();
    // Answering No leaves the trashed file where it is.
    EXPECT_TRUE(Exists(tree.Path("data/Trash/files/a.txt")));
    // Every command is offered: none waits for its code.
    EXPECT_EQ(window->Actions().notYet, QList<QAction *>{});
}

TEST(ClashQuestion, SkipIsTheDefaultAndAnItemNeverReplacesItself) {
    const struct {
        bool sameItem;
        TClashChoice click;
        bool forAll;
    } cases[] = {{false, TClashChoice::Replace, false},
                 {false, TClashChoice::KeepBoth, true},
                 {true, TClashChoice::Skip, true},
                 {true, TClashChoice::Cancel, false}};
    // A fresh dialog for each case. Skip is always the default, Replace is disabled when source
    // and target are the same item, and the clicked button and the For all box come back in
    // Answer.
    for (const auto &c : cases) {
        TClash clash;
        clash.sSource = "/a/x.txt";
        clash.sTarget = "/b/x.txt";
        clash.bSameItem = c.sameItem;
        clash.sKeepBothName = "x (2).txt";
        ui::TfrmClash dialog(nullptr, clash);
        EXPECT_TRUE(dialog.Button(TClashChoice::Skip)->isDefault());
        EXPECT_EQ(dialog.Button(TClashChoice::Replace)->isEnabled(), !c.sameItem);
        dialog.ForAll()->setChecked(c.forAll);
        dialog.Button(c.click)->click();
        EXPECT_EQ(dialog.Answer().eChoice, c.click);
        EXPECT_EQ(dialog.Answer().bForAll, c.forAll);
    }
}

} // namespace kf::test
