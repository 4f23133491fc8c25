/*
 * Checks the text put on the clipboard for selected rows. Each test analyzes a temporary tree with
 * the engine, picks rows by name, and compares the result of CopyPathsText, CopyFolderPathsText or
 * CopyPathsUriList with full paths built from the tree's root. Rows come out in the order given,
 * each followed by CR LF, and an empty selection gives empty text. The URI test decodes each line
 * back to the exact path bytes, a name that is not UTF-8 included.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "platform/PercentEncoding.h"
#include "reports/ClipboardText.h"
#include "stats/Summaries.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::TempTree;

namespace {

// Returns the first row with that name, skipping null entries, or nullptr when none matches.
const TFoldInfo *Child(const TFoldInfo::List &list, std::string_view name) {
    for (const TFoldInfo *r : list)
        if (r && r->sName() == name)
            return r;
    return nullptr;
}

} // namespace

TEST(ClipboardText, SelectedContentsRowsInListOrder) {
    // Registry options are reset so settings left by other tests cannot change the output.
    Options().registry = TReginfo{};
    TempTree t;
    t.File("Data/a.txt", 1);
    t.File("Data/b c.txt", 1);
    t.File("Data/caf\xc3\xa9", 1);
    t.File("Data/Old/x", 1);
    TKestrafold engine;
    ASSERT_TRUE(engine.Analyze(t.Root()));
    const TFoldInfo *data = Child(engine.FoldList, "Data");
    ASSERT_NE(data, nullptr);
    const TFoldInfo::List &list = *data->SubList();
    // The rows as the list shows them; the selection is given in that order.
    const TFileRows selected = {Child(list, "b c.txt"), Child(list, "a.txt"), Child(list, "caf\xc3\xa9"),
                                Child(list, "Old")};
    for (const TFoldInfo *r : selected)
        ASSERT_NE(r, nullptr);
    // Root() ends with a separator, so folder names are appended directly.
    const QString dataPath = QString::fromStdString(t.Root()) + "Data/";
    // The output follows the given selection order, not the name order, and the name's UTF-8 bytes
    // come out as the matching UTF-16 text.
    EXPECT_EQ(CopyPathsText(engine, selected), dataPath + "b c.txt\r\n" + dataPath + "a.txt\r\n" + dataPath +
                                                   QString::fromUtf16(u"caf\xe9\r\n") + dataPath + "Old\r\n");
    EXPECT_EQ(CopyPathsText(engine, {}), QString());
}

TEST(ClipboardText, AllFoldersRowsCopyTheirPathColumn) {
    Options().registry = TReginfo{};
    TempTree t;
    t.File("Data/Old/x", 1);
    t.Dir("Data/New");
    TKestrafold engine;
    ASSERT_TRUE(engine.Analyze(t.Root()));
    std::atomic<bool> stop{false};
    // Builds the rows of the all-folders list for the whole analysis; the stop flag stays false so
    // the fill runs to the end.
    const std::vector<TAllFoldInfo> rows = FillAllFoldInfo(AnalysisScope(engine), 0, stop);
    std::vector<const TAllFoldInfo *> selected;
    for (const TAllFoldInfo &r : rows)
        if (r.sName == "Old")
            selected.push_back(&r);
    ASSERT_EQ(selected.size(), 1u);
    // The folder's own path, as the Path column shows it.
    EXPECT_EQ(CopyFolderPathsText(selected), QString::fromStdString(t.Root()) + "Data/Old/\r\n");
    EXPECT_EQ(CopyFolderPathsText({}), QString());
}

// The same selection as a URI list: each path's bytes come back exactly from the percent
// encoding, a name that is not UTF-8 included, in list order with CR LF after each line.
TEST(ClipboardText, UriListCarriesTheExactBytes) {
    Options().registry = TReginfo{};
    TempTree t;
    t.File("Data/b c%.txt", 1);
    t.File("Data/bad\xff\xfe.bin", 1);
    t.Dir("Data/Old");
    TKestrafold engine;
    ASSERT_TRUE(engine.Analyze(t.Root()));
    const TFoldInfo::List &list = *Child(engine.FoldList, "Data")->SubList();
    // The selection is out of name order, and the URI list must keep it.
    const TFileRows selected = {Child(list, "bad\xff\xfe.bin"), Child(list, "b c%.txt"), Child(list, "Old")};
    const QByteArray uris = CopyPathsUriList(engine, selected);
    ASSERT_TRUE(uris.endsWith("\r\n"));
    // The final CR LF is cut and the rest split on LF; a CR left at the end of a line is dropped
    // below.
    const QList<QByteArray> lines = uris.left(uris.size() - 2).split('\n');
    ASSERT_EQ(lines.size(), 3);
    const std::string data = t.Root() + "Data/";
    const std::string expected[] = {data + "bad\xff\xfe.bin", data + "b c%.txt", data + "Old"};
    for (int i = 0; i < 3; ++i) {
        std::string line = lines[i].toStdString();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ASSERT_EQ(line.rfind("file://", 0), 0u) << line;
        // Every byte must be printable ASCII, so spaces, percent signs and non-UTF-8 bytes must
        // all arrive percent-encoded.
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c > ' ' && c < 127; }))
            << "only printable ASCII in a URI: " << line;
        std::string decoded;
        ASSERT_TRUE(PercentDecode(line.substr(7), decoded)) << line;
        EXPECT_EQ(decoded, expected[i]);
    }
    EXPECT_EQ(CopyPathsUriList(engine, {}), QByteArray());
    // The GNOME form starts with "copy" and a newline and ends without CR LF; the space becomes
    // %20 and the percent sign %25.
    EXPECT_EQ(GnomeCopiedFiles(CopyPathsUriList(engine, {selected[1]})),
              QByteArray("copy\nfile://") + QByteArray::fromStdString(PercentEncodePath(data)) +
                  "b%20c%25.txt");
}
