// The file viewer's filter panel: each criterion on a small tree, Top Files, the messages for
// what cannot be used, and how filtering meets sorting.

#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include "ViewerFixture.h"
#include "reports/ViewListFile.h"
#include "ui/viewer/TFilterPanel.h"
#include "ui/viewer/TViewerFilter.h"

namespace kf::test {

using ui::TFilterPanel;

namespace {
// The local calendar day of the fixture's kOld timestamp. The date cases build their ranges around
// it.
QDate Old() {
    return QDateTime::fromSecsSinceEpoch(ViewerTest::kOld).date();
}
} // namespace

// One row of the criteria table. set receives the panel and the tree root, and fills only the
// widgets its criterion needs. found lists the names expected to pass, compared as a set.
struct FilterCase {
    const char *name;
    std::function<void(TFilterPanel &, const std::string &root)> set;
    QStringList found; // empty: nothing passes
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const FilterCase &c, std::ostream *os) {
    *os << c.name;
}

// Every expected list follows from the fixture tree's names, folders, sizes and dates. Each case
// starts from a freshly opened, reset panel, so no case inherits another's settings.
const FilterCase kFilterCases[] = {
    {"MaskIgnoresCase",
     [](TFilterPanel &p, auto) { p.edName->setText("*.txt"); },
     {".hidden.txt", "B.TXT", "a.txt", "d.txt", "f.TXT"}},
    {"MaskOneCharacter",
     [](TFilterPanel &p, auto) { p.edName->setText(" ?.t* "); },
     {"B.TXT", "a.txt", "d.txt", "f.TXT"}},
    {"PathIsAPrefix",
     [](TFilterPanel &p, const std::string &root) {
         // With no trailing separator the text is a case-insensitive prefix of the whole path. So
         // d.txt and e.bin, which the next case shows lie outside data/, still pass here.
         p.edPath->setText(QString::fromStdString(root) + "DATA");
     },
     {".hidden.txt", "B.TXT", "a.txt", "c.dat", "d.txt", "e.bin", "f.TXT"}},
    {"PathOfOneFolderAndBelow",
     [](TFilterPanel &p, const std::string &root) {
         // A trailing separator confines the match to that folder and its subfolders. Lower case
         // still matches the tree's "Data/" folder.
         p.edPath->setText(QString::fromStdString(root) + "data/");
     },
     {".hidden.txt", "B.TXT", "a.txt", "c.dat", "f.TXT"}},
    {"BetweenTakesBothEnds",
     [](TFilterPanel &p, auto) {
         // Both bounds are inclusive and cbSizeUnit1 scales both of them. 1 MB to 2 MB takes c.dat
         // at 1048576 bytes and d.txt at 2097152 bytes, exactly on each end.
         p.rbSizeBet->setChecked(true);
         p.edSizeFrom->setText("1");
         p.edSizeTo->setText("2");
         p.cbSizeUnit1->setCurrentText("MB");
     },
     {"c.dat", "d.txt"}},
    {"BetweenWithDecimals",
     [](TFilterPanel &p, auto) {
         // The unit is left as the reset leaves it. Fractional bounds are accepted, and only
         // notes.md falls between 0.5 and 1.
         p.rbSizeBet->setChecked(true);
         p.edSizeFrom->setText("0.5");
         p.edSizeTo->setText("1");
     },
     {"notes.md"}},
    {"AtLeast",
     [](TFilterPanel &p, auto) {
         // cbFZ picks the comparison. With ">=" a file of exactly the typed size passes.
         p.rbSizeFilter->setChecked(true);
         p.cbFZ->setCurrentText(">=");
         p.edSize->setText("2");
     },
     {"B.TXT", "c.dat", "d.txt", "f.TXT"}},
    {"EqualIsExact",
     [](TFilterPanel &p, auto) {
         // cbFZ is left at its reset choice, under which only notes.md, the one file matched by
         // the 0.5 to 1 range, passes for 1.
         p.rbSizeFilter->setChecked(true);
         p.edSize->setText("1");
     },
     {"notes.md"}},
    {"LessThanInGB",
     [](TFilterPanel &p, auto) {
         // cbSizeUnit2 is the unit for this mode, separate from the "between" unit. 0.001 GB is
         // 1073741.824 bytes, so c.dat at 1048576 passes while d.txt at 2097152 does not.
         p.rbSizeFilter->setChecked(true);
         p.cbFZ->setCurrentText("<");
         p.edSize->setText("0.001");
         p.cbSizeUnit2->setCurrentText("GB");
     },
     {".hidden.txt", "B.TXT", "a.txt", "c.dat", "e.bin", "f.TXT", "notes.md"}},
    {"ModifiedToday",
     [](TFilterPanel &p, auto) {
         p.rbMFiles->setChecked(true); // both days are today after the reset
     },
     {".hidden.txt", "B.TXT", "a.txt", "f.TXT"}},
    {"ModifiedOnAnOldDay",
     [](TFilterPanel &p, auto) {
         // The range is whole days. Files stamped at kOld pass because the upper day is kOld's own
         // day.
         p.rbMFiles->setChecked(true);
         p.deFrom->setDate(Old().addDays(-1));
         p.deTo->setDate(Old());
     },
     {"c.dat", "d.txt", "e.bin", "notes.md"}},
    {"AccessedOnAnOldDay",
     [](TFilterPanel &p, auto) {
         // Same range as above but on last-access dates. A one-day range with equal ends still
         // matches that day.
         p.rbAFiles->setChecked(true);
         p.deFrom->setDate(Old());
         p.deTo->setDate(Old());
     },
     {"c.dat", "d.txt", "e.bin", "notes.md"}},
    {"OnlyHidden",
     [](TFilterPanel &p, auto) {
         // Unticking the all-attributes box lets individual boxes count. Every other box is
         // cleared so only the hidden attribute is required.
         p.cbAllAttr->setChecked(false);
         for (QCheckBox *cb : {p.cbArchive, p.cbReadonly, p.cbSystem, p.cbCompress, p.cbTemp, p.cbOffline})
             cb->setChecked(false);
         p.cbHidden->setChecked(true);
     },
     {".hidden.txt"}},
    {"EveryTickedAttribute",
     [](TFilterPanel &p, auto) {
         // Every ticked attribute must be present. No file is both hidden and read-only, so
         // nothing passes and the empty-result path is checked.
         p.cbAllAttr->setChecked(false);
         for (QCheckBox *cb : {p.cbArchive, p.cbSystem, p.cbCompress, p.cbTemp, p.cbOffline})
             cb->setChecked(false);
         p.cbHidden->setChecked(true);
         p.cbReadonly->setChecked(true);
     },
     {}},
    {"CriteriaTogether",
     [](TFilterPanel &p, const std::string &root) {
         // Criteria combine: the mask, the folder (typed in a different case from the tree) and a
         // strict size bound must all hold. That leaves only the two larger .txt files.
         p.edName->setText("*.txt");
         p.edPath->setText(QString::fromStdString(root) + "Data/");
         p.rbSizeFilter->setChecked(true);
         p.cbFZ->setCurrentText(">");
         p.edSize->setText("1");
     },
     {"B.TXT", "f.TXT"}},
};

class ViewerFilter : public ViewerTest, public ::testing::WithParamInterface<FilterCase> {};

// Opened unsorted, so rows follow the file list. The click may hand the work to a worker thread,
// hence WaitIdle. An empty result must leave the list untouched and unfiltered, with exactly one
// message.
TEST_P(ViewerFilter, FindsWhatPassesEveryCriterion) {
    Open(files, false);
    const FilterCase &c = GetParam();
    c.set(*view->FilterPanel(), tree.Root());
    view->FilterPanel()->btnFilter->click();
    ASSERT_TRUE(WaitIdle());
    if (c.found.isEmpty()) {
        EXPECT_EQ(messages, QStringList{"No files found !"});
        EXPECT_FALSE(view->bFiltered);
        EXPECT_EQ(view->RowCount(), int(files.size()));
        return;
    }
    // Any unexpected message is printed in the failure text.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(view->bFiltered);
    // Both sides are sorted because row order depends on the view's sort, not on the case's list.
    EXPECT_EQ(Sorted(Names()), Sorted(c.found));
    EXPECT_EQ(view->StatusText(0), QStringLiteral("Files: %1").arg(c.found.size()));
}

// Names each instance after its case so failures read as criteria.
INSTANTIATE_TEST_SUITE_P(Criteria, ViewerFilter, ::testing::ValuesIn(kFilterCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ViewerTest, TypeListFromThePicker) {
    Open(files, false);
    const QString txtType = File("a.txt")->sType();
    QStringList offered;
    // The hook stands in for the type dialog. It records the types offered, which come from the
    // open list, and answers with an upper-cased choice to check case-insensitive matching.
    view->typeChooser = [&](const QStringList &types) {
        offered = types;
        return std::optional<QStringList>(QStringList{txtType.toUpper()});
    };
    // Stale text in the box must be replaced, not appended to, by the picker's choice.
    view->FilterPanel()->edType->setText(";stale;");
    view->FilterPanel()->tbTypeSel->click();
    EXPECT_TRUE(offered.contains(txtType));
    EXPECT_TRUE(offered.contains(File("e.bin")->sType()));
    // The chosen types are written between semicolons as one entry.
    EXPECT_EQ(view->FilterPanel()->edType->text(), ";" + txtType.toUpper() + ";");
    view->FilterPanel()->btnFilter->click();
    QStringList want;
    // The expected rows are every record whose type equals the chosen one, ignoring case.
    for (const TFoldInfo *r : files)
        if (r->sType().compare(txtType, Qt::CaseInsensitive) == 0)
            want << Name(r);
    // Guards against an empty expectation passing trivially.
    ASSERT_FALSE(want.isEmpty());
    EXPECT_EQ(Sorted(Names()), Sorted(want));

    // Cancelling the picker leaves the box empty.
    view->typeChooser = [](const QStringList &) { return std::optional<QStringList>(); };
    // An empty optional means the dialog was cancelled.
    view->FilterPanel()->tbTypeSel->click();
    EXPECT_EQ(view->FilterPanel()->edType->text(), "");
}

TEST_F(ViewerTest, BrowsedPathKeepsItsBytes) {
    // The folder name carries a byte outside ASCII. The path must survive the trip through the
    // browser hook and the line edit unchanged to match.
    tree.File("Data/Bad\xff/g.txt", 5);
    // A fresh analysis is needed so the new file appears in the records the viewer lists.
    TKestrafold again;
    ASSERT_TRUE(again.Analyze(tree.Root()));
    files.clear();
    Collect(again.FoldList);
    // Opening by hand so that sMainPath is set; the browse button passes it to the hook as the
    // starting folder.
    view->BeginFileList(again);
    view->SelFoldList = files;
    view->sMainPath = tree.Root();
    view->EndFileList(false);
    std::string root;
    // Stands in for the folder dialog: it records the folder it is started in and returns the odd
    // folder.
    view->folderBrowser = [&](const std::string &r) {
        root = r;
        return tree.Root() + "Data/Bad\xff/";
    };
    view->FilterPanel()->tbBrowse->click();
    EXPECT_EQ(root, tree.Root());
    view->FilterPanel()->btnFilter->click();
    EXPECT_EQ(Names(), QStringList{"g.txt"});

    // An empty string is the hook's way of reporting a cancelled browse.
    view->folderBrowser = [](const std::string &) { return std::string(); };
    view->FilterPanel()->tbBrowse->click();
    EXPECT_EQ(view->FilterPanel()->edPath->text(), "") << "a cancelled browse empties the box";
}

// Opened sorted by size, descending. Top 2 therefore shows the two largest files, and the status
// bar totals only the shown rows: 1048576 + 2097152.
TEST_F(ViewerTest, TopFilesShowsTheFirstRowsOfTheCurrentOrder) {
    Options().iVSort = kVColSize;
    Options().iVSortOrder = 1;
    Open(files, true);
    TFilterPanel &p = *view->FilterPanel();
    p.cbTop->setEditText("2");
    p.btnFilter->click();
    EXPECT_EQ(Names(), QStringList({"d.txt", "c.dat"}));
    EXPECT_EQ(view->StatusText(0), "Files: 2");
    EXPECT_EQ(view->StatusText(1), QStringLiteral("Size: %1 bytes").arg(1048576 + 2097152));
    EXPECT_EQ(view->FilterList.size(), files.size()) << "the whole result is kept; two rows are shown";

    // Sorting while filtered sorts the filter's result: the first two of the new order.
    Q_EMIT view->List()->horizontalHeader()->sectionClicked(kVColSize);
    // Clicking the current column reverses it to ascending, so the two smallest files now head the
    // filtered result, totalling 10 bytes.
    EXPECT_EQ(Names(), QStringList({"e.bin", ".hidden.txt"}));
    EXPECT_EQ(view->StatusText(1), "Size: 10 bytes");

    // More than the result holds: all of it.
    p.cbTop->setEditText("10");
    p.edName->setText("*.txt");
    p.btnFilter->click();
    EXPECT_EQ(view->RowCount(), 5);
    EXPECT_EQ(view->StatusText(0), "Files: 5");
}

// A later filter that finds nothing reports it and leaves the earlier result, and the filtered
// state, in place.
TEST_F(ViewerTest, ASecondFilterFindingNothingKeepsTheFirst) {
    Open(files, false);
    TFilterPanel &p = *view->FilterPanel();
    p.edName->setText("*.txt");
    p.btnFilter->click();
    const QStringList first = Names();
    ASSERT_EQ(first.size(), 5);
    p.edName->setText("*.nothing");
    p.btnFilter->click();
    EXPECT_EQ(messages, QStringList{"No files found !"});
    EXPECT_EQ(Names(), first);
    EXPECT_TRUE(view->bFiltered);
    // Filters never stack: the next one starts again from the whole list.
    p.edName->setText("*.md");
    p.btnFilter->click();
    EXPECT_EQ(Names(), QStringList{"notes.md"});
}

// walk is the order in which the list was opened, unsorted.
TEST_F(ViewerTest, RemovingTheFilterShowsTheFullListInItsOwnOrder) {
    Open(files, false);
    QStringList walk;
    for (const TFoldInfo *r : files)
        walk << Name(r);
    TFilterPanel &p = *view->FilterPanel();
    p.edName->setText("*.txt");
    p.btnFilter->click();
    Q_EMIT view->List()->horizontalHeader()->sectionClicked(kVColName);
    // The click on Name sorts the filtered rows by name, descending and case-folded.
    EXPECT_EQ(Names(), QStringList({"f.TXT", "d.txt", "B.TXT", "a.txt", ".hidden.txt"}));
    // Removing the filter restores the opened order, not the order sorted while filtered, along
    // with the full count.
    p.btnRFilter->click();
    EXPECT_FALSE(view->bFiltered);
    EXPECT_EQ(Names(), walk);
    EXPECT_EQ(view->StatusText(0), QStringLiteral("Files: %1").arg(files.size()));

    // The next list opens unfiltered, with the panel reset but the type list and Top Files kept.
    p.edName->setText("*.txt");
    p.edType->setText(";x;");
    p.cbTop->setEditText("20");
    p.rbSizeBet->setChecked(true);
    p.edSizeFrom->setText("3");
    p.btnFilter->click();
    // Closing and reopening resets the panel: size mode back to all sizes, dates back to today and
    // disabled. The type list and the Top count are kept.
    view->close();
    Open(files, false);
    EXPECT_FALSE(view->bFiltered);
    EXPECT_EQ(p.edName->text(), "");
    EXPECT_EQ(p.edSizeFrom->text(), "");
    EXPECT_TRUE(p.rbAllSizes->isChecked());
    EXPECT_EQ(p.edType->text(), ";x;");
    EXPECT_EQ(p.cbTop->currentText(), "20");
    EXPECT_EQ(p.deFrom->date(), QDate::currentDate());
    EXPECT_FALSE(p.deFrom->isEnabled());
}

// What cannot be used is refused with a message naming it; nothing is filtered, nothing throws.
struct RefusalCase {
    // Suffix for the instantiated test name.
    const char *name;
    // Fills in the unusable value on a freshly reset panel.
    std::function<void(TFilterPanel &)> set;
    const char *message; // a part of it
};

// Prints a failing refusal by its name.
void PrintTo(const RefusalCase &c, std::ostream *os) {
    *os << c.name;
}

const RefusalCase kRefusals[] = {
    {"UnclosedBracket", [](TFilterPanel &p) { p.edName->setText("[abc*.txt"); }, "is not valid"},
    {"EmptySet", [](TFilterPanel &p) { p.edName->setText("a[].txt"); }, "is not valid"},
    {"EmptyFrom",
     [](TFilterPanel &p) {
         // The between mode needs both bounds. A missing lower bound is refused even when the
         // upper is set.
         p.rbSizeBet->setChecked(true);
         p.edSizeTo->setText("2");
     },
     "Size must be specified !"},
    {"EmptyTo",
     [](TFilterPanel &p) {
         p.rbSizeBet->setChecked(true);
         p.edSizeFrom->setText("2");
     },
     "Size must be specified !"},
    {"EmptyCompared", [](TFilterPanel &p) { p.rbSizeFilter->setChecked(true); }, "Size must be specified !"},
    {"SizeNotANumber",
     [](TFilterPanel &p) {
         // Exponent notation is refused, not read as 1000.
         p.rbSizeFilter->setChecked(true);
         p.edSize->setText("1e3");
     },
     "\"1e3\" is not a size"},
    {"CommaWhereThePointIsTheSeparator",
     [](TFilterPanel &p) {
         // With a point as the decimal separator, a comma makes the text invalid rather than being
         // ignored.
         p.rbSizeBet->setChecked(true);
         p.edSizeFrom->setText("1,5");
         p.edSizeTo->setText("2");
     },
     "\"1,5\" is not a size"},
    {"TopNotANumber", [](TFilterPanel &p) { p.cbTop->setEditText("ten"); },
     "\"ten\" is not a number of files"},
};

class ViewerRefusal : public ViewerTest, public ::testing::WithParamInterface<RefusalCase> {};

// Exactly one message must appear and it must contain the named part. The list stays unfiltered
// with every row.
TEST_P(ViewerRefusal, SaysWhatIsWrongAndFiltersNothing) {
    Open(files, false);
    GetParam().set(*view->FilterPanel());
    view->FilterPanel()->btnFilter->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String(GetParam().message))) << messages[0].toStdString();
    EXPECT_FALSE(view->bFiltered);
    EXPECT_EQ(view->RowCount(), int(files.size()));
}

INSTANTIATE_TEST_SUITE_P(Values, ViewerRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

// The mask is checked as it is typed: an invalid one changes the text colour and puts the error in
// the tooltip.
TEST_F(ViewerTest, ABadMaskIsMarkedWhereItIsTyped) {
    Open(files, false);
    QLineEdit *ed = view->FilterPanel()->edName;
    // Captured before any edit so the restored colour can be compared.
    const QColor normal = ed->palette().color(QPalette::Text);
    ed->setText("[a");
    EXPECT_NE(ed->palette().color(QPalette::Text), normal);
    EXPECT_TRUE(ed->toolTip().contains("is not valid")) << ed->toolTip().toStdString();
    // A closed bracket set makes the mask valid again. The colour and the usual tooltip return.
    ed->setText("[a]*");
    EXPECT_EQ(ed->palette().color(QPalette::Text), normal);
    EXPECT_TRUE(ed->toolTip().startsWith("Enter file name"));
}

// ParseSizeNumber reads the default locale's decimal separator and trims spaces. It accepts a bare
// leading separator and refuses signs, exponents, trailing letters and group separators. In de_DE
// both comma and point are read as the decimal separator.
TEST(ViewerNumbers, SizesAndCountsAsTyped) {
    struct Case {
        const char *locale, *text;
        std::optional<double> value;
    };
    const Case cases[] = {{"C", "2", 2},         {"C", " 1.5 ", 1.5},     {"C", ".5", 0.5},
                          {"C", "1,5", {}},      {"C", "-1", {}},         {"C", "", {}},
                          {"C", "1e3", {}},      {"C", "12a", {}},        {"de_DE", "1,5", 1.5},
                          {"de_DE", "1.5", 1.5}, {"de_DE", "1.000,5", {}}};
    for (const Case &c : cases) {
        // Each case switches the process-wide default locale before parsing.
        QLocale::setDefault(QLocale(QLatin1String(c.locale)));
        EXPECT_EQ(ui::ParseSizeNumber(QLatin1String(c.text)), c.value) << c.locale << " \"" << c.text << "\"";
    }
    // Restored to C so later tests parse under the point separator.
    QLocale::setDefault(QLocale::c());
    // An empty Top box parses as 0, not as an error.
    EXPECT_EQ(ui::ParseTopCount(""), 0);
    EXPECT_EQ(ui::ParseTopCount(" 20 "), 20);
    // A count too large for int is clamped to INT_MAX instead of failing.
    EXPECT_EQ(ui::ParseTopCount("99999999999999999999"), INT_MAX);
    EXPECT_EQ(ui::ParseTopCount("-3"), std::nullopt);
    EXPECT_EQ(ui::ParseTopCount("1.5"), std::nullopt);
}

// A long list is filtered on a worker thread, with the same result.
TEST_F(ViewerTest, LongListsFilterOffTheWindowThread) {
    // A limit of 0 sends every list, however short, to the worker thread.
    view->iSyncLimit = 0;
    Open(files, false);
    view->FilterPanel()->edName->setText("*.TXT");
    view->FilterPanel()->btnFilter->click();
    // While the worker runs, the view reports busy and disables the panel, so no second command
    // can start.
    EXPECT_TRUE(view->IsBusy());
    EXPECT_FALSE(view->FilterPanel()->isEnabled());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(view->FilterPanel()->isEnabled());
    // The upper-case mask matches lower-case names the same as on the window thread.
    EXPECT_EQ(Sorted(Names()), QStringList({".hidden.txt", "B.TXT", "a.txt", "d.txt", "f.TXT"}));
}

} // namespace kf::test
