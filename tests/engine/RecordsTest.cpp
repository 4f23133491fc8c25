#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/TKestrafold.h"
#include "engine/TRecordArena.h"
#include "engine/TTypeTable.h"
#include "platform/VolumeInfo.h"

using namespace kf;

TEST(Records, ExtensionIsFromTheLastDot)
{
    const struct {
        const char *name;
        const char *ext;
    } cases[] = {{"archive.tar.gz", ".gz"}, {"README", ""}, {".profile", ".profile"}, {"a.", "."}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(ExtOfName(c.name), c.ext) << c.name;
}

TEST(Records, KindDecidesFolderNotTypeName)
{
    TRecordArena arena;
    TFoldInfo *file = arena.NewFile("Folder");
    file->SetTypeIndex(TTypeTable::Instance().Intern(QStringLiteral("Folder"), 0));
    EXPECT_FALSE(file->isFolder());
    EXPECT_EQ(file->SubList(), nullptr);
    file->SetcFiles(5); // a file has no counts to set
    EXPECT_EQ(file->cFiles(), 0u);
    TFolderRec *folder = arena.NewFolder("x.d");
    EXPECT_TRUE(folder->isFolder());
    EXPECT_TRUE(folder->sExt().empty());
    ASSERT_NE(folder->SubList(), nullptr);
}

TEST(Records, RenameKeepsBytesWhetherShorterOrLonger)
{
    TRecordArena arena;
    for (const char *first : {"", "a", "twelve.bytes", "a-rather-long-file-name-of-forty-bytes.x"}) {
        for (bool folder : {false, true}) {
            TFoldInfo *r = folder ? static_cast<TFoldInfo *>(arena.NewFolder(first)) : arena.NewFile(first);
            EXPECT_EQ(r->sName(), first);
            const std::string longer = std::string(first) + "-and-then-some-more-\xff-bytes.txt";
            arena.SetName(r, longer);
            EXPECT_EQ(r->sName(), longer);
            arena.SetName(r, "s.c");
            EXPECT_EQ(r->sName(), "s.c");
            EXPECT_EQ(r->sExt(), folder ? "" : ".c");
            EXPECT_EQ(r->isFolder(), folder);
        }
    }
}

TEST(Records, SizeOnDiskKeepsEveryValueGiven)
{
    // Values that follow the cluster rule are kept as a rule; the rest are kept as given.
    const struct {
        double size;
        double asize;
    } cases[] = {
        {0, 0},
        {1, 4096},
        {4096, 4096},
        {4097, 8192},
        {8192, 8192},            // also a whole 8 KB cluster
        {100, 512},              // the smallest cluster
        {5000, 65536},           // a large cluster
        {1e12, 1e12 + 1000},    // slack not a cluster multiple: kept as given
        {9000, 4096},            // compressed: smaller than the size
        {300, 0},                // resident in the file table
        {300, 300},              // no cluster multiple
        {300, 1000},             // more than one cluster of slack
        {10, 2.5},               // not whole
        {5e6, 8.0 * 1024 * 1024},// 8 MB clusters are beyond the rule; kept as given
        {0x1p60, 0x1p60},
    };
    TRecordArena arena;
    std::vector<TFoldInfo *> records;
    for (const auto &c : cases) {
        TFoldInfo *r = arena.NewFile("f");
        r->cSize = c.size;
        r->SetcASize(c.asize);
        records.push_back(r);
    }
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i]->cASize(), cases[i].asize) << cases[i].size << " / " << cases[i].asize;

    // A value that followed the rule and one kept aside are both replaced by the next one.
    TFoldInfo *r = records[9];
    r->SetcASize(4096);
    EXPECT_EQ(r->cASize(), 4096);
    r->SetcASize(123);
    EXPECT_EQ(r->cASize(), 123);

    TFolderRec *folder = arena.NewFolder("d");
    folder->SetcASize(12345.5);
    EXPECT_EQ(folder->cASize(), 12345.5);
}

// Records name their owner by a one-byte slot; a tree with more owners than slots keeps the
// rest aside, and every record still gives back its own uid.
TEST(Records, EveryOwnerComesBackHoweverManyThereAre)
{
    std::vector<std::pair<TFoldInfo *, uint32_t>> made;
    {
        TRecordArena arena;
        for (uint32_t uid = 0; uid < 600; ++uid) {
            TFoldInfo *rec = uid % 2 ? arena.NewFile("f") : arena.NewFolder("d");
            EXPECT_EQ(rec->iUid(), TFoldInfo::kNoUid);
            rec->SetUid(100000 + uid * 7);
            made.emplace_back(rec, 100000 + uid * 7);
        }
        for (const auto &[rec, uid] : made)
            EXPECT_EQ(rec->iUid(), uid);
        // Changing an owner, also back to none, from a kept-aside one and to one.
        made.back().first->SetUid(0);
        EXPECT_EQ(made.back().first->iUid(), 0u);
        made.front().first->SetUid(TFoldInfo::kNoUid);
        EXPECT_EQ(made.front().first->iUid(), TFoldInfo::kNoUid);
        made[300].first->SetOwnerLooked(4242424);
        EXPECT_EQ(made[300].first->iUid(), 4242424u);
        EXPECT_TRUE(made[300].first->bOwnerLooked());
    }
    // A new arena may reuse the memory: its records start without an owner.
    TRecordArena again;
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(again.NewFile("g")->iUid(), TFoldInfo::kNoUid);
}

TEST(Records, NamesAreAtMostWhatAFileSystemAllows)
{
    TRecordArena arena;
    const std::string longest(255, 'n');
    EXPECT_EQ(arena.NewFile(longest)->sName(), longest);
    EXPECT_EQ(arena.NewFolder(longest + "xyz")->sName(), longest);
}

TEST(Records, GetPathFromTheAnalysedPath)
{
    TKestrafold engine;
    engine.sDrive = "/";
    TFolderRec *temp = engine.Arena().NewFolder("Temp");
    TFoldInfo *file = engine.Arena().NewFile("a.txt");
    TFoldInfo *top = engine.Arena().NewFile("b.txt");
    file->PFoldInfo = temp;
    temp->mSubList.push_back(file);
    engine.FoldList = {temp, top};
    EXPECT_EQ(engine.GetPath(top), "/");
    EXPECT_EQ(engine.GetPath(temp), "/Temp/");
    EXPECT_EQ(engine.GetPath(file), "/Temp/");
    EXPECT_EQ(engine.FullName(file), "/Temp/a.txt");
    engine.sDrive = "/data/";
    EXPECT_EQ(engine.GetPath(file), "/data/Temp/");
}

struct ClusterCase {
    const char *fs;
    double bytes;
    uint32_t cluster;
};

inline std::ostream &operator<<(std::ostream &o, const ClusterCase &c) { return o << c.fs << ' ' << c.bytes; }

class ClusterTable : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(ClusterTable, DefaultFormatSizes)
{
    const auto &c = GetParam();
    EXPECT_EQ(ClusterSizeFor(QString::fromLatin1(c.fs), c.bytes), c.cluster) << c.fs << " " << c.bytes;
}

constexpr double kMB = 1048576.0, kGB = 1073741824.0, kTB = kGB * 1024;
INSTANTIATE_TEST_SUITE_P(
    Volumes, ClusterTable,
    ::testing::Values(ClusterCase{"NTFS", 2 * kTB, 4096}, ClusterCase{"FAT32", 20 * kGB, 16384},
                      ClusterCase{"exFAT", 64 * kGB, 131072}, ClusterCase{"EXFAT", 64 * kGB, 131072},
                      ClusterCase{"CDFS", 1 * kGB, 0}, ClusterCase{"ext4", 100 * kGB, 0},
                      ClusterCase{"FAT32", 8 * kGB, 4096}, ClusterCase{"FAT16", 8 * kGB + 1, 8192},
                      ClusterCase{"FAT32", 32 * kGB + 1, 32768}, ClusterCase{"NTFS", 100 * kMB, 4096},
                      ClusterCase{"NTFS", 16 * kTB + kGB, 8192}, ClusterCase{"NTFS", 200 * kTB, 65536},
                      ClusterCase{"exFAT", 6 * kMB, 0}, ClusterCase{"exFAT", 256 * kMB, 4096},
                      ClusterCase{"exFAT", 300 * kMB, 32768}, ClusterCase{"exFAT", 300 * kTB, 0},
                      ClusterCase{"ntfs", 2 * kTB, 0}));

TEST(Volumes, KernelFileSystemsAreKnown)
{
    for (const char *fs : {"proc", "sysfs", "devtmpfs", "cgroup", "cgroup2", "debugfs", "tracefs", "securityfs",
                           "pstore", "bpf", "configfs", "fusectl"})
        EXPECT_TRUE(IsVirtualFsType(fs)) << fs;
    for (const char *fs : {"ext4", "xfs", "btrfs", "tmpfs", "vfat", "nfs"})
        EXPECT_FALSE(IsVirtualFsType(fs)) << fs;
    struct stat st {};
    ASSERT_EQ(stat("/proc", &st), 0);
    EXPECT_EQ(VirtualFsDevices().count(st.st_dev), 1u);
}
