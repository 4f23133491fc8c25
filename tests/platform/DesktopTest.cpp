/*
 * Tests the desktop layer against fake XDG folders built in temporary trees. It covers turning
 * Exec lines into argument lists, reading desktop entries in the user's language, and merging
 * mimeapps lists into defaults and associations. It also covers the actions that open files, show
 * them in a file manager and start terminals. A recording launcher and a fake file-manager bus
 * replace starting programs and calling the file manager, so each test checks the exact argv, URI
 * or working folder that would have been used. TEnv changes environment variables for a single
 * test and restores them afterwards; only the final test starts real processes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/DesktopActions.h"
#include "platform/DesktopEntry.h"
#include "platform/FileOpResult.h"
#include "platform/MimeApps.h"
#include "support/FileBytes.h"
#include "support/TempTree.h"

using namespace kf;
using kf::test::ReadBytes;
using kf::test::TempTree;
using kf::test::WriteBytes;

namespace {

// A name no UTF-8 decoder keeps, with a blank and a newline.
const std::string kOddName = "a b\xff\nc.txt";

// Keeps what would have been started.
class TRecordingLauncher final : public TLauncher {
public:
    // Every attempt is recorded, failing ones too; a non-empty fail makes Start return false with
    // that text as the error.
    bool Start(const TLaunch &launch, std::string &error) override {
        launches.push_back(launch);
        if (!fail.empty())
            error = fail;
        return fail.empty();
    }
    std::vector<TLaunch> launches;
    std::string fail;
};

class TFakeBus final : public TFileManagerBus {
public:
    // Both calls record the URIs and report the fixed reason "no file manager"; setting answers to
    // false makes the actions take their fallback path.
    bool ShowItems(const std::vector<std::string> &uris, std::string &why) override {
        items.insert(items.end(), uris.begin(), uris.end());
        why = "no file manager";
        return answers;
    }
    bool ShowFolders(const std::vector<std::string> &uris, std::string &why) override {
        folders.insert(folders.end(), uris.begin(), uris.end());
        why = "no file manager";
        return answers;
    }
    bool answers = true;
    std::vector<std::string> items, folders;
};

// Sets environment variables for one test and puts them back.
class TEnv {
public:
    // The old value and whether it existed are saved first, so a variable that was unset is unset
    // again instead of left empty.
    void Set(const char *name, const std::string &value) {
        const char *old = std::getenv(name);
        mSaved.push_back({name, old ? old : "", old != nullptr});
        setenv(name, value.c_str(), 1);
    }
    ~TEnv() {
        // Restoring runs in reverse order, so a name set twice, as TERMINAL is below, ends with
        // the value it had before the first Set.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
            if (it->had)
                setenv(it->name, it->value.c_str(), 1);
            else
                unsetenv(it->name);
    }

private:
    struct Saved {
        // Only the pointer is kept, so the name must outlive the TEnv; every caller here passes a
        // string literal.
        const char *name;
        std::string value;
        bool had;
    };
    std::vector<Saved> mSaved;
};

void WriteEntry(const std::string &file, const std::string &body) {
    // The group header and Type=Application are always written, so the body only needs the keys a
    // case is about.
    WriteBytes(file, "[Desktop Entry]\nType=Application\n" + body);
}

// An executable that does nothing, for PATH and TryExec.
void MakeProgram(const std::string &path) {
    // Used both in PATH and as a TryExec target, so it must carry the execute bit.
    WriteBytes(path, "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

} // namespace

TEST(DesktopEntry, CommandLinesExpandForAnyPath) {
    const std::string path = "/tmp/" + kOddName;
    // The blank, the 0xFF byte and the newline are percent-encoded as %20, %FF and %0A; the other
    // characters stay as they are.
    const std::string uri = "file:///tmp/a%20b%FF%0Ac.txt";
    TDesktopEntry entry;
    entry.sName = "My App";
    entry.sIcon = "my-icon";
    entry.sFile = "/usr/share/applications/my.desktop";
    struct Case {
        const char *exec;
        std::vector<std::string> argv; // empty: refused
    };
    const Case cases[] = {
        {"app %f", {"app", path}},
        {"app %F --later", {"app", path, "--later"}},
        {"app %u", {"app", uri}},
        {"app %U", {"app", uri}},
        {"app", {"app", path}},
        {"app --file=%f", {"app", "--file=" + path}},
        {"app %i %c %k", {"app", "--icon", "my-icon", "My App", entry.sFile, path}},
        {"app %d %D %n %N %v %m %f", {"app", path}},
        {"app 100%% %f", {"app", "100%", path}},
        {"\"/opt/my app/run\" \"--title=a \\\"q\\\" \\\\ \\$x\" %f",
         {"/opt/my app/run", "--title=a \"q\" \\ $x", path}},
        {"  app\t  %f  ", {"app", path}},
        {"app \"unclosed %f", {}},
        {"app %x", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        entry.sExec = c.exec;
        std::vector<std::string> argv;
        std::string error;
        const bool ok = ExpandExec(entry, path, argv, error);
        EXPECT_EQ(ok, !c.argv.empty()) << c.exec;
        if (ok) {
            EXPECT_EQ(argv, c.argv) << c.exec;
        } else {
            // A refused Exec line is reported with the entry's file, so the broken entry can be
            // found.
            EXPECT_NE(error.find(entry.sFile), std::string::npos) << error;
        }
    }
}

TEST(DesktopEntry, ReadsTheEntryInTheUsersLanguage) {
    TempTree t;
    TEnv env;
    // With de_AT.UTF-8@euro, Name[de_AT] is chosen over Name[de] and over the plain Name; the
    // encoding and the modifier take no part in the choice.
    env.Set("LC_ALL", "de_AT.UTF-8@euro");
    MakeProgram(t.Path("bin/viewer"));
    WriteEntry(t.Path("viewer.desktop"),
               "Name=Viewer\nName[de]=Betrachter\nName[de_AT]=Anzeiger\nName[fr]=Visionneuse\n"
               "Exec=viewer\\s--new %U\nTryExec=" +
                   t.Path("bin/viewer") +
                   "\nIcon=viewer\nTerminal=true\nMimeType=text/plain;image/png;\n"
                   "[Desktop Action New]\nExec=other\n");
    TDesktopEntry e;
    ASSERT_TRUE(ReadDesktopEntry(t.Path("viewer.desktop"), "viewer.desktop", e));
    EXPECT_EQ(e.sName, "Anzeiger");
    // The \s escape becomes a space, and the Exec in the [Desktop Action New] group does not
    // replace the main entry's Exec.
    EXPECT_EQ(e.sExec, "viewer --new %U");
    EXPECT_TRUE(e.bTerminal);
    // The list is split at semicolons, and the empty piece after the trailing one is dropped.
    EXPECT_EQ(e.MimeTypes, (std::vector<std::string>{"text/plain", "image/png"}));

    struct Case {
        const char *body;
        bool usable;
    };
    // A hidden entry, an entry with no Exec, and an entry whose TryExec program does not exist are
    // each read as unusable.
    const Case cases[] = {{"Name=x\nExec=x\n", true},
                          {"Name=x\nExec=x\nHidden=true\n", false},
                          {"Name=x\n", false},
                          {"Name=x\nExec=x\nTryExec=/nonexistent/program\n", false}};
    for (const Case &c : cases) {
        WriteEntry(t.Path("case.desktop"), c.body);
        EXPECT_EQ(ReadDesktopEntry(t.Path("case.desktop"), "case.desktop", e), c.usable) << c.body;
    }
    WriteBytes(t.Path("link.desktop"), "[Desktop Entry]\nType=Link\nName=x\nURL=http://x\nExec=x\n");
    // Only applications count: a Link entry is refused even when it has an Exec line.
    EXPECT_FALSE(ReadDesktopEntry(t.Path("link.desktop"), "link.desktop", e));
}

// Folders laid out as a desktop has them, in a test tree.
class MimeAppsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each list is in priority order: the user's own folder comes before the system one.
        mDirs.ConfigDirs = {t.Path("config-home"), t.Path("config-sys")};
        mDirs.DataDirs = {t.Path("data-home"), t.Path("data-sys")};
        WriteEntry(t.Path("data-sys/applications/editor.desktop"),
                   "Name=Editor\nExec=editor %f\nMimeType=text/plain;\n");
        WriteEntry(t.Path("data-sys/applications/viewer.desktop"),
                   "Name=Viewer\nExec=viewer %u\nMimeType=text/plain;image/png;\n");
        WriteEntry(t.Path("data-sys/applications/files.desktop"),
                   "Name=Files\nExec=files %U\nMimeType=inode/directory;\n");
        // An entry in a subfolder of applications gets an id joined with a dash, here
        // kde4-nested.desktop.
        WriteEntry(t.Path("data-sys/applications/kde4/nested.desktop"), "Name=Nested\nExec=nested\n");
        WriteEntry(t.Path("data-sys/applications/old.desktop"), "Name=Old\nExec=old\nMimeType=image/png;\n");
        // The user's hidden entry shadows the system entry with the same id, so old.desktop is
        // treated as not installed.
        WriteEntry(t.Path("data-home/applications/old.desktop"), "Name=Old\nExec=old\nHidden=true\n");
        // The text/plain default list starts with missing.desktop, which is not installed, so
        // viewer.desktop becomes the default; the removal of viewer for image/png outranks the
        // system list's added association.
        WriteBytes(t.Path("config-home/mimeapps.list"), "[Default Applications]\n"
                                                        "text/plain=missing.desktop;viewer.desktop;\n"
                                                        "[Added Associations]\n"
                                                        "text/plain=kde4-nested.desktop;\n"
                                                        "[Removed Associations]\n"
                                                        "image/png=viewer.desktop;\n");
        WriteBytes(t.Path("config-sys/mimeapps.list"),
                   "[Added Associations]\nimage/png=viewer.desktop;editor.desktop;\n");
    }

    static std::vector<std::string> Ids(const std::vector<const TDesktopEntry *> &apps) {
        std::vector<std::string> ids;
        for (const TDesktopEntry *e : apps)
            ids.push_back(e->sId);
        return ids;
    }

    TempTree t;
    TXdgDirs mDirs;
};

TEST_F(MimeAppsTest, DefaultsAssociationsAndRemovals) {
    const TMimeApps apps(mDirs);
    ASSERT_NE(apps.DefaultFor("text/plain"), nullptr);
    EXPECT_EQ(apps.DefaultFor("text/plain")->sId, "viewer.desktop"); // the first installed default
    // The expected order is the default first, then the added association, then an entry that only
    // declares the type.
    EXPECT_EQ(Ids(apps.AppsFor("text/plain")),
              (std::vector<std::string>{"viewer.desktop", "kde4-nested.desktop", "editor.desktop"}));
    // Removed above, so the lower list's association does not count; the hidden entry is gone.
    EXPECT_EQ(Ids(apps.AppsFor("image/png")), (std::vector<std::string>{"editor.desktop"}));
    EXPECT_EQ(apps.Find("old.desktop"), nullptr);
    // A type without its own application falls back to its parent's.
    ASSERT_NE(apps.DefaultFor("text/x-csrc"), nullptr);
    EXPECT_EQ(apps.DefaultFor("text/x-csrc")->sId, "viewer.desktop");
    // An unknown type with no parent that has an application gives no default at all.
    EXPECT_EQ(apps.DefaultFor("application/x-kestrafold-nothing"), nullptr);
}

TEST_F(MimeAppsTest, TheDesktopsOwnListComesFirst) {
    // The kde-prefixed list is read only while Desktops names kde; with gnome, the plain lists
    // decide again.
    WriteBytes(t.Path("config-home/kde-mimeapps.list"),
               "[Default Applications]\ntext/plain=editor.desktop\n");
    mDirs.Desktops = {"kde"};
    EXPECT_EQ(TMimeApps(mDirs).DefaultFor("text/plain")->sId, "editor.desktop");
    mDirs.Desktops = {"gnome"};
    EXPECT_EQ(TMimeApps(mDirs).DefaultFor("text/plain")->sId, "viewer.desktop");
}

// Each launch uses the field code of the entry chosen: viewer's %u gets a URI, files gets the
// folder's URI with %FE for its odd byte, and editor's %f gets the raw path.
TEST_F(MimeAppsTest, OpeningHandsTheRawPathToTheApplication) {
    WriteBytes(t.Path("files/" + kOddName), "some text\n");
    t.Dir("files/folder\xfe");
    const TMimeApps apps(mDirs);
    TRecordingLauncher launcher;
    TFakeBus bus;
    const TDesktopActions desktop(launcher, apps, &bus);
    const std::string file = t.Path("files/" + kOddName);
    const std::string folder = t.Path("files/folder\xfe");
    std::string error;

    ASSERT_TRUE(desktop.Open(file, error)) << error;
    ASSERT_TRUE(desktop.Open(folder, error)) << error;
    const TDesktopEntry *editor = apps.Find("editor.desktop");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(desktop.OpenWith(file, *editor, error)) << error;
    // A typed command is split like an Exec line: the quoted name with a blank stays one argument,
    // and the path is appended because no field code is given.
    ASSERT_TRUE(desktop.OpenWithCommand(file, "\"my tool\" --new", error)) << error;
    ASSERT_TRUE(desktop.OpenWithCommand(file, "tool --in=%f --out", error)) << error;
    ASSERT_EQ(launcher.launches.size(), 5u);
    EXPECT_EQ(launcher.launches[0].Argv,
              (std::vector<std::string>{"viewer", "file://" + t.Root() + "files/a%20b%FF%0Ac.txt"}));
    EXPECT_EQ(launcher.launches[1].Argv,
              (std::vector<std::string>{"files", "file://" + t.Root() + "files/folder%FE"}));
    EXPECT_EQ(launcher.launches[2].Argv, (std::vector<std::string>{"editor", file}));
    EXPECT_EQ(launcher.launches[3].Argv, (std::vector<std::string>{"my tool", "--new", file}));
    EXPECT_EQ(launcher.launches[4].Argv, (std::vector<std::string>{"tool", "--in=" + file, "--out"}));

    EXPECT_EQ(Ids(desktop.OpenWithChoices(file)),
              (std::vector<std::string>{"viewer.desktop", "kde4-nested.desktop", "editor.desktop"}));

    // Whatever cannot be started says what and why.
    WriteBytes(t.Path("files/data.kestrafold-unknown"), std::string("\x00\x01\x02\x03", 4));
    // Four bytes that are not text give application/octet-stream, which has no application here;
    // the error names both the file and its type.
    EXPECT_FALSE(desktop.Open(t.Path("files/data.kestrafold-unknown"), error));
    EXPECT_NE(error.find("data.kestrafold-unknown"), std::string::npos) << error;
    EXPECT_NE(error.find("application/octet-stream"), std::string::npos) << error;
    EXPECT_FALSE(desktop.Open(t.Path("files/missing"), error));
    EXPECT_NE(error.find(ErrnoText(ENOENT)), std::string::npos) << error;
    // A blank command and a command with an unclosed quote are refused before anything is
    // launched.
    EXPECT_FALSE(desktop.OpenWithCommand(file, "  ", error));
    EXPECT_FALSE(desktop.OpenWithCommand(file, "tool \"open", error));
    // When the launcher fails, its reason and the file's path both appear in the error.
    launcher.fail = "no such program";
    EXPECT_FALSE(desktop.Open(file, error));
    EXPECT_NE(error.find("no such program"), std::string::npos) << error;
    EXPECT_NE(error.find(file), std::string::npos) << error;
}

TEST_F(MimeAppsTest, TheFileManagerSelectsOrItsFolderOpens) {
    WriteBytes(t.Path("files/" + kOddName), "x");
    const TMimeApps apps(mDirs);
    TRecordingLauncher launcher;
    TFakeBus bus;
    const TDesktopActions desktop(launcher, apps, &bus);
    std::string error;
    // A file goes to ShowItems and a folder to ShowFolders, and nothing is launched while the bus
    // answers.
    ASSERT_TRUE(desktop.ShowInFileManager(t.Path("files/" + kOddName), error)) << error;
    ASSERT_TRUE(desktop.ShowInFileManager(t.Path("files"), error)) << error;
    EXPECT_EQ(bus.items, (std::vector<std::string>{"file://" + t.Root() + "files/a%20b%FF%0Ac.txt"}));
    EXPECT_EQ(bus.folders, (std::vector<std::string>{"file://" + t.Root() + "files"}));
    EXPECT_TRUE(launcher.launches.empty());

    // Once the bus fails, the inode/directory application is started on the folder that holds the
    // file, not on the file itself.
    bus.answers = false;
    ASSERT_TRUE(desktop.ShowInFileManager(t.Path("files/" + kOddName), error)) << error;
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].Argv, (std::vector<std::string>{"files", "file://" + t.Root() + "files"}));

    // With no XDG folders there is no folder application to fall back on, and the error keeps the
    // bus's reason.
    const TMimeApps none(TXdgDirs{});
    const TDesktopActions bare(launcher, none, &bus);
    EXPECT_FALSE(bare.ShowInFileManager(t.Path("files/" + kOddName), error));
    EXPECT_NE(error.find("no file manager"), std::string::npos) << error;
}

TEST_F(MimeAppsTest, TerminalsAreFoundAndStartedInTheFolder) {
    MakeProgram(t.Path("bin/xterm"));
    MakeProgram(t.Path("bin/myterm"));
    t.Dir("work\xff dir");
    WriteEntry(t.Path("data-sys/applications/vim.desktop"),
               "Name=Vim\nExec=vim %F\nTerminal=true\nMimeType=text/x-c;\n");
    WriteBytes(t.Path("main.c"), "int main(void) { return 0; }\n");
    TEnv env;
    env.Set("PATH", t.Path("bin"));
    // TERMINAL is split into words; when it is empty, xterm is looked up on PATH instead.
    env.Set("TERMINAL", "myterm --hold");
    const TMimeApps apps(mDirs);
    TRecordingLauncher launcher;
    const TDesktopActions desktop(launcher, apps);
    std::string error;

    ASSERT_TRUE(desktop.OpenTerminal(t.Path("work\xff dir"), error)) << error;
    EXPECT_EQ(launcher.launches.back().Argv, (std::vector<std::string>{"myterm", "--hold"}));
    // The terminal is started in the chosen folder through sWorkDir; the folder's odd byte is kept
    // in the path exactly.
    EXPECT_EQ(launcher.launches.back().sWorkDir, t.Path("work\xff dir"));
    env.Set("TERMINAL", "");
    ASSERT_TRUE(desktop.OpenTerminal(t.Path("work\xff dir"), error)) << error;
    EXPECT_EQ(launcher.launches.back().Argv, (std::vector<std::string>{"xterm"}));
    // An application that runs in a terminal gets one (an alias of its type names it).
    ASSERT_TRUE(desktop.Open(t.Path("main.c"), error)) << error;
    // A Terminal=true entry is run as the terminal followed by -e and the entry's own argv.
    EXPECT_EQ(launcher.launches.back().Argv,
              (std::vector<std::string>{"xterm", "-e", "vim", t.Path("main.c")}));

    // A file is not a folder, so OpenTerminal fails with ENOTDIR.
    EXPECT_FALSE(desktop.OpenTerminal(t.Path("main.c"), error));
    EXPECT_NE(error.find(ErrnoText(ENOTDIR)), std::string::npos) << error;
    // With no xterm on PATH and TERMINAL empty, the error names the terminal that was looked for.
    env.Set("PATH", t.Path("nothing"));
    EXPECT_FALSE(desktop.OpenTerminal(t.Path("work\xff dir"), error));
    EXPECT_NE(error.find("xterm"), std::string::npos) << error;
}

// The real launcher: the program runs with the raw bytes, in the folder, detached.
TEST(ProcessLauncher, StartsWithRawBytesOrSaysWhyNot) {
    TempTree t;
    t.Dir("in\xff here");
    TProcessLauncher launcher;
    std::string error;
    // touch gets a relative name, so the file can only appear inside the working folder, and both
    // names carry bytes that are not UTF-8.
    ASSERT_TRUE(launcher.Start({{"touch", "made \xfe\nname"}, t.Path("in\xff here")}, error)) << error;
    const std::string made = t.Path("in\xff here/made \xfe\nname");
    struct stat st {};
    // The program runs detached, so the test polls for up to 500 times 10 ms, five seconds in all.
    for (int i = 0; i < 500 && stat(made.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(stat(made.c_str(), &st), 0);

    // A program that cannot be found, a working folder that does not exist, a file without the
    // execute bit, and an empty argv each make Start fail; the first two are checked for the name
    // or the errno text in the error.
    EXPECT_FALSE(launcher.Start({{"kestrafold-no-such-program"}, ""}, error));
    EXPECT_NE(error.find("kestrafold-no-such-program"), std::string::npos) << error;
    EXPECT_FALSE(launcher.Start({{"true"}, t.Path("missing folder")}, error));
    EXPECT_NE(error.find("missing folder"), std::string::npos) << error;
    EXPECT_NE(error.find(ErrnoText(ENOENT)), std::string::npos) << error;
    WriteBytes(t.Path("not-executable"), "#!/bin/sh\n");
    EXPECT_FALSE(launcher.Start({{t.Path("not-executable")}, ""}, error));
    EXPECT_FALSE(launcher.Start({{}, ""}, error));
}
