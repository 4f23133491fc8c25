// The settings store and the custom types file where something else than a small regular file
// stands at their path: each is refused at once with a message naming what is there, nothing
// blocks, and nothing there is replaced.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "common/TFilterFile.h"
#include "common/TSettingsStore.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"
#include "support/ZipFixture.h"

using namespace kf;

namespace {

struct Target {
    const char *what;
    std::function<void(const std::string &path)> make;
    const char *readCause;  // in the reader's message (none: the reader may take it)
    const char *writeCause; // in the writer's message (which reads the old values first)
};

std::vector<Target> Targets()
{
    return {
        {"a FIFO", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         "it is a FIFO (named pipe), not a regular file", "it is a FIFO (named pipe), not a regular file"},
        {"a link to /dev/zero", [](const std::string &p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
         "it is a character device, not a regular file", "character device"},
        {"a folder", [](const std::string &p) { ASSERT_TRUE(QDir().mkpath(QString::fromStdString(p))); },
         "it is a folder", "it is a folder"},
        {"a file of 5 MiB", [](const std::string &p) { kf::test::WriteBytes(p, std::string(5u << 20, 'x')); },
         "it is larger than 4096 KiB", nullptr},
        {"a link to nothing", [](const std::string &p) { ASSERT_EQ(symlink("gone", p.c_str()), 0); },
         "it is a link to nothing", "it is a link to nothing"},
    };
}

} // namespace

TEST(ConfigFiles, ReadersAndWritersTakeOnlySmallRegularFiles)
{
    for (const Target &target : Targets()) {
        SCOPED_TRACE(target.what);
        kf::test::TempTree t;
        t.Dir("cfg");
        const std::string settings = t.Path("cfg/settings.ini");
        const std::string types = t.Path("cfg/filters.dat");
        target.make(settings);
        target.make(types);
        const std::string before = kf::test::FolderSnapshot(t.Root());

        TSettingsStore store(QString::fromStdString(settings));
        TOptions options;
        QStringList history, cust;
        if (target.readCause) {
            EXPECT_FALSE(store.Read(options, history, cust, {}));
            EXPECT_NE(store.ErrorText().indexOf(QString::fromLatin1(target.readCause)), -1)
                << store.ErrorText().toStdString();
        }
        if (target.writeCause) {
            EXPECT_FALSE(store.Write(options, history, cust));
            EXPECT_NE(store.ErrorText().indexOf(QString::fromLatin1(target.writeCause)), -1)
                << store.ErrorText().toStdString();
        }

        TFilterFile file(QString::fromStdString(types), QString::fromStdString(t.Path("none/filters.dat")));
        std::vector<TCustTypeInfo> list{{"old", "entry"}};
        if (target.readCause) {
            EXPECT_EQ(file.Read(list), TFilterFile::TRead::Unreadable);
            EXPECT_TRUE(list.empty());
            EXPECT_NE(file.ErrorText().indexOf(QString::fromLatin1(target.readCause)), -1)
                << file.ErrorText().toStdString();
        }
        if (target.writeCause) {
            EXPECT_FALSE(file.Write({{"Junk Files", "*.BAK "}}));
            EXPECT_NE(file.ErrorText().indexOf(QString::fromLatin1(target.writeCause)), -1)
                << file.ErrorText().toStdString();
        }
        EXPECT_EQ(kf::test::FolderSnapshot(t.Root()), before);
    }
}
