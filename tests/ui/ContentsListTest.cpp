// The "File Explorer" list: its model, view filters, totals, sorting and renaming.

#include <sys/stat.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include "UiFixture.h"
#include "engine/TKestrafold.h"
#include "ui/main/TFolderContentsModel.h"

namespace kf::test {

namespace {
bool Exists(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}
// Gives -1 when the path is missing, so a size check also fails if the file is gone.
off_t SizeOf(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_size : -1;
}
} // namespace

class ContentsListTest : public MainWindowTest {
protected:
    // Finds the first row whose name cell shows this text, or -1 if there is none.
    int RowNamed(const QString &name) const {
        const auto *model = window->ListModel();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, ui::colName).data().toString() == name)
                return r;
        return -1;
    }
    TFoldInfo *Record(int row) const { return window->ListModel()->RecordAt(row); }

    // The rename command on a row, then `name` typed into its editor and Enter pressed.
    // True when the record took a new name.
    bool Rename(const QString &row, const QString &name) {
        // A missing row gives false with no failure added, so the callers can check what was said.
        const int r = RowNamed(row);
        if (r < 0)
            return false;
        TFoldInfo *rec = Record(r);
        // The name is copied because the record's name changes in place when a rename succeeds.
        const std::string before(rec->sName());
        const QModelIndex index = window->ListModel()->index(r, ui::colName);
        // The rename action works on the current index, so the row is made current first.
        window->List()->setCurrentIndex(index);
        window->Actions().actRename->trigger();
        auto *editor = qobject_cast<QLineEdit *>(window->List()->indexWidget(index));
        if (!editor) {
            ADD_FAILURE() << "no name editor opened";
            return false;
        }
        // iEditStatus is 1 while the editor is open and 0 once Enter has ended the edit, whether
        // the new name was taken or refused.
        EXPECT_EQ(Options().iEditStatus, 1);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets work queued by the key press finish before the editor and the name are checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->List()->indexWidget(index), nullptr);
        EXPECT_EQ(Options().iEditStatus, 0);
        // True only when the record's name differs from the one before; a refused rename leaves
        // the old name in place.
        return std::string(rec->sName()) != before;
    }
};

TEST_F(ContentsListTest, ModelStaysConsistentThroughRebuildsAndSorts) {
    tree.File("b.txt", 300);
    tree.File("a.txt", 100);
    tree.File("sub/c.txt", 200);
    // Attached before the scan, so the rows the scan inserts are checked too. Warning mode logs
    // problems instead of aborting.
    QAbstractItemModelTester tester(window->ListModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ScanThroughStart(tree.Root());
    auto *model = window->ListModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 12);
    const QStringList captions{"Name",       "% of Parent",  "Size",          "Size on Disk",
                               "Folders",    "Files",        "Type",          "Last Modified",
                               "Attributes", "Created Date", "Last Accessed", "DOS Name"};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
    EXPECT_TRUE(window->List()->isColumnHidden(ui::colDosName));

    // A file row shows 0 folders and 0 files; percentages come from the parent's total.
    const int a = RowNamed("a.txt");
    EXPECT_EQ(model->index(a, ui::colFolders).data().toString(), QStringLiteral("0"));
    EXPECT_EQ(model->index(a, ui::colFiles).data().toString(), QStringLiteral("0"));
    // 100 bytes out of 100 + 300 + 200 = 600 bytes is 16.67 %.
    EXPECT_EQ(model->index(a, ui::colPercent).data().toString(), QStringLiteral("16.67 %"));
    // The folder row counts the one file it holds.
    EXPECT_EQ(model->index(RowNamed("sub"), ui::colFiles).data().toString(), QStringLiteral("1"));

    // Clicking Size sorts by it; clicking again reverses; each click flips the direction.
    QHeaderView *header = window->List()->header();
    // Emits the signal a click on the header would send. Entry 1 of the sort options takes the
    // column, and order 1 puts b.txt (300 bytes) first.
    Q_EMIT header->sectionClicked(ui::colSize);
    EXPECT_EQ(Options().iLVSort[1], ui::colSize);
    EXPECT_EQ(Options().iLVSortOrder[1], 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("b.txt"));
    Q_EMIT header->sectionClicked(ui::colSize);
    // The second click flips the order, so a.txt (100 bytes) leads.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("a.txt"));
    Q_EMIT header->sectionClicked(ui::colName);
    // A new column starts again at order 1 instead of keeping the flipped value.
    EXPECT_EQ(Options().iLVSortOrder[1], 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("sub"));
}

TEST_F(ContentsListTest, ViewFiltersAndTotalsOfAnEmptyList) {
    // The root shows two rows, only-folders and f.bin. only-folders holds the folders x and y,
    // each with one file.
    tree.File("only-folders/x/1.bin", 1000);
    tree.File("only-folders/y/2.bin", 2000);
    tree.File("f.bin", 10);
    ScanThroughStart(tree.Root());
    auto *model = window->ListModel();
    window->ViewFilter(1)->setChecked(true);
    // Files only: f.bin alone, and the status counts 1 file.
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Files: 1"));
    window->ViewFilter(2)->setChecked(true);
    // One row again (only-folders). The status counts its 2 files and its 3 folders: only-folders,
    // x and y.
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Files: 2"));
    EXPECT_EQ(window->StatusText(4), QStringLiteral("Folders: 3"));

    // A folder holding only folders under "Files only": no rows, and the totals say so
    // rather than keeping the last folder's.
    window->Tree()->setCurrentItem(ChildNamed(AnalysisNode(), QStringLiteral("only-folders")));
    EXPECT_TRUE(window->ViewFilter(0)->isChecked()); // selecting a node returns to all rows
    // Rows x and y.
    EXPECT_EQ(model->rowCount(), 2);
    window->ViewFilter(1)->setChecked(true);
    // Files only in a folder that holds only folders leaves no rows, and every total drops to
    // zero.
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Files: 0"));
    EXPECT_EQ(window->StatusText(4), QStringLiteral("Folders: 0"));
    EXPECT_TRUE(window->StatusText(1).startsWith(QStringLiteral("Size: 0")));
}

TEST_F(ContentsListTest, SelectAllAndClear) {
    tree.File("1", 1);
    tree.File("2", 2);
    ScanThroughStart(tree.Root());
    window->Actions().actSelAll->trigger();
    EXPECT_EQ(window->List()->selectionModel()->selectedRows().size(), 2);
    window->Actions().actClearSel->trigger();
    EXPECT_TRUE(window->List()->selectionModel()->selectedRows().isEmpty());
}

TEST_F(ContentsListTest, RenameThatTheDiskRefusesLeavesEverythingAsItWas) {
    tree.File("a.txt", 111);
    tree.File("b.txt", 222);
    tree.File("dir/inner", 1);
    ScanThroughStart(tree.Root());
    TFoldInfo *a = Record(RowNamed("a.txt"));
    ASSERT_NE(a, nullptr);

    struct Case {
        QString from, to;
        QString messageStart;
    };
    // Each case collides with an existing file or folder, or uses a name with "/", "..", or no
    // characters at all. Each must be refused with exactly one message.
    const Case cases[] = {
        {"a.txt", "b.txt", "Cannot rename \"a.txt\" to \"b.txt\": an item of that name already exists."},
        {"a.txt", "dir", "Cannot rename \"a.txt\" to \"dir\": an item of that name already exists."},
        {"dir", "b.txt", "Cannot rename \"dir\" to \"b.txt\": an item of that name already exists."},
        {"a.txt", "x/y", "\"x/y\" cannot be the name"},
        {"a.txt", "..", "\"..\" cannot be the name"},
        {"a.txt", "", "\"\" cannot be the name"},
    };
    for (const Case &c : cases) {
        // `messages` collects the window's messages; it is cleared so each case is checked on its
        // own.
        messages.clear();
        EXPECT_FALSE(Rename(c.from, c.to)) << c.to.toStdString();
        ASSERT_EQ(messages.size(), 1) << c.to.toStdString();
        EXPECT_TRUE(messages[0].startsWith(c.messageStart)) << messages[0].toStdString();
        EXPECT_EQ(Options().iEditStatus, 0);
    }
    // Unchanged sizes show that neither file was overwritten by a refused rename.
    EXPECT_EQ(SizeOf(tree.Path("a.txt")), 111);
    EXPECT_EQ(SizeOf(tree.Path("b.txt")), 222);
    EXPECT_TRUE(Exists(tree.Path("dir/inner")));
    EXPECT_EQ(a->sName(), "a.txt");
    EXPECT_GE(RowNamed("a.txt"), 0);
    // The tree node under the analysis still has only dir, unrenamed.
    EXPECT_EQ(ChildNames(AnalysisNode()), QStringList{"dir"});

    // A file removed behind the program's back.
    unlink(tree.Path("a.txt").c_str());
    messages.clear();
    EXPECT_FALSE(Rename("a.txt", "c.txt"));
    EXPECT_EQ(messages, QStringList{"This file does not exist on the disk, cannot rename !"});
    // No file of the new name was created.
    EXPECT_FALSE(Exists(tree.Path("c.txt")));
}

TEST_F(ContentsListTest, RenameChangesDiskRecordTypeAndNode) {
    tree.File("doc.txt", 50);
    tree.File("other.txt", 10);
    tree.File("old/inner.bin", 5);
    tree.File(std::string("bad\xff") + ".txt", 7); // not valid UTF-8
    ScanThroughStart(tree.Root());
    TKestrafold *engine = window->CurrentAnalysis();
    ASSERT_NE(engine->FindExt(".txt"), nullptr);
    // The .txt count also covers other.txt and the file whose name is not UTF-8.
    const int txtFiles = engine->FindExt(".txt")->Files;

    EXPECT_TRUE(Rename("doc.txt", "doc.md"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_FALSE(Exists(tree.Path("doc.txt")));
    EXPECT_EQ(SizeOf(tree.Path("doc.md")), 50);
    const int row = RowNamed("doc.md");
    ASSERT_GE(row, 0);
    EXPECT_EQ(Record(row)->sExt(), ".md");
    // The rename moves one file from the .txt extension entry to the .md one.
    EXPECT_EQ(engine->FindExt(".txt")->Files, txtFiles - 1);
    ASSERT_NE(engine->FindExt(".md"), nullptr);
    // The record takes its type text from the .md extension entry.
    EXPECT_EQ(Record(row)->sType(), engine->FindExt(".md")->sType());

    // A folder: the tree node follows, found by its record.
    EXPECT_TRUE(Rename("old", "new"));
    EXPECT_TRUE(Exists(tree.Path("new/inner.bin")));
    EXPECT_EQ(ChildNames(AnalysisNode()), QStringList{"new"});
    window->Tree()->setCurrentItem(ChildNamed(AnalysisNode(), "new"));
    // The renamed node now leads to the new folder's path, which ends with "/".
    EXPECT_EQ(window->CurrentPath(), tree.Path("new/"));

    // A name that is not UTF-8 is found on disk by its bytes.
    window->Tree()->setCurrentItem(AnalysisNode());
    int bad = -1;
    // Searches by the raw bytes of the name, since the name cell shows a converted string.
    for (int r = 0; r < window->ListModel()->rowCount(); ++r)
        if (Record(r)->sName() == std::string_view("bad\xff.txt"))
            bad = r;
    ASSERT_GE(bad, 0);
    // Rename looks the row up by the text its name cell shows. The disk rename must still use the
    // original bytes, as the check that bad\xff.txt is gone shows.
    EXPECT_TRUE(Rename(window->ListModel()->index(bad, 0).data().toString(), "good.txt"));
    EXPECT_FALSE(Exists(tree.Path("bad\xff.txt")));
    EXPECT_EQ(SizeOf(tree.Path("good.txt")), 7);
}

} // namespace kf::test
