#pragma once
// Whole files as bytes, and a way to make the next writes of this process fail.

#include <string>
#include <sys/resource.h>

namespace kf::test {

// The file's bytes; `ok` false when it cannot be read.
std::string ReadBytes(const std::string &path, bool *ok = nullptr);
// Creates or replaces the file with exactly these bytes (parents made).
void WriteBytes(const std::string &path, const std::string &bytes);

// While it lives, no file of this process can grow beyond `bytes`: a write past that fails
// with EFBIG (the signal that would kill the process is ignored). Works for root too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit mOld{};
};

} // namespace kf::test
