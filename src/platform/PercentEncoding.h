#pragma once
// Percent-encoding of file names as bytes: the paths of trash info files and file:// URIs.

#include <string>

namespace kf {

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") and "/" becomes
// %XX, so any name, whatever its bytes, survives the trip.
[[nodiscard]] std::string PercentEncodePath(const std::string &path);

// The reverse; false (and `out` unusable) for a "%" not followed by two hex digits.
[[nodiscard]] bool PercentDecode(const std::string &text, std::string &out);

// "file://" and the encoded absolute path.
[[nodiscard]] std::string FileUri(const std::string &absolutePath);

} // namespace kf
