#include "platform/MemoryAvailable.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace kf {

namespace {

// The number at the start of the file's first line; false when there is none ("max").
bool ReadNumber(const char *path, uint64_t &value)
{
    std::ifstream in(path);
    std::string text;
    if (!(in >> text) || text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoull(text);
    return true;
}

// What the memory control group leaves: its limit less its use. Version 2 names the group on
// the line "0::PATH" of /proc/self/cgroup, version 1 on the line "N:memory:PATH"; inside a
// container the group is often mounted as the root, so that is tried too.
bool CgroupRoom(uint64_t &room)
{
    std::ifstream in("/proc/self/cgroup");
    std::string line, v2, v1;
    while (std::getline(in, line)) {
        if (line.rfind("0::", 0) == 0)
            v2 = line.substr(3);
        else if (const size_t at = line.find(":memory:"); at != std::string::npos)
            v1 = line.substr(at + 8);
    }
    const std::pair<std::string, std::string> files[] = {
        {"/sys/fs/cgroup" + v2 + "/memory.max", "/sys/fs/cgroup" + v2 + "/memory.current"},
        {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory.current"},
        {"/sys/fs/cgroup/memory" + v1 + "/memory.limit_in_bytes",
         "/sys/fs/cgroup/memory" + v1 + "/memory.usage_in_bytes"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "/sys/fs/cgroup/memory/memory.usage_in_bytes"},
    };
    for (const auto &[limitFile, usageFile] : files) {
        uint64_t limit = 0, usage = 0;
        if (ReadNumber(limitFile.c_str(), limit) && ReadNumber(usageFile.c_str(), usage)) {
            room = limit > usage ? limit - usage : 0;
            return true;
        }
    }
    return false;
}

uint64_t ProcessSize()
{
    std::ifstream in("/proc/self/statm");
    uint64_t pages = 0;
    in >> pages;
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

uint64_t AvailableMemoryBytes()
{
    uint64_t best = UINT64_MAX;
    {
        std::ifstream in("/proc/meminfo");
        std::string key;
        uint64_t kib = 0;
        std::string unit;
        while (in >> key >> kib) {
            std::getline(in, unit);
            if (key == "MemAvailable:") {
                best = kib * 1024;
                break;
            }
        }
    }
    if (uint64_t room = 0; CgroupRoom(room))
        best = std::min(best, room);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const uint64_t size = ProcessSize();
        best = std::min<uint64_t>(best, limit.rlim_cur > size ? limit.rlim_cur - size : 0);
    }
    if (best == UINT64_MAX)
        best =
            static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / 2;
    return best;
}

} // namespace kf
