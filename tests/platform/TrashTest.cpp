/*
 * Tests trashing, measuring and emptying the home trash against real files, with XDG_DATA_HOME
 * pointed into a temporary tree so that the home trash is data/Trash inside it. Each test creates
 * files with WriteBytes, calls MoveToTrash, MeasureTrash or EmptyTrash, and then inspects the
 * files/ and info/ folders and the .trashinfo text directly. Where trash-cli or gio is installed,
 * their own listing, restoring or info files are compared with ours; without them those tests
 * skip. The fixture puts the environment variable back in TearDown, so no test leaves the
 * redirected trash to another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PercentEncoding.h"
#include "platform/Trash.h"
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

// lstat does not follow links, so a symlink counts as existing even when its target is gone.
bool Exists(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Any output from the shell's command -v means the program was found on PATH.
bool HaveProgram(const char *name) {
    return !Shell(std::string("command -v ") + name).empty();
}

// Points the home trash into the test's own tree (the victims' file system).
class TrashTest : public ::testing::Test {
protected:
    // Both whether the variable was set and its value are kept, so TearDown can tell unset apart
    // from set and restore the right one.
    void SetUp() override {
        const char *old = std::getenv("XDG_DATA_HOME");
        mHad = old != nullptr;
        if (old)
            mOld = old;
        // From here the home trash is <tree>/data/Trash, which the emptying test checks against
        // HomeTrashPath.
        setenv("XDG_DATA_HOME", mTree.Path("data").c_str(), 1);
    }
    void TearDown() override {
        if (mHad)
            setenv("XDG_DATA_HOME", mOld.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    // Maps a path inside the home trash to its full path, e.g. Trash("info/a.trashinfo") is
    // <tree>/data/Trash/info/a.trashinfo.
    [[nodiscard]] std::string Trash(const std::string &relative) const {
        return mTree.Path("data/Trash/" + relative);
    }

    TempTree mTree;
    bool mHad = false;
    std::string mOld;
};

// The Path= and DeletionDate= values of an info file.
void ReadInfo(const std::string &file, std::string &path, std::string &date) {
    // A failed ASSERT here returns only from this helper, leaving path and date unchanged for the
    // caller.
    const std::string text = ReadBytes(file);
    ASSERT_EQ(text.rfind("[Trash Info]\n", 0), 0u) << text;
    const size_t p = text.find("\nPath=");
    const size_t d = text.find("\nDeletionDate=");
    ASSERT_NE(p, std::string::npos);
    ASSERT_NE(d, std::string::npos);
    // 6 and 14 are the lengths of "\nPath=" and "\nDeletionDate="; the value runs to the next
    // newline, so "\nPath=/a%20b\n" gives "/a%20b", and with no later newline substr takes the
    // rest.
    path = text.substr(p + 6, text.find('\n', p + 1) - p - 6);
    date = text.substr(d + 14, text.find('\n', d + 1) - d - 14);
}

// With the "%Y-%m-%dT%H:%M:%S" format used below the result is 19 characters, well inside the
// 32-byte buffer.
std::string LocalDate(time_t t, const char *format) {
    struct tm local {};
    localtime_r(&t, &local);
    char text[32];
    strftime(text, sizeof text, format, &local);
    return text;
}

// What Python's urllib unquote (trash-cli) shows of a name: invalid UTF-8 bytes each become
// U+FFFD.
std::string AsTrashCliShowsIt(const std::string &bytes) {
    // The name's bytes go in on stdin and the re-encoded text comes back on stdout, so no byte has
    // to pass through argv.
    return RunProgram({"python3", "-c",
                       "import sys; b=sys.stdin.buffer.read(); "
                       "sys.stdout.buffer.write(b.decode('utf-8','replace').encode())"},
                      bytes)
        .out;
}

} // namespace

TEST_F(TrashTest, TrashToolsListAndRestoreWhatWeTrashed) {
    if (!HaveProgram("trash-list") || !HaveProgram("trash-restore"))
        GTEST_SKIP() << "trash-cli is not installed (scripts/setup installs it)";
    const std::string dir = mTree.Path("victims");
    struct Case {
        std::string name;
        std::string content; // empty: a folder holding "inner" with these bytes
    };
    // The cases cover a space, literal percent signs, a newline, non-ASCII UTF-8, invalid UTF-8
    // and a folder, each a different encoding path in Path=.
    const Case cases[] = {{"plain.txt", "plain"},
                          {"with space", "spaced"},
                          {"per%cent%41", "percent"},
                          {"new\nline", "newline"},
                          {"\xc3\xbcml\xc3\xa4ut", "umlaut"},
                          {"bad\xff\xfe", "not utf-8"},
                          {"folder", ""}};
    for (const Case &c : cases) {
        if (c.content.empty())
            WriteBytes(JoinPath(dir, c.name + "/inner"), "inside a folder");
        else
            WriteBytes(JoinPath(dir, c.name), c.content);
    }
    // DeletionDate has one-second precision; taking the time before and after all moves gives the
    // two seconds the dates are matched against.
    const time_t before = time(nullptr);
    for (const Case &c : cases) {
        const std::string path = JoinPath(dir, c.name);
        const TItemResult r = MoveToTrash(path);
        ASSERT_EQ(r.eStatus, TOpStatus::Done) << r.sError;
        EXPECT_FALSE(Exists(path));
        EXPECT_TRUE(Exists(r.sNewPath));
        // rfind(prefix, 0) == 0 is a prefix test: the item must land under files/ of the home
        // trash.
        EXPECT_EQ(r.sNewPath.rfind(Trash("files/"), 0), 0u) << r.sNewPath;
    }
    const time_t after = time(nullptr);

    const std::string listed = RunProgram({"trash-list"}).out;
    for (const Case &c : cases) {
        std::string encoded, date, decoded;
        // In a fresh trash no name clashes, so each info file is named after the original name.
        ReadInfo(Trash("info/" + c.name + ".trashinfo"), encoded, date);
        // Path= is percent-encoded; decoding must give back the exact absolute path, bytes and
        // all.
        ASSERT_TRUE(PercentDecode(encoded, decoded));
        EXPECT_EQ(decoded, JoinPath(dir, c.name));
        EXPECT_TRUE(date == LocalDate(before, "%Y-%m-%dT%H:%M:%S") ||
                    date == LocalDate(after, "%Y-%m-%dT%H:%M:%S"))
            << date;
        std::string shown = date;
        // trash-list prints the date with a space where the info file has the T at index 10, then
        // a space and the path as Python decodes it.
        shown[10] = ' ';
        EXPECT_NE(listed.find(shown + " " + AsTrashCliShowsIt(JoinPath(dir, c.name))), std::string::npos)
            << c.name << "\n"
            << listed;
    }

    for (const Case &c : cases) {
        const std::string path = JoinPath(dir, c.name);
        // Only the invalid UTF-8 name is restored by a Python script: it reads the raw Path= line,
        // unquotes it to bytes and renames the trashed file there, with surrogateescape carrying
        // the raw bytes through argv.
        if (c.name.find('\xff') != std::string::npos) {
            // trash-cli turns the bytes of such a name into U+FFFD when it restores; Python's own
            // byte decoder puts it back instead.
            const auto run = RunProgram(
                {"python3", "-c",
                 "import os,sys,urllib.parse as u\n"
                 "info=sys.argv[1].encode('utf-8','surrogateescape')\n"
                 "p=[l for l in open(info,'rb').read().split(b'\\n') if l.startswith(b'Path=')][0][5:]\n"
                 "os.rename(sys.argv[2].encode('utf-8','surrogateescape'), u.unquote_to_bytes(p))",
                 Trash("info/" + c.name + ".trashinfo"), Trash("files/" + c.name)});
            ASSERT_EQ(run.code, 0) << run.err;
        } else {
            // trash-restore lists the matches for the path and asks which to restore; "0" picks
            // the first.
            const auto run = RunProgram({"trash-restore", path}, "0\n");
            ASSERT_EQ(run.code, 0) << run.out << run.err;
        }
        // Restoring must bring back the contents as well as the name.
        if (c.content.empty())
            EXPECT_EQ(ReadBytes(JoinPath(path, "inner")), "inside a folder") << c.name;
        else
            EXPECT_EQ(ReadBytes(path), c.content) << c.name;
    }
}

// gio trashes each name first; ours then clashes with it and must land in name.2.trashinfo, with a
// Path= line byte for byte the same as gio's.
TEST_F(TrashTest, OurInfoFileSaysWhatGioWrites) {
    if (!HaveProgram("gio"))
        GTEST_SKIP() << "gio is not installed (scripts/setup installs it)";
    for (const std::string name :
         {"bad\xff name", "per%cent", "tab\there", "a+b=c&d;e!f*(g)'h", "new\nline"}) {
        const std::string path = mTree.Path("v/" + name);
        WriteBytes(path, "x");
        const auto gio = RunProgram({"gio", "trash", path});
        ASSERT_EQ(gio.code, 0) << gio.err;
        std::string theirs, ours, date;
        ReadInfo(Trash("info/" + name + ".trashinfo"), theirs, date);
        // The original path is free again after gio moved it, so a new file is written there.
        WriteBytes(path, "y");
        const TItemResult r = MoveToTrash(path);
        ASSERT_EQ(r.eStatus, TOpStatus::Done) << r.sError;
        ReadInfo(Trash("info/" + name + ".2.trashinfo"), ours, date);
        EXPECT_EQ(ours, theirs) << name;
    }
}

TEST_F(TrashTest, ClashingAndLongNamesGetTheirOwnPlace) {
    // 255 bytes is the usual Linux limit for one name, so the info name, trash name plus
    // ".trashinfo", cannot simply reuse it.
    const std::string longName(255, 'n');
    for (int i = 0; i < 3; ++i) {
        WriteBytes(mTree.Path("v/same"), std::to_string(i));
        WriteBytes(mTree.Path("v/" + longName), std::to_string(i));
        for (const std::string &name : {std::string("same"), longName}) {
            const TItemResult r = MoveToTrash(mTree.Path("v/" + name));
            ASSERT_EQ(r.eStatus, TOpStatus::Done) << r.sError;
            EXPECT_EQ(ReadBytes(r.sNewPath), std::to_string(i));
            std::string folder, trashName;
            // Clashing items get new names, so the info file is found through the name sNewPath
            // actually got.
            SplitPath(r.sNewPath, folder, trashName);
            std::string encoded, date, decoded;
            ReadInfo(Trash("info/" + trashName + ".trashinfo"), encoded, date);
            ASSERT_TRUE(PercentDecode(encoded, decoded));
            EXPECT_EQ(decoded, mTree.Path("v/" + name));
        }
    }
    // Three rounds of two names leave six entries in each of files and info: no item overwrote
    // another.
    EXPECT_EQ(Shell("ls '" + Trash("files") + "' | wc -l"), "6\n");
    EXPECT_EQ(Shell("ls '" + Trash("info") + "' | wc -l"), "6\n");
}

TEST_F(TrashTest, AFailedRenameLeavesNoInfoFile) {
    // The trash lies inside the folder to be trashed: the rename must fail.
    WriteBytes(mTree.Path("data/keep"), "k");
    // data holds the trash itself, so the item would be renamed into its own subtree.
    const TItemResult r = MoveToTrash(mTree.Path("data"));
    EXPECT_EQ(r.eStatus, TOpStatus::Failed);
    EXPECT_NE(r.iErrno, 0);
    EXPECT_FALSE(r.sError.empty());
    // The info folder must be empty afterwards, and the folder's contents untouched.
    EXPECT_EQ(Shell("ls -A '" + Trash("info") + "'"), "");
    EXPECT_EQ(ReadBytes(mTree.Path("data/keep")), "k");

    // A source that does not exist fails with errno ENOENT.
    const TItemResult missing = MoveToTrash(mTree.Path("nothing-here"));
    EXPECT_EQ(missing.eStatus, TOpStatus::Failed);
    EXPECT_EQ(missing.iErrno, ENOENT);
}

TEST_F(TrashTest, FolderSizesAreCachedLikeDuCountsThem) {
    WriteBytes(mTree.Path("v/folder/a"), std::string(10000, 'a'));
    WriteBytes(mTree.Path("v/folder/sub/b"), std::string(70000, 'b'));
    const TItemResult r = MoveToTrash(mTree.Path("v/folder"));
    ASSERT_EQ(r.eStatus, TOpStatus::Done) << r.sError;
    // du -B1 -s prints disk usage in bytes, a tab and the path; cut keeps the number, and substr
    // drops its newline, e.g. "86016\n" becomes "86016".
    const std::string du = Shell("du -B1 -s '" + r.sNewPath + "' | cut -f1");
    struct stat info {};
    ASSERT_EQ(stat(Trash("info/folder.trashinfo").c_str(), &info), 0);
    // The expected cache line is that size, the info file's modification time in seconds and the
    // trash name.
    EXPECT_EQ(ReadBytes(Trash("directorysizes")),
              du.substr(0, du.size() - 1) + " " + std::to_string(info.st_mtime) + " folder\n");
}

TEST_F(TrashTest, EmptyingFreesWhatItSaidAndSparesLinkTargets) {
    WriteBytes(mTree.Path("outside/target"), "must survive");
    WriteBytes(mTree.Path("outside/folder/inner"), "must survive too");
    WriteBytes(mTree.Path("v/file"), std::string(20000, 'f'));
    WriteBytes(mTree.Path("v/folder/x"), std::string(9000, 'x'));
    mTree.Symlink("v/link", mTree.Path("outside/target"));
    mTree.Symlink("v/folder-link", mTree.Path("outside/folder"));
    for (const char *name : {"file", "folder", "link", "folder-link"})
        ASSERT_EQ(MoveToTrash(mTree.Path(std::string("v/") + name)).eStatus, TOpStatus::Done) << name;
    // An orphan in files/, an info file without an item and a leftover in expunged/ must all be
    // counted and removed too.
    WriteBytes(Trash("files/orphan"), "no info file");
    WriteBytes(Trash("info/stray.trashinfo"), "[Trash Info]\nPath=/nowhere\n");
    WriteBytes(Trash("expunged/half-gone"), "e");

    // A list holding only the home trash, so measuring and emptying touch nothing else.
    const std::vector<TTrashDir> home{{HomeTrashPath(), ""}};
    ASSERT_EQ(home[0].sPath, mTree.Path("data/Trash"));
    const std::vector<TTrashDir> all = UserTrashes();
    ASSERT_FALSE(all.empty());
    // The home trash comes first in UserTrashes.
    EXPECT_EQ(all[0].sPath, home[0].sPath);
    const TTrashContents contents = MeasureTrash(home);
    // files/ holds five entries: the four trashed items plus the orphan.
    EXPECT_EQ(contents.iItems, 5u);
    // find prints the 512-byte block count of every entry below files, info and expunged, but not
    // of those folders themselves; a regular file at depth 0 prints nothing, so stat adds the
    // blocks of directorysizes separately.
    const std::string find = Shell("cd '" + Trash("") +
                                   "' && find files info expunged directorysizes -mindepth 1 "
                                   "-printf '%b\\n' 2>/dev/null; stat -c %b '" +
                                   Trash("directorysizes") + "'");
    uint64_t blocks = 0;
    // One count per line; the trailing newline of the last line ends the loop with s equal to the
    // size.
    for (size_t s = 0, e; s < find.size(); s = e + 1) {
        e = find.find('\n', s);
        blocks += std::stoull(find.substr(s, e - s));
    }
    EXPECT_EQ(contents.iBytesOnDisk, blocks * 512);

    // One result per trash in the list.
    const std::vector<TItemResult> results = EmptyTrash(home);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].eStatus, TOpStatus::Done) << results[0].sError;
    // The bytes reported as freed must equal the bytes measured before.
    EXPECT_EQ(results[0].iBytesOnDisk, contents.iBytesOnDisk);
    // ls lists the three folders in name order, each heading followed by no entries: all three
    // stay, but empty.
    EXPECT_EQ(Shell("ls -A '" + Trash("files") + "' '" + Trash("info") + "' '" + Trash("expunged") + "'"),
              Trash("expunged") + ":\n\n" + Trash("files") + ":\n\n" + Trash("info") + ":\n");
    EXPECT_FALSE(Exists(Trash("directorysizes")));
    // The links were removed, not the files and folders they point to.
    EXPECT_EQ(ReadBytes(mTree.Path("outside/target")), "must survive");
    EXPECT_EQ(ReadBytes(mTree.Path("outside/folder/inner")), "must survive too");
}

TEST_F(TrashTest, ATrashPartThatIsALinkIsNotFollowed) {
    WriteBytes(mTree.Path("elsewhere/precious"), "keep me");
    // info is a real folder, so only files is the link.
    mTree.Dir("data/Trash/info");
    mTree.Symlink("data/Trash/files", mTree.Path("elsewhere"));
    // Emptying fails instead of deleting through the link.
    const std::vector<TItemResult> results = EmptyTrash({{HomeTrashPath(), ""}});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].eStatus, TOpStatus::Failed);
    EXPECT_EQ(ReadBytes(mTree.Path("elsewhere/precious")), "keep me");
    // Nor is an item trashed through it: the home trash is refused, not written through.
    WriteBytes(mTree.Path("v/item"), "i");
    const TItemResult r = MoveToTrash(mTree.Path("v/item"));
    // NoTrash, with the trash path in the message, and the item neither written into the link's
    // target nor moved.
    EXPECT_EQ(r.eStatus, TOpStatus::NoTrash);
    EXPECT_NE(r.sError.find(HomeTrashPath()), std::string::npos) << r.sError;
    EXPECT_FALSE(Exists(mTree.Path("elsewhere/item")));
    EXPECT_EQ(ReadBytes(mTree.Path("v/item")), "i");
}

// A file system of its own, when /dev/shm is one: its trash lies at its top.
TEST_F(TrashTest, ASecondFileSystemUsesTheTrashAtItsTop) {
    struct stat shm {
    }, tmp{};
    // The test needs /dev/shm on a different device from the test tree and writable.
    if (stat("/dev/shm", &shm) != 0 || stat(mTree.Root().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "/dev/shm is not a second writable file system here";
    const char *oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    // TMPDIR is set only while the second tree is made, so that tree lies on /dev/shm and later
    // trees do not.
    setenv("TMPDIR", "/dev/shm", 1);
    TempTree other;
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");

    const std::string uid = std::to_string(getuid());
    struct stat shared {};
    // A sticky shared .Trash folder at the top means the user's trash is .Trash/<uid>; otherwise
    // it is .Trash-<uid>.
    const bool sharedTrash =
        lstat("/dev/shm/.Trash", &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX);
    const std::string top = sharedTrash ? "/dev/shm/.Trash/" + uid : "/dev/shm/.Trash-" + uid;
    // Whether the trash existed decides both the 0700 check and whether cleanup removes the whole
    // folder.
    const bool existed = Exists(top);

    std::string folder, base;
    SplitPath(other.Root(), folder, base);
    const std::string names[] = {"shm file", "shmÿ"};
    std::vector<std::string> trashNames;
    for (const std::string &name : names) {
        WriteBytes(other.Path(name), name);
        const TItemResult r = MoveToTrash(other.Path(name));
        ASSERT_EQ(r.eStatus, TOpStatus::Done) << r.sError;
        EXPECT_EQ(r.sNewPath.rfind(top + "/files/", 0), 0u) << r.sNewPath;
        std::string f, trashName;
        SplitPath(r.sNewPath, f, trashName);
        trashNames.push_back(trashName);
        std::string encoded, date, decoded;
        ReadInfo(top + "/info/" + trashName + ".trashinfo", encoded, date);
        ASSERT_TRUE(PercentDecode(encoded, decoded));
        // Path= holds the path from the top of /dev/shm, i.e. the second tree's folder name and
        // the item name.
        EXPECT_EQ(decoded, base + "/" + name); // relative to the top of its file system
    }
    if (!existed) {
        struct stat st {};
        ASSERT_EQ(stat(top.c_str(), &st), 0);
        // 07777 keeps the permission and special bits, so a newly made trash must be exactly
        // owner-only.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
    if (HaveProgram("trash-list")) {
        const std::string listed = RunProgram({"trash-list"}).out;
        EXPECT_NE(listed.find(other.Path(names[0])), std::string::npos) << listed;
        // The first name is restored by trash-cli too, choosing the first match with "0".
        const auto run = RunProgram({"trash-restore", other.Path(names[0])}, "0\n");
        EXPECT_EQ(run.code, 0) << run.out << run.err;
        EXPECT_EQ(ReadBytes(other.Path(names[0])), names[0]);
    }
    // Leave /dev/shm as it was.
    for (const std::string &n : trashNames) {
        // Only the entries this test added are removed when the trash already existed.
        unlink((top + "/files/" + n).c_str());
        unlink((top + "/info/" + n + ".trashinfo").c_str());
    }
    if (!existed)
        kf::test::RemoveTree(top);
}

TEST_F(TrashTest, ABatchGoesOnPastAFailureAndStopsWhenCancelled) {
    for (const char *name : {"a", "b", "c"})
        WriteBytes(mTree.Path(std::string("v/") + name), name);
    std::atomic<uint64_t> done{0};
    // One result per input in input order; the missing item fails and the batch goes on, so the
    // progress counter still reaches three.
    const auto results =
        MoveToTrash({mTree.Path("v/a"), mTree.Path("v/missing"), mTree.Path("v/b")}, nullptr, &done);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].eStatus, TOpStatus::Done);
    EXPECT_EQ(results[1].eStatus, TOpStatus::Failed);
    EXPECT_EQ(results[2].eStatus, TOpStatus::Done);
    EXPECT_EQ(done.load(), 3u);
    EXPECT_EQ(ReadBytes(Trash("files/b")), "b");

    const std::atomic<bool> cancel{true};
    // With cancel already set, the item is reported Cancelled and stays where it was.
    const auto stopped = MoveToTrash({mTree.Path("v/c")}, &cancel);
    EXPECT_EQ(stopped[0].eStatus, TOpStatus::Cancelled);
    EXPECT_EQ(ReadBytes(mTree.Path("v/c")), "c");
}
