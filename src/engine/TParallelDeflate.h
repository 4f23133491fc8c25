#pragma once
// Compresses a long text, handed over block by block, into one raw deflate stream on several
// threads, so that saving a big analysis is not held up by one core's compression speed.
//
// Each block becomes a deflate stream of its own that ends byte-aligned and not final; one
// final empty block closes the whole. Concatenated they are a single valid stream, as a zip
// entry needs, and the CRC-32 of the text is combined from the blocks' CRCs.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kf {

class TParallelDeflate {
public:
    // `threads` 0: one per core.
    explicit TParallelDeflate(int level, unsigned threads = 0);
    ~TParallelDeflate();
    TParallelDeflate(const TParallelDeflate &) = delete;
    TParallelDeflate &operator=(const TParallelDeflate &) = delete;

    // Hands over the next block of text; waits while too many blocks are still being worked on.
    // Returns an empty string to fill next, with the room of an earlier block (no new memory).
    std::string Add(std::string block);
    // Waits for every block and closes the stream. False when compression failed.
    bool Finish();

    // The compressed stream, in pieces to be read in order.
    [[nodiscard]] const std::vector<std::string> &Compressed() const { return mOut; }
    [[nodiscard]] uint64_t CompressedSize() const { return mOutSize; }
    [[nodiscard]] uint32_t Crc() const { return mCrc; }
    [[nodiscard]] uint64_t TextSize() const { return mTextSize; }

private:
    struct Result {
        std::string data;
        uint32_t crc = 0;
        uint64_t size = 0;
        bool ok = true;
    };
    void Work();
    void DrainLocked();

    int mLevel;
    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWork, mDone;
    std::map<uint64_t, std::string> mQueue;
    std::map<uint64_t, Result> mResults;
    uint64_t mNextIn = 0, mNextOut = 0;
    size_t mBusy = 0;
    bool mStop = false;
    bool mFailed = false;

    std::vector<std::string> mFreeText; // text blocks done with, kept for their room
    std::vector<std::string> mOut;
    uint64_t mOutSize = 0;
    uint32_t mCrc = 0;
    uint64_t mTextSize = 0;
};

} // namespace kf
