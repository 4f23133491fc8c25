#pragma once
// Deleting for good: a file, a link or a whole folder tree, entry by entry.
//
// Used where no trash can take an item and when the user asks for a permanent delete, and by
// the trash itself when it is emptied. Links are removed, never followed; a file system
// mounted below the item is not entered (its mount point is reported and kept).

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "platform/FileOpResult.h"

namespace kf {

// Removes `path` and everything below it. Done only when nothing is left; otherwise Failed
// with every entry that stayed (Errors) and, in iEntries and iBytesOnDisk, what was removed
// all the same (a partly deleted tree cannot be put back). Cancelled stops between two
// entries and also keeps what was removed.
[[nodiscard]] TItemResult DeletePermanently(const std::string &path,
                                            const std::atomic<bool> *cancel = nullptr);

// The same for the entry `name` of the open folder `parentFd`; `path` names it in messages.
[[nodiscard]] TItemResult DeleteEntryAt(int parentFd, const std::string &name, const std::string &path,
                                        const std::atomic<bool> *cancel = nullptr);

// Space an entry takes on disk, in bytes.
[[nodiscard]] inline uint64_t BytesOnDisk(const struct stat &st) {
    return static_cast<uint64_t>(st.st_blocks) * 512;
}

} // namespace kf
