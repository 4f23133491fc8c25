/*
 * Starts a child through fork and execvp, with three pipes for its standard streams. One poll loop
 * feeds the input and collects both outputs until all three are done, then the parent waits for
 * the child's exit status.
 */
#include "support/RunProgram.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kf::test {

ProgramRun RunProgram(const std::vector<std::string> &argv, const std::string &input,
                      const std::string &workDir) {
    ProgramRun run;
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps these ends out of the executed program; the dup2 copies on 0, 1 and 2 lose
    // that flag and stay open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return run;
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The parent ignores SIGPIPE below, and an ignored signal stays ignored across exec, so
        // the child gets the default back.
        signal(SIGPIPE, SIG_DFL);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return run;
    }
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    int inFd = in[1];
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    // Reading and writing in the same loop means a child that fills an output pipe is never
    // blocked while the parent still waits to write its input.
    while (outOpen || errOpen || inFd >= 0) {
        pollfd fds[3] = {
            {outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}, {inFd, POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0 && errno != EINTR)
            break;
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            bool &open = i == 0 ? outOpen : errOpen;
            if (open && (fds[i].revents & (POLLIN | POLLHUP))) {
                const ssize_t n = read(fds[i].fd, buf, sizeof buf);
                if (n > 0)
                    (i == 0 ? run.out : run.err).append(buf, static_cast<size_t>(n));
                else
                    open = false;
            }
            if (!open)
                fds[i].fd = -1;
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inFd, input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            if (n <= 0 || written == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
        // Once both outputs have ended, unwritten input is dropped so the loop can end.
        if (!outOpen && !errOpen && inFd >= 0) {
            close(inFd);
            inFd = -1;
        }
    }
    close(out[0]);
    close(err[0]);
    int status = 0;
    // A child ended by a signal leaves code at -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    return run;
}

} // namespace kf::test
