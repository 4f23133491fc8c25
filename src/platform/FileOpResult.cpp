/*
 * Records failures below an item and splits and joins paths at slashes, without touching the file
 * system.
 */
#include "platform/FileOpResult.h"

#include <cstring>

namespace kf {

// The item's cause is set only while it has neither an earlier entry error nor an errno of its
// own; the count keeps growing past the kMaxEntryErrors entries kept.
void TItemResult::AddEntryError(const std::string &path, int err) {
    if (iErrorCount == 0 && iErrno == 0) {
        iErrno = err;
        sError = "\"" + path + "\": " + ErrnoText(err);
    }
    ++iErrorCount;
    if (Errors.size() < kMaxEntryErrors)
        Errors.push_back({path, err});
}

std::string ErrnoText(int err) {
    char buf[256];
    // The GNU strerror_r returns its text, which may not be in `buf`.
    return strerror_r(err, buf, sizeof buf);
}

void SplitPath(const std::string &path, std::string &folder, std::string &name) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const std::string trimmed = path.substr(0, end);
    if (trimmed == "/") {
        folder = "/";
        name.clear();
        return;
    }
    // Example: "/a//b/" trims to "/a//b", the last slash gives "b", and stepping back over "//"
    // leaves "/a"; for "/b" the step back reaches 0 and gives "/".
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = trimmed;
        return;
    }
    name = trimmed.substr(slash + 1);
    size_t cut = slash;
    while (cut > 0 && trimmed[cut - 1] == '/')
        --cut;
    folder = cut == 0 ? "/" : trimmed.substr(0, cut);
}

std::string JoinPath(const std::string &folder, const std::string &name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace kf
