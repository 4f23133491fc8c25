// The add-to-zip writer checked with tools that are not ours: unzip, zipinfo and Python's
// zipfile read what it wrote; failures and Cancel leave nothing behind; and only what the
// closed archive holds counts as safe to delete.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/TAddToZip.h"
#include "platform/Trash.h"
#include "support/FileBytes.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::FileSizeLimit;
using kf::test::ReadBytes;
using kf::test::RunProgram;
using kf::test::TempTree;
using kf::test::WriteBytes;

namespace {

bool Exists(const std::string &path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string Sha256(const std::string &bytes) {
    return RunProgram({"sha256sum"}, bytes).out.substr(0, 64);
}

// Bytes that do not compress to nothing, the same on every run.
std::string Noise(size_t size, unsigned seed) {
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char &c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x % 61 + 32); // text-like: deflate still has work to do
    }
    return s;
}

std::set<std::string> FolderNames(const std::string &folder) {
    std::set<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

std::set<std::string> Lines(const std::string &text) {
    std::set<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.insert(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// unzip takes member names as patterns: every pattern character is escaped.
std::string UnzipName(const std::string &name) {
    std::string escaped;
    for (const char c : name) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Runs the three steps as the dialog does; the target is written only when Write succeeds.
struct ZipRun {
    bool planned = false, written = false;
    std::string error;
    std::vector<std::string> verified;
    std::vector<TZipLeftOut> leftOut;
};

ZipRun Zip(const std::vector<TZipItem> &items, const std::string &target, TZipOptions options = {},
           bool verify = false) {
    ZipRun run;
    TAddToZip zip(items, options);
    run.planned = zip.Plan(target);
    run.leftOut = zip.LeftOut();
    run.written = run.planned && zip.Write(target, nullptr, run.error);
    if (run.written && verify)
        run.verified = zip.Verified(target);
    return run;
}

// While it lives, file access is checked as an ordinary user, so that a file with no read
// permission cannot be read even when the tests run as root.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (geteuid() == 0) {
            mWasRoot = true;
            EXPECT_EQ(setegid(65534), 0);
            EXPECT_EQ(seteuid(65534), 0);
        }
    }
    ~AsOrdinaryUser() {
        if (mWasRoot) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    bool mWasRoot = false;
};

} // namespace

// Names with pattern characters, a name that is not UTF-8, a UTF-8 name, an empty folder and
// links: unzip tests the archive, zipinfo lists exactly the names chosen (relative, none with
// ".."), unzip -p gives back every file's bytes, Python's zipfile agrees on the CRCs and on
// the UTF-8 flag, and a link is stored as a link, never followed.
TEST(AddToZip, ArchiveReadsBackWithOtherTools) {
    TempTree t, out;
    const std::string odd = "odd \xff\xfe name.txt";
    const std::string utf8 = "\xc3\xbcnic\xc3\xb8"
                             "de.txt";
    WriteBytes(t.Path("docs/a.txt"), "first file\n");
    WriteBytes(t.Path("docs/sub/b.txt"), Noise(300000, 1));
    t.Dir("docs/empty");
    t.Symlink("docs/link-to-a", "a.txt");
    t.Symlink("outside", "docs"); // a link to a folder: stored as a link, docs not read twice
    WriteBytes(t.Path("star*name[1]?.txt"), "starred\n");
    WriteBytes(t.Path("starXname1.txt"), "a mask would take me\n");
    WriteBytes(t.Path(odd), Noise(5000, 2));
    WriteBytes(t.Path(utf8), "utf-8\n");
    const std::string archive = out.Path("result.zip");

    const std::vector<TZipItem> items = {{t.Path("docs"), "docs"},
                                         {t.Path("star*name[1]?.txt"), "star*name[1]?.txt"},
                                         {t.Path(odd), odd},
                                         {t.Path(utf8), "deep/" + utf8},
                                         {t.Path("outside"), "outside"}};
    const ZipRun run = Zip(items, archive);
    ASSERT_TRUE(run.written) << run.error;
    EXPECT_TRUE(run.leftOut.empty());

    const auto test = RunProgram({"unzip", "-t", archive});
    EXPECT_EQ(test.code, 0) << test.out << test.err;
    const auto listed = RunProgram({"zipinfo", "-1", archive});
    ASSERT_EQ(listed.code, 0) << listed.err;
    const std::set<std::string> expected = {
        "docs/",          "docs/a.txt",        "docs/sub/", "docs/sub/b.txt", "docs/empty/",
        "docs/link-to-a", "star*name[1]?.txt", odd,         "deep/" + utf8,   "outside"};
    EXPECT_EQ(Lines(listed.out), expected);
    for (const std::string &name : Lines(listed.out)) {
        EXPECT_NE(name.front(), '/') << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
    }

    const std::pair<std::string, std::string> files[] = {{"docs/a.txt", "docs/a.txt"},
                                                         {"docs/sub/b.txt", "docs/sub/b.txt"},
                                                         {"star*name[1]?.txt", "star*name[1]?.txt"},
                                                         {odd, odd},
                                                         {"deep/" + utf8, utf8}};
    for (const auto &[entry, source] : files) {
        SCOPED_TRACE(entry);
        const auto content = RunProgram({"unzip", "-p", archive, UnzipName(entry)});
        EXPECT_EQ(content.code, 0) << content.err;
        EXPECT_EQ(Sha256(content.out), Sha256(ReadBytes(t.Path(source))));
    }

    // Python: no bad CRC, the UTF-8 flag on UTF-8 names only, the links' mode and target.
    const std::string script = R"(
import stat, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print("testzip", z.testzip())
for i in z.infolist():
    raw = i.filename.encode("utf-8" if i.flag_bits & 0x800 else "cp437")
    mode = i.external_attr >> 16
    kind = "link" if stat.S_ISLNK(mode) else "dir" if stat.S_ISDIR(mode) else "file"
    print(raw.hex(), i.flag_bits & 0x800 != 0, kind, z.read(i).hex() if kind == "link" else "")
)";
    const auto py = RunProgram({"python3", "-c", script, archive});
    ASSERT_EQ(py.code, 0) << py.err;
    EXPECT_NE(py.out.find("testzip None\n"), std::string::npos) << py.out;
    const auto hex = [](const std::string &s) {
        static const char *digits = "0123456789abcdef";
        std::string h;
        for (const unsigned char c : s) {
            h += digits[c >> 4];
            h += digits[c & 15];
        }
        return h;
    };
    EXPECT_NE(py.out.find(hex("deep/" + utf8) + " True file"), std::string::npos) << py.out;
    EXPECT_NE(py.out.find(hex(odd) + " False file"), std::string::npos) << py.out;
    EXPECT_NE(py.out.find(hex("outside") + " False link " + hex("docs")), std::string::npos) << py.out;
    EXPECT_NE(py.out.find(hex("docs/link-to-a") + " False link " + hex("a.txt")), std::string::npos)
        << py.out;
    EXPECT_NE(py.out.find(hex("docs/empty/") + " False dir"), std::string::npos) << py.out;
}

// What the options leave out is named, with the reason, and never stored.
TEST(AddToZip, OptionsDecideWhatIsStored) {
    struct Case {
        const char *name;
        TZipOptions options;
        std::set<std::string> entries;
        std::set<std::string> leftOut;
    };
    const Case cases[] = {
        {"everything", {true, true, 6}, {"d/", "d/f.txt", "d/.hid", "d/s/", "d/s/g.txt", ".top"}, {}},
        {"no hidden", {true, false, 6}, {"d/", "d/f.txt", "d/s/", "d/s/g.txt"}, {"d/.hid", ".top"}},
        {"no subfolders", {false, true, 6}, {"d/", "d/f.txt", "d/.hid", ".top"}, {"d/s"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempTree t, out;
        WriteBytes(t.Path("d/f.txt"), "f");
        WriteBytes(t.Path("d/.hid"), "h");
        WriteBytes(t.Path("d/s/g.txt"), "g");
        WriteBytes(t.Path(".top"), "t");
        const ZipRun run = Zip({{t.Path("d"), "d"}, {t.Path(".top"), ".top"}}, out.Path("o.zip"), c.options);
        ASSERT_TRUE(run.written) << run.error;
        EXPECT_EQ(Lines(RunProgram({"zipinfo", "-1", out.Path("o.zip")}).out), c.entries);
        std::set<std::string> left;
        for (const TZipLeftOut &l : run.leftOut)
            left.insert(l.sPath.substr(t.Root().size()));
        EXPECT_EQ(left, c.leftOut);
    }
}

// Unsafe entry names are refused, whatever the caller hands over.
TEST(AddToZip, EntryNamesAreRelative) {
    const std::pair<const char *, bool> names[] = {
        {"a.txt", true}, {"d/e/f", true},   {"[x]*?.txt", true}, {"", false},    {"/etc/passwd", false},
        {"../x", false}, {"a/../b", false}, {"a//b", false},     {"./a", false}, {"..", false}};
    for (const auto &[name, safe] : names)
        EXPECT_EQ(IsSafeEntryName(name), safe) << name;

    TempTree t, out;
    WriteBytes(t.Path("f"), "x");
    const ZipRun run = Zip({{t.Path("f"), "../f"}}, out.Path("o.zip"));
    EXPECT_FALSE(run.written);
    ASSERT_EQ(run.leftOut.size(), 1u);
    EXPECT_FALSE(Exists(out.Path("o.zip")));
}

// A failed or cancelled run leaves no archive and no temporary file, and a file already at
// the target keeps its bytes.
TEST(AddToZip, FailureAndCancelLeaveNothingBehind) {
    enum class How { WriteFails, SourceVanishes, CancelledMidway, CancelledFirst };
    const std::pair<const char *, How> cases[] = {{"the disk is full", How::WriteFails},
                                                  {"a file vanished", How::SourceVanishes},
                                                  {"cancel while compressing", How::CancelledMidway},
                                                  {"cancel at once", How::CancelledFirst}};
    for (const bool existing : {false, true}) {
        for (const auto &[name, how] : cases) {
            SCOPED_TRACE(std::string(name) + (existing ? ", over an existing file" : ""));
            TempTree t, out;
            WriteBytes(t.Path("d/small.txt"), "small");
            WriteBytes(t.Path("d/big.bin"), Noise(how == How::CancelledMidway ? 24u << 20 : 1u << 20, 3));
            const std::string target = out.Path("archive.zip");
            if (existing)
                WriteBytes(target, "precious bytes");

            TAddToZip zip({{t.Path("d"), "d"}}, {});
            ASSERT_TRUE(zip.Plan(target));
            std::atomic<bool> cancel{how == How::CancelledFirst};
            std::string error;
            bool written = false;
            if (how == How::WriteFails) {
                const FileSizeLimit limit(64 * 1024);
                written = zip.Write(target, &cancel, error);
            } else if (how == How::SourceVanishes) {
                ASSERT_EQ(unlink(t.Path("d/big.bin").c_str()), 0);
                written = zip.Write(target, &cancel, error);
                EXPECT_NE(error.find(t.Path("d/big.bin")), std::string::npos) << error;
            } else if (how == How::CancelledMidway) {
                std::thread watcher([&] {
                    while (zip.BytesDone() < (1u << 20))
                        std::this_thread::yield();
                    cancel = true;
                });
                written = zip.Write(target, &cancel, error);
                watcher.join();
            } else {
                written = zip.Write(target, &cancel, error);
            }
            EXPECT_FALSE(written);
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(FolderNames(out.Root()),
                      existing ? std::set<std::string>{"archive.zip"} : std::set<std::string>{});
            if (existing) {
                EXPECT_EQ(ReadBytes(target), "precious bytes");
            }
        }
    }
}

// An archive written over an older one replaces it whole: nothing of the old one stays.
TEST(AddToZip, AnExistingArchiveIsReplacedOnlyByAComplete) {
    TempTree t, out;
    WriteBytes(t.Path("one.txt"), "1");
    WriteBytes(t.Path("two.txt"), "2");
    const std::string target = out.Path("a.zip");
    ASSERT_TRUE(Zip({{t.Path("one.txt"), "one.txt"}}, target).written);
    ASSERT_TRUE(Zip({{t.Path("two.txt"), "two.txt"}}, target).written);
    EXPECT_EQ(Lines(RunProgram({"zipinfo", "-1", target}).out), std::set<std::string>{"two.txt"});
}

// The archive is never stored in itself, even when it is written inside a chosen folder.
TEST(AddToZip, TheArchiveInsideAChosenFolderIsLeftOut) {
    TempTree t;
    WriteBytes(t.Path("d/f.txt"), "f");
    WriteBytes(t.Path("d/old.zip"), "not yet an archive");
    const ZipRun run = Zip({{t.Path("d"), "d"}}, t.Path("d/old.zip"), {}, true);
    ASSERT_TRUE(run.written) << run.error;
    EXPECT_EQ(Lines(RunProgram({"zipinfo", "-1", t.Path("d/old.zip")}).out),
              (std::set<std::string>{"d/", "d/f.txt"}));
    EXPECT_TRUE(run.verified.empty()); // the folder now holds the archive: it must stay
}

// Only what the closed archive holds, unchanged since, may be deleted: an unreadable file
// stays (and so does its folder), as do files changed or added after they were stored and a
// folder whose hidden files were left out. What may go, goes to the trash.
TEST(AddToZip, OnlyWhatTheArchiveHoldsIsDeleted) {
    TempTree t, out;
    ASSERT_EQ(chmod(t.Root().c_str(), 0777), 0);
    WriteBytes(t.Path("keep/locked.txt"), "no reading me");
    WriteBytes(t.Path("keep/ok.txt"), "fine");
    WriteBytes(t.Path("locked.txt"), "no reading me either");
    WriteBytes(t.Path("whole/a.txt"), Noise(100000, 4));
    WriteBytes(t.Path("whole/sub/b.txt"), "b");
    WriteBytes(t.Path("hiding/.secret"), "s");
    WriteBytes(t.Path("hiding/shown.txt"), "x");
    WriteBytes(t.Path("grows.txt"), "before");
    WriteBytes(t.Path("joined/a.txt"), "a");
    WriteBytes(t.Path("plain.txt"), "plain");
    for (const char *dir : {"keep", "whole", "whole/sub", "hiding", "joined"})
        ASSERT_EQ(chmod(t.Path(dir).c_str(), 0777), 0);
    ASSERT_EQ(chmod(t.Path("keep/locked.txt").c_str(), 0), 0);
    ASSERT_EQ(chmod(t.Path("locked.txt").c_str(), 0), 0);

    std::vector<TZipItem> items;
    for (const char *name : {"keep", "locked.txt", "whole", "hiding", "grows.txt", "joined", "plain.txt"})
        items.push_back({t.Path(name), name});
    const std::string target = out.Path("a.zip");
    TAddToZip zip(items, {});
    {
        const AsOrdinaryUser user;
        ASSERT_TRUE(zip.Plan(target));
    }
    std::string error;
    ASSERT_TRUE(zip.Write(target, nullptr, error)) << error;
    EXPECT_EQ(RunProgram({"unzip", "-t", target}).code, 0);
    // Changed after it was stored: more bytes, and a new file in a stored folder.
    WriteBytes(t.Path("grows.txt"), "before and after");
    WriteBytes(t.Path("joined/new.txt"), "new");

    const std::vector<std::string> verified = zip.Verified(target);
    EXPECT_EQ(verified, (std::vector<std::string>{t.Path("whole"), t.Path("plain.txt")}));
    std::set<std::string> left;
    for (const TZipLeftOut &l : zip.LeftOut())
        left.insert(l.sPath.substr(t.Root().size()));
    EXPECT_EQ(left, (std::set<std::string>{"keep/locked.txt", "locked.txt", "hiding/.secret"}));

    // What the archive lists is all that may go: every verified name is in it.
    const std::set<std::string> listed = Lines(RunProgram({"zipinfo", "-1", target}).out);
    for (const std::string &path : verified) {
        const std::string name = path.substr(t.Root().size());
        EXPECT_TRUE(listed.count(name) || listed.count(name + "/")) << name;
    }

    const char *old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", t.Path("data").c_str(), 1);
    const std::vector<TItemResult> trashed = MoveToTrash(verified);
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    for (const TItemResult &r : trashed)
        EXPECT_TRUE(r.Ok()) << r.sError;
    for (const char *gone : {"whole", "plain.txt"})
        EXPECT_FALSE(Exists(t.Path(gone))) << gone;
    for (const char *stays : {"keep/locked.txt", "keep/ok.txt", "locked.txt", "hiding/.secret",
                              "hiding/shown.txt", "grows.txt", "joined/a.txt", "joined/new.txt"})
        EXPECT_TRUE(Exists(t.Path(stays))) << stays;
    chmod(t.Path("keep/locked.txt").c_str(), 0644);
    chmod(t.Path("locked.txt").c_str(), 0644);
}

// A file over 4 GiB needs zip64 records (slow: set KF_SLOW_TESTS=1 to run it).
TEST(AddToZip, FilesOver4GiBGetZip64) {
    if (!std::getenv("KF_SLOW_TESTS"))
        GTEST_SKIP() << "set KF_SLOW_TESTS=1 to compress a 4.1 GiB file";
    TempTree t, out;
    t.File("huge.bin", (4ull << 30) + (100ull << 20)); // sparse
    WriteBytes(t.Path("small.txt"), "small");
    const std::string target = out.Path("big.zip");
    const ZipRun run =
        Zip({{t.Path("huge.bin"), "huge.bin"}, {t.Path("small.txt"), "small.txt"}}, target, {}, true);
    ASSERT_TRUE(run.written) << run.error;
    EXPECT_EQ(run.verified.size(), 2u);
    const auto py = RunProgram({"python3", "-c",
                                "import sys, zipfile\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "print(z.getinfo('huge.bin').file_size, z.getinfo('small.txt').file_size)\n",
                                target});
    EXPECT_EQ(py.out, std::to_string((4ull << 30) + (100ull << 20)) + " 5\n") << py.err;
    EXPECT_EQ(RunProgram({"unzip", "-tq", target}).code, 0);
}
