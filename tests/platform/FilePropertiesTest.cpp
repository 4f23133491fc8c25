/*
 * Checks ReadFileProperties against what stat(1) and findmnt(8) report for a regular file, a
 * symlink and a folder. It checks CountFolderContents against find(1) and du(1), and checks that
 * it reports an incomplete count when its cancel flag is already set. It also checks that
 * PermissionText renders mode bits as nine ls-style letters. Each property is turned into the same
 * text form as the tool output and compared as a string.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileProperties.h"
#include "support/FileBytes.h"
#include "support/RunProgram.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::RunProgram;
using kf::test::TempTree;
using kf::test::WriteBytes;

namespace {
// Drops only trailing newlines, so spaces that a tool prints inside a line are kept.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// What stat(1) and findmnt(8) say of a path.
std::string StatSays(const std::string &format, const std::string &path) {
    return Trimmed(RunProgram({"stat", "-c", format, path}).out);
}
} // namespace

TEST(FileProperties, AgreeWithStatAndFindmnt) {
    TempTree t;
    WriteBytes(t.Path("odd \xff name.txt"), std::string(12345, 'x'));
    // 02754 sets setgid together with group execute, so the group part of the permission text
    // should show a lowercase s.
    ASSERT_EQ(chmod(t.Path("odd \xff name.txt").c_str(), 02754), 0);
    t.Times("odd \xff name.txt", 1500000000, 1600000000);
    t.Symlink("link", "odd \xff name.txt");
    // Read the file, the link and the folder once, so that the access times the reads below
    // may move (relatime) have moved already, and stat(1) and we see the same ones.
    (void)RunProgram({"cat", t.Path("odd \xff name.txt")});
    (void)RunProgram({"readlink", t.Path("link")});
    (void)RunProgram({"ls", "-a", t.Root()});

    struct Case {
        std::string path;
        TFileKind kind;
        std::string text;
    };
    // The file name holds a byte that is never valid UTF-8, so the path must pass through as raw
    // bytes.
    const Case cases[] = {{t.Path("odd \xff name.txt"), TFileKind::File, "Regular file"},
                          {t.Path("link"), TFileKind::Link, "Symbolic link"},
                          {t.Root(), TFileKind::Folder, "Folder"}};
    for (const Case &c : cases) {
        TFileProperties p;
        std::string error;
        ASSERT_TRUE(ReadFileProperties(c.path, p, error)) << error;
        EXPECT_EQ(p.eKind, c.kind);
        EXPECT_EQ(p.sKindText, c.text);
        EXPECT_EQ(std::to_string(p.iSize), StatSays("%s", c.path));
        // stat's %b is a count of blocks, which the test takes as 512 bytes each; 24 blocks would
        // be expected as 12288.
        EXPECT_EQ(std::to_string(p.iSizeOnDisk), std::to_string(std::stoull(StatSays("%b", c.path)) * 512));
        EXPECT_EQ(p.sOwner + " " + p.sGroup, StatSays("%U %G", c.path));
        // substr(1) drops stat's leading type letter, because sPermissions holds only the nine
        // permission letters.
        EXPECT_EQ(p.sPermissions, StatSays("%A", c.path).substr(1));
        EXPECT_EQ(std::to_string(p.iLinks) + " " + std::to_string(p.iInode), StatSays("%h %i", c.path));
        // Builds "seconds.nanoseconds" from stat. %Y gives the seconds, and the digits after the
        // dot of %.9Y go through stoul to lose leading zeros, so a fraction of "000012345" becomes
        // "12345", which matches to_string of iNanoseconds.
        EXPECT_EQ(std::to_string(p.tModify.iSeconds) + "." + std::to_string(p.tModify.iNanoseconds),
                  StatSays("%Y.%.9Y", c.path).substr(0, StatSays("%Y", c.path).size()) + "." +
                      std::to_string(
                          std::stoul(StatSays("%.9Y", c.path).substr(StatSays("%Y", c.path).size() + 1))));
        // Access and change times are compared to the second only.
        EXPECT_EQ(p.tAccess.iSeconds, std::stoll(StatSays("%X", c.path)));
        EXPECT_EQ(p.tChange.iSeconds, std::stoll(StatSays("%Z", c.path)));
        // stat prints 0 for %W when the birth time is unknown, so bKnown must be false exactly in
        // that case.
        const std::string birth = StatSays("%W", c.path);
        EXPECT_EQ(p.tBirth.bKnown, birth != "0");
        if (p.tBirth.bKnown) {
            EXPECT_EQ(std::to_string(p.tBirth.iSeconds), birth);
        }
        EXPECT_EQ(std::to_string(p.iDevMajor) + ":" + std::to_string(p.iDevMinor),
                  StatSays("%Hd:%Ld", c.path));
        // Every case lies under the tree root, so the root's mount serves for all three. The first
        // word of the line is the mount target and the last word is the file system type.
        const std::string mount =
            Trimmed(RunProgram({"findmnt", "-n", "-o", "TARGET,FSTYPE", "-T", t.Root()}).out);
        EXPECT_EQ(p.sMountPoint + " " + p.sFsType,
                  mount.substr(0, mount.find(' ')) + " " + mount.substr(mount.find_last_of(' ') + 1));
    }
    TFileProperties link;
    std::string error;
    ASSERT_TRUE(ReadFileProperties(t.Path("link"), link, error));
    // The target is compared as stored in the link: relative and unresolved.
    EXPECT_EQ(link.sLinkTarget, "odd \xff name.txt");
    EXPECT_EQ(link.sMimeType, "text/plain"); // of what it points to
    // A failed read must name the path in its error text.
    EXPECT_FALSE(ReadFileProperties(t.Path("missing"), link, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(FileProperties, AFolderCountsWhatIsBelowIt) {
    TempTree t;
    WriteBytes(t.Path("f/a"), std::string(5000, 'a'));
    WriteBytes(t.Path("f/sub/b"), std::string(70000, 'b'));
    WriteBytes(t.Path("f/sub/deeper/c"), "c");
    t.Dir("f/empty");
    t.Symlink("f/link", "/etc");
    // A hard link to f/a. find counts it as a second non-folder, while du counts the shared inode
    // once, and the size totals are compared with du.
    ASSERT_EQ(link(t.Path("f/a").c_str(), t.Path("f/sub/a-again").c_str()), 0);
    TFileProperties p;
    std::string error;
    ASSERT_TRUE(ReadFileProperties(t.Path("f"), p, error)) << error;
    EXPECT_EQ(p.sMimeType, "inode/directory");
    CountFolderContents(p);
    EXPECT_TRUE(p.bCountComplete);
    EXPECT_EQ(p.iContainedFiles,
              std::stoull(
                  RunProgram({"sh", "-c", "find '" + t.Path("f") + "' -mindepth 1 ! -type d | wc -l"}).out));
    // The three folders are sub, sub/deeper and empty; the link to /etc is neither followed nor
    // counted as a folder.
    EXPECT_EQ(p.iContainedFolders, 3u);
    EXPECT_EQ(std::to_string(p.iSizeOnDisk),
              Trimmed(RunProgram({"sh", "-c", "du -B1 -s '" + t.Path("f") + "' | cut -f1"}).out));
    EXPECT_EQ(std::to_string(p.iSize),
              Trimmed(RunProgram({"sh", "-c", "du -b -s '" + t.Path("f") + "' | cut -f1"}).out));

    // Cancel is already set before counting starts, so the count must report itself incomplete.
    const std::atomic<bool> cancel{true};
    TFileProperties stopped;
    ASSERT_TRUE(ReadFileProperties(t.Path("f"), stopped, error));
    CountFolderContents(stopped, &cancel);
    EXPECT_FALSE(stopped.bCountComplete);
}

TEST(FileProperties, PermissionLetters) {
    const std::pair<uint32_t, const char *> cases[] = {
        {0755, "rwxr-xr-x"},  {04755, "rwsr-xr-x"}, {04644, "rwSr--r--"}, {02750, "rwxr-s---"},
        {01777, "rwxrwxrwt"}, {01776, "rwxrwxrwT"}, {0, "---------"}};
    for (const auto &[mode, text] : cases)
        EXPECT_EQ(PermissionText(mode), text) << std::oct << mode;
}
