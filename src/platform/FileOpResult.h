#pragma once
// What one file operation did to one item the user chose: the common answer of trashing,
// deleting, moving and copying, so that the windows report them all alike.

#include <cstdint>
#include <string>
#include <vector>

namespace kf {

enum class TOpStatus {
    Done,      // the item is where it was asked to go (trash, gone, moved, copied)
    Skipped,   // left alone: the user chose Skip on a name clash, or it was already there
    Failed,    // nothing changed for this item (see sError); a tree delete may be partial
    Cancelled, // the user cancelled: a move or copy changed nothing, a delete keeps what went
    NoTrash,   // its file system has no trash that can be used: only a permanent delete remains
    SourceLeft // moved in full to sNewPath, but the original could not be removed in full
};

// One entry below the item that could not be handled.
struct TEntryError {
    std::string sPath;
    int iErrno = 0;
};

struct TItemResult {
    std::string sPath;    // the item as asked for
    std::string sNewPath; // where it is now (in the trash, the moved or copied item)
    TOpStatus eStatus = TOpStatus::Failed;
    int iErrno = 0;                  // the first cause when not Done
    std::string sError;              // the whole message for the user: which file and why
    uint64_t iEntries = 0;           // files and folders removed, moved or copied (the item included)
    uint64_t iBytesOnDisk = 0;       // space removed (delete) or taken by what was copied
    std::vector<TEntryError> Errors; // entries below the item that failed (at most kMaxEntryErrors)
    uint64_t iErrorCount = 0;        // all of them, also past the ones kept

    [[nodiscard]] bool Ok() const { return eStatus == TOpStatus::Done; }
    // Records an entry's failure; the first one also becomes the item's cause.
    void AddEntryError(const std::string &path, int err);
};

inline constexpr size_t kMaxEntryErrors = 100;

// The system's text for an errno value ("Permission denied").
[[nodiscard]] std::string ErrnoText(int err);

// The parent folder of a path and the last name in it ("/a/b/" gives "/a" and "b"; "b" gives
// "." and "b"). Trailing slashes are ignored; "/" has no last name (empty).
void SplitPath(const std::string &path, std::string &folder, std::string &name);

// Joins a folder and a name with one "/".
[[nodiscard]] std::string JoinPath(const std::string &folder, const std::string &name);

} // namespace kf
