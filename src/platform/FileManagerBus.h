#pragma once
// The desktop's file manager as the D-Bus interface org.freedesktop.FileManager1 offers it.
//
// The core needs QtCore at most, so the D-Bus side lives in its own small library (kfdbus,
// platform/dbus/) that only the window links; the core sees this interface, and tests give
// their own.

#include <string>
#include <vector>

namespace kf {

class TFileManagerBus {
public:
    virtual ~TFileManagerBus() = default;
    // Shows the items (file:// URIs) selected in their folders. False, with `why`, when no
    // file manager answers.
    [[nodiscard]] virtual bool ShowItems(const std::vector<std::string> &uris, std::string &why) = 0;
    // Opens the folders (file:// URIs) themselves.
    [[nodiscard]] virtual bool ShowFolders(const std::vector<std::string> &uris, std::string &why) = 0;
};

} // namespace kf
