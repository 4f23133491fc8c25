/*
 * Reads and writes whole files as raw bytes, and WriteBytes makes parent folders through Shell
 * first. FileSizeLimit lowers the soft RLIMIT_FSIZE while it lives and restores the saved limits
 * when destroyed.
 */
#include "support/FileBytes.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/TempTree.h"

namespace kf::test {

std::string ReadBytes(const std::string &path, bool *ok)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (ok)
        *ok = in.is_open() && !in.bad();
    return text.str();
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        Shell("mkdir -p '" + path.substr(0, slash) + "'");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // A write past the limit raises SIGXFSZ, which by default ends the process; with the signal
    // ignored, the write fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &mOld);
    const rlimit limit{bytes, mOld.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &mOld);
}

} // namespace kf::test
