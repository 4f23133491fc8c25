#pragma once
// The desktop's trash, kept the freedesktop.org way on byte names, so that the file managers
// and trash tools of the desktop list and restore what we trashed.
//
// An item goes to the home trash ($XDG_DATA_HOME/Trash) when it lives on the home trash's
// file system, else to the trash at the top of its own file system ($top/.Trash/$uid when an
// administrator made $top/.Trash, else $top/.Trash-$uid). Trashing is always a rename: an
// item is never copied to another file system. The info file is written first and removed
// again when the rename fails, so the trash never lists what it does not hold.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileOpResult.h"

namespace kf {

struct TTrashDir {
    std::string sPath;   // holds files/ and info/
    std::string sTopDir; // the mount point it serves; empty for the home trash
};

// $XDG_DATA_HOME/Trash ($HOME/.local/share/Trash when the variable is unset or not absolute).
[[nodiscard]] std::string HomeTrashPath();

// Moves one file, link or folder to its trash. Done with sNewPath its place in files/;
// NoTrash when its file system has no usable trash (the message says why: the caller offers a
// permanent delete); Failed otherwise, with nothing changed.
[[nodiscard]] TItemResult MoveToTrash(const std::string &path);

// Several items in turn (the trash folders opened once), one result each in order. Between two
// items it stops when `cancel` is set: the rest are Cancelled. `done` counts the items handled.
[[nodiscard]] std::vector<TItemResult> MoveToTrash(const std::vector<std::string> &paths,
                                                   const std::atomic<bool> *cancel = nullptr,
                                                   std::atomic<uint64_t> *done = nullptr);

// The trash of this user that exist now: the home trash and those on mounted file systems,
// each once.
[[nodiscard]] std::vector<TTrashDir> UserTrashes();

struct TTrashContents {
    uint64_t iItems = 0;       // trashed items (entries of files/)
    uint64_t iBytesOnDisk = 0; // what emptying would free: files/, info/, expunged/ and the cache
};

// What emptying `trashes` would free; stops early (a partial count) when `cancel` is set.
[[nodiscard]] TTrashContents MeasureTrash(const std::vector<TTrashDir> &trashes,
                                          const std::atomic<bool> *cancel = nullptr);

// Deletes everything in each trash: files/, info/, expunged/ and directorysizes. An item
// whose file could not go keeps its info file, so it stays listed. Links in a trash are
// removed, never followed. One result per trash (sPath the trash; Errors its entries that stayed).
[[nodiscard]] std::vector<TItemResult> EmptyTrash(const std::vector<TTrashDir> &trashes,
                                                  const std::atomic<bool> *cancel = nullptr);

} // namespace kf
