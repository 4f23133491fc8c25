/*
 * Manages a private temporary folder under TMPDIR or /tmp, which the constructor makes with
 * mkdtemp. The members create folders, files, links and times below it, making parents on the way.
 * The destructor removes the whole tree, but only in the process that created it. Removal descends
 * through folder descriptors, so no path it builds grows with depth.
 */
#include "support/TempTree.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kf::test {

namespace {
// Reads errno for the message, so it must come right after the failing call.
void Fail(const std::string &what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void MakeParents(const std::string &path)
{
    // Makes each prefix that ends before a slash, skipping the leading one: "/t/a/b" makes "/t"
    // and "/t/a" but not "b". The last part is made only when the path ends with "/".
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            Fail("mkdir " + part);
    }
}

void RemoveAt(int parentFd, const char *name)
{
    // O_NOFOLLOW makes a link to a folder fail here, so it is unlinked as a link and its target is
    // untouched.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // Lets a folder that a test made unreadable or unwritable be listed and emptied.
        fchmod(fd, 0755);
        DIR *dir = fdopendir(fd);
        if (dir) {
            // Names are gathered before any removal, so readdir never walks a folder that is being
            // changed.
            std::vector<std::string> names;
            while (dirent *d = readdir(dir))
                if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
                    names.emplace_back(d->d_name);
            for (const auto &n : names)
                RemoveAt(dirfd(dir), n.c_str());
            closedir(dir);
        } else {
            close(fd);
        }
        unlinkat(parentFd, name, AT_REMOVEDIR);
    } else {
        unlinkat(parentFd, name, 0);
    }
}
} // namespace

TempTree::TempTree() : mOwner(getpid())
{
    const char *base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/kftest-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        Fail("mkdtemp");
    mRoot = std::string(buf.data()) + "/";
    chmod(buf.data(), 0755);
}

TempTree::~TempTree()
{
    if (getpid() == mOwner)
        RemoveTree(mRoot);
}

void TempTree::Dir(const std::string &relative) const
{
    MakeParents(Path(relative) + "/");
}

void TempTree::File(const std::string &relative, uint64_t size) const
{
    const std::string path = Path(relative);
    MakeParents(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("create " + path);
    // Written in full, so that the file takes its size rounded up to blocks, as most files do;
    // a test that wants a big file without the disk space asks for a sparse one.
    if (size <= kWrittenFileLimit) {
        const std::vector<char> data(size, 'x');
        for (size_t done = 0; done < data.size();) {
            const ssize_t n = write(fd, data.data() + done, data.size() - done);
            if (n <= 0)
                Fail("write " + path);
            done += static_cast<size_t>(n);
        }
    } else if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        Fail("truncate " + path);
    }
    close(fd);
}

void TempTree::Sparse(const std::string &relative, uint64_t size) const
{
    const std::string path = Path(relative);
    MakeParents(path);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("create " + path);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0)
        Fail("truncate " + path);
    close(fd);
}

void TempTree::Symlink(const std::string &relative, const std::string &target) const
{
    const std::string path = Path(relative);
    MakeParents(path);
    if (symlink(target.c_str(), path.c_str()) != 0)
        Fail("symlink " + path);
}

void TempTree::Times(const std::string &relative, int64_t modified, int64_t accessed) const
{
    // utimensat takes the access time first; AT_SYMLINK_NOFOLLOW sets a link's own times rather
    // than its target's.
    struct timespec ts[2] = {{static_cast<time_t>(accessed), 0}, {static_cast<time_t>(modified), 0}};
    if (utimensat(AT_FDCWD, Path(relative).c_str(), ts, AT_SYMLINK_NOFOLLOW) != 0)
        Fail("utimensat");
}

void RemoveTree(const std::string &path)
{
    std::string p = path;
    // With a trailing slash, a name that is a link would resolve to its target; a lone "/" is
    // kept.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    RemoveAt(AT_FDCWD, p.c_str());
}

std::string Shell(const std::string &command)
{
    std::string out;
    // popen runs the command through the shell. If it cannot start, the output is empty, and the
    // command's exit status is never looked at.
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    pclose(pipe);
    return out;
}

} // namespace kf::test
