// Saving and loading analyses and exporting pages from the window.

#include <fstream>
#include <sstream>
#include <unistd.h>

#include <QTabWidget>

#include "UiFixture.h"
#include "engine/TKestrafold.h"
#include "platform/ShellTypes.h"
#include "ui/main/TFolderContentsModel.h"

namespace kf::test {

namespace {
// Streams the whole file into a string; a file that cannot be opened yields an empty string, which
// the checks below treat as "nothing written".
std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST_F(MainWindowTest, SaveRemoveLoadShowsTheSameFigures) {
    tree.File("data/one.bin", 5000);
    tree.File("data/sub/two.txt", 700);
    tree.File("top.txt", 12);
    // The report goes into a separate temporary tree, so the saved file lies outside the scanned
    // "data" folder.
    TempTree store;
    ScanThroughStart(tree.Path("data"));
    // Status fields 1 to 4 are captured before saving so that the loaded analysis can be compared
    // with them figure for figure.
    const QStringList before{window->StatusText(1), window->StatusText(2), window->StatusText(3),
                             window->StatusText(4)};
    const std::string saved = store.Path("report.mxf");
    // The chooser hands back a fixed path in place of a file dialog.
    window->saveFileChooser = [&] { return QString::fromStdString(saved); };
    window->Actions().actSaveAna->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(messages,
              QStringList{QStringLiteral("Disk report saved to file : ") + QString::fromStdString(saved)});
    messages.clear();

    // Removing the only analysis brings the count to zero, so after the load the one analysis
    // present can only be the loaded one.
    window->Actions().actRemTree->trigger();
    ASSERT_EQ(window->ReportCount(), 0u);

    window->openFileChooser = [&] { return QString::fromStdString(saved); };
    window->Actions().actLoad->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ASSERT_EQ(window->ReportCount(), 1u);
    EXPECT_EQ(window->CurrentAnalysis()->sSavePath, saved);
    // The analysis node names the scanned folder with a trailing slash.
    EXPECT_EQ(AnalysisNode()->text(0), QString::fromStdString(tree.Path("data/")));
    EXPECT_EQ((QStringList{window->StatusText(1), window->StatusText(2), window->StatusText(3),
                           window->StatusText(4)}),
              before);
    // Only "sub" is listed because one.bin is a file and top.txt lies outside the scanned folder.
    EXPECT_EQ(ChildNames(AnalysisNode()), QStringList{"sub"});

    // A loaded analysis saves back to its own file without asking.
    window->saveFileChooser = [] {
        ADD_FAILURE() << "asked for a file";
        return QString();
    };
    messages.clear();
    window->Actions().actSaveAna->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Disk report saved to file : ") + QString::fromStdString(saved)});
}

TEST_F(MainWindowTest, StopDuringASaveNeitherStopsItNorAsksForAFolder) {
    tree.File("data/one.bin", 5000);
    TempTree store;
    ScanThroughStart(tree.Path("data"));
    // The counter is reset after the scan, so only a folder prompt raised by the stop would be
    // counted.
    chooserCalls = 0;
    const std::string saved = store.Path("report.mxf");
    window->saveFileChooser = [&] { return QString::fromStdString(saved); };
    window->Actions().actSaveAna->trigger();
    // The save must still be running here, or the stop would not arrive during it.
    ASSERT_TRUE(window->IsBusy());
    window->Actions().actStopScan->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(chooserCalls, 0);
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Disk report saved to file : ") + QString::fromStdString(saved)});
    // A non-empty report file shows the save ran to its end despite the stop.
    EXPECT_FALSE(ReadAll(saved).empty());
}

TEST_F(MainWindowTest, SaveAndLoadFailuresSaySoAndChangeNothing) {
    // No analysis exists yet, so saving is refused with a single message.
    window->Actions().actSaveAna->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please run the \"Start File Search\" command first!")});

    tree.File("x.txt", 1);
    // This 100-byte file is scanned with the rest; the failed load below must leave it at 100
    // bytes and keep the analysis count at 1.
    tree.File("not-an-archive.mxf", 100);
    ScanThroughStart(tree.Root());
    messages.clear();
    // The folder does not exist, so writing the report fails.
    window->saveFileChooser = [&] { return QString::fromStdString(tree.Path("missing-folder/r.mxf")); };
    window->Actions().actSaveAna->trigger();
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The disk report was not saved")))
        << messages[0].toStdString();

    messages.clear();
    window->openFileChooser = [&] { return QString::fromStdString(tree.Path("not-an-archive.mxf")); };
    window->Actions().actLoad->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(window->ReportCount(), 1u);
    EXPECT_EQ(ReadAll(tree.Path("not-an-archive.mxf")).size(), 100u);
}

TEST_F(MainWindowTest, ExportWritesTheOpenPage) {
    tree.File("alpha.txt", 10);
    // The ampersand and angle brackets must show up escaped in the HTML checked at 125.
    tree.File("beta & <gamma>.bin", 20);
    ScanThroughStart(tree.Root());
    TempTree out;
    const std::string htmlBase = out.Path("files");
    // The chooser sets the format through the reference and returns a base name without extension;
    // format 0 produces "files.html" and format 1 produces "types.csv", as the reads show.
    window->exportFileChooser = [&](int &format) {
        format = 0;
        return QString::fromStdString(htmlBase);
    };
    window->Actions().actExportToFile->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const std::string html = ReadAll(htmlBase + ".html");
    EXPECT_NE(html.find("alpha.txt"), std::string::npos);
    EXPECT_NE(html.find("beta &amp; &lt;gamma&gt;.bin"), std::string::npos);

    // The File Types page as CSV.
    window->Pages()->setCurrentIndex(1);
    // Switching to the page starts its computation, so the export waits until the window is idle.
    ASSERT_TRUE(WaitIdle());
    window->exportFileChooser = [&](int &format) {
        format = 1;
        return QString::fromStdString(out.Path("types"));
    };
    window->Actions().actExportToFile->trigger();
    ASSERT_TRUE(WaitIdle());
    const std::string csv = ReadAll(out.Path("types.csv"));
    for (const char *ext : {".txt", ".bin"}) {
        // The expected names come from TypeNameOfExt, so the check holds whatever type names the
        // lookup gives.
        const std::string type = TypeNameOfExt(ext).toStdString();
        EXPECT_NE(csv.find(type), std::string::npos) << type << " in\n" << csv;
    }
}

} // namespace kf::test

namespace kf::test {

TEST_F(MainWindowTest, UpdateBringsTheAnalysisInLineWithTheDisk) {
    tree.File("keep.txt", 100);
    tree.File("gone.txt", 200);
    tree.File("dir/inner.bin", 300);
    ScanThroughStart(tree.Root());
    TKestrafold *engine = window->CurrentAnalysis();
    // A pointer to the record is kept to show later that the update refreshes this same record
    // rather than replacing it.
    const TFoldInfo *keep = nullptr;
    for (const TFoldInfo *rec : engine->FoldList)
        if (rec && rec->sName() == "keep.txt")
            keep = rec;
    ASSERT_NE(keep, nullptr);

    // After these changes the root holds keep.txt (grown from 100 to 1000 bytes), new.txt and dir,
    // and gone.txt is deleted.
    unlink(tree.Path("gone.txt").c_str());
    tree.File("new.txt", 50);
    tree.File("keep.txt", 1000); // grown
    window->Actions().actRescan->trigger();
    // The update holds the busy state; every view has let go of the records.
    EXPECT_TRUE(Options().bRescanning);
    EXPECT_FALSE(window->Actions().actRemTree->isEnabled());
    EXPECT_EQ(window->ListModel()->rowCount(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Options().bRescanning);
    ASSERT_EQ(window->ReportCount(), 1u);
    // The update keeps the same engine object instead of creating a new analysis.
    EXPECT_EQ(window->CurrentAnalysis(), engine);
    QStringList names;
    for (int r = 0; r < window->ListModel()->rowCount(); ++r)
        names << window->ListModel()->index(r, ui::colName).data().toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"dir", "keep.txt", "new.txt"}));
    // A row found for the old pointer means the record survived the update.
    const int row = window->ListModel()->RowOf(keep);
    ASSERT_GE(row, 0); // the same record, refreshed
    EXPECT_EQ(keep->cSize, 1000);
    // The count of 3 covers keep.txt, new.txt and dir/inner.bin, so files inside subfolders are
    // included.
    EXPECT_EQ(window->StatusText(3), QStringLiteral("Files: 3"));
}

} // namespace kf::test
