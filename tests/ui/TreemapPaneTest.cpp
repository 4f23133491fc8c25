// The treemap pane: what it shows follows the folder tree, what it points at the tree and the
// list follow, it lets go of records the window frees, and the command line's picture.

#include <QImage>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

#include "UiFixture.h"
#include "engine/TKestrafold.h"
#include "stats/StatsTree.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/treemap/TTreemapView.h"

namespace kf::test {

namespace {
// The record at `relative` ("a/b/deep.bin") in the analysis.
TFoldInfo *Find(TKestrafold &engine, const std::string &relative) {
    TFoldInfo::List *list = &engine.FoldList;
    TFoldInfo *found = nullptr;
    size_t from = 0;
    while (list && from <= relative.size()) {
        const size_t slash = relative.find('/', from);
        const std::string name =
            relative.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        found = nullptr;
        for (TFoldInfo *rec : *list)
            if (rec && rec->sName() == name)
                found = rec;
        if (!found || slash == std::string::npos)
            return found;
        list = found->SubList();
        from = slash + 1;
    }
    return nullptr;
}
} // namespace

class TreemapPaneTest : public MainWindowTest {
protected:
    ui::TTreemapView *Map() const { return window->Treemap(); }

    // Waits until the map shows the picture asked for.
    bool WaitDrawn(int ms = 20000) {
        QElapsedTimer t;
        t.start();
        while ((Map()->IsDrawing() || Map()->Picture().image.isNull() || window->IsBusy()) &&
               t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        QCoreApplication::processEvents();
        return !Map()->IsDrawing() && !Map()->Picture().image.isNull();
    }

    void MakeTree() {
        tree.File("a/big.bin", 5000000);
        tree.File("a/b/deep.bin", 3000000);
        tree.File("a/b/other.bin", 1000000);
        tree.File("c.txt", 2000000);
        tree.File("d/e.txt", 1500000);
        tree.File("d/f.txt", 1200000);
        window->resize(1100, 800);
        ScanThroughStart(tree.Root());
        ASSERT_TRUE(WaitDrawn());
        engine = window->CurrentAnalysis();
        ASSERT_NE(engine, nullptr);
    }

    TFoldInfo *Rec(const std::string &relative) const { return Find(*engine, relative); }

    const TFoldInfo *TreeFolder() const { return ui::TFolderTree::RecordOf(window->Tree()->currentItem()); }

    const TFoldInfo *ListRow() const {
        const QModelIndex current = window->List()->currentIndex();
        return current.isValid() ? window->ListModel()->RecordAt(current.row()) : nullptr;
    }

    TKestrafold *engine = nullptr;
};

TEST_F(TreemapPaneTest, ShownByDefaultWithTheSelectedAnalysis) {
    MakeTree();
    EXPECT_TRUE(window->TreemapPane()->isVisible());
    EXPECT_TRUE(window->Actions().actTreemap->isChecked());
    EXPECT_EQ(Map()->Engine(), engine);
    EXPECT_EQ(Map()->RootFolder(), nullptr);
    // Every file is big enough here: each has a tile, under the mouse where it is drawn.
    for (const char *file : {"a/big.bin", "a/b/deep.bin", "a/b/other.bin", "c.txt", "d/e.txt", "d/f.txt"}) {
        const QPoint centre = Map()->CentreOf(Rec(file));
        ASSERT_GE(centre.x(), 0) << file;
        EXPECT_TRUE(Map()->DescribeAt(centre).startsWith(QString::fromStdString(tree.Path(file)))) << file;
    }
    // Hiding the pane is remembered; showing it draws again.
    window->Actions().actTreemap->trigger();
    EXPECT_FALSE(window->TreemapPane()->isVisible());
    EXPECT_EQ(Options().iTreemapShown, 0);
    window->Actions().actTreemap->trigger();
    EXPECT_TRUE(window->TreemapPane()->isVisible());
    EXPECT_EQ(Options().iTreemapShown, 1);
}

TEST_F(TreemapPaneTest, ClicksSelectInTheTreeAndListAndTheListHighlightsTheMap) {
    MakeTree();
    TFoldInfo *deep = Rec("a/b/deep.bin");
    TFoldInfo *b = Rec("a/b");
    QTest::mouseClick(Map(), Qt::LeftButton, {}, Map()->CentreOf(deep));
    // The tree goes to the folder holding the file, the list to its row; the map stays.
    EXPECT_EQ(TreeFolder(), b);
    EXPECT_EQ(ListRow(), deep);
    EXPECT_TRUE(window->List()->selectionModel()->isRowSelected(window->List()->currentIndex().row(), {}));
    EXPECT_EQ(Map()->RootFolder(), nullptr);
    EXPECT_EQ(Map()->Highlighted(), deep);
    EXPECT_FALSE(Map()->IsDrawing());

    // A row chosen in the list is outlined on the map.
    TFoldInfo *other = Rec("a/b/other.bin");
    window->List()->setCurrentIndex(window->ListModel()->index(window->ListModel()->RowOf(other), 0));
    EXPECT_EQ(Map()->Highlighted(), other);

    // A click on a folder's tile selects the folder's row in its parent.
    TFoldInfo *d = Rec("d");
    const QPoint inD = Map()->CentreOf(Rec("d/e.txt"));
    QTest::mouseClick(Map(), Qt::LeftButton, {}, inD);
    EXPECT_EQ(TreeFolder(), d);
    EXPECT_EQ(ListRow(), Rec("d/e.txt"));

    // The status bar tells what is under the mouse.
    QTest::mouseMove(Map(), Map()->CentreOf(Rec("c.txt")));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("c.txt")));
}

TEST_F(TreemapPaneTest, DoubleClickEntersBackspaceAndZoomOutGoUp) {
    MakeTree();
    TFoldInfo *a = Rec("a");
    QTest::mouseDClick(Map(), Qt::LeftButton, {}, Map()->CentreOf(Rec("a/big.bin")));
    EXPECT_EQ(Map()->RootFolder(), a);
    EXPECT_EQ(TreeFolder(), a);
    ASSERT_TRUE(WaitDrawn());
    EXPECT_EQ(Map()->CentreOf(Rec("c.txt")), QPoint(-1, -1)); // beside the root now: not drawn

    // Deeper, by a double click on a file in a subfolder: its folder is entered.
    QTest::mouseDClick(Map(), Qt::LeftButton, {}, Map()->CentreOf(Rec("a/b/deep.bin")));
    EXPECT_EQ(Map()->RootFolder(), Rec("a/b"));
    ASSERT_TRUE(WaitDrawn());

    Map()->setFocus();
    QTest::keyClick(Map(), Qt::Key_Backspace);
    EXPECT_EQ(Map()->RootFolder(), a);
    EXPECT_EQ(TreeFolder(), a);
    ASSERT_TRUE(WaitDrawn());
    QTest::keyClick(Map(), Qt::Key_Backspace);
    EXPECT_EQ(Map()->RootFolder(), nullptr);
    EXPECT_EQ(window->Tree()->currentItem(), AnalysisNode());
    QTest::keyClick(Map(), Qt::Key_Backspace); // at the top already: nothing happens
    EXPECT_EQ(Map()->RootFolder(), nullptr);
    EXPECT_EQ(Map()->Engine(), engine);

    // Selecting a folder in the tree shows its map.
    QTreeWidgetItem *dNode = ChildNamed(AnalysisNode(), QStringLiteral("d"));
    ASSERT_NE(dNode, nullptr);
    window->Tree()->setCurrentItem(dNode);
    EXPECT_EQ(Map()->RootFolder(), Rec("d"));
    ASSERT_TRUE(WaitDrawn());
    EXPECT_GE(Map()->CentreOf(Rec("d/f.txt")).x(), 0);
}

// Records freed by removing an analysis must never be read by the map again; an update
// replaces the map's root with the fresh analysis.
TEST_F(TreemapPaneTest, RemovingOrUpdatingAnAnalysisLetsGoOfItsRecords) {
    MakeTree();
    window->Actions().actRescan->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitDrawn());
    EXPECT_EQ(Map()->Engine(), window->CurrentAnalysis());
    EXPECT_GE(Map()->CentreOf(Find(*window->CurrentAnalysis(), "c.txt")).x(), 0);

    window->Actions().actRemTree->trigger();
    EXPECT_FALSE(Map()->HasRoot());
    EXPECT_TRUE(Map()->Picture().image.isNull());
    EXPECT_EQ(Map()->DescribeAt(QPoint(10, 10)), QString());
}

TEST_F(TreemapPaneTest, SavesThePictureShown) {
    MakeTree();
    const std::string target = tree.Path("out/map");
    window->pictureFileChooser = [&] { return QString::fromStdString(target); };
    tree.Dir("out");
    window->Actions().actSaveTreemap->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    const QImage saved(QString::fromStdString(target + ".png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), Map()->Picture().image.size());

    // A place that cannot be written (a file stands where the folder should be): the user
    // hears why, and the file in the way is untouched.
    window->pictureFileChooser = [&] { return QString::fromStdString(target + ".png/inner.png"); };
    window->Actions().actSaveTreemap->trigger();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("The treemap picture was not saved: ")));
    EXPECT_EQ(QImage(QString::fromStdString(target + ".png")).size(), saved.size());
    EXPECT_EQ(Shell("ls -A '" + tree.Path("out") + "'"), "map.png\n");
}

} // namespace kf::test

namespace kf::test {

// Painting: a picture at the device pixel ratio asked for, and colours that mean the same
// extension on the map of the analysis and on the map of any of its folders.
TEST(TreemapPainter, HiDpiPicturesAndColoursThatKeepTheirMeaning) {
    StatsTree t;
    TFoldInfo *music = t.Folder(nullptr, "music");
    TFoldInfo *song = t.File(music, "song.flac", 3e8);
    t.File(music, "cover.png", 4e7);
    t.File(t.Folder(nullptr, "films"), "film.mkv", 2e9);
    t.File(nullptr, "disk.iso", 7e8);
    t.engine.RebuildExtList();
    const std::atomic<bool> go{false};
    ui::TTreemapRequest request;
    request.width = 300;
    request.height = 200;
    request.devicePixelRatio = 2;
    request.colourOrder = ui::TTreemapPainter::ColourOrder(t.engine);
    ASSERT_EQ(request.colourOrder.size(), 4u);
    EXPECT_EQ(request.colourOrder.front(), ".MKV");

    const ui::TTreemapPicture whole = ui::TTreemapPainter::Paint(t.engine.FoldList, nullptr, request, go);
    ASSERT_FALSE(whole.image.isNull());
    EXPECT_EQ(whole.image.size(), QSize(600, 400));
    EXPECT_EQ(whole.image.devicePixelRatio(), 2.0);
    EXPECT_EQ(whole.layout.Width(), 600);
    const ui::TTreemapPicture folder = ui::TTreemapPainter::Paint(*music->SubList(), music, request, go);
    ASSERT_FALSE(folder.image.isNull());
    const auto colourOf = [song](const ui::TTreemapPicture &p) {
        const int tile = p.layout.TileShowing(song);
        return tile < 0 ? -1 : p.layout.Tiles()[static_cast<size_t>(tile)].colour;
    };
    EXPECT_EQ(colourOf(whole), 2); // third largest in the analysis: the third colour, on both maps
    EXPECT_EQ(colourOf(folder), 2);
    // The legend of the folder names what it shows, largest first.
    ASSERT_GE(folder.legend.size(), 2u);
    EXPECT_EQ(folder.legend[0].label, ".flac");
    EXPECT_EQ(folder.legend[1].label, ".png");
}

} // namespace kf::test
