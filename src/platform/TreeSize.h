#pragma once
// How much a file tree holds, counted the way du does: every file once, however many names
// it has, and links not followed.

#include <atomic>
#include <cstdint>
#include <string>

namespace kf {

struct TTreeSize {
    uint64_t iFiles = 0;       // entries that are not folders (links, devices ... included)
    uint64_t iFolders = 0;     // the root included when it is a folder
    uint64_t iBytes = 0;       // apparent sizes
    uint64_t iDataBytes = 0;   // apparent sizes of regular files only
    uint64_t iBytesOnDisk = 0; // allocated blocks
    uint64_t iUnreadable = 0;  // entries or folders that could not be examined
    bool bComplete = true;     // false when cancelled
};

// Live figures of a running count, readable from any thread.
struct TTreeSizeProgress {
    std::atomic<uint64_t> iEntries{0};
    std::atomic<uint64_t> iBytes{0};
};

// Counts the entry `name` of the open folder `parentFd` and everything below it.
// `skipVirtual`: folders on the kernel's virtual file systems (proc, sysfs ...) count, their
// contents not.
[[nodiscard]] TTreeSize MeasureTreeAt(int parentFd, const std::string &name,
                                      const std::atomic<bool> *cancel = nullptr,
                                      TTreeSizeProgress *progress = nullptr, bool skipVirtual = false);

} // namespace kf
