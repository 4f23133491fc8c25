// Window-wide commands and the small dialogs: themes, the left pane, commands without a
// Linux meaning, column layouts, and the folder browser's rules.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPalette>
#include <QTreeView>

#include "UiFixture.h"
#include "common/TOptions.h"
#include "ui/dialogs/TfrmFoldBrow.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TThemes.h"

namespace kf::test {

TEST_F(MainWindowTest, ThemesApplyTheirPaletteAndIgnoreUnknownNumbers) {
    // Theme index 4 is the one whose caption is checked on the next line.
    window->Actions().actTheme[4]->trigger(); // "Windows XP"
    EXPECT_EQ(window->Actions().actTheme[4]->text(), QStringLiteral("Windows XP"));
    EXPECT_EQ(Options().iTheme, 4);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xece9d8));
    const QColor before = QApplication::palette().color(QPalette::Window);
    // 9 is past the seven known themes, so neither the stored theme nor the palette may change.
    window->ApplyTheme(9);
    EXPECT_EQ(Options().iTheme, 4);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), before);
    QStringList captions;
    for (int t = 0; t < ui::kThemeCount; ++t)
        captions << ui::ThemeCaption(t);
    EXPECT_EQ(captions, (QStringList{"Office 12", "Office 2007 Blue", "Air", "Windows Vista", "Windows XP",
                                     "Mac OS", "Sapphire"}));
    // The palette belongs to the whole application, so theme 0 is put back for the tests that
    // follow.
    window->ApplyTheme(0);
}

TEST_F(MainWindowTest, CommandsWithoutLinuxMeaningAreHiddenAndDisabled) {
    auto &a = window->Actions();
    // These three actions must be both hidden and disabled, so their shortcuts cannot fire either.
    for (QAction *none : {a.actAddRem, a.actMapDrive, a.actDisDrive}) {
        EXPECT_FALSE(none->isVisible()) << none->text().toStdString();
        EXPECT_FALSE(none->isEnabled()) << none->text().toStdString();
    }
    // Shortcuts of the action list.
    EXPECT_EQ(a.actScan->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(a.actStopScan->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(a.actRename->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(a.actSelAll->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    EXPECT_EQ(a.actSaveAna->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(a.actScan->toolTip(), QStringLiteral("Select a disk drive and start file search"));
    // Captions say what the command does here.
    EXPECT_EQ(a.actOpenExp->text(), QStringLiteral("Open in File &Manager"));
    EXPECT_EQ(a.actCmdPrompt->text(), QStringLiteral("Open Ter&minal Here"));
}

TEST_F(MainWindowTest, FolderTreeCommandTogglesTheLeftPane) {
    EXPECT_TRUE(window->Actions().actFoldTree->isChecked());
    window->Actions().actFoldTree->trigger();
    EXPECT_FALSE(window->Tree()->isVisible());
    window->Actions().actFoldTree->trigger();
    EXPECT_TRUE(window->Tree()->isVisible());
}

TEST(ColumnLayout, StoredWidthsAndVisibilityApplyAndHiddenWidthsSurvive) {
    TReginfo &r = Options().registry;
    // The registry settings are shared by all tests, so a copy is kept and restored at the end.
    const TReginfo saved = r;
    r.sColWidths = QStringLiteral("150,75");
    r.sColVisible = QStringLiteral("1,0");
    // The second width is not a number: it keeps its design width of 300, and that width is
    // written back when the window closes.
    r.sAFColWidths = QStringLiteral("160,x,90");
    r.sAFColVisible = QStringLiteral("1,1,0");
    {
        // Scoped so that the window closes and is destroyed before the stored strings are checked
        // below.
        ui::TfrmMain window;
        window.messageSink = [](const QString &) {};
        EXPECT_EQ(window.List()->columnWidth(0), 150);
        EXPECT_TRUE(window.List()->isColumnHidden(1));
        // The visibility list has only two entries; a column beyond them stays visible.
        EXPECT_FALSE(window.List()->isColumnHidden(ui::colDosName));
        QTreeView *all = window.SummaryPage(7)->List();
        EXPECT_EQ(all->columnWidth(0), 160);
        EXPECT_EQ(all->columnWidth(1), 300); // not a number: the design width stays
        EXPECT_TRUE(all->isColumnHidden(2));
        // A user's drag to 210 must reach sColWidths, while the hidden column keeps its stored 75.
        window.List()->header()->resizeSection(0, 210);
        window.close();
    }
    EXPECT_EQ(r.sColWidths, QStringLiteral("210,75"));
    EXPECT_EQ(r.sAFColWidths, QStringLiteral("160,300,90"));
    r = saved;
}

TEST(FolderBrowser, RefusesAnEmptyPathAndTheTitleBarsClose) {
    ui::TfrmFoldBrow dialog;
    QStringList messages;
    dialog.messageSink = [&](const QString &text) { messages << text; };
    dialog.show();
    // A path of spaces only counts as empty.
    dialog.PathBox()->setEditText(QStringLiteral("   "));
    dialog.StartSearch();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please select or type in the path")});
    EXPECT_TRUE(dialog.isVisible());
    // Closing from the title bar is refused; only Cancel hides the dialog, with a Rejected result.
    dialog.close(); // the title bar's close button
    EXPECT_TRUE(dialog.isVisible());
    dialog.Cancel();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(FolderBrowser, KeepsTenRecentPathsWithoutRepeats) {
    QStringList &history = HistoryPaths();
    const QStringList saved = history;
    history.clear();
    // Fills the history to its ten-entry limit.
    for (int i = 0; i < 10; ++i)
        history << QStringLiteral("/p%1").arg(i);
    {
        ui::TfrmFoldBrow dialog;
        // A path already in the history is accepted without growing it and without dropping the
        // oldest entry.
        dialog.PathBox()->setEditText(QStringLiteral("/p3"));
        dialog.StartSearch();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(history.size(), 10);
        EXPECT_EQ(history.front(), QStringLiteral("/p0"));
    }
    {
        ui::TfrmFoldBrow dialog;
        // A new path drops the oldest entry, /p0, and goes to the back, so the size stays ten.
        dialog.PathBox()->setEditText(QStringLiteral("/new"));
        dialog.StartSearch();
        EXPECT_EQ(dialog.Path(), QStringLiteral("/new"));
        EXPECT_EQ(history.size(), 10);
        EXPECT_EQ(history.front(), QStringLiteral("/p1"));
        EXPECT_EQ(history.back(), QStringLiteral("/new"));
    }
    // The history is shared, so the saved paths are put back for other tests.
    history = saved;
}

} // namespace kf::test
