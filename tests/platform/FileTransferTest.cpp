/*
 * Exercises TransferItems for copies and moves. A mixed tree of files, links, a fifo, a sparse
 * file, hard links and odd names must arrive with its types, modes, owners, sizes, times and bytes
 * intact, both on the same file system and, when /dev/shm is a separate one, across file systems.
 * Further tests cover renames, every TClashChoice, refusing to put a folder into itself, copying
 * an item onto itself, and a cross-file-system move that breaks off partway. Results come back one
 * per item in input order, and tree state is checked through find, diff and ls run as child
 * programs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/FileTransfer.h"
#include "platform/UniqueFd.h"
#include "support/FileBytes.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::ReadBytes;
using kf::test::RunProgram;
using kf::test::Shell;
using kf::test::TempTree;
using kf::test::WriteBytes;

namespace {

// Uses lstat, so a dangling symlink still counts as existing.
bool Exists(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Produces deterministic pseudo-random bytes. The seed is mixed in by a multiply, then each byte
// is the low byte of a shift-and-xor step, so different seeds give different contents and a
// swapped or truncated file shows up.
std::string Bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char &c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

// utimensat takes the access time first and the modification time second. AT_SYMLINK_NOFOLLOW sets
// a symlink's own times rather than its target's.
void SetTimes(const std::string &path, long modified, long modifiedNs, long accessed, long accessedNs) {
    const struct timespec ts[2] = {{accessed, accessedNs}, {modified, modifiedNs}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Everything a move or copy must carry over, below `root` + "tree".
void MakeMixedTree(const std::string &root) {
    // Builds 17 entries below tree: 14 that are not folders (sub/linked-b included) and the
    // folders sub, sub/deeper and locked. The copy test asserts this count.
    const std::string tree = root + "tree/";
    WriteBytes(tree + "empty", "");
    WriteBytes(tree + "small.txt", "small");
    WriteBytes(tree + "big.bin", Bytes(3 * 1024 * 1024 + 7, 1));
    WriteBytes(tree + "sub/deeper/\xff\xfe odd\nname", Bytes(5000, 2));
    WriteBytes(tree + "sub/percent%41 and space", Bytes(70000, 3));
    WriteBytes(tree + "private", "secret");
    ASSERT_EQ(chmod((tree + "private").c_str(), 0600), 0);
    WriteBytes(tree + "script.sh", "#!/bin/sh\n");
    ASSERT_EQ(chmod((tree + "script.sh").c_str(), 04755), 0);
    WriteBytes(tree + "readonly", "r");
    ASSERT_EQ(chmod((tree + "readonly").c_str(), 0444), 0);
    ASSERT_EQ(symlink("small.txt", (tree + "relative-link").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/target", (tree + "dangling-link").c_str()), 0);
    ASSERT_EQ(mkfifo((tree + "fifo").c_str(), 0640), 0);
    WriteBytes(tree + "linked-a", Bytes(10000, 4));
    // sub/linked-b shares linked-a's inode, so a copy must keep them as one inode rather than two
    // separate files.
    ASSERT_EQ(link((tree + "linked-a").c_str(), (tree + "sub/linked-b").c_str()), 0);
    // A sparse file: two islands of data in 64 MB of hole.
    {
        // The descriptor closes at the end of this block, before the tree is used.
        const TUniqueFd fd(open((tree + "sparse").c_str(), O_WRONLY | O_CREAT, 0644));
        const std::string island = Bytes(4096, 5);
        // Writes 4096 bytes at 1 MiB and another 4096 ending 4 KiB before the end, then ftruncate
        // sets the length to 64 MiB. The rest is holes, so on a file system with holes only about
        // 8 KiB of blocks are allocated.
        ASSERT_EQ(pwrite(fd.Get(), island.data(), island.size(), 1 << 20), 4096);
        ASSERT_EQ(pwrite(fd.Get(), island.data(), island.size(), (64 << 20) - 8192), 4096);
        ASSERT_EQ(ftruncate(fd.Get(), 64 << 20), 0);
    }
    ASSERT_EQ(mkdir((tree + "locked").c_str(), 0750), 0);
    // Only root may hand a file to another owner, so ownership is changed, and thus checked, only
    // when running as root.
    if (getuid() == 0) {
        ASSERT_EQ(lchown((tree + "private").c_str(), 54321, 54322), 0);
    }
}

// Times with nanoseconds, folders last (their entries changed them). Reading a file may move
// its access time on, so each copy starts from these again.
void StampTimes(const std::string &root) {
    // Only entries that are not folders are listed here. sub/linked-b gets its times through
    // linked-a, the inode the two share.
    const std::string tree = root + "tree/";
    for (const char *name : {"empty", "small.txt", "big.bin", "private", "script.sh", "readonly",
                             "relative-link", "dangling-link", "fifo", "linked-a", "sparse",
                             "sub/percent%41 and space", "sub/deeper/\xff\xfe odd\nname"})
        SetTimes(tree + name, 1500000000, 123456789, 1600000000, 987654321);
    // The empty name is the tree folder itself. Each folder is stamped after the entries inside
    // it.
    for (const char *name : {"sub/deeper", "sub", "locked", ""})
        SetTimes(tree + name, 1400000000, 111111111, 1400000001, 222222222);
}

// Type, mode, owner, size, link target and times of every entry below `root`, by relative
// path. A folder's access time is left out (listing it may change it); a folder's size too.
std::map<std::string, std::string> Snapshot(const std::string &root, bool withAccessTimes = true) {
    // find prints each relative path and then its facts, each ended by a NUL because names may
    // hold newlines. %T@ and %A@ carry fractions of a second, so nanoseconds are compared too.
    const auto run =
        RunProgram({"find", root, "-mindepth", "1", "-printf", "%P\\0%y %m %U %G %s %T@ %A@ %n %l\\0"});
    std::map<std::string, std::string> out;
    size_t at = 0;
    while (at < run.out.size()) {
        const size_t a = run.out.find('\0', at);
        const size_t b = run.out.find('\0', a + 1);
        const std::string path = run.out.substr(at, a - at), facts = run.out.substr(a + 1, b - a - 1);
        at = b + 1;
        // type mode uid gid size mtime atime links target
        std::vector<std::string> f;
        // The ninth field, the link target, runs to the end of the facts so that a target with
        // spaces stays whole. For entries that are not links it is empty.
        for (size_t s = 0, i = 0; i < 9; ++i) {
            const size_t e = i == 8 ? facts.size() : facts.find(' ', s);
            f.push_back(facts.substr(s, e - s));
            s = e + 1;
        }
        const bool folder = f[0] == "d";
        // For a folder, the size and link count are left blank but keep their separating spaces,
        // so field positions stay the same for every entry.
        std::string kept =
            f[0] + " " + f[1] + " " + f[2] + " " + f[3] + " " + (folder ? "" : f[4]) + " " + f[5];
        // withAccessTimes false drops every access time, including those of entries that are not
        // folders.
        if (withAccessTimes && !folder)
            kept += " " + f[6];
        out[path] = kept + " " + (folder ? "" : f[7]) + " " + f[8];
    }
    return out;
}

uint64_t BlocksOf(const std::string &path) {
    struct stat st {};
    // st_blocks counts 512-byte units; a failed lstat gives 0.
    return lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : 0;
}

ino_t InodeOf(const std::string &path) {
    struct stat st {};
    // Gives 0 when lstat fails.
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A second file system when /dev/shm is one.
std::unique_ptr<TempTree> OtherFileSystem(const TempTree &here) {
    struct stat shm {
    }, tmp{};
    // Returns nullptr unless /dev/shm exists, sits on a different device than the tree's root, and
    // is writable.
    if (stat("/dev/shm", &shm) != 0 || stat(here.Root().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
        access("/dev/shm", W_OK) != 0)
        return nullptr;
    const char *old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    // TMPDIR points at /dev/shm only while this TempTree is made. Afterwards it is set back to its
    // old value, or unset if it was unset before.
    setenv("TMPDIR", "/dev/shm", 1);
    auto tree = std::make_unique<TempTree>();
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    return tree;
}

std::string ListAll(const std::string &folder) {
    // -A also lists names starting with a dot, so leftover temporaries would show up.
    return Shell("ls -A '" + folder + "'");
}

// Returns a clash handler that gives every clash the same choice and forAll flag. It counts its
// calls through asked, which must outlive the handler.
TClashQuestion Always(TClashChoice choice, bool forAll, int *asked) {
    return [=](const TClash &) {
        ++*asked;
        return TClashAnswer{choice, forAll};
    };
}

} // namespace

// Copy within the file system and onto another one; then move across.
TEST(FileTransfer, CopyAndMoveCarryEverythingOver) {
    TempTree here;
    const std::unique_ptr<TempTree> other = OtherFileSystem(here);
    if (!other)
        std::cout
            << "note: /dev/shm is no second file system here; the cross-file-system cases are left out\n";
    MakeMixedTree(here.Path("src/"));
    // The reference copy is made with cp -a before times are stamped, so it serves only for diff.
    // diff compares contents and symlinks (without following them) and leaves out the fifo.
    ASSERT_EQ(RunProgram({"cp", "-a", here.Path("src/tree"), here.Path("reference")}).code, 0);
    StampTimes(here.Path("src/"));
    const auto before = Snapshot(here.Path("src/tree"));
    ASSERT_EQ(before.size(), 17u);
    const auto diff = [&](const std::string &copy) {
        return RunProgram({"diff", "-r", "--no-dereference", "-x", "fifo", here.Path("reference"), copy})
            .code;
    };

    std::vector<std::string> targets{here.Path("same-fs/")};
    if (other)
        targets.push_back(other->Path("other-fs/"));
    for (const std::string &dest : targets) {
        ASSERT_EQ(mkdir(dest.c_str(), 0755), 0);
        TTransferProgress progress;
        TTransferOptions options;
        options.eMode = TTransferMode::Copy;
        options.pProgress = &progress;
        // Times are stamped again for each target, because reading the source during the previous
        // copy may have moved its access times.
        StampTimes(here.Path("src/"));
        const auto results = TransferItems({here.Path("src/tree")}, dest, options);
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].eStatus, TOpStatus::Done) << results[0].sError;
        EXPECT_EQ(results[0].sNewPath, dest + "tree");
        // The full snapshot, access times included, must equal the stamped source, so the copy
        // must carry access times over as well as modification times.
        EXPECT_EQ(Snapshot(dest + "tree"), before) << dest;
        EXPECT_EQ(Snapshot(here.Path("src/tree"), false), Snapshot(dest + "tree", false));
        EXPECT_EQ(diff(dest + "tree"), 0);
        // Equal inodes show that the hard link was kept.
        EXPECT_EQ(InodeOf(dest + "tree/linked-a"), InodeOf(dest + "tree/sub/linked-b"));
        // The limit is 1 MiB; if the holes were filled the file would take 64 MiB.
        EXPECT_LT(BlocksOf(dest + "tree/sparse"), 1u << 20) << "the holes were filled";
        EXPECT_EQ(progress.iItemsDone.load(), progress.iItemsTotal.load());
        EXPECT_EQ(progress.iBytesDone.load(), progress.iBytesTotal.load());
        // The 17 entries plus the tree folder itself.
        EXPECT_EQ(progress.iItemsTotal.load(), 18u);
        EXPECT_EQ(ListAll(dest), "tree\n"); // no temporary left
    }

    if (!other)
        return;
    TTransferOptions move;
    move.eMode = TTransferMode::Move;
    // This first attempt runs before moved/ exists; its result is checked further down.
    const auto moved = TransferItems({here.Path("src/tree")}, other->Path("moved/"), move);
    ASSERT_EQ(mkdir(other->Path("moved").c_str(), 0755), 0);
    StampTimes(here.Path("src/"));
    const auto results = TransferItems({here.Path("src/tree")}, other->Path("moved/"), move);
    EXPECT_EQ(moved[0].eStatus, TOpStatus::Failed); // the folder did not exist yet
    ASSERT_EQ(results[0].eStatus, TOpStatus::Done) << results[0].sError;
    // A move across file systems must remove the source once the copy is complete.
    EXPECT_FALSE(Exists(here.Path("src/tree")));
    EXPECT_EQ(Snapshot(other->Path("moved/tree")), before);
    EXPECT_EQ(diff(other->Path("moved/tree")), 0);
}

TEST(FileTransfer, AMoveWithinOneFileSystemIsARename) {
    TempTree t;
    WriteBytes(t.Path("a/folder/file"), "x");
    t.Dir("b");
    // If the inode survives the move, it was a rename rather than a copy followed by a delete.
    const ino_t inode = InodeOf(t.Path("a/folder"));
    TTransferOptions options;
    options.eMode = TTransferMode::Move;
    // Results are per item, in order. The missing second item fails without undoing the first.
    const auto r = TransferItems({t.Path("a/folder"), t.Path("a/missing")}, t.Path("b"), options);
    ASSERT_EQ(r[0].eStatus, TOpStatus::Done) << r[0].sError;
    EXPECT_EQ(InodeOf(t.Path("b/folder")), inode);
    EXPECT_EQ(r[1].eStatus, TOpStatus::Failed);
    EXPECT_EQ(r[1].iErrno, ENOENT);
    // Onto itself: nothing to do.
    const auto again = TransferItems({t.Path("b/folder")}, t.Path("b"), options);
    // Moving b/folder into b, where it already is, must be skipped and leave its content as it
    // was.
    EXPECT_EQ(again[0].eStatus, TOpStatus::Skipped);
    EXPECT_EQ(ReadBytes(t.Path("b/folder/file")), "x");
}

// Every answer to a clash, for a move within the file system, across, and a copy.
TEST(FileTransfer, ANameClashDoesWhatTheUserChose) {
    TempTree here;
    const std::unique_ptr<TempTree> other = OtherFileSystem(here);
    struct Case {
        TTransferMode mode;
        bool crossFs;
        TClashChoice choice;
        bool folders;
    };
    std::vector<Case> cases;
    // Covers every mode, file-system pairing, choice and item type, giving 32 cases. The
    // cross-file-system half is dropped when no second file system exists, leaving 16.
    for (const TTransferMode mode : {TTransferMode::Move, TTransferMode::Copy})
        for (const bool cross : {false, true})
            for (const TClashChoice choice :
                 {TClashChoice::Skip, TClashChoice::Replace, TClashChoice::KeepBoth, TClashChoice::Cancel})
                for (const bool folders : {false, true})
                    if (!cross || other)
                        cases.push_back({mode, cross, choice, folders});
    int n = 0;
    for (const Case &c : cases) {
        const std::string label = "case " + std::to_string(n) + " mode " + std::to_string(int(c.mode)) +
                                  " cross " + std::to_string(c.crossFs) + " choice " +
                                  std::to_string(int(c.choice)) + " folders " + std::to_string(c.folders);
        // Each case gets its own source and destination folders, numbered by n, so no case sees
        // another's leftovers.
        const std::string src = here.Path("s" + std::to_string(n) + "/");
        const std::string dest = (c.crossFs ? other->Root() : here.Root()) + "d" + std::to_string(n) + "/";
        ++n;
        const std::string item = c.folders ? "item" : "item.txt";
        const std::string inner = c.folders ? "/inside" : "";
        WriteBytes(src + item + inner, "new content");
        WriteBytes(src + "after.txt", "after");
        WriteBytes(dest + item + inner, "old content");
        // only-in-old tells Replace apart from a merge: after Replace it must be gone.
        if (c.folders)
            WriteBytes(dest + item + "/only-in-old", "old only");

        int asked = 0;
        TTransferOptions options;
        options.eMode = c.mode;
        options.Ask = Always(c.choice, false, &asked);
        // after.txt has no clash, so the handler must be asked exactly once. Under Cancel,
        // after.txt must be cancelled too and stay untouched on both sides.
        const auto r = TransferItems({src + item, src + "after.txt"}, dest, options);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(asked, 1) << label;
        const bool moved = c.mode == TTransferMode::Move;
        switch (c.choice) {
        case TClashChoice::Skip:
            EXPECT_EQ(r[0].eStatus, TOpStatus::Skipped) << label;
            EXPECT_EQ(ReadBytes(dest + item + inner), "old content") << label;
            EXPECT_EQ(ReadBytes(src + item + inner), "new content") << label;
            break;
        case TClashChoice::Replace:
            EXPECT_EQ(r[0].eStatus, TOpStatus::Done) << label << r[0].sError;
            EXPECT_EQ(ReadBytes(dest + item + inner), "new content") << label;
            EXPECT_FALSE(Exists(dest + item + "/only-in-old")) << label;
            EXPECT_EQ(Exists(src + item), !moved) << label;
            break;
        case TClashChoice::KeepBoth: {
            // KeepBoth puts the number before the extension, so item.txt becomes item (2).txt.
            const std::string both = c.folders ? "item (2)" : "item (2).txt";
            EXPECT_EQ(r[0].eStatus, TOpStatus::Done) << label << r[0].sError;
            EXPECT_EQ(r[0].sNewPath, dest + both) << label;
            EXPECT_EQ(ReadBytes(dest + item + inner), "old content") << label;
            EXPECT_EQ(ReadBytes(dest + both + inner), "new content") << label;
            EXPECT_EQ(Exists(src + item), !moved) << label;
            break;
        }
        case TClashChoice::Cancel:
            EXPECT_EQ(r[0].eStatus, TOpStatus::Cancelled) << label;
            EXPECT_EQ(ReadBytes(dest + item + inner), "old content") << label;
            EXPECT_EQ(ReadBytes(src + item + inner), "new content") << label;
            break;
        }
        if (c.choice == TClashChoice::Cancel) {
            EXPECT_EQ(r[1].eStatus, TOpStatus::Cancelled) << label;
            EXPECT_TRUE(Exists(src + "after.txt")) << label;
            EXPECT_FALSE(Exists(dest + "after.txt")) << label;
        } else {
            EXPECT_EQ(r[1].eStatus, TOpStatus::Done) << label;
            EXPECT_EQ(ReadBytes(dest + "after.txt"), "after") << label;
        }
        // grep -c prints 0 when no entry name starts with .kf-, the prefix this check looks for.
        EXPECT_EQ(Shell("ls -A '" + dest + "' | grep -c '^\\.kf-'"), "0\n") << label; // no temporary left
    }
}

TEST(FileTransfer, ForAllAsksOnceAndNoQuestionSkips) {
    TempTree t;
    for (const char *name : {"a", "b", "c"}) {
        WriteBytes(t.Path(std::string("s/") + name), "new");
        WriteBytes(t.Path(std::string("d/") + name), "old");
    }
    int asked = 0;
    TTransferOptions options;
    // forAll is true, so one answer must cover both clashes.
    options.Ask = Always(TClashChoice::Replace, true, &asked);
    auto r = TransferItems({t.Path("s/a"), t.Path("s/b")}, t.Path("d"), options);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadBytes(t.Path("d/a")), "new");
    EXPECT_EQ(ReadBytes(t.Path("d/b")), "new");
    // With default options and no Ask handler, a clash is skipped and the old file kept.
    r = TransferItems({t.Path("s/c")}, t.Path("d"), TTransferOptions{});
    EXPECT_EQ(r[0].eStatus, TOpStatus::Skipped);
    EXPECT_EQ(ReadBytes(t.Path("d/c")), "old");
}

TEST(FileTransfer, AFolderNeverGoesIntoItself) {
    TempTree t;
    WriteBytes(t.Path("a/b/c/file"), "f");
    const auto before = Snapshot(t.Path("a"));
    // In both modes, putting a into itself, its child or its grandchild must fail with EINVAL and
    // an error mentioning "into itself".
    for (const TTransferMode mode : {TTransferMode::Move, TTransferMode::Copy})
        for (const char *into : {"a", "a/b", "a/b/c"}) {
            TTransferOptions options;
            options.eMode = mode;
            const auto r = TransferItems({t.Path("a")}, t.Path(into), options);
            EXPECT_EQ(r[0].eStatus, TOpStatus::Failed) << into;
            EXPECT_EQ(r[0].iErrno, EINVAL) << into;
            EXPECT_NE(r[0].sError.find("into itself"), std::string::npos) << r[0].sError;
        }
    // Nor may a copy replace the folder that holds it.
    int asked = 0;
    TTransferOptions options;
    options.Ask = Always(TClashChoice::Replace, false, &asked);
    // a/b/c/.. names a/b itself, which only shows once the path is resolved. The copy must fail
    // and leave a unchanged, with c still the only entry in a/b.
    const auto r = TransferItems({t.Path("a/b")}, t.Path("a/b/c/.."), options);
    EXPECT_EQ(r[0].eStatus, TOpStatus::Failed);
    EXPECT_EQ(Snapshot(t.Path("a")), before);
    EXPECT_EQ(ListAll(t.Path("a/b")), "c\n");
}

TEST(FileTransfer, ACopyOntoItselfKeepsBothOrIsRefused) {
    TempTree t;
    WriteBytes(t.Path("f/report.pdf"), "pdf");
    int asked = 0;
    TTransferOptions options;
    options.Ask = Always(TClashChoice::KeepBoth, false, &asked);
    // eMode is left at its default. Copying a file into its own folder clashes with the file
    // itself, and KeepBoth gives the copy the name report (2).pdf.
    auto r = TransferItems({t.Path("f/report.pdf")}, t.Path("f"), options);
    ASSERT_EQ(r[0].eStatus, TOpStatus::Done) << r[0].sError;
    EXPECT_EQ(ReadBytes(t.Path("f/report (2).pdf")), "pdf");
    options.Ask = Always(TClashChoice::Replace, false, &asked);
    // Replace here would put the file in place of itself, so the item must fail and the bytes stay
    // as they were.
    r = TransferItems({t.Path("f/report.pdf")}, t.Path("f"), options);
    EXPECT_EQ(r[0].eStatus, TOpStatus::Failed);
    EXPECT_EQ(ReadBytes(t.Path("f/report.pdf")), "pdf");
}

// A move across file systems that breaks off (a failing write, a cancel) leaves the source
// whole and no part of the copy.
TEST(FileTransfer, AMoveThatBreaksOffChangesNothing) {
    TempTree here;
    const std::unique_ptr<TempTree> other = OtherFileSystem(here);
    if (!other)
        GTEST_SKIP() << "/dev/shm is no second file system here";
    other->Dir("dest");
    struct Round {
        uint64_t failAt; // 0: cancelled by the user instead
    };
    // Rounds with a non-zero failAt pass it as iFailWriteAt and expect a failure with EIO. The
    // round with 0 is cancelled from another thread instead.
    for (const Round round : {Round{1}, Round{5}, Round{12}, Round{0}}) {
        const std::string label = "fail at " + std::to_string(round.failAt);
        std::map<std::string, std::string> contents;
        for (int i = 0; i < 8; ++i) {
            // Eight 2 MiB files, odd-numbered ones under sub/, 16 MiB in all, each made from its
            // own seed.
            const std::string name =
                "src/tree/" + std::string(i % 2 ? "sub/" : "") + "part" + std::to_string(i);
            contents[name] = Bytes(2 << 20, 10 + i);
            WriteBytes(here.Path(name), contents[name]);
        }
        here.Symlink("src/tree/link", "part0");
        // Access times are left out of this snapshot, because the broken-off copy reads the
        // sources.
        const auto before = Snapshot(here.Path("src/tree"), false);

        std::atomic<bool> cancel{false};
        TTransferProgress progress;
        TTransferOptions options;
        options.eMode = TTransferMode::Move;
        options.iFailWriteAt = round.failAt;
        options.pCancel = &cancel;
        options.pProgress = &progress;
        std::atomic<bool> finished{false};
        // In the cancel round, the watcher spins until 4 MiB, a quarter of the data, is reported
        // done, then sets cancel. finished lets it stop if the transfer ends first.
        std::thread watcher([&] {
            if (round.failAt != 0)
                return;
            while (progress.iBytesDone.load() < (4u << 20) && !finished) {
            }
            cancel = true;
        });
        const auto r = TransferItems({here.Path("src/tree")}, other->Path("dest"), options);
        finished = true;
        watcher.join();
        ASSERT_EQ(r.size(), 1u);
        if (round.failAt != 0) {
            EXPECT_EQ(r[0].eStatus, TOpStatus::Failed) << label;
            EXPECT_EQ(r[0].iErrno, EIO) << label;
            // The error must name a path below the source tree.
            EXPECT_NE(r[0].sError.find(here.Path("src/tree/")), std::string::npos) << r[0].sError;
        } else {
            EXPECT_EQ(r[0].eStatus, TOpStatus::Cancelled) << label;
        }
        EXPECT_EQ(Snapshot(here.Path("src/tree"), false), before) << label;
        for (const auto &[name, bytes] : contents)
            EXPECT_TRUE(ReadBytes(here.Path(name)) == bytes) << label << " " << name;
        // The destination must be left empty, with no partial tree and no temporary.
        EXPECT_EQ(ListAll(other->Path("dest")), "") << label;
        // The source is removed, so each round builds its tree from scratch.
        kf::test::RemoveTree(here.Path("src"));
    }
}
