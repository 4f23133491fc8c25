#pragma once
// The folders directly inside a folder, for the folder pickers: names as bytes, read with one
// pass over the folder (the entry type the file system gives, a stat only where it gives none).

#include <string>
#include <vector>

namespace kf {

struct TSubFolders {
    std::vector<std::string> Names; // in the order the file system lists them
    int iErrno = 0;                 // why the folder could not be listed; 0 when it was
};

// Lists the subfolders of `folder` (a byte path). `followLinks`: a link to a folder counts as
// one (what a destination picker wants); otherwise only real folders do (what names a folder
// of an analysis, which never follows links).
[[nodiscard]] TSubFolders ListSubFolders(const std::string &folder, bool followLinks);

// Whether `path` names a folder (a link to one counts).
[[nodiscard]] bool IsFolder(const std::string &path);

} // namespace kf
