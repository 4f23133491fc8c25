#pragma once
// What the fuzz targets share: inputs as files, and a saved analysis made around a document.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kf::fuzz {

// The bytes as a file in memory, reachable by a path ("/proc/self/fd/N") while this lives, so
// that the readers are fed exactly as from the disk.
class TMemoryFile {
public:
    TMemoryFile(const uint8_t *data, size_t size);
    ~TMemoryFile();
    TMemoryFile(const TMemoryFile &) = delete;
    TMemoryFile &operator=(const TMemoryFile &) = delete;
    [[nodiscard]] const std::string &Path() const { return mPath; }

private:
    int mFd = -1;
    std::string mPath;
};

// A zip archive holding `content` stored (not compressed) as the one entry `name`, with its
// checksum right: the fuzzer's changes to a document then reach the XML reader.
[[nodiscard]] std::string StoredZip(std::string_view name, std::string_view content);

// Stops the process in a way the fuzzer reports, when a property that must hold does not.
[[noreturn]] void Broken(const char *what);

} // namespace kf::fuzz
