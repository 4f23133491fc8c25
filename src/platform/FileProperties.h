#pragma once
// Everything the Properties window shows of one file or folder.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/TreeSize.h"

namespace kf {

enum class TFileKind { File, Folder, Link, CharDevice, BlockDevice, Fifo, Socket, Unknown };

struct TFileTime {
    int64_t iSeconds = 0; // since 1970, UTC
    uint32_t iNanoseconds = 0;
    bool bKnown = false; // a birth time only where the file system keeps one
};

struct TFileProperties {
    std::string sPath;
    TFileKind eKind = TFileKind::Unknown;
    std::string sKindText;       // "Folder", "Regular file", "Symbolic link" ...
    std::string sLinkTarget;     // for a link
    std::string sMimeType;       // of what a link points to
    uint64_t iSize = 0;          // for a folder, once counted: everything below it
    uint64_t iSizeOnDisk = 0;    // likewise, every file once
    bool bCounted = false;       // a folder's contents were counted ...
    bool bCountComplete = false; // ... to the end (not cancelled)
    uint64_t iContainedFiles = 0, iContainedFolders = 0, iUnreadable = 0;
    uint32_t iUid = 0, iGid = 0;
    std::string sOwner, sGroup; // account and group names; their numbers when they have none
    uint32_t iMode = 0;         // permission bits with set-id and sticky
    std::string sPermissions;   // "rwxr-x---" with s, S, t, T where they belong
    TFileTime tAccess, tModify, tChange, tBirth;
    uint64_t iLinks = 0;
    uint32_t iDevMajor = 0, iDevMinor = 0;
    uint64_t iInode = 0;
    std::string sFsType, sMountPoint, sDevice; // from the mount table
};

// Fills everything but a folder's contents. False, with `error`, when the item cannot be
// examined.
[[nodiscard]] bool ReadFileProperties(const std::string &path, TFileProperties &props, std::string &error);

// For a folder: counts what is below it (sizes, files, folders), however deep; the kernel's
// virtual file systems are not entered. Stops early when `cancel` is set (bCountComplete false).
void CountFolderContents(TFileProperties &props, const std::atomic<bool> *cancel = nullptr,
                         TTreeSizeProgress *progress = nullptr);

// "rwxr-xr-x" for the mode's nine permission bits, with the set-id and sticky letters.
[[nodiscard]] std::string PermissionText(uint32_t mode);

} // namespace kf
