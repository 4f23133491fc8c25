// The command line tells how many folders could not be read and which, and marks an analysis
// the user stopped as partial.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include "CliRun.h"
#include "cli/TStopOnInterrupt.h"
#include "engine/TFolderWalker.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;

namespace {

// Faults on folders named relative to the tree's root, for as long as the object lives.
class Faults {
public:
    Faults(const kf::test::TempTree &t, std::map<std::string, int> open, std::map<std::string, int> list = {})
    {
        auto faults = std::make_shared<TWalkFaults>();
        const std::string root = t.Root();
        auto lookup = [root](const std::map<std::string, int> &table, const std::string &path) {
            const auto it =
                path.compare(0, root.size(), root) == 0 ? table.find(path.substr(root.size())) : table.end();
            return it == table.end() ? 0 : it->second;
        };
        faults->open = [lookup, open](const std::string &path) { return lookup(open, path); };
        faults->list = [lookup, list](const std::string &path) { return lookup(list, path); };
        TFolderWalker::SetFaults(faults);
    }
    ~Faults() { TFolderWalker::SetFaults(nullptr); }
};

std::string Reason(const char *what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

} // namespace

TEST(NotReadCommand, ScanCountsAndListNamesTheFoldersThatCouldNotBeRead)
{
    kf::test::TempTree t, store;
    t.File("ok/a.txt", 1);
    t.File("denied/x.txt", 2);
    t.File("broken/b.txt", 4);
    t.File("deep/closed/z.txt", 6);
    const std::string saved = store.Path("a.mxf");
    {
        const Faults faults(t, {{"denied/", EACCES}, {"deep/closed/", ENOENT}}, {{"broken/", EIO}});
        const CliRun scan = RunCli({"scan", t.Root(), "--save", saved});
        ASSERT_EQ(scan.code, 0) << scan.err;
        EXPECT_NE(scan.out.find("Unreadable folders: 3\n"), std::string::npos) << scan.out;
        EXPECT_NE(scan.out.find("Analysed path:      " + t.Root() + "\n"), std::string::npos) << scan.out;
    }
    const std::string expected = t.Path("broken/") + "\t" + Reason("Not read in full", EIO) + "\n" +
                                 t.Path("deep/closed/") + "\t" + Reason("Could not be opened", ENOENT) + "\n" +
                                 t.Path("denied/") + "\t" + Reason("Could not be opened", EACCES) + "\n";
    // From the saved analysis (the disk reads in full now), in the tree's own order: sorted here.
    const CliRun list = RunCli({"list", saved, "--filter", "UNREADABLE"});
    ASSERT_EQ(list.code, 0) << list.err;
    std::vector<std::string> lines;
    for (size_t at = 0; at < list.out.size();) {
        const size_t end = list.out.find('\n', at);
        lines.push_back(list.out.substr(at, end + 1 - at));
        at = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const auto &l : lines)
        sorted += l;
    EXPECT_EQ(sorted, expected);
    // Within a folder only what is below it.
    const CliRun below = RunCli({"list", saved, "--filter", "UNREADABLE", "--folder", "deep"});
    EXPECT_EQ(below.out, t.Path("deep/closed/") + "\t" + Reason("Could not be opened", ENOENT) + "\n");
    // The disk reads in full now: nothing to list.
    const CliRun fresh = RunCli({"list", t.Root(), "--filter", "UNREADABLE"});
    EXPECT_EQ(fresh.code, 0);
    EXPECT_EQ(fresh.out, "");
    const CliRun loaded = RunCli({"load", saved});
    EXPECT_NE(loaded.out.find("Unreadable folders: 3\n"), std::string::npos) << loaded.out;
}

TEST(NotReadCommand, AStoppedScanIsMarkedPartial)
{
    kf::test::TempTree t, store;
    t.File("a/1.txt", 1);
    t.File("b/2.txt", 2);
    const std::string saved = store.Path("p.mxf");
    {
        const Faults faults(t, {{"b/", TWalkFaults::kStop}});
        const CliRun scan = RunCli({"scan", t.Root(), "--threads", "1", "--save", saved});
        ASSERT_EQ(scan.code, 0) << scan.err;
        EXPECT_NE(scan.out.find("Analysed path:      " + t.Root() + " (partial)\n"), std::string::npos) << scan.out;
        EXPECT_NE(scan.out.find("Not read (stopped): "), std::string::npos) << scan.out;
    }
    const CliRun loaded = RunCli({"load", saved});
    EXPECT_NE(loaded.out.find(" (partial)\n"), std::string::npos) << loaded.out;
    const CliRun list = RunCli({"list", saved, "--filter", "UNREADABLE"});
    EXPECT_NE(list.out.find(t.Path("b/") + "\tNot read in full: the analysis was stopped\n"), std::string::npos)
        << list.out;
    // The update reads the rest: whole again.
    ASSERT_EQ(RunCli({"update", saved}).code, 0);
    const CliRun updated = RunCli({"load", saved});
    EXPECT_EQ(updated.out.find("(partial)"), std::string::npos) << updated.out;
    EXPECT_NE(updated.out.find("Files:              2\n"), std::string::npos) << updated.out;
}

// Ctrl-C during a scan is the window's Stop: once. The second one ends the program, so it is
// only checked that the first puts the default back.
TEST(NotReadCommand, TheFirstInterruptStopsTheReading)
{
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &before), 0);
    std::atomic<bool> stop{false};
    {
        cli::TStopOnInterrupt guard(stop);
        ASSERT_EQ(raise(SIGINT), 0);
        EXPECT_TRUE(stop.load());
        struct sigaction now {};
        ASSERT_EQ(sigaction(SIGINT, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
    struct sigaction after {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
