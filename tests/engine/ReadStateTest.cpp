// Folders that could not be read, or not in full, keep that on their records: through a scan,
// a save and load, and an update that reads them again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>
#include <unistd.h>

#include "common/TOptions.h"
#include "engine/TAnalysisFile.h"
#include "engine/TFolderInfo.h"
#include "engine/TFolderWalker.h"
#include "engine/TKestrafold.h"
#include "support/TempTree.h"
#include "support/TreeDump.h"
#include "support/ZipFixture.h"

using namespace kf;
using kf::test::CheckInvariants;
using kf::test::TempTree;

namespace {

// Faults on chosen folders, named relative to the tree's root ("" is the root itself); gone
// again when the test ends.
class Faults {
public:
    Faults(const TempTree &t, std::map<std::string, int> open, std::map<std::string, int> list = {})
    {
        auto faults = std::make_shared<TWalkFaults>();
        const std::string root = t.Root();
        faults->open = [root, open](const std::string &path) { return Lookup(root, open, path); };
        faults->list = [root, list](const std::string &path) { return Lookup(root, list, path); };
        TFolderWalker::SetFaults(faults);
    }
    ~Faults() { TFolderWalker::SetFaults(nullptr); }
    Faults(const Faults &) = delete;
    Faults &operator=(const Faults &) = delete;

private:
    static int Lookup(const std::string &root, const std::map<std::string, int> &faults, const std::string &path)
    {
        if (path.compare(0, root.size(), root) != 0)
            return 0;
        const auto it = faults.find(path.substr(root.size()));
        return it == faults.end() ? 0 : it->second;
    }
};

class ReadStateTest : public ::testing::Test {
protected:
    void SetUp() override { Options().registry = TReginfo{}; }
    void TearDown() override
    {
        TFolderWalker::SetFaults(nullptr);
        Options().registry = TReginfo{};
    }
};

// Every folder record by its path relative to the root ("a/b/").
std::map<std::string, const TFoldInfo *> Folders(const TKestrafold &e)
{
    std::map<std::string, const TFoldInfo *> out;
    std::vector<const TFoldInfo::List *> stack{&e.FoldList};
    while (!stack.empty()) {
        const TFoldInfo::List *list = stack.back();
        stack.pop_back();
        for (const TFoldInfo *r : *list) {
            if (!r->isFolder())
                continue;
            out[e.GetPath(r).substr(e.sDrive.size())] = r;
            stack.push_back(r->SubList());
        }
    }
    return out;
}

// "path state errno" of every folder not read in full, sorted.
std::string States(const TKestrafold &e)
{
    std::ostringstream out;
    for (const auto &[path, rec] : Folders(e))
        if (rec->ReadState() != TReadState::Complete)
            out << path << ' ' << ReadStateWord(rec->ReadState()) << ' ' << rec->iReadError() << '\n';
    return out.str();
}

std::string SortedDump(const TKestrafold &e)
{
    std::istringstream in(kf::test::DumpTree(e));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Folder dates move when entries come and go; the update keeps a folder's own.
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string f; std::getline(parts, f, '|');)
            fields.push_back(f);
        if (fields.size() > 7 && fields[1] == "D")
            fields[6] = fields[7] = "-";
        std::string joined;
        for (const auto &f : fields)
            joined += (joined.empty() ? "" : "|") + f;
        lines.push_back(joined);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

std::string FreshDump(const std::string &root)
{
    TKestrafold fresh;
    fresh.Analyze(root);
    return SortedDump(fresh);
}

void MakeTree(const TempTree &t)
{
    t.File("ok/a.txt", 1);
    t.File("denied/x.txt", 2);
    t.File("gone/y.txt", 3);
    t.File("broken/b1.txt", 4);
    t.File("broken/b2.txt", 5);
    t.File("deep/inner/closed/z.txt", 6);
    t.File("deep/inner/open.txt", 7);
}

Faults MakeFaults(const TempTree &t)
{
    return Faults(t, {{"denied/", EACCES}, {"gone/", ENOENT}, {"deep/inner/closed/", EACCES}}, {{"broken/", EIO}});
}

} // namespace

TEST_F(ReadStateTest, EachFolderSaysHowFarItWasRead)
{
    TempTree t;
    MakeTree(t);
    TKestrafold e;
    {
        const Faults faults = MakeFaults(t);
        e.Analyze(t.Root());
    }
    EXPECT_EQ(CheckInvariants(e), "");
    const auto folders = Folders(e);
    const struct {
        const char *path;
        TReadState state;
        int error;
        size_t entries; // what the folder's list holds
    } cases[] = {
        {"ok/", TReadState::Complete, 0, 1},
        {"denied/", TReadState::NotOpened, EACCES, 0},
        {"gone/", TReadState::NotOpened, ENOENT, 0},
        {"broken/", TReadState::BrokeOff, EIO, 2}, // what it listed before the break stays
        {"deep/", TReadState::Complete, 0, 1},
        {"deep/inner/", TReadState::Complete, 0, 2},
        {"deep/inner/closed/", TReadState::NotOpened, EACCES, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(folders.count(c.path), 1u);
        const TFoldInfo *f = folders.at(c.path);
        EXPECT_EQ(f->ReadState(), c.state);
        EXPECT_EQ(f->iReadError(), c.error);
        EXPECT_EQ(f->SubList()->size(), c.entries);
    }
    EXPECT_EQ(e.RootReadState(), TReadState::Complete);
    EXPECT_FALSE(e.Partial());
    const TReadCounts counts = e.ReadCounts();
    EXPECT_EQ(counts.unreadable, 4u);
    EXPECT_EQ(counts.stopped, 0u);
    EXPECT_EQ(e.Progress().cUnreadable.load(), 4u);

    // The totals count them where they are: all of them below the root, one below "deep".
    EXPECT_EQ(ReadSize(e.FoldList).cUnreadable, 4u);
    TFoldInfo *deep = const_cast<TFoldInfo *>(folders.at("deep/"));
    ReadTotals(*deep);
    EXPECT_EQ(deep->cUnreadable(), 1u);

    // The reason reads as a sentence.
    EXPECT_EQ(ReadStateText(TReadState::NotOpened, EACCES).toStdString(),
              std::string("Could not be opened: ") + std::strerror(EACCES));
    EXPECT_EQ(ReadStateText(TReadState::BrokeOff, EIO).toStdString(),
              std::string("Not read in full: ") + std::strerror(EIO));
    EXPECT_EQ(ReadStateText(TReadState::Complete, 0).toStdString(), "");
}

TEST_F(ReadStateTest, TheStatesAreSavedAndLoadedBack)
{
    TempTree t, store;
    MakeTree(t);
    TKestrafold e;
    {
        const Faults faults = MakeFaults(t);
        e.Analyze(t.Root());
    }
    const std::string document = TAnalysisWriter::Document(e);
    // Only folders that were not read in full carry the attribute.
    EXPECT_NE(document.find("<Folder Name=\"denied\" Type=\"File Folder\" Read=\"unopened\" Errno=\"" +
                            std::to_string(EACCES) + "\"><Attr>"),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("<Folder Name=\"broken\" Type=\"File Folder\" Read=\"brokeoff\" Errno=\"" +
                            std::to_string(EIO) + "\"><Attr>"),
              std::string::npos);
    EXPECT_NE(document.find("<Folder Name=\"ok\" Type=\"File Folder\"><Attr>"), std::string::npos);
    EXPECT_NE(document.find("<Drive>"), std::string::npos);

    std::string error;
    ASSERT_TRUE(e.SaveToFile(store.Path("a.mxf"), error)) << error;
    TKestrafold loaded;
    std::string message;
    ASSERT_EQ(loaded.LoadFromFile(store.Path("a.mxf"), message), TLoadResult::Loaded) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(States(loaded), States(e));
    EXPECT_EQ(loaded.ReadCounts().unreadable, 4u);
    EXPECT_EQ(TAnalysisWriter::Document(loaded), document);
}

TEST_F(ReadStateTest, OlderFilesLackTheAttributeAndLoadAsRead)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n";
    const std::string folder = "<Folder Name=\"d\" Type=\"File Folder\"%s><Attr>16</Attr><LAD Low=\"2020-01-01\"/>"
                               "<LMD Low=\"2020-01-01\"/><CreaD Low=\"2020-01-01\"/>\r\n</Folder>\r\n";
    auto doc = [&](const std::string &drive, const std::string &attrs) {
        std::string f = folder;
        f.replace(f.find("%s"), 2, attrs);
        return head + drive + "\r\n<CustScan>0</CustScan>\r\n<Filters />\r\n" + f + "</Root>\r\n";
    };
    const struct {
        const char *what;
        std::string document;
        TReadState folderState;
        TReadState rootState;
        bool noted; // a value the load could not read
    } cases[] = {
        {"older file", doc("<Drive>/data/</Drive>", ""), TReadState::Complete, TReadState::Complete, false},
        {"stopped folder", doc("<Drive>/data/</Drive>", " Read=\"stopped\""), TReadState::Stopped, TReadState::Complete,
         false},
        {"stopped root", doc("<Drive Read=\"stopped\">/data/</Drive>", ""), TReadState::Complete, TReadState::Stopped,
         false},
        {"unknown word", doc("<Drive>/data/</Drive>", " Read=\"sideways\""), TReadState::Complete, TReadState::Complete,
         true},
        {"bad errno", doc("<Drive>/data/</Drive>", " Read=\"unopened\" Errno=\"x\""), TReadState::NotOpened,
         TReadState::Complete, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree t;
        kf::test::MakeZip(t.Path("a.mxf"), {{"a.xml", c.document}});
        TKestrafold e;
        std::string message;
        ASSERT_EQ(e.LoadFromFile(t.Path("a.mxf"), message), TLoadResult::Loaded) << message;
        EXPECT_EQ(!message.empty(), c.noted) << message;
        ASSERT_EQ(e.FoldList.size(), 1u);
        EXPECT_EQ(e.FoldList[0]->ReadState(), c.folderState);
        EXPECT_EQ(e.RootReadState(), c.rootState);
        EXPECT_EQ(e.Partial(), c.folderState == TReadState::Stopped || c.rootState == TReadState::Stopped);
    }
}

TEST_F(ReadStateTest, AStoppedScanIsPartialUntilAnUpdateReadsItAll)
{
    TempTree t, store;
    t.File("a/1.txt", 1);
    t.File("b/2.txt", 2);
    t.File("b/c/3.txt", 3);
    t.File("d/4.txt", 4);
    TKestrafold e;
    e.iThreads = 1; // what was read before the stop is read in full
    {
        // The user stops the scan as it enters "b".
        const Faults faults(t, {{"b/", TWalkFaults::kStop}});
        e.Analyze(t.Root());
    }
    EXPECT_TRUE(e.Terminated.load());
    EXPECT_TRUE(e.Partial());
    // "b" and whatever came after it in the listing are marked; what came before is whole.
    const auto folders = Folders(e);
    ASSERT_EQ(folders.count("b/"), 1u);
    EXPECT_EQ(folders.at("b/")->ReadState(), TReadState::Stopped);
    EXPECT_TRUE(folders.at("b/")->SubList()->empty());
    uint64_t stopped = 0;
    for (const auto &[path, rec] : folders) {
        EXPECT_TRUE(rec->ReadState() == TReadState::Complete || rec->ReadState() == TReadState::Stopped) << path;
        stopped += rec->ReadState() == TReadState::Stopped ? 1 : 0;
        if (rec->ReadState() == TReadState::Complete) {
            EXPECT_EQ(rec->SubList()->size(), 1u) << path;
        }
    }
    EXPECT_EQ(e.ReadCounts().stopped, stopped);
    EXPECT_EQ(e.ReadCounts().unreadable, 0u);
    EXPECT_EQ(CheckInvariants(e), "");

    // Saved and loaded, it is still partial.
    std::string error, message;
    ASSERT_TRUE(e.SaveToFile(store.Path("p.mxf"), error)) << error;
    TKestrafold loaded;
    ASSERT_EQ(loaded.LoadFromFile(store.Path("p.mxf"), message), TLoadResult::Loaded) << message;
    EXPECT_TRUE(loaded.Partial());

    // The update reads what the stop left, and the marks go.
    loaded.Terminated = false;
    ASSERT_TRUE(loaded.Update());
    EXPECT_FALSE(loaded.Partial());
    EXPECT_EQ(States(loaded), "");
    EXPECT_EQ(SortedDump(loaded), FreshDump(t.Root()));
}

TEST_F(ReadStateTest, UpdateReadsUnreadableFoldersAgainAndKeepsWhatItCannotRead)
{
    TempTree t;
    MakeTree(t);
    TKestrafold e;
    {
        const Faults faults = MakeFaults(t);
        e.Analyze(t.Root());
    }
    ASSERT_EQ(e.ReadCounts().unreadable, 4u);

    // "ok" now breaks off: what it held stays as it was (the new file is not seen, the removed
    // one not dropped) and it says so; the others read in full again.
    t.File("ok/new.txt", 10);
    ASSERT_EQ(unlink(t.Path("ok/a.txt").c_str()), 0);
    {
        const Faults faults(t, {}, {{"ok/", EIO}});
        ASSERT_TRUE(e.Update());
    }
    EXPECT_EQ(States(e), "ok/ brokeoff " + std::to_string(EIO) + "\n");
    const TFoldInfo *ok = Folders(e).at("ok/");
    ASSERT_EQ(ok->SubList()->size(), 1u);
    EXPECT_EQ((*ok->SubList())[0]->sName(), "a.txt");
    EXPECT_EQ(CheckInvariants(e), "");

    // Read in full at last, the tree is what a fresh scan makes.
    ASSERT_TRUE(e.Update());
    EXPECT_EQ(States(e), "");
    EXPECT_EQ(e.ReadCounts().unreadable, 0u);
    EXPECT_EQ(SortedDump(e), FreshDump(t.Root()));
}
