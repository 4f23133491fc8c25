/*
 * Builds, from the XDG folder lists, a picture of which desktop entries open which MIME types, and
 * answers default and candidate queries from it. FromEnvironment turns environment variables into
 * ordered config, data and desktop lists. The constructor reads each readable mimeapps.list into
 * mLists in priority order, and scans each data folder's applications tree into mEntries and
 * mEntryOrder. List keys, entry types and the types given to DefaultFor and AppsFor pass through
 * Qt's MIME database, so aliases meet. DefaultFor and AppsFor also fall back to the type's
 * ancestors, while MimeTypeOfPath asks Qt's database directly.
 */
#include "platform/MimeApps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>

#include "platform/FileOpResult.h"

namespace kf {

namespace {

// An unset variable gives an empty string, so callers treat unset and empty alike.
std::string Env(const char *name) {
    const char *v = std::getenv(name);
    return v ? v : "";
}

// A colon-separated list of absolute folders; relative ones are invalid and dropped.
std::vector<std::string> PathList(const std::string &text) {
    // For "/a::b:/c" the pieces are "/a", "", "b" and "/c", and only "/a" and "/c" are kept; the
    // <= bound gives a trailing colon a final empty piece, which is dropped.
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        if (!item.empty() && item[0] == '/')
            out.push_back(item);
        start = end + 1;
    }
    return out;
}

// Aliases become the canonical name, so "text/x-c" and "text/x-csrc" meet.
std::string Canonical(const std::string &type) {
    // A name Qt does not know comes back unchanged, so an unrecognised type still matches itself.
    static const QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForName(QString::fromUtf8(type));
    return mime.isValid() ? mime.name().toStdString() : type;
}

std::vector<std::string> SplitIds(const std::string &v) {
    std::vector<std::string> out;
    size_t start = 0;
    // For "a.desktop; b.desktop;" this gives "a.desktop" and "b.desktop"; a trailing ';' ends the
    // loop because start then equals the size, and empty pieces are dropped.
    while (start < v.size()) {
        size_t end = v.find(';', start);
        if (end == std::string::npos)
            end = v.size();
        std::string id = v.substr(start, end - start);
        while (!id.empty() && (id.back() == ' ' || id.back() == '\t'))
            id.pop_back();
        while (!id.empty() && (id.front() == ' ' || id.front() == '\t'))
            id.erase(0, 1);
        if (!id.empty())
            out.push_back(id);
        start = end + 1;
    }
    return out;
}

} // namespace

TXdgDirs TXdgDirs::FromEnvironment() {
    TXdgDirs dirs;
    const std::string home = Env("HOME");
    std::string configHome = Env("XDG_CONFIG_HOME");
    // A relative or unset XDG_CONFIG_HOME falls back to HOME/.config.
    if (configHome.empty() || configHome[0] != '/')
        configHome = JoinPath(home, ".config");
    // The user's folder goes first, ahead of the system folders; the constructor's priority
    // depends on this order.
    dirs.ConfigDirs.push_back(configHome);
    std::vector<std::string> configDirs = PathList(Env("XDG_CONFIG_DIRS"));
    if (configDirs.empty())
        configDirs = {"/etc/xdg"};
    dirs.ConfigDirs.insert(dirs.ConfigDirs.end(), configDirs.begin(), configDirs.end());
    std::string dataHome = Env("XDG_DATA_HOME");
    if (dataHome.empty() || dataHome[0] != '/')
        dataHome = JoinPath(home, ".local/share");
    dirs.DataDirs.push_back(dataHome);
    std::vector<std::string> dataDirs = PathList(Env("XDG_DATA_DIRS"));
    if (dataDirs.empty())
        dataDirs = {"/usr/local/share", "/usr/share"};
    dirs.DataDirs.insert(dirs.DataDirs.end(), dataDirs.begin(), dataDirs.end());
    const std::string desktops = Env("XDG_CURRENT_DESKTOP");
    size_t start = 0;
    while (start < desktops.size()) {
        size_t end = desktops.find(':', start);
        if (end == std::string::npos)
            end = desktops.size();
        std::string d = desktops.substr(start, end - start);
        // Lowercased, so a desktop named "X" leads the constructor to look for "x-mimeapps.list".
        std::transform(d.begin(), d.end(), d.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!d.empty())
            dirs.Desktops.push_back(d);
        start = end + 1;
    }
    return dirs;
}

TMimeApps::TMimeApps(const TXdgDirs &dirs) {
    // The association lists, most important first: the user's config, the system's config,
    // then the (older) places in the data folders; a desktop's own list before the common one.
    std::vector<std::string> listFiles;
    // For each folder the desktop-specific lists come before the common one, in the order of
    // Desktops.
    const auto addLists = [&](const std::string &folder) {
        for (const std::string &desktop : dirs.Desktops)
            listFiles.push_back(JoinPath(folder, desktop + "-mimeapps.list"));
        listFiles.push_back(JoinPath(folder, "mimeapps.list"));
    };
    for (const std::string &d : dirs.ConfigDirs)
        addLists(d);
    for (const std::string &d : dirs.DataDirs)
        addLists(JoinPath(d, "applications"));
    for (const std::string &file : listFiles) {
        std::ifstream in(file, std::ios::binary);
        // A missing or unreadable file adds nothing, so mLists holds only files that opened, still
        // in priority order.
        if (!in)
            continue;
        TListFile list;
        std::map<std::string, std::vector<std::string>> *group = nullptr;
        std::string line;
        while (std::getline(in, line)) {
            // Drops the '\r' of CRLF line endings so that section names and keys compare exactly.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == '#')
                continue;
            if (line[0] == '[') {
                // Any other section sets group to null, so its keys are ignored until the next
                // known header.
                group = line == "[Default Applications]"   ? &list.defaults
                        : line == "[Added Associations]"   ? &list.added
                        : line == "[Removed Associations]" ? &list.removed
                                                           : nullptr;
                continue;
            }
            const size_t eq = line.find('=');
            // Lines before any known header, or without '=', are ignored.
            if (!group || eq == std::string::npos)
                continue;
            std::string key = line.substr(0, eq);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
                key.pop_back();
            // Only trailing blanks are trimmed from the key; a type named twice in one section has
            // the ids of both lines appended.
            std::vector<std::string> &ids = (*group)[Canonical(key)];
            for (std::string &id : SplitIds(line.substr(eq + 1)))
                ids.push_back(std::move(id));
        }
        mLists.push_back(std::move(list));
    }

    // The entries: the first folder that has an id decides, a hidden entry hides it.
    std::set<std::string> seen;
    // An id is marked seen before its file is read, so one that fails to read or is hidden still
    // masks the same id in later folders.
    for (const std::string &d : dirs.DataDirs) {
        const std::filesystem::path apps = JoinPath(d, "applications");
        std::error_code ec;
        std::vector<std::pair<std::string, std::string>> found; // id, file
        // A missing folder sets ec at once, and any iteration error ends that folder's scan
        // quietly.
        for (auto it = std::filesystem::recursive_directory_iterator(apps, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string file = it->path().string();
            if (file.size() < 8 || file.compare(file.size() - 8, 8, ".desktop") != 0)
                continue;
            // For the file "apps/sub/foo.desktop" this gives the id "sub-foo.desktop".
            std::string id = file.substr(apps.string().size() + 1);
            std::replace(id.begin(), id.end(), '/', '-');
            found.emplace_back(id, file);
        }
        // Sorting makes the order independent of directory listing order, so within each folder
        // mEntryOrder runs alphabetically by id.
        std::sort(found.begin(), found.end());
        for (const auto &[id, file] : found) {
            if (!seen.insert(id).second)
                continue;
            TDesktopEntry entry;
            bool hidden = false;
            if (!ReadDesktopEntry(file, id, entry, &hidden))
                continue;
            for (std::string &type : entry.MimeTypes)
                type = Canonical(type);
            mEntryOrder.push_back(id);
            mEntries.emplace(id, std::move(entry));
        }
    }
}

const TDesktopEntry *TMimeApps::Find(const std::string &id) const {
    const auto it = mEntries.find(id);
    return it == mEntries.end() ? nullptr : &it->second;
}

std::vector<const TDesktopEntry *> TMimeApps::Associated(const std::string &type) const {
    std::vector<const TDesktopEntry *> out;
    std::set<std::string> removed, listed;
    // An unknown id is skipped, as is one already removed; listed keeps each entry once.
    const auto add = [&](const std::string &id) {
        const TDesktopEntry *e = Find(id);
        if (e && !removed.count(id) && listed.insert(id).second)
            out.push_back(e);
    };
    // Lists are read in priority order, so an id added by an earlier list survives a removal in a
    // later list.
    for (const TListFile &list : mLists) {
        if (const auto it = list.added.find(type); it != list.added.end())
            for (const std::string &id : it->second)
                add(id);
        // A removal holds for the lists after this one and for the entries' own types.
        if (const auto it = list.removed.find(type); it != list.removed.end())
            removed.insert(it->second.begin(), it->second.end());
    }
    // Entries that declare the type follow the listed ones, in folder-then-alphabetical order,
    // minus every accumulated removal.
    for (const std::string &id : mEntryOrder) {
        const TDesktopEntry &e = mEntries.at(id);
        if (std::find(e.MimeTypes.begin(), e.MimeTypes.end(), type) != e.MimeTypes.end())
            add(id);
    }
    return out;
}

const TDesktopEntry *TMimeApps::DefaultForExactly(const std::string &type) const {
    // The first list naming the type decides; within it, ids whose entry is not installed are
    // passed over. Removals are not consulted here.
    for (const TListFile &list : mLists)
        if (const auto it = list.defaults.find(type); it != list.defaults.end())
            for (const std::string &id : it->second)
                if (const TDesktopEntry *e = Find(id))
                    return e;
    // With no usable default, the first associated entry stands in.
    const std::vector<const TDesktopEntry *> apps = Associated(type);
    return apps.empty() ? nullptr : apps.front();
}

const TDesktopEntry *TMimeApps::DefaultFor(const std::string &mimeType) const {
    const std::string type = Canonical(mimeType);
    if (const TDesktopEntry *e = DefaultForExactly(type))
        return e;
    // The first ancestor, in the order Qt gives, that has a default or any association wins.
    for (const std::string &parent : MimeTypeAncestors(type))
        if (const TDesktopEntry *e = DefaultForExactly(parent))
            return e;
    return nullptr;
}

std::vector<const TDesktopEntry *> TMimeApps::AppsFor(const std::string &mimeType) const {
    const std::string type = Canonical(mimeType);
    std::vector<const TDesktopEntry *> out;
    const auto add = [&](const TDesktopEntry *e) {
        if (e && std::find(out.begin(), out.end(), e) == out.end())
            out.push_back(e);
    };
    // The default comes first, then exact associations, then each ancestor's; a null default and
    // repeated entries are dropped.
    add(DefaultFor(type));
    for (const TDesktopEntry *e : Associated(type))
        add(e);
    for (const std::string &parent : MimeTypeAncestors(type))
        for (const TDesktopEntry *e : Associated(parent))
            add(e);
    return out;
}

std::vector<std::string> MimeTypeAncestors(const std::string &mimeType) {
    static const QMimeDatabase db;
    std::vector<std::string> out;
    const QMimeType mime = db.mimeTypeForName(QString::fromUtf8(mimeType));
    // An unknown type has no ancestors.
    if (!mime.isValid())
        return out;
    for (const QString &parent : mime.allAncestors())
        out.push_back(parent.toStdString());
    return out;
}

std::string MimeTypeOfPath(const std::string &path) {
    static const QMimeDatabase db;
    struct stat st {};
    // stat follows links, so a link is typed by what it points to.
    if (stat(path.c_str(), &st) != 0) {
        // A link to nothing, or a file we may not examine: its name is all there is.
        return db.mimeTypeForFile(QString::fromUtf8(path), QMimeDatabase::MatchExtension)
            .name()
            .toStdString();
    }
    if (S_ISDIR(st.st_mode))
        return "inode/directory";
    if (!S_ISREG(st.st_mode)) {
        // Any other non-regular kind is labelled a socket.
        return S_ISCHR(st.st_mode)    ? "inode/chardevice"
               : S_ISBLK(st.st_mode)  ? "inode/blockdevice"
               : S_ISFIFO(st.st_mode) ? "inode/fifo"
                                      : "inode/socket";
    }
    // Opened by its bytes, so that any name can be sniffed; the name (made readable) only
    // serves the extension.
    std::string name, folder;
    SplitPath(path, folder, name);
    QFile file;
    // O_NONBLOCK keeps the open from waiting should the path have become a FIFO since the stat.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // With AutoCloseHandle the QFile closes fd itself, so fd is closed by hand below only when
    // QFile did not take it.
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return db.mimeTypeForFileNameAndData(QString::fromUtf8(name), &file).name().toStdString();
    if (fd >= 0)
        close(fd);
    // When the content cannot be read, the name's extension alone decides.
    return db.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension).name().toStdString();
}

} // namespace kf
