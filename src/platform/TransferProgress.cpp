/*
 * Keeps a transfer's start time and current path for other threads. The start is an atomic
 * nanosecond count of the steady clock, and the path is guarded by a mutex.
 */
#include "platform/TransferProgress.h"

namespace kf {

namespace {
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void TTransferProgress::Start() {
    mStartNs.store(NowNs());
}

double TTransferProgress::BytesPerSecond() const {
    const int64_t start = mStartNs.load();
    // Gives 0 before Start. For example, 50,000,000 bytes after 2.5 s give 20,000,000 per second.
    const double seconds = start == 0 ? 0 : static_cast<double>(NowNs() - start) / 1e9;
    return seconds <= 0 ? 0 : static_cast<double>(iBytesDone.load()) / seconds;
}

std::string TTransferProgress::CurrentPath() const {
    const std::lock_guard lock(mMutex);
    return mPath;
}

void TTransferProgress::SetCurrentPath(const std::string &path) {
    const std::lock_guard lock(mMutex);
    mPath = path;
}

} // namespace kf
