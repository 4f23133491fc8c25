/*
 * Checks permanent deletion, and the tree walk under it, on real trees built in temporary folders.
 * Every kind of entry is removed and no link is followed. The result's entry and byte counts are
 * compared with what find reports. A hard-linked file is not counted as freed. A chain deeper than
 * PATH_MAX is walked with a bounded number of open descriptors. A cancel set before the start
 * leaves everything in place.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DeleteTree.h"
#include "platform/TreeWalk.h"
#include "platform/UniqueFd.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::ReadBytes;
using kf::test::Shell;
using kf::test::TempTree;
using kf::test::WriteBytes;

namespace {

bool Exists(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// A chain of `depth` folders "d/d/d/..." below `root`, made relative to descriptors so that
// it can go past PATH_MAX; a file at the bottom.
void MakeDeepChain(const std::string &root, size_t depth) {
    // mkdirat and openat only ever see the one name "d", relative to the previous level's
    // descriptor, so no call needs the full path; at 2500 levels that path would be about 5000
    // bytes, past the usual PATH_MAX of 4096.
    TUniqueFd fd(open(root.c_str(), O_RDONLY | O_DIRECTORY));
    for (size_t i = 0; i < depth; ++i) {
        // An ASSERT inside a void helper returns from the helper only, so the calling test carries
        // on with a shorter chain.
        ASSERT_EQ(mkdirat(fd.Get(), "d", 0755), 0);
        fd.Reset(openat(fd.Get(), "d", O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(fd.Valid());
    }
    // This file is the single leaf the walk in DeeperThanPathMaxWithFewDescriptors expects to
    // find.
    const TUniqueFd file(openat(fd.Get(), "bottom", O_WRONLY | O_CREAT, 0644));
    ASSERT_TRUE(file.Valid());
}

size_t OpenDescriptors() {
    size_t n = 0;
    // opendir holds a descriptor of its own while listing, so the count includes it; callers
    // compare counts taken the same way.
    DIR *d = opendir("/proc/self/fd");
    while (dirent *e = readdir(d))
        n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

// Disk use of everything below and including `path`, as find sees it (no hard links here).
uint64_t FindBytesOnDisk(const std::string &path) {
    // %b prints each entry's allocated size in 512-byte units, the folder itself included; for
    // example, a 100000-byte file on 4 KiB blocks takes 25 blocks, printed as 200 and counted as
    // 102400 bytes.
    const std::string out = Shell("find '" + path + "' -printf '%b\\n'");
    uint64_t blocks = 0;
    size_t start = 0;
    while (start < out.size()) {
        // Every line of find's output ends in a newline, so start passes the last one and the loop
        // stops.
        const size_t end = out.find('\n', start);
        blocks += std::stoull(out.substr(start, end - start));
        start = end + 1;
    }
    return blocks * 512;
}

} // namespace

TEST(DeleteTree, RemovesEveryKindOfEntryAndNeverFollowsALink) {
    TempTree t;
    t.File("outside/kept.txt", 10);
    // The victim holds a text file, a name with non-UTF-8 bytes and a newline, an empty folder,
    // links to a file and to a folder outside, and a FIFO; the expected totals are measured before
    // deletion.
    WriteBytes(t.Path("victim/a.txt"), "some text");
    WriteBytes(t.Path("victim/sub/\xff\xfe name\n"), std::string(100000, 'x'));
    t.Dir("victim/sub/empty");
    t.Symlink("victim/to-file", t.Path("outside/kept.txt"));
    t.Symlink("victim/to-folder", t.Path("outside"));
    ASSERT_EQ(mkfifo(t.Path("victim/fifo").c_str(), 0644), 0);
    const uint64_t expectedBytes = FindBytesOnDisk(t.Path("victim"));
    // -printf . writes one dot per entry, the victim folder included, so the byte count from wc -c
    // is the entry count.
    const uint64_t expectedEntries = std::stoull(Shell("find '" + t.Path("victim") + "' -printf . | wc -c"));

    const TItemResult r = DeletePermanently(t.Path("victim"));
    EXPECT_EQ(r.eStatus, TOpStatus::Done) << r.sError;
    EXPECT_FALSE(Exists(t.Path("victim")));
    EXPECT_EQ(r.iEntries, expectedEntries);
    EXPECT_EQ(r.iBytesOnDisk, expectedBytes);
    // Links are removed as links: the file they pointed at keeps its 10 bytes.
    EXPECT_TRUE(Exists(t.Path("outside/kept.txt")));
    EXPECT_EQ(ReadBytes(t.Path("outside/kept.txt")).size(), 10u);
}

TEST(DeleteTree, SingleEntriesAndMissingOnes) {
    TempTree t;
    t.File("file", 5000);
    // The link points nowhere, so it can only be deleted as the link itself, never through its
    // target.
    t.Symlink("link", "/nonexistent");
    struct {
        const char *name;
        TOpStatus status;
        int err;
    } const cases[] = {
        {"file", TOpStatus::Done, 0}, {"link", TOpStatus::Done, 0}, {"missing", TOpStatus::Failed, ENOENT}};
    for (const auto &c : cases) {
        const TItemResult r = DeletePermanently(t.Path(c.name));
        EXPECT_EQ(r.eStatus, c.status) << c.name;
        EXPECT_EQ(r.iErrno, c.err) << c.name;
        EXPECT_FALSE(Exists(t.Path(c.name))) << c.name;
        if (c.status == TOpStatus::Failed) {
            // A failure's message carries the errno text as well as the status and code.
            EXPECT_NE(r.sError.find(ErrnoText(c.err)), std::string::npos) << r.sError;
        }
    }
}

TEST(DeleteTree, AHardLinkedFileFreesNothingWhileAnotherNameRemains) {
    TempTree t;
    WriteBytes(t.Path("victim/big"), std::string(65536, 'b'));
    ASSERT_EQ(link(t.Path("victim/big").c_str(), t.Path("other-name").c_str()), 0);
    const TItemResult r = DeletePermanently(t.Path("victim"));
    ASSERT_EQ(r.eStatus, TOpStatus::Done);
    // The file's blocks stay in use through other-name, so only the folder's own blocks count as
    // freed.
    EXPECT_LT(r.iBytesOnDisk, 65536u); // the folder only
    EXPECT_EQ(ReadBytes(t.Path("other-name")).size(), 65536u);
}

TEST(DeleteTree, DeeperThanPathMaxWithFewDescriptors) {
    TempTree t;
    t.Dir("deep");
    MakeDeepChain(t.Path("deep"), 2500);

    // The walk keeps a bounded number of folders open, however deep it goes.
    struct Watcher final : TWalkVisitor {
        size_t maxOpen = 0, leaves = 0;
        TWalkStep Leaf(const TWalkEntry &) override {
            maxOpen = std::max(maxOpen, OpenDescriptors());
            ++leaves;
            return TWalkStep::Continue;
        }
    } watcher;
    const size_t before = OpenDescriptors();
    const TUniqueFd root(open(t.Root().c_str(), O_RDONLY | O_DIRECTORY));
    TTreeWalk walk(root.Get(), "deep", t.Path("deep"));
    EXPECT_EQ(walk.Run(watcher), TWalkEnd::Done);
    EXPECT_EQ(watcher.leaves, 1u);
    // The slack of 4 above kMaxOpenFolders leaves room for the root descriptor and for the one
    // OpenDescriptors opens itself.
    EXPECT_LE(watcher.maxOpen, before + TTreeWalk::kMaxOpenFolders + 4);

    const TItemResult r = DeletePermanently(t.Path("deep"));
    EXPECT_EQ(r.eStatus, TOpStatus::Done) << r.sError;
    // 2500 chained folders, plus "bottom", plus "deep" itself, make 2502 entries.
    EXPECT_EQ(r.iEntries, 2502u);
    EXPECT_FALSE(Exists(t.Path("deep")));
}

TEST(DeleteTree, ACancelBeforeTheFirstEntryRemovesNothing) {
    TempTree t;
    t.File("victim/a", 1);
    t.File("victim/b/c", 1);
    // Cancel is already set when the call starts, so not even the first entry may be removed.
    const std::atomic<bool> cancel{true};
    const TItemResult r = DeletePermanently(t.Path("victim"), &cancel);
    EXPECT_EQ(r.eStatus, TOpStatus::Cancelled);
    EXPECT_TRUE(Exists(t.Path("victim/a")));
    EXPECT_TRUE(Exists(t.Path("victim/b/c")));
}
