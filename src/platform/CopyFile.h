#pragma once
// Copying one file's contents and attributes, for the move and copy of whole trees.

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/TransferProgress.h"

namespace kf {

// State shared by all the files of one move or copy.
struct TCopyContext {
    const std::atomic<bool> *pCancel = nullptr;
    TTransferProgress *pProgress = nullptr;
    uint64_t iFailWriteAt = 0; // the Nth data write fails with EIO (a seam for tests); 0: never
    uint64_t iWrites = 0;
    // The last pair of file systems between which the kernel could not copy by itself.
    dev_t iNoKernelFrom = static_cast<dev_t>(-1), iNoKernelTo = static_cast<dev_t>(-1);
    std::vector<char> buffer;
};

// errno, and a text that says it better when errno alone would mislead.
struct TCopyError {
    int iErrno = 0;
    std::string sWhy;
    [[nodiscard]] explicit operator bool() const { return iErrno != 0; }
};

// Copies the contents of the open regular file `in` (whose status was `st`) into the new
// empty file `out` (on device `outDev`): holes stay holes, the kernel copies where it can.
// Then checks the copy: its size, and its bytes against the source's (a checksum taken while
// copying, or both read again). Fails with ECANCELED when cancelled, and when the source
// changed meanwhile.
[[nodiscard]] TCopyError CopyFileData(int in, int out, const struct stat &st, dev_t outDev,
                                      TCopyContext &ctx);

// Extended attributes (ACLs included) of `in` onto `out`, those the target takes.
void CopyExtendedAttributes(int in, int out);

// Owner and group where permitted (else the set-id bits are dropped), mode and the access
// and modification times, to the nanosecond. For an entry that is not open (a link, a
// device ...), pass fd -1 and the folder and name.
[[nodiscard]] int CopyOwnerModeTimes(int fd, const struct stat &st, int dirFd = -1,
                                     const char *name = nullptr);

} // namespace kf
