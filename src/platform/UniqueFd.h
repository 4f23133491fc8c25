/*
 * Owns one descriptor, -1 meaning none, and closes it when reset, reassigned or destroyed; moves
 * hand ownership on.
 */
#pragma once
// An owned file descriptor, closed with its holder.

#include <unistd.h>
#include <utility>

namespace kf {

class TUniqueFd {
public:
    TUniqueFd() = default;
    explicit TUniqueFd(int fd) : mFd(fd) {}
    ~TUniqueFd() { Reset(); }
    // The source is left at -1, so only one holder ever closes the descriptor.
    TUniqueFd(TUniqueFd &&other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    TUniqueFd &operator=(TUniqueFd &&other) noexcept {
        if (this != &other) {
            Reset();
            mFd = std::exchange(other.mFd, -1);
        }
        return *this;
    }
    TUniqueFd(const TUniqueFd &) = delete;
    TUniqueFd &operator=(const TUniqueFd &) = delete;

    [[nodiscard]] int Get() const { return mFd; }
    [[nodiscard]] bool Valid() const { return mFd >= 0; }
    // Gives up ownership without closing: the caller must close what it returns.
    [[nodiscard]] int Release() { return std::exchange(mFd, -1); }
    void Reset(int fd = -1) {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }

private:
    int mFd = -1;
};

} // namespace kf
