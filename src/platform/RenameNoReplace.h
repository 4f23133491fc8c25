#pragma once
// Renaming that never replaces: the one way the windows rename a file or folder.

#include <string>

namespace kf {

// Renames `from` to `to` (paths as bytes) unless `to` exists. Returns 0 on success, else an
// errno value (EEXIST when the target exists). Uses renameat2(RENAME_NOREPLACE); where the
// file system lacks it, a hard link and unlink for files, and a checked rename for folders.
[[nodiscard]] int RenameNoReplace(const std::string &from, const std::string &to);

// The same relative to open folders (AT_FDCWD for the working directory).
[[nodiscard]] int RenameNoReplaceAt(int fromDirFd, const std::string &from, int toDirFd,
                                    const std::string &to);

// Swaps two entries in one step (renameat2 RENAME_EXCHANGE). 0 or an errno value; EINVAL or
// EOPNOTSUPP where the file system cannot.
[[nodiscard]] int ExchangeEntriesAt(int dirFdA, const std::string &a, int dirFdB, const std::string &b);

// Whether `name` can be the new name of an entry in its folder: not empty, not "." or "..",
// no "/" and no NUL.
[[nodiscard]] bool IsValidEntryName(const std::string &name);

} // namespace kf
