#include "platform/Launcher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/FileOpResult.h"

extern char **environ;

namespace kf {

namespace {

bool IsExecutableFile(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// What the started program reports back through the pipe before it runs.
struct TStartFailure {
    int step; // 0: entering the working folder, 1: running the program
    int err;
};

} // namespace

std::string FindProgram(const std::string &name) {
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return IsExecutableFile(name) ? name : std::string();
    const char *path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end == start ? "." : dirs.substr(start, end - start);
        const std::string candidate = JoinPath(dir, name);
        if (IsExecutableFile(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

bool TProcessLauncher::Start(const TLaunch &launch, std::string &error) {
    if (launch.Argv.empty() || launch.Argv[0].empty()) {
        error = "there is no program to start";
        return false;
    }
    const std::string program = FindProgram(launch.Argv[0]);
    if (program.empty()) {
        error = "cannot start \"" + launch.Argv[0] + "\": no such program";
        return false;
    }
    // Everything the child needs is made before the fork: after it only calls that are safe
    // in a copy of a threaded process.
    std::vector<char *> argv;
    for (const std::string &a : launch.Argv)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const char *workDir = launch.sWorkDir.empty() ? nullptr : launch.sWorkDir.c_str();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = "cannot start \"" + launch.Argv[0] + "\": " + ErrnoText(errno);
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        // The middle process: a new session, a grandchild that runs the program, and gone, so
        // that the program is nobody's zombie.
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (const int sig : {SIGPIPE, SIGXFSZ, SIGCHLD, SIGINT, SIGTERM, SIGHUP})
            sigaction(sig, &dfl, nullptr);
        if (workDir && chdir(workDir) != 0) {
            const TStartFailure f{0, errno};
            (void)!write(report[1], &f, sizeof f);
            _exit(127);
        }
        execve(program.c_str(), argv.data(), environ);
        const TStartFailure f{1, errno};
        (void)!write(report[1], &f, sizeof f);
        _exit(127);
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        error = "cannot start \"" + launch.Argv[0] + "\": " + ErrnoText(errno);
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes when the program runs (close-on-exec) or tells why it could not.
    TStartFailure failure{};
    ssize_t got;
    while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "cannot start \"" + launch.Argv[0] + "\": the system could not make a process";
        return false;
    }
    if (got == static_cast<ssize_t>(sizeof failure)) {
        if (failure.step == 0)
            error = "cannot start \"" + launch.Argv[0] + "\" in \"" + launch.sWorkDir +
                    "\": " + ErrnoText(failure.err);
        else
            error = "cannot start \"" + program + "\": " + ErrnoText(failure.err);
        return false;
    }
    return true;
}

} // namespace kf
