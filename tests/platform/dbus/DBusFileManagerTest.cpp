#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Launcher.h"
#include "platform/dbus/TDBusFileManager.h"

using namespace kf;

// A bus without a file manager on it (a private one when dbus-daemon is there, else none):
// the answer is a reason, quickly, never a hang or a silent success.
TEST(DBusFileManager, NoFileManagerIsAReasonNotASuccess) {
    pid_t daemon = -1;
    const std::string program = FindProgram("dbus-daemon");
    if (!program.empty()) {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        daemon = fork();
        if (daemon == 0) {
            dup2(out[1], 1);
            close(out[0]);
            execl(program.c_str(), "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
            _exit(127);
        }
        close(out[1]);
        std::string address;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            address += c;
        close(out[0]);
        ASSERT_FALSE(address.empty());
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    } else {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    }
    TDBusFileManager bus;
    std::string why;
    EXPECT_FALSE(bus.ShowItems({"file:///tmp/x%FF"}, why));
    EXPECT_FALSE(why.empty());
    why.clear();
    EXPECT_FALSE(bus.ShowFolders({"file:///tmp"}, why));
    EXPECT_FALSE(why.empty());
    if (daemon > 0) {
        kill(daemon, SIGTERM);
        waitpid(daemon, nullptr, 0);
    }
}
