#pragma once
// Which applications open which types of file: the freedesktop.org MIME applications
// associations (mimeapps.list) over the installed desktop entries.

#include <map>
#include <string>
#include <vector>

#include "platform/DesktopEntry.h"

namespace kf {

// Where the associations and entries are looked for, most important first.
struct TXdgDirs {
    std::vector<std::string> ConfigDirs; // $XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS
    std::vector<std::string> DataDirs;   // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    std::vector<std::string> Desktops;   // $XDG_CURRENT_DESKTOP, lower case

    // As the environment says, with the specification's defaults.
    [[nodiscard]] static TXdgDirs FromEnvironment();
};

class TMimeApps {
public:
    // Reads every mimeapps.list and every application entry of `dirs` now.
    explicit TMimeApps(const TXdgDirs &dirs = TXdgDirs::FromEnvironment());

    // The application that opens files of `mimeType` by default: the user's choice, else the
    // first associated one, else the same for the type's parent types. Null when none.
    [[nodiscard]] const TDesktopEntry *DefaultFor(const std::string &mimeType) const;

    // Every application registered for the type (the default first), then those of its
    // parent types; each once.
    [[nodiscard]] std::vector<const TDesktopEntry *> AppsFor(const std::string &mimeType) const;

    [[nodiscard]] const TDesktopEntry *Find(const std::string &id) const;

private:
    struct TListFile {
        std::map<std::string, std::vector<std::string>> defaults, added, removed;
    };
    [[nodiscard]] const TDesktopEntry *DefaultForExactly(const std::string &type) const;
    [[nodiscard]] std::vector<const TDesktopEntry *> Associated(const std::string &type) const;

    std::map<std::string, TDesktopEntry> mEntries; // by id
    std::vector<std::string> mEntryOrder;          // ids in the order of the data folders
    std::vector<TListFile> mLists;                 // most important first
};

// The MIME type of the file at `path` (bytes; links followed): its contents where they can be
// read, else its name. "inode/directory" for a folder.
[[nodiscard]] std::string MimeTypeOfPath(const std::string &path);

// The type's parents, nearest first ("text/x-csrc": "text/plain", "application/octet-stream").
[[nodiscard]] std::vector<std::string> MimeTypeAncestors(const std::string &mimeType);

} // namespace kf
