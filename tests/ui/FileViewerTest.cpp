// The file viewer: its rows and their texts, sorting by every column and keeping the order
// across starts, the column layout, the status bar.

#include <algorithm>
#include <functional>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "ViewerFixture.h"
#include "common/TSettingsStore.h"
#include "engine/TTypeTable.h"
#include "platform/ShellTypes.h"
#include "reports/ReportText.h"
#include "reports/ViewListFile.h"
#include "ui/viewer/TFilterPanel.h"

namespace kf::test {

namespace {
// Folds only ASCII a-z to upper case and leaves every other byte as it is. The sort tests expect
// exactly this folding from the viewer.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}
} // namespace

TEST_F(ViewerTest, RowsShowTheTenColumnsOfTheirRecords) {
    // Attached before Open so it checks every model change the list causes. Fatal stops the test
    // at the first violation.
    QAbstractItemModelTester tester(view->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Open(files, false);
    ASSERT_EQ(view->RowCount(), int(files.size()));
    EXPECT_EQ(view->windowTitle(), "File Viewer - search and filter files list");
    EXPECT_EQ(view->Title(), "All Files");
    QStringList captions;
    for (int c = 0; c < kViewColumnCount; ++c)
        captions << view->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"Name", "Path", "Type", "Size", "Size on Disk", "Last Modified",
                                     "Attributes", "Created Date", "Last Accessed", "DOS Name"}));
    // The list is opened unsorted, so a record's row is its index in files.
    const TFoldInfo *c = File("c.dat");
    const int row = int(std::find(files.begin(), files.end(), c) - files.begin());
    auto text = [&](int column) { return view->Model()->index(row, column).data().toString(); };
    EXPECT_EQ(text(kVColName), "c.dat");
    EXPECT_EQ(text(kVColPath), QString::fromStdString(tree.Root()) + "Data/");
    EXPECT_EQ(text(kVColType), c->sType());
    EXPECT_EQ(text(kVColSize), "1.00 MB") << "the viewer's own unit is automatic";
    // The last-modified column uses this date-time format.
    EXPECT_EQ(text(kVColLastModified), QDateTime::fromSecsSinceEpoch(kOld).toString("d MMM yyyy HH:mm:ss"));
    EXPECT_EQ(text(kVColDosName), "");
    // Masked because the alignment value also carries vertical flags.
    EXPECT_EQ(view->Model()->index(row, kVColSize).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              Qt::AlignRight);
    // notes.md is the fixture's read-only file.
    EXPECT_EQ(view->Model()
                  ->index(int(std::find(files.begin(), files.end(), File("notes.md")) - files.begin()),
                          kVColAttributes)
                  .data()
                  .toString(),
              "R");
    // The alternate rows take the palette's colour, not a fixed one.
    EXPECT_TRUE(view->List()->alternatingRowColors());
    // No background is given, so the view's palette supplies the alternate row colour.
    EXPECT_FALSE(view->Model()->index(0, 0).data(Qt::BackgroundRole).isValid());
}

// A saved analysis may give a file the type "File": the row shows the type of its extension
// once it has been displayed, and the record keeps it.
TEST_F(ViewerTest, RecordsTypedFileGetTheirTypeNameWhenShown) {
    // Interns the type name "File" with the record's own icon index and gives it to the record.
    TFoldInfo *a = File("a.txt");
    a->SetTypeIndex(TTypeTable::Instance().Intern(QStringLiteral("File"), a->iIconIndex()));
    ASSERT_EQ(a->sType(), "File");
    Open({a}, false);
    // Reading the cell is what replaces the type. The record keeps the extension's type name
    // afterwards.
    const QString shown = view->Model()->index(0, kVColType).data().toString();
    EXPECT_EQ(shown, TypeNameOfExt(".txt"));
    EXPECT_NE(shown, "File");
    EXPECT_EQ(a->sType(), shown);
}

// Each column sorts by its own key, in both orders; equal keys keep the list's order.
class ViewerSort : public ViewerTest, public ::testing::WithParamInterface<int> {};

TEST_P(ViewerSort, HeaderClicksSortBothWays) {
    const int column = GetParam();
    // Expected order per column. Name and path compare ASCII-folded, the type column compares
    // extensions, and the rest compare raw values. The DOS-name comparator calls everything equal,
    // so that column must keep the list's order.
    const std::function<bool(const TFoldInfo *, const TFoldInfo *)> less[kViewColumnCount] = {
        [](auto a, auto b) { return Upper(a->sName()) < Upper(b->sName()); },
        [this](auto a, auto b) { return Upper(engine.GetPath(a)) < Upper(engine.GetPath(b)); },
        [](auto a, auto b) { return Upper(a->sExt()) < Upper(b->sExt()); },
        [](auto a, auto b) { return a->cSize < b->cSize; },
        [](auto a, auto b) { return a->cASize() < b->cASize(); },
        [](auto a, auto b) { return a->LMDate < b->LMDate; },
        [](auto a, auto b) { return a->iAttr < b->iAttr; },
        [](auto a, auto b) { return a->CreaDate < b->CreaDate; },
        [](auto a, auto b) { return a->LADate < b->LADate; },
        [](auto, auto) { return false; },
    };
    for (const bool descending : {true, false}) {
        Options().iVSort = 0;
        // A click on any column uses the reverse of the stored order. A stored 0 therefore yields
        // a descending sort.
        Options().iVSortOrder = descending ? 0 : 1; // a click turns the stored order round
        Open(files, false);
        Q_EMIT view->List()->horizontalHeader()->sectionClicked(column);
        ASSERT_TRUE(WaitIdle());
        std::vector<TFoldInfo *> expected = files;
        // stable_sort, because rows with equal keys must stay in list order.
        std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) {
            return descending ? less[column](b, a) : less[column](a, b);
        });
        QStringList want;
        for (const TFoldInfo *r : expected)
            want << Name(r);
        EXPECT_EQ(Names(), want) << "column " << column << (descending ? " descending" : " ascending");
        // After the click, iVSortOrder is 1 for descending. The header indicator follows the
        // clicked column.
        EXPECT_EQ(Options().iVSort, column);
        EXPECT_EQ(Options().iVSortOrder, descending ? 1 : 0);
        EXPECT_EQ(view->List()->horizontalHeader()->sortIndicatorSection(), column);
        // Closed so the next round opens a fresh list.
        view->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, ViewerSort, ::testing::Range(0, int(kViewColumnCount)));

// Names and extensions alike in their first eight bytes, told apart only later or only by
// letter case: the sort compares whole texts, folding a-z alone.
class ViewerSortLongTexts : public ViewerTest {
protected:
    // The names share their first eight characters and differ only later or in letter case. Some
    // share names across folders and some differ only in bytes outside ASCII.
    void MakeTree() override {
        for (const char *name :
             {"abcdefgh", "abcdefghij.document1", "ABCDEFGHIJ.DOCUMENTb", "abcdefgh.documentA", "Abcdefg",
              "abcdefgh-2.documenta", "x/abcdefghij.document1", "x/abcdefgH", "x/abcdefgh\xc3\xa9.document",
              "x/abcdefgh\xc3\x89.document"})
            tree.File(name, 1);
    }
};

TEST_F(ViewerSortLongTexts, NamesAndTypesSortByTheirWholeText) {
    const struct {
        int column;
        std::function<std::string(const TFoldInfo *)> key;
    } cases[] = {
        {kVColName, [](const TFoldInfo *r) { return Upper(r->sName()); }},
        {kVColType, [](const TFoldInfo *r) { return Upper(r->sExt()); }},
    };
    for (const auto &c : cases) {
        for (const bool descending : {false, true}) {
            Options().iVSort = c.column;
            Options().iVSortOrder = descending ? 1 : 0;
            // Opened sorted by the stored column. At open, order 1 means descending, not reversed
            // as with a click.
            Open(files, true);
            std::vector<TFoldInfo *> expected = files;
            std::stable_sort(expected.begin(), expected.end(), [&](auto a, auto b) {
                return descending ? c.key(b) < c.key(a) : c.key(a) < c.key(b);
            });
            QStringList want;
            for (const TFoldInfo *r : expected)
                want << Name(r);
            EXPECT_EQ(Names(), want) << "column " << c.column << (descending ? " descending" : " ascending");
            view->close();
        }
    }
}

TEST_F(ViewerTest, TheSortOrderLastsAcrossStarts) {
    const QString file = QString::fromStdString(tree.Path("settings.ini"));
    Open(files, false);
    // Two clicks on the same column reverse it twice and leave the stored order at 0, ascending.
    Q_EMIT view->List()->horizontalHeader()->sectionClicked(kVColSize);
    Q_EMIT view->List()->horizontalHeader()->sectionClicked(kVColSize);
    ASSERT_EQ(Options().iVSortOrder, 0);
    view->close();
    // Writes the options to a file inside the test tree and reads them back, as a new start would.
    TSettingsStore store(file);
    QStringList history, cust;
    ASSERT_TRUE(store.Write(Options(), history, cust)) << store.ErrorText().toStdString();

    // The next start reads the column and order, and the next list opens sorted by them.
    TOptions read;
    ASSERT_TRUE(store.Read(read, history, cust, {}));
    EXPECT_EQ(read.iVSort, kVColSize);
    EXPECT_EQ(read.iVSortOrder, 0);
    Options().iVSort = read.iVSort;
    Options().iVSortOrder = read.iVSortOrder;
    Open(files, true);
    const QStringList names = Names();
    // Ascending by size puts the smallest file, e.g. e.bin, first and the largest, d.txt, last.
    EXPECT_EQ(names.front(), "e.bin");
    EXPECT_EQ(names.back(), "d.txt");
    EXPECT_EQ(view->List()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
}

// The duplicate lists come in their own order: no sort, no indicator.
TEST_F(ViewerTest, AnUnsortedListKeepsItsOrder) {
    // A stored sort is set up, but the list is opened unsorted, so it must be ignored.
    Options().iVSort = kVColSize;
    Options().iVSortOrder = 1;
    std::vector<TFoldInfo *> reversed(files.rbegin(), files.rend());
    Open(reversed, false);
    QStringList want;
    for (const TFoldInfo *r : reversed)
        want << Name(r);
    EXPECT_EQ(Names(), want);
}

// A long list is sorted on a worker thread; the window keeps showing the list meanwhile and
// takes no other command.
TEST_F(ViewerTest, LongListsSortOffTheWindowThread) {
    // Forces the sort onto the worker thread. No rows appear until it finishes, and bScanning is
    // cleared afterwards.
    view->iSyncLimit = 0;
    Options().iVSort = kVColSize;
    Options().iVSortOrder = 1;
    view->BeginFileList(engine);
    view->SelFoldList = files;
    view->EndFileList(true);
    EXPECT_TRUE(view->IsBusy());
    EXPECT_EQ(view->RowCount(), 0) << "nothing is shown before the list is sorted";
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Names().front(), "d.txt");
    EXPECT_FALSE(Options().bScanning);

    Q_EMIT view->List()->horizontalHeader()->sectionClicked(kVColName);
    EXPECT_TRUE(view->IsBusy());
    EXPECT_EQ(Names().front(), "d.txt") << "the old order stays on screen until the new one is ready";
    // A second click while the first sort is running is dropped. The stored column stays Name.
    Q_EMIT view->List()->horizontalHeader()->sectionClicked(kVColPath); // ignored while busy
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Options().iVSort, kVColName);
    EXPECT_EQ(Names().front(), ".hidden.txt");
}

TEST_F(ViewerTest, HiddenColumnsKeepTheirWidths) {
    TReginfo &r = Options().registry;
    // One entry per column: widths, and visible flags where 0 hides the column.
    r.sVColWidths = QStringLiteral("150,333,150,100,100,130,70,90,130,130");
    r.sVColVisible = QStringLiteral("1,0,1,1,1,1,1,1,1,0");
    Open(files);
    EXPECT_TRUE(view->List()->isColumnHidden(kVColPath));
    EXPECT_TRUE(view->List()->isColumnHidden(kVColDosName));
    EXPECT_FALSE(view->List()->isColumnHidden(kVColName));
    // On close the widths are written back, including the 333 of the hidden Path column.
    view->List()->horizontalHeader()->resizeSection(kVColName, 222);
    view->close();
    EXPECT_EQ(r.sVColWidths, "222,333,150,100,100,130,70,90,130,130");

    // Entries missing from the settings leave the design widths; a visible column shows again.
    r.sVColWidths = QStringLiteral("180");
    r.sVColVisible = QStringLiteral("1,1");
    Open(files);
    EXPECT_FALSE(view->List()->isColumnHidden(kVColPath));
    EXPECT_EQ(view->List()->columnWidth(kVColName), 180);
    EXPECT_EQ(view->List()->columnWidth(kVColPath), 333) << "the width it had";
    view->close();
    EXPECT_EQ(r.sVColWidths, "180,333,150,100,100,130,70,90,130,130");
}

TEST_F(ViewerTest, StatusBarTotalsTheRowsShownAndAnEmptyListZeroes) {
    Open(files);
    EXPECT_EQ(view->StatusText(0), QStringLiteral("Files: %1").arg(files.size()));
    // Totals are summed from the records' sizes and sizes on disk. The status bar shows them as
    // whole bytes.
    double size = 0, onDisk = 0;
    for (const TFoldInfo *r : files) {
        size += r->cSize;
        onDisk += r->cASize();
    }
    EXPECT_EQ(view->StatusText(1), QStringLiteral("Size: %1 bytes").arg(qint64(size)));
    EXPECT_EQ(view->StatusText(2), QStringLiteral("Size on Disk: %1 bytes").arg(qint64(onDisk)));
    view->close();

    // An empty list shows zeros and disables the filter button, since there is nothing to filter.
    Open({}, true, QStringLiteral("Zero Size Files"));
    EXPECT_EQ(view->RowCount(), 0);
    EXPECT_EQ(view->StatusText(0), "Files: 0");
    EXPECT_EQ(view->StatusText(1), "Size: 0 bytes");
    EXPECT_EQ(view->StatusText(2), "Size on Disk: 0 bytes");
    EXPECT_FALSE(view->FilterPanel()->btnFilter->isEnabled());
}

TEST_F(ViewerTest, TitlesShowOneAmpersand) {
    // A doubled ampersand in the title is shown as a single one.
    Open(files, false, QStringLiteral("Duplicate Files (Same Name && Size)"));
    EXPECT_EQ(view->Title(), "Duplicate Files (Same Name & Size)");
}

} // namespace kf::test
