#pragma once
// The file manager over the session bus (QtDBus): linked by the window only, so that the core
// and the command line need no D-Bus.

#include "platform/FileManagerBus.h"

namespace kf {

class TDBusFileManager final : public TFileManagerBus {
public:
    [[nodiscard]] bool ShowItems(const std::vector<std::string> &uris, std::string &why) override;
    [[nodiscard]] bool ShowFolders(const std::vector<std::string> &uris, std::string &why) override;
};

} // namespace kf
