#pragma once
// What a running move or copy has done so far; written by the working thread, read by the
// window's timer from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace kf {

class TTransferProgress {
public:
    std::atomic<uint64_t> iItemsDone{0}; // files, links and folders handled
    std::atomic<uint64_t> iItemsTotal{0};
    std::atomic<uint64_t> iBytesDone{0}; // file contents written
    std::atomic<uint64_t> iBytesTotal{0};
    std::atomic<bool> bCounting{false}; // still counting what there is to do

    // Starts the clock of the rate.
    void Start();
    // Bytes per second since Start; 0 before a second has begun.
    [[nodiscard]] double BytesPerSecond() const;

    [[nodiscard]] std::string CurrentPath() const;
    void SetCurrentPath(const std::string &path);

private:
    std::atomic<int64_t> mStartNs{0};
    mutable std::mutex mMutex;
    std::string mPath;
};

} // namespace kf
