// ncdu exports: what ncdu itself wrote loads as the scan of the same tree does, what we write
// ncdu reads back entry for entry, and bad files are refused with a message.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "CliRun.h"
#include "common/TOptions.h"
#include "engine/TAnalysisFile.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "engine/TNcduFile.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;
using kf::test::Shell;
using kf::test::TempTree;

namespace {

// command -v prints the program's path when the shell finds it and prints nothing otherwise, so
// empty output means ncdu is not installed.
bool HaveNcdu() {
    return !Shell("command -v ncdu").empty();
}

// The summary lines that must agree between two analyses of one tree.
std::string Figures(const std::string &out) {
    // Only lines that start with one of the five labels are kept, in their printed order. "Size:"
    // does not match "Size on disk:", whose sixth character is a space, so both labels are needed.
    std::string figures;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        for (const char *label : {"Files:", "Folders:", "Size:", "Size on disk:", "Hard links:"})
            if (line.rfind(label, 0) == 0)
                figures += line + "\n";
    return figures;
}

// The tree covers nested files, a sparse file with an apparent size of 32u << 20 = 33554432 bytes,
// names holding raw bytes, a tab and quotes, a symlink and two empty folders. It also has one file
// reachable by three names across two folders.
void MakeTree(const TempTree &t) {
    t.File("docs/a.txt", 1000);
    t.File("docs/deeper/b.log", 70000);
    t.Sparse("big/sparse.img", 32u << 20);
    t.File(std::string("odd/bad\xff\xfe name.bin"), 300);
    t.File("odd/tab\there \"q\".TXT", 12);
    t.File("links/one.dat", 9000);
    t.Dir("other");
    // link makes two.dat and three.dat more names of one.dat, so there are three names for one
    // inode and two names beyond the first. EXPECT rather than ASSERT lets the rest of the tree
    // still be built.
    EXPECT_EQ(link(t.Path("links/one.dat").c_str(), t.Path("links/two.dat").c_str()), 0);
    EXPECT_EQ(link(t.Path("links/one.dat").c_str(), t.Path("other/three.dat").c_str()), 0);
    // The symlink target is relative, so it resolves inside links/ to one.dat.
    t.Symlink("links/sym", "one.dat");
    t.Dir("empty");
}

// Every entry below a root as "path<TAB>kind<TAB>asize<TAB>dsize" (sizes of files only), from
// an ncdu export, or from the tree by os.lstat.
const char *const kFlatten = R"PY(
import json, os, sys
def out(path, kind, asize, dsize):
    sys.stdout.buffer.write(os.fsencode(path) + b"\t" + kind.encode() + b"\t%d\t%d\n" % (asize, dsize))
if sys.argv[1] == "export":
    data = json.loads(open(sys.argv[2], "rb").read().decode("utf-8", "surrogateescape"))
    stack = [("", data[3], True)]
    while stack:
        prefix, node, top = stack.pop()
        info = node[0]
        if not top:
            out(prefix, "d", 0, 0)
        for child in node[1:]:
            if isinstance(child, list):
                stack.append((prefix + "/" + child[0]["name"], child, False))
            else:
                out(prefix + "/" + child["name"], "f", child.get("asize", 0), child.get("dsize", 0))
else:
    root = sys.argv[2].rstrip("/")
    for top, dirs, files in os.walk(root):
        for name in dirs + files:
            full = os.path.join(top, name)
            st = os.lstat(full)
            rel = full[len(root):]
            if os.path.isdir(full) and not os.path.islink(full):
                out(rel, "d", 0, 0)
            else:
                out(rel, "f", st.st_size, st.st_blocks * 512)
)PY";

// With "export" the script walks ncdu's JSON; with anything else, here "tree", it walks the folder
// with os.lstat. Folders print zero sizes and symlinks count as files. Sorting under LC_ALL=C
// orders lines by bytes, so two outputs can be compared line for line whatever the walk order.
std::string Flatten(const std::string &how, const std::string &what) {
    TempTree scratch;
    std::ofstream(scratch.Path("flatten.py")) << kFlatten;
    return Shell("python3 '" + scratch.Path("flatten.py") + "' " + how + " '" + what + "' | LC_ALL=C sort");
}

class NcduTest : public ::testing::Test {
protected:
    // Each test starts from an empty registry in the shared Options().
    void SetUp() override { Options().registry = TReginfo{}; }
    // BadExportsAreRefusedWithAMessage lowers maxNesting to 64. Resetting it here keeps that limit
    // from reaching later tests in the same process.
    void TearDown() override { LoadLimits() = TLoadLimits{}; }
};

} // namespace

TEST_F(NcduTest, WhatNcduWroteLoadsAsOurScanOfTheTree) {
    // The test fails rather than skips, so a missing ncdu cannot look like a pass.
    if (!HaveNcdu())
        FAIL() << "ncdu is missing: scripts/setup installs it";
    TempTree t, store;
    MakeTree(t);
    const std::string json = store.Path("tree.json");
    // ncdu writes its export of the tree to json. gzip -k then keeps json and adds json.gz, so the
    // plain and the compressed export are both loaded below.
    Shell("ncdu -0 -o '" + json + "' '" + t.Root() + "' 2>&1");
    // If ncdu wrote nothing usable, the test stops here instead of comparing empty summaries.
    ASSERT_TRUE(LooksLikeNcduExport(json));
    Shell("gzip -k '" + json + "'");
    const CliRun scanned = RunCli({"scan", t.Root(), "--unit", "B"});
    ASSERT_EQ(scanned.code, 0) << scanned.err;
    for (const std::string &file : {json, json + ".gz"}) {
        const CliRun loaded = RunCli({"load", file, "--unit", "B"});
        ASSERT_EQ(loaded.code, 0) << loaded.err;
        EXPECT_EQ(Figures(loaded.out), Figures(scanned.out)) << file;
        // Three names for one file make two extra paths.
        EXPECT_NE(Figures(loaded.out).find("Hard links:         2 path(s)"), std::string::npos) << loaded.out;
    }
    // The names are the bytes on disk.
    TKestrafold e;
    std::string message;
    // Loading through the engine, not the command line, gives access to the tree itself, where
    // names can be checked byte for byte.
    ASSERT_EQ(LoadNcduExport(e, json, message), TLoadResult::Loaded) << message;
    EXPECT_EQ(e.sDrive, t.Root());
    bool found = false;
    // First the top-level "odd" entry is found, then a child whose name equals the raw bytes
    // written by MakeTree.
    for (const TFoldInfo *r : e.FoldList)
        if (r->sName() == "odd")
            for (const TFoldInfo *c : *r->SubList())
                found = found || c->sName() == "bad\xff\xfe name.bin";
    EXPECT_TRUE(found);
}

// Our export is read by ncdu with -f and written again with -o. The flattened form of ncdu's
// rewrite must then equal the lstat walk of the tree, name, kind and sizes alike.
TEST_F(NcduTest, OurExportReadsBackInNcduEntryForEntry) {
    if (!HaveNcdu())
        FAIL() << "ncdu is missing: scripts/setup installs it";
    TempTree t, store;
    MakeTree(t);
    const std::string ours = store.Path("ours.json");
    const CliRun r = RunCli({"export", t.Root(), "--format", "ncdu", "-o", ours});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string again = store.Path("again.json");
    Shell("ncdu -f '" + ours + "' -o '" + again + "' 2>&1");
    const std::string disk = Flatten("tree", t.Root());
    // An empty walk, for example when python3 is missing, would make both sides empty and equal,
    // so it is refused first.
    ASSERT_FALSE(disk.empty());
    EXPECT_EQ(Flatten("export", again), disk);
    // And back: ncdu's reading of ours loads as our own scan.
    const CliRun scanned = RunCli({"scan", t.Root(), "--unit", "B"});
    const CliRun loaded = RunCli({"load", again, "--unit", "B"});
    ASSERT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_EQ(Figures(loaded.out), Figures(scanned.out));
}

// In this hand-written export, "gone" and "skip" must be dropped, and the excluded and broken
// entries become folders with a read state. l1 and l2 share inode 9, so the shared file's size is
// counted once.
TEST_F(NcduTest, FlagsBecomeReadStates) {
    TempTree store;
    const std::string file = store.Path("flags.json");
    std::ofstream(file) << R"([1,2,{"progname":"ncdu","timestamp":1700000000},
[{"name":"/srv","dev":7},
 {"name":"gone","read_error":true},
 {"name":"proc","excluded":"kernfs"},
 {"name":"mnt","excluded":"otherfs"},
 {"name":"skip","excluded":"pattern"},
 [{"name":"broken","read_error":true},{"name":"x","asize":5,"dsize":4096}],
 {"name":"l1","asize":100,"dsize":4096,"ino":9,"hlnkc":true},
 [{"name":"d"},{"name":"l2","asize":100,"dsize":4096,"ino":9,"nlink":2}]
]])";
    TKestrafold e;
    std::string message;
    ASSERT_EQ(LoadNcduExport(e, file, message), TLoadResult::Loaded) << message;
    EXPECT_NE(message.find("2 entries"), std::string::npos) << message; // "skip" and "gone"
    // The root's name "/srv" comes back with a trailing slash.
    EXPECT_EQ(e.sDrive, "/srv/");
    // The root entry carries no flag of its own, yet its read state is expected to be BrokeOff.
    EXPECT_EQ(e.RootReadState(), TReadState::BrokeOff);
    const struct {
        const char *name;
        TReadState state;
    } folders[] = {
        {"proc", TReadState::NotEntered},
        {"mnt", TReadState::OtherFs},
        {"broken", TReadState::BrokeOff},
        {"d", TReadState::Complete},
    };
    // Of the seven top-level entries, "gone" and "skip" are dropped, which leaves proc, mnt,
    // broken, l1 and d.
    ASSERT_EQ(e.FoldList.size(), 5u);
    for (const auto &c : folders) {
        const TFoldInfo *found = nullptr;
        for (const TFoldInfo *r : e.FoldList)
            if (r->sName() == c.name)
                found = r;
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_TRUE(found->isFolder()) << c.name;
        EXPECT_EQ(found->ReadState(), c.state) << c.name;
    }
    // The three files are x, l1 and l2. The size is x's 5 plus l1's 100, since l2 has the same
    // inode, 9, and is counted as one link duplicate.
    const TFolderInfo totals = ReadSize(e.FoldList);
    EXPECT_EQ(totals.cFiles, 3u);
    EXPECT_EQ(totals.cFoldSize, 105) << "the second path of l1 adds nothing";
    EXPECT_EQ(totals.cLinkDups, 1u);
}

TEST_F(NcduTest, BadExportsAreRefusedWithAMessage) {
    TempTree store;
    // deep nests 100 folders below the root, well past this limit of 64.
    LoadLimits().maxNesting = 64;
    std::string deep = "[1,2,{},[{\"name\":\"/r\"}";
    for (int i = 0; i < 100; ++i)
        deep += ",[{\"name\":\"d\"}";
    // The text opens two brackets before the loop and one in each pass, 102 in all, and closes 101
    // + 1. So the nesting is balanced and only its depth is wrong.
    deep += std::string(101, ']') + "]";
    const struct {
        const char *what;
        std::string text;
        const char *message;
    } cases[] = {
        {"empty", "", "does not start"},
        {"an object", "{\"a\":1}", "does not start"},
        {"format 2", "[2,0,{},[{\"name\":\"/r\"}]]", "format 1"},
        {"cut short", "[1,2,{},[{\"name\":\"/r\"},{\"name\":\"a\",\"asize\":1", "ends before"},
        {"a relative root", "[1,2,{},[{\"name\":\"here\"}]]", "absolute"},
        {"a slash in a name", "[1,2,{},[{\"name\":\"/r\"},{\"name\":\"a/b\"}]]", "no file system allows"},
        {"a dot name", "[1,2,{},[{\"name\":\"/r\"},{\"name\":\"..\"}]]", "no file system allows"},
        {"a name too long", "[1,2,{},[{\"name\":\"/r\"},{\"name\":\"" + std::string(300, 'n') + "\"}]]",
         "no file system allows"},
        {"no root", "[1,2,{}]", "no analysed folder"},
        {"a folder without its entry", "[1,2,{},[]]", "without its own entry"},
        {"too deep", deep, "nested deeper"},
        {"a raw control character", "[1,2,{},[{\"name\":\"/r\"},{\"name\":\"a\x01\"}]]", "control character"},
        {"a broken escape", "[1,2,{},[{\"name\":\"/r\"},{\"name\":\"\\ud800x\"}]]", "UTF-16"},
        {"trailing rubbish", "[1,2,{},[{\"name\":\"/r\"}]] [", "more after"},
        {"a number in a folder", "[1,2,{},[{\"name\":\"/r\"},5]]", "a value where"},
    };
    for (const auto &c : cases) {
        const std::string file = store.Path("bad.json");
        // Binary mode writes bytes such as \x01 unchanged, and trunc replaces the previous case's
        // text.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        TKestrafold e;
        std::string message;
        EXPECT_EQ(LoadNcduExport(e, file, message), TLoadResult::Failed) << c.what;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        // A refused file must leave the model untouched: no entries and no analysed path.
        EXPECT_TRUE(e.FoldList.empty()) << c.what;
        EXPECT_TRUE(e.sDrive.empty()) << c.what;
    }
    // The command line says so, and an update never writes over an export.
    const std::string file = store.Path("bad.json");
    // A relative root must also be refused when the file is loaded from the command line.
    std::ofstream(file, std::ios::trunc) << "[1,2,{},[{\"name\":\"rel\"}]]";
    const CliRun r = RunCli({"load", file});
    EXPECT_EQ(r.code, cli::kExitFailed);
    EXPECT_NE(r.err.find("as an ncdu export"), std::string::npos) << r.err;
    std::ofstream(file, std::ios::trunc) << "[1,2,{},[{\"name\":\"/tmp\"}]]";
    // The digest of this valid export is taken before the update, and the update must fail without
    // changing the file's bytes.
    const std::string before = Shell("sha256sum '" + file + "'");
    EXPECT_EQ(RunCli({"update", file}).code, cli::kExitFailed);
    EXPECT_EQ(Shell("sha256sum '" + file + "'"), before);
}
