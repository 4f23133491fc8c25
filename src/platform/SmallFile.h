#pragma once
// Reading a small file the program keeps for itself (settings, custom types) without trusting
// what is at its path: only a regular file is read (a link to one is followed), opening never
// waits for the writer of a FIFO, and a file larger than the cap is refused unread.

#include <cstddef>
#include <string>

namespace kf {

// The whole file into `bytes`. False, with the cause in `error` (without the file's name),
// when it is no regular file, larger than `maxBytes`, or cannot be read.
[[nodiscard]] bool ReadSmallFile(const std::string &path, size_t maxBytes, std::string &bytes,
                                 std::string &error);

} // namespace kf
