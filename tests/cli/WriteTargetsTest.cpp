// What `scan --save` and `report -o` do with every kind of thing that can stand at the path
// they are given: only a new file or a regular file the user may write is (re)placed; anything
// else is refused with its kind named, and left exactly as it was.

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "CliRun.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"
#include "support/ZipFixture.h"

using namespace kf;
using kf::test::CliRun;
using kf::test::RunCli;

namespace {

constexpr uid_t kOtherUser = 54321;

struct Target {
    const char *what;
    bool needsRoot;
    std::function<void(const kf::test::TempTree &t, const std::string &name)> make;
    const char *refusal; // empty: the file is written
};

std::vector<Target> Targets()
{
    auto path = [](const kf::test::TempTree &t, const std::string &name) { return t.Path(name); };
    return {
        {"a FIFO", false, [=](auto &t, auto &n) { ASSERT_EQ(mkfifo(path(t, n).c_str(), 0644), 0); },
         "it is a FIFO (named pipe), not a regular file"},
        {"a character device node", true,
         [=](auto &t, auto &n) { ASSERT_EQ(mknod(path(t, n).c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); },
         "it is a character device, not a regular file"},
        {"a link to a device", false,
         [=](auto &t, auto &n) { ASSERT_EQ(symlink("/dev/null", path(t, n).c_str()), 0); },
         "it is a link to a character device, not a regular file"},
        {"a link to a FIFO", false,
         [=](auto &t, auto &n) {
             ASSERT_EQ(mkfifo(path(t, "fifo").c_str(), 0644), 0);
             ASSERT_EQ(symlink("fifo", path(t, n).c_str()), 0);
         },
         "it is a link to a FIFO"},
        {"a link to nothing", false,
         [=](auto &t, auto &n) { ASSERT_EQ(symlink("gone", path(t, n).c_str()), 0); },
         "it is a link to nothing"},
        {"a folder", false, [=](auto &t, auto &n) { t.Dir(n); }, "it is a folder"},
        // Root may write anything: the rule is the permission bits, not what the system allows.
        {"a read-only file of another user", true,
         [=](auto &t, auto &n) {
             kf::test::WriteBytes(path(t, n), "someone else's");
             ASSERT_EQ(chown(path(t, n).c_str(), kOtherUser, kOtherUser), 0);
             ASSERT_EQ(chmod(path(t, n).c_str(), 0444), 0);
         },
         "it is read-only and belongs to another user"},
        {"a read-only file of one's own", false,
         [=](auto &t, auto &n) {
             kf::test::WriteBytes(path(t, n), "mine, kept");
             ASSERT_EQ(chmod(path(t, n).c_str(), 0444), 0);
         },
         "it is read-only"},
        {"a writable file of another user", true,
         [=](auto &t, auto &n) {
             kf::test::WriteBytes(path(t, n), "shared");
             ASSERT_EQ(chown(path(t, n).c_str(), kOtherUser, kOtherUser), 0);
             ASSERT_EQ(chmod(path(t, n).c_str(), 0666), 0);
         },
         ""},
        {"a link to a regular file", false,
         [=](auto &t, auto &n) {
             kf::test::WriteBytes(path(t, "real"), "old");
             ASSERT_EQ(chmod(path(t, "real").c_str(), 0640), 0);
             ASSERT_EQ(symlink("real", path(t, n).c_str()), 0);
         },
         ""},
    };
}

} // namespace

TEST(WriteTargets, SavesAndReportsReplaceOnlyRegularFilesTheyMayWrite)
{
    kf::test::TempTree data;
    data.File("a.txt", 10);
    data.File("sub/b.log", 20);
    for (const Target &target : Targets()) {
        SCOPED_TRACE(target.what);
        if (target.needsRoot && geteuid() != 0) {
            std::cout << "skipped without root: " << target.what << "\n";
            continue;
        }
        for (const char *command : {"save", "report"}) {
            SCOPED_TRACE(command);
            kf::test::TempTree t;
            const std::string name = command == std::string("save") ? "target.mxf" : "target.csv";
            target.make(t, name);
            struct stat old {};
            ASSERT_EQ(lstat(t.Path(name).c_str(), &old), 0);
            const std::string before = kf::test::FolderSnapshot(t.Root());
            const CliRun r = command == std::string("save")
                                 ? RunCli({"scan", data.Root(), "--save", t.Path(name)})
                                 : RunCli({"report", data.Root(), "--page", "Files", "--format", "csv", "-o",
                                           t.Path(name)});
            if (*target.refusal) {
                EXPECT_EQ(r.code, cli::kExitFailed) << r.out;
                EXPECT_NE(r.err.find(target.refusal), std::string::npos) << r.err;
                EXPECT_NE(r.err.find(t.Path(name)), std::string::npos) << r.err;
                EXPECT_EQ(kf::test::FolderSnapshot(t.Root()), before);
                struct stat now {};
                ASSERT_EQ(lstat(t.Path(name).c_str(), &now), 0);
                EXPECT_EQ(now.st_uid, old.st_uid);
                continue;
            }
            EXPECT_EQ(r.code, cli::kExitOk) << r.err;
            // Written through a link: the link stays, the file it names is replaced.
            struct stat now {
            }, file{};
            ASSERT_EQ(lstat(t.Path(name).c_str(), &now), 0);
            ASSERT_EQ(stat(t.Path(name).c_str(), &file), 0);
            EXPECT_EQ(S_ISLNK(now.st_mode), S_ISLNK(old.st_mode));
            struct stat was {};
            ASSERT_EQ(stat(t.Path(S_ISLNK(old.st_mode) ? "real" : name).c_str(), &was), 0);
            EXPECT_EQ(file.st_ino, was.st_ino);
            EXPECT_EQ(file.st_mode & 07777, S_ISLNK(old.st_mode) ? 0640u : 0666u); // the mode is kept
            if (!S_ISLNK(old.st_mode)) {
                EXPECT_EQ(file.st_uid, kOtherUser); // and so is the owner
            }
            EXPECT_NE(kf::test::ReadBytes(t.Path(name)), "shared");
            EXPECT_EQ(kf::test::Shell("ls -A '" + t.Root() + "' | grep -c tmp"), "0\n"); // no temporary left
        }
    }
}
