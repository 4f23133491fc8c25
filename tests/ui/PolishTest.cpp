// What a user sees: numbers never cut, whole texts of cut cells as tool tips, readable text
// in every theme, a first window within the screen, one product name in the title.

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

#include "UiFixture.h"
#include "ui/UiLaunch.h"
#include "ui/main/TBarDelegate.h"
#include "ui/main/TColumnFit.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TThemes.h"

namespace kf::test {

namespace {

// Whether every cell of the columns shows its whole text: the text's width and the style's
// margins within the column.
void ExpectWhole(const QTreeView *view, const std::vector<int> &columns, const char *what) {
    // Each side gets the style's focus-frame margin plus one pixel, so a margin metric of 2 gives
    // 2 * (2 + 1) = 6 pixels in all.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const QAbstractItemModel *model = view->model();
    for (int c : columns)
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            // Every row of every listed column is measured with the view's own font. The message
            // names the unit or page, the text and the column, so a failure shows which number was
            // cut.
            EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + margins, view->columnWidth(c))
                << what << ": \"" << text.toStdString() << "\" in column " << c;
        }
}

// The contrast ratio of two colours as the web's accessibility guidelines define it.
double Contrast(const QColor &a, const QColor &b) {
    auto lum = [](const QColor &c) {
        // Each channel in 0..1 is turned into linear light: up to 0.03928 it is scaled down
        // linearly, and above that it follows the 2.4 power curve.
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        // The weights add up to 1, so the luminance runs from 0 for black to 1 for white.
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    double la = lum(a), lb = lum(b);
    // The lighter colour goes on top, so the ratio is the same whichever colour comes first and
    // lies between 1 and 21.
    if (la < lb)
        std::swap(la, lb);
    // For white on black, (1 + 0.05) / (0 + 0.05) gives 21. For two equal colours it gives 1.
    return (la + 0.05) / (lb + 0.05);
}

} // namespace

TEST_F(MainWindowTest, NumbersAreNeverCutInAnyUnit) {
    // A twelve-digit byte count gives the widest text in the byte unit.
    tree.File("disk.img", 987654321098ull); // sparse: takes no room
    tree.File("many/a", 1);
    // Thirty-one files in one folder give the file-count column two digits to fit.
    for (int i = 0; i < 30; ++i)
        tree.File("many/f" + std::to_string(i), 1000 + static_cast<uint64_t>(i));
    tree.File("kb.bin", 1048000); // 1023.44 KB: the longest automatic text here
    ScanThroughStart(tree.Root());
    // Without rows, ExpectWhole would loop over nothing and pass.
    ASSERT_GT(window->ListModel()->rowCount(), 0);
    // After each unit change, all four number columns are checked again, so column widths must
    // follow the new texts.
    for (const char *unit : {"B", "GEN", "KB", "MB", "GB"}) {
        window->SetSizeUnit(QString::fromLatin1(unit));
        ExpectWhole(window->List(), {ui::colSize, ui::colASize, ui::colFolders, ui::colFiles}, unit);
    }
    // A summary page too: its numbers fit once its rows arrive.
    window->SetSizeUnit(QStringLiteral("B"));
    window->Pages()->setCurrentIndex(1); // "File Types"
    QElapsedTimer t;
    t.start();
    // The summary rows come in later. The loop polls for up to 10 seconds, handling events in 20
    // ms slices, and the assertion below stops the test before an empty model can pass vacuously.
    while (window->SummaryPage(0)->Model()->rowCount() == 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_GT(window->SummaryPage(0)->Model()->rowCount(), 0);
    // Columns 3, 4 and 5 are the summary list's number columns.
    ExpectWhole(window->SummaryPage(0)->List(), {3, 4, 5}, "File Types");
}

TEST_F(MainWindowTest, ACutCellShowsItsWholeTextAsItsTip) {
    tree.File("a rather long file name for a narrow column.txt", 10);
    ScanThroughStart(tree.Root());
    QTreeView *list = window->List();
    // The main list and a summary page both carry the tip delegate, so both kinds of list show
    // tips.
    EXPECT_NE(qobject_cast<ui::TCellTipDelegate *>(list->itemDelegate()), nullptr);
    EXPECT_NE(qobject_cast<ui::TCellTipDelegate *>(window->SummaryPage(7)->List()->itemDelegate()), nullptr);
    const QModelIndex name = window->ListModel()->index(0, ui::colName);
    const QModelIndex modified = window->ListModel()->index(0, ui::colModified);
    // The option is built the way a view builds one for painting: the cell's visual rectangle and
    // the list's font. CutCellTip gives the whole text for a cut cell and an empty string
    // otherwise. The rectangle is read at each call, so resizes made before a call count.
    auto tip = [list](const QModelIndex &index) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualRect(index);
        option.font = list->font();
        option.fontMetrics = list->fontMetrics();
        return ui::CutCellTip(list, option, index);
    };
    // At 40 and 60 pixels, neither the date nor the long name can fit.
    list->header()->resizeSection(ui::colModified, 40);
    list->header()->resizeSection(ui::colName, 60);
    EXPECT_EQ(tip(modified), modified.data().toString());
    EXPECT_EQ(tip(name), name.data().toString());
    // At 400 and 600 pixels, both fit, so no tip is wanted.
    list->header()->resizeSection(ui::colModified, 400);
    list->header()->resizeSection(ui::colName, 600);
    EXPECT_EQ(tip(modified), QString());
    EXPECT_EQ(tip(name), QString());
}

TEST(Themes, TextIsReadableOnEveryBackgroundOfEveryTheme) {
    // The palette is read from the application after each successful SetTheme, so every theme is
    // checked as it is really applied.
    for (int t = 0; t < ui::kThemeCount; ++t) {
        ASSERT_TRUE(ui::SetTheme(t));
        const QPalette p = QApplication::palette();
        const std::string theme = ui::ThemeCaption(t).toStdString();
        const struct {
            const char *what;
            QColor text, under;
        } pairs[] = {
            {"text on base", p.color(QPalette::Text), p.color(QPalette::Base)},
            {"text on alternate rows", p.color(QPalette::Text), p.color(QPalette::AlternateBase)},
            {"window text", p.color(QPalette::WindowText), p.color(QPalette::Window)},
            {"button text", p.color(QPalette::ButtonText), p.color(QPalette::Button)},
            {"selected text", p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)},
            {"share on its bar", p.color(QPalette::Text), ui::PercentBarColour(p, false)},
            {"selected share on its bar", p.color(QPalette::HighlightedText), ui::PercentBarColour(p, true)},
            {"tool tips", p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase)},
        };
        // 4.5 is the guidelines' minimum for ordinary-sized text. The message names the theme and
        // the pair.
        for (const auto &pair : pairs)
            EXPECT_GE(Contrast(pair.text, pair.under), 4.5) << theme << ": " << pair.what;
    }
    // Theme 0 is set back so that later tests start from the same palette.
    ui::SetTheme(0);
}

TEST_F(MainWindowTest, TheFirstWindowFitsTheScreensFreeAreaWithOneProductName) {
    // The available geometry leaves out the room the desktop keeps for its own panels.
    const QRect avail = QApplication::primaryScreen()->availableGeometry();
    // A new window is measured as constructed, with its frame and after one round of events,
    // rather than the fixture's window.
    ui::TfrmMain fresh;
    fresh.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(avail.contains(fresh.frameGeometry()))
        << fresh.frameGeometry().width() << "x" << fresh.frameGeometry().height() << " on " << avail.width()
        << "x" << avail.height();

    // Both names are saved here and put back at the end, so later tests see the application's
    // names unchanged.
    const QString name = QGuiApplication::applicationName(),
                  shown = QGuiApplication::applicationDisplayName();
    ui::SetProgramNames();
    // The window system adds the display name to a title unless it is the title already.
    EXPECT_EQ(fresh.windowTitle(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(fresh.windowTitle(), ui::kProductName);
    // The About command must end with the same product name as the title.
    EXPECT_TRUE(fresh.Actions().actAbout->text().endsWith(ui::kProductName));
    QGuiApplication::setApplicationName(name);
    QGuiApplication::setApplicationDisplayName(shown);
}

} // namespace kf::test
