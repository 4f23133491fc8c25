#pragma once
// One directory entry as the walker read it, before any record is made of it.

#include <cstdint>
#include <string_view>
#include <sys/types.h>

namespace kf {

// Attribute bits, as the records carry them.
inline constexpr int32_t kAttrReadOnly = 1;
inline constexpr int32_t kAttrHidden = 2;
inline constexpr int32_t kAttrSystem = 4;
inline constexpr int32_t kAttrDirectory = 16;
inline constexpr int32_t kAttrArchive = 32;
inline constexpr int32_t kAttrTemporary = 256;
inline constexpr int32_t kAttrCompressed = 2048;
inline constexpr int32_t kAttrOffline = 4096;

struct TDirEntry {
    std::string_view sName; // bytes
    bool bDirectory = false;
    uint64_t cSize = 0;
    int32_t iAttr = 0;
    double LADate = 0;
    double LMDate = 0;
    double CreaDate = 0;
    uint32_t iUid = 0;
    dev_t dev = 0;
    // What the file system allocated (st_blocks x 512), when it said; else the cluster rule.
    uint64_t cAlloc = 0;
    bool bHasAlloc = false;
    ino_t ino = 0;
    uint32_t nLinks = 1;
};

class TFoldInfo;

// What the disk says of an entry, given to its record: attributes and dates, and for a file its
// size and size on disk: the space the file system allocated to it (a sparse, compressed or
// inline file takes less than its size rounded up to clusters), or, where the file system does
// not say, the size rounded up to whole clusters of `clusterSize`. Name, type, owner and place in the tree
// are the caller's to set.
void TakeEntryState(TFoldInfo &rec, const TDirEntry &entry, uint32_t clusterSize);

// Reads the entry `name` of the open folder `dirFd` (not following links). False when it
// vanished or cannot be examined.
bool StatEntry(int dirFd, const char *name, TDirEntry &entry);

// The creation time an entry gets: the birth time where the file system really has one, else
// the modification time. Some file systems (and images unpacked onto them) report a birth time
// of exactly the epoch, which is no birth time at all: taken at face value it would make every
// file equally old and every same-named file a duplicate by date.
[[nodiscard]] double CreationTimestamp(bool hasBirthTime, int64_t birthSec, uint32_t birthNsec,
                                       double modifiedTimestamp);

} // namespace kf
