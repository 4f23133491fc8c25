#pragma once
// Archives and folder snapshots for the tests of saved analyses.

#include <string>
#include <utility>
#include <vector>

namespace kf::test {

struct ZipEntry {
    std::string name;
    std::string content;
};

// Writes a zip archive at `path` holding the entries (deflated at `level`; 0 stores them;
// with `bzip2` compressed by that method instead).
void MakeZip(const std::string &path, const std::vector<ZipEntry> &entries, int level = 6,
             bool bzip2 = false);
// Whether this libzip can write bzip2 entries.
bool CanBzip2();

// A text that changes whenever anything below `folder` is created, removed, renamed, written
// or changes mode: every entry's path, kind, size, mode and modification time, and the SHA-256
// of every file.
std::string FolderSnapshot(const std::string &folder);

// The file's bytes.
std::string ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::string &bytes);

} // namespace kf::test
