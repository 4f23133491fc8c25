/*
 * Reads a whole file into a string after checking, on the opened descriptor rather than on the
 * path, that it is a regular file no larger than the cap. It then reads until end of file, growing
 * the buffer but never past one byte over the cap. Error texts give only the cause.
 */
#include "platform/SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kf {

bool ReadSmallFile(const std::string &path, size_t maxBytes, std::string &bytes, std::string &error)
{
    bytes.clear();
    // O_NONBLOCK keeps open from waiting on a FIFO with no writer; the S_ISREG check below then
    // refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before lstat can change it. ENOENT on a path that lstat finds as a link
        // means the link exists but its target does not.
        const int cause = errno;
        struct stat link {};
        error = cause == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)
                    ? "it is a link to nothing (its target does not exist)"
                    : std::strerror(cause);
        return false;
    }
    // Closes the descriptor on every return below.
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode)    ? "it is a folder"
                : S_ISFIFO(st.st_mode) ? "it is a FIFO (named pipe), not a regular file"
                : S_ISCHR(st.st_mode)  ? "it is a character device, not a regular file"
                                       : "it is not a regular file";
        return false;
    }
    auto tooLarge = [&] {
        error = "it is larger than " + std::to_string(maxBytes >> 10) + " KiB, far more than it ever holds";
        return false;
    };
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return tooLarge();
    // Read to the end, not to the size fstat gave: the file may have grown since.
    bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > maxBytes)
                return tooLarge();
            bytes.resize(std::min(bytes.size() * 2 + 4096, maxBytes + 1));
        }
        const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
    }
    if (have > maxBytes)
        return tooLarge();
    bytes.resize(have);
    return true;
}

} // namespace kf
