// The "Custom Search" dialog and the custom scan run through the window's own command.

#include <functional>
#include <set>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "UiFixture.h"
#include "common/CustPathList.h"
#include "common/TCustTypeInfo.h"
#include "engine/TKestrafold.h"
#include "ui/dialogs/TfrmSearch.h"

namespace kf::test {

namespace {

// Relative paths of every record below `list`: folders end with "/".
void Collect(const TFoldInfo::List &list, const std::string &prefix, std::set<std::string> &out) {
    // Walks the records depth first. A folder adds its own path with "/" and then its children
    // under that prefix, so empty folders still appear.
    for (const TFoldInfo *rec : list) {
        const std::string path = prefix + std::string(rec->sName());
        if (rec->isFolder()) {
            out.insert(path + "/");
            Collect(*rec->SubList(), path + "/", out);
        } else {
            out.insert(path);
        }
    }
}

} // namespace

class CustomSearchTest : public MainWindowTest {
protected:
    void SetUp() override {
        // The path history is global. It is emptied before the window is built and again after it
        // is gone, so no test sees another's paths.
        CustPaths().clear();
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        CustPaths().clear();
    }

    // Runs "&Custom Search" with the dialog filled by `fill`, then presses "Start Search"
    // (and "Cancel" when the dialog stays open). Returns the dialog's messages.
    QStringList RunCustomSearch(const std::function<void(ui::TfrmSearch &)> &fill) {
        // The dialog's own messages, kept apart from the window's `messages`.
        QStringList dialogMessages;
        window->customSearchRunner = [&](ui::TfrmSearch &dialog) {
            dialog.messageSink = [&](const QString &text) { dialogMessages << text; };
            fill(dialog);
            // When Canceled() is still true after Start Search, Cancel is clicked as well, which
            // the refusal cases rely on to start nothing.
            dialog.btScan->click();
            if (dialog.Canceled())
                dialog.btCancel->click();
        };
        window->Actions().actCustScan->trigger();
        // Waits for any scan the dialog started to finish.
        EXPECT_TRUE(WaitIdle());
        return dialogMessages;
    }

    // An empty set when there is no current analysis.
    std::set<std::string> Records() const {
        std::set<std::string> out;
        if (const TKestrafold *engine = window->CurrentAnalysis())
            Collect(engine->FoldList, "", out);
        return out;
    }
};

TEST_F(CustomSearchTest, EachRefusalSaysWhyAndStartsNothing) {
    tree.File("a.txt", 10);
    const QString folder = QString::fromStdString(tree.Root());
    struct Case {
        const char *name;
        QString path;
        bool sizeChosen;
        QString size;
        QString criteria;
        QString message; // the message, or the start of it
    };
    const QString noPath = QStringLiteral("Drive or folder must be selected for scanning !");
    const QString noSize = QStringLiteral("File size must be greater than zero !");
    const QString noCriteria = QStringLiteral("Search criteria must be selected for scanning !");
    // The cases follow the order of the checks: path first, then size only when a size is chosen,
    // then the criteria, then the masks. An empty path with size 0 and no criteria still names the
    // path, and a blank size with no criteria names the size.
    const Case cases[] = {
        {"blank path", QStringLiteral("   "), false, QStringLiteral("1"), QStringLiteral("*.*"), noPath},
        {"path checked first", QString(), true, QStringLiteral("0"), QString(), noPath},
        {"size zero", folder, true, QStringLiteral("0"), QStringLiteral("*.*"), noSize},
        {"size empty", folder, true, QString(), QStringLiteral("*.*"), noSize},
        {"size before criteria", folder, true, QStringLiteral(" "), QString(), noSize},
        {"size not read when all sizes", folder, false, QStringLiteral("0"), QString(), noCriteria},
        {"blank criteria", folder, false, QStringLiteral("1"), QStringLiteral("   "), noCriteria},
        {"malformed mask", folder, false, QStringLiteral("1"), QStringLiteral("*.txt [z-"),
         QStringLiteral("The mask \"[z-\" is not valid")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList said = RunCustomSearch([&](ui::TfrmSearch &d) {
            d.cbPath->setEditText(c.path);
            (c.sizeChosen ? d.rbSSel : d.rbSAllFiles)->setChecked(true);
            d.edSize->setText(c.size);
            d.edSearch->setText(c.criteria);
        });
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said[0].startsWith(c.message)) << said[0].toStdString();
        // A refusal leaves no report, no progress window, no busy state and no history entry.
        EXPECT_EQ(window->ReportCount(), 0u);
        EXPECT_EQ(window->ProgressWindow(), nullptr);
        EXPECT_FALSE(window->IsBusy());
        EXPECT_TRUE(CustPaths().isEmpty());
    }
    // Refusals are said by the dialog only, never through the window.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(CustomSearchTest, KeepsOnlyMatchingFilesAndEveryFolder) {
    tree.File("root.log", 5);
    tree.File("root.txt", 5);
    tree.File("a/x.log", 100);
    tree.File("a/y.txt", 100);
    tree.File("a/b/z.LOG", 2048);
    tree.File("a/b/readme", 1);
    tree.File("docs/letter.doc", 1048576);
    tree.File("docs/letter.docx", 1048577);
    tree.File("docs/noext", 3);
    tree.Dir("empty/deeper");
    // Every folder is kept whatever the masks are, including the empty ones.
    const std::set<std::string> folders = {"a/", "a/b/", "docs/", "empty/", "empty/deeper/"};
    struct Case {
        const char *name;
        QString criteria;
        QString op; // empty: all sizes
        QString size, unit;
        std::set<std::string> files;
    };
    // *.log also matches z.LOG. The last mask works with no trailing space. *.* skips readme and
    // noext. 1 MB is 1,048,576 bytes, so "=" keeps letter.doc and ">" keeps letter.docx
    // (1,048,577). ">= 2 KB" keeps z.LOG (2048) but not x.log (100).
    const Case cases[] = {
        {"one mask, any case", QStringLiteral("*.log"), {}, {}, {}, {"root.log", "a/x.log", "a/b/z.LOG"}},
        {"two masks, the last one whole",
         QStringLiteral("*.doc *.docx"),
         {},
         {},
         {},
         {"docs/letter.doc", "docs/letter.docx"}},
        {"*.* needs a dot",
         QStringLiteral("*.*"),
         {},
         {},
         {},
         {"root.log", "root.txt", "a/x.log", "a/y.txt", "a/b/z.LOG", "docs/letter.doc", "docs/letter.docx"}},
        {"exactly 1 MB",
         QStringLiteral("*.*"),
         QStringLiteral("="),
         QStringLiteral("1"),
         QStringLiteral("MB"),
         {"docs/letter.doc"}},
        {"over 1 MB",
         QStringLiteral("*.*"),
         QStringLiteral(">"),
         QStringLiteral("1"),
         QStringLiteral("MB"),
         {"docs/letter.docx"}},
        {"at least 2 KB",
         QStringLiteral("*.log"),
         QStringLiteral(">="),
         QStringLiteral("2"),
         QStringLiteral("KB"),
         {"a/b/z.LOG"}},
    };
    // The path is typed without its trailing "/". sDrive and the node text are checked against the
    // root with the "/", while the history keeps the text as it was typed.
    const QString typed = QString::fromStdString(tree.Root()).chopped(1); // no trailing "/"
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool sawBusy = false;
        // Records whether the window was busy at any point during the case. The connection is
        // removed right after, because the lambda holds a reference to this case's sawBusy.
        const auto watch = QObject::connect(window.get(), &ui::TfrmMain::BusyChanged,
                                            [&](bool busy) { sawBusy = sawBusy || busy; });
        const QStringList said = RunCustomSearch([&](ui::TfrmSearch &d) {
            d.cbPath->setEditText(typed);
            d.edSearch->setText(c.criteria);
            if (!c.op.isEmpty()) {
                d.rbSSel->setChecked(true);
                d.cbFZ->setCurrentText(c.op);
                d.edSize->setText(c.size);
                d.cbSize->setCurrentText(c.unit);
            }
        });
        QObject::disconnect(watch);
        EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(sawBusy);
        ASSERT_EQ(window->ReportCount(), 1u);
        std::set<std::string> expected = folders;
        expected.insert(c.files.begin(), c.files.end());
        EXPECT_EQ(Records(), expected);

        // The engine keeps its criteria for saving and rescanning; the node names the path.
        const TKestrafold *engine = window->CurrentAnalysis();
        EXPECT_TRUE(engine->bCustScan);
        EXPECT_EQ(engine->sCriteria, c.criteria);
        // bFAllFiles is false exactly when a size operator was chosen.
        EXPECT_EQ(engine->bFAllFiles, c.op.isEmpty());
        EXPECT_TRUE(engine->bDAllFiles);
        EXPECT_TRUE(engine->bAAllFiles);
        EXPECT_EQ(engine->sDrive, tree.Root());
        ASSERT_NE(AnalysisNode(), nullptr);
        EXPECT_EQ(AnalysisNode()->text(0).toStdString(), tree.Root());
        EXPECT_EQ(window->Tree()->currentItem(), AnalysisNode());
        EXPECT_TRUE(window->Actions().actCustScan->isEnabled());

        // Drops the report, so the next case again starts with none and expects exactly one.
        window->RemoveReport();
        ASSERT_EQ(window->ReportCount(), 0u);
    }
    // Six runs on the same path leave a single history entry.
    EXPECT_EQ(CustPaths(), QStringList{typed});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(CustomSearchTest, NothingFoundIsSaidAndNoAnalysisKept) {
    const QStringList said = RunCustomSearch([&](ui::TfrmSearch &d) {
        // A path that does not exist is accepted by the dialog, so the scan starts and then finds
        // nothing.
        d.cbPath->setEditText(QString::fromStdString(tree.Path("missing")));
        d.edSearch->setText(QStringLiteral("*.*"));
    });
    EXPECT_TRUE(said.isEmpty());
    EXPECT_EQ(messages, QStringList{QStringLiteral("No files and folders were found")});
    EXPECT_EQ(window->ReportCount(), 0u);
    EXPECT_FALSE(window->IsBusy());
    // No analysis is left behind in the scanning slot.
    EXPECT_EQ(window->ScanningAnalysis(), nullptr);
}

TEST_F(CustomSearchTest, CancelStartsNothing) {
    window->customSearchRunner = [&](ui::TfrmSearch &d) {
        d.cbPath->setEditText(QString::fromStdString(tree.Root()));
        d.btCancel->click();
    };
    window->Actions().actCustScan->trigger();
    EXPECT_FALSE(window->IsBusy());
    EXPECT_EQ(window->ReportCount(), 0u);
    EXPECT_TRUE(CustPaths().isEmpty());
}

TEST_F(CustomSearchTest, PathHistoryKeepsTheLatestTen) {
    // Builds a dialog with no window and calls StartSearch directly. Any message fails the test,
    // and every accepted start adds its path to the history.
    const auto start = [](const QString &path) {
        ui::TfrmSearch d;
        d.messageSink = [](const QString &text) { ADD_FAILURE() << text.toStdString(); };
        d.cbPath->setEditText(path);
        d.StartSearch();
        EXPECT_FALSE(d.Canceled());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    // Eleven paths, of which the ten latest are kept, so p1 is dropped.
    for (int i = 1; i <= 11; ++i)
        start(QStringLiteral("/data/p%1").arg(i));
    // /DATA/P5 matches /data/p5 when case is ignored. The list keeps its original order and the
    // lowercase spelling.
    start(QStringLiteral("/DATA/P5")); // the same path in other capitals: kept once
    QStringList expected;
    for (int i = 2; i <= 11; ++i)
        expected << QStringLiteral("/data/p%1").arg(i);
    EXPECT_EQ(CustPaths(), expected);

    // The next dialog offers them, none preselected.
    ui::TfrmSearch next;
    // A new dialog lists the history oldest first: p2 at 0 and p11 at 9.
    ASSERT_EQ(next.cbPath->count(), 10);
    EXPECT_EQ(next.cbPath->itemText(0), QStringLiteral("/data/p2"));
    EXPECT_EQ(next.cbPath->itemText(9), QStringLiteral("/data/p11"));
    EXPECT_TRUE(next.cbPath->currentText().isEmpty());
}

TEST_F(CustomSearchTest, DialogDefaultsTypesAndAttributeBoxes) {
    // The type list is global, so it is saved here and put back at the end.
    const std::vector<TCustTypeInfo> saved = CustTypeList();
    CustTypeList() = {{QStringLiteral("Junk Files"), QStringLiteral("*.TMP *.BAK ")},
                      {QStringLiteral("Image Files"), QStringLiteral("*.PNG *.JPG ")}};
    ui::TfrmSearch d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Custom Search"));
    EXPECT_EQ(d.edSearch->text(), QStringLiteral("*.*"));
    EXPECT_TRUE(d.rbSAllFiles->isChecked());
    EXPECT_EQ(d.cbFZ->currentText(), QStringLiteral(">"));
    EXPECT_EQ(d.cbSize->currentText(), QStringLiteral("MB"));
    EXPECT_EQ(d.edSize->text(), QStringLiteral("1"));
    EXPECT_TRUE(d.rbAllFiles->isChecked());
    EXPECT_TRUE(d.cbAAllFiles->isChecked());

    // A type row gives its masks to the criteria box.
    ASSERT_EQ(d.lvwTypes->topLevelItemCount(), 2);
    EXPECT_EQ(d.lvwTypes->topLevelItem(1)->text(0), QStringLiteral("Image Files"));
    d.lvwTypes->setCurrentItem(d.lvwTypes->topLevelItem(1));
    // The row's mask text is copied as it stands, trailing space included.
    EXPECT_EQ(d.edSearch->text(), QStringLiteral("*.PNG *.JPG "));

    // Archive, Readonly, System and Hidden all ticked by a click bring back "All or any".
    d.cbAAllFiles->setChecked(false);
    // With All unticked, this click unticks Hidden; the next click ticks it again, so all four are
    // ticked and All comes back.
    d.cbHidden->click(); // now unticked
    EXPECT_FALSE(d.cbAAllFiles->isChecked());
    d.cbHidden->click();
    EXPECT_TRUE(d.cbAAllFiles->isChecked());
    // Ticking "All or any" ticks those four again; the other three keep their state.
    d.cbAAllFiles->setChecked(false);
    d.cbSystem->setChecked(false);
    d.cbTemp->setChecked(false);
    // Ticking All re-ticks System, while Temp keeps its unticked state.
    d.cbAAllFiles->setChecked(true);
    EXPECT_TRUE(d.cbSystem->isChecked());
    EXPECT_FALSE(d.cbTemp->isChecked());

    // Browse: the chosen folder, ending with "/".
    d.folderChooser = [] { return QStringLiteral("/srv/data"); };
    d.btnBrowse->click();
    EXPECT_EQ(d.cbPath->currentText(), QStringLiteral("/srv/data/"));
    EXPECT_EQ(d.ScanPath(), QStringLiteral("/srv/data/"));
    CustTypeList() = saved;
}

} // namespace kf::test
