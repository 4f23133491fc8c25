/*
 * Compresses a sequence of text blocks on a pool of worker threads into one raw deflate stream,
 * while keeping a running CRC-32 of the uncompressed text. Add queues each block under a sequence
 * number and waits while too many are in flight; each worker compresses a block with its own
 * z_stream ending in a sync flush, so the outputs can be joined, and files the result under that
 * number. DrainLocked appends finished results strictly in number order and folds their CRCs
 * together, and Finish waits for every block, then appends an empty final block that ends the
 * stream.
 */
#include "engine/TParallelDeflate.h"

#include <libdeflate.h>
#include <zlib.h>

namespace kf {

TParallelDeflate::TParallelDeflate(int level, unsigned threads) : mLevel(level)
{
    // Zero threads means one per hardware thread, and at least one.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    mCrc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    for (unsigned i = 0; i < threads; ++i)
        mThreads.emplace_back([this] { Work(); });
}

TParallelDeflate::~TParallelDeflate()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWork.notify_all();
    for (auto &t : mThreads)
        t.join();
}

void TParallelDeflate::Work()
{
    z_stream z{};
    // Negative window bits give raw deflate with no header or trailer, so the per-block outputs
    // can be concatenated.
    const bool ready = deflateInit2(&z, mLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    std::string out; // room for the largest block, used again for each
    std::unique_lock lock(mMutex);
    for (;;) {
        mWork.wait(lock, [&] { return mStop || !mQueue.empty(); });
        // A stop ends the loop only once the queue is empty, so blocks still queued at destruction
        // are compressed first.
        if (mQueue.empty())
            break;
        auto node = mQueue.extract(mQueue.begin());
        ++mBusy;
        lock.unlock();
        std::string &text = node.mapped();
        Result r;
        r.size = text.size();
        // libdeflate's CRC-32 uses carry-less multiplication where the CPU has it: several times
        // faster than zlib's, and the text is hundreds of megabytes.
        r.crc = libdeflate_crc32(0, text.data(), text.size());
        r.ok = ready && deflateReset(&z) == Z_OK;
        if (r.ok) {
            const size_t bound = deflateBound(&z, static_cast<uLong>(text.size())) + 16;
            if (out.size() < bound)
                out.resize(bound);
            z.next_in = reinterpret_cast<Bytef *>(text.data());
            z.avail_in = static_cast<uInt>(text.size());
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = static_cast<uInt>(bound);
            // A sync flush ends the block on a byte boundary without marking it final.
            r.ok = deflate(&z, Z_SYNC_FLUSH) == Z_OK && z.avail_in == 0;
            r.data.assign(out.data(), bound - z.avail_out);
        }
        text.clear();
        lock.lock();
        --mBusy;
        // The emptied string keeps its capacity, and Add hands it back to the caller to fill with
        // the next block.
        mFreeText.push_back(std::move(text));
        mResults.emplace(node.key(), std::move(r));
        mDone.notify_all();
    }
    if (ready)
        deflateEnd(&z);
}

void TParallelDeflate::DrainLocked()
{
    for (auto it = mResults.find(mNextOut); it != mResults.end(); it = mResults.find(mNextOut)) {
        Result &r = it->second;
        mFailed = mFailed || !r.ok;
        mOutSize += r.data.size();
        mOut.push_back(std::move(r.data));
        // crc32_combine appends each block's CRC using its length, so mCrc is the CRC of all the
        // text in order.
        mCrc = static_cast<uint32_t>(crc32_combine(mCrc, r.crc, static_cast<z_off_t>(r.size)));
        mTextSize += r.size;
        mResults.erase(it);
        ++mNextOut;
    }
}

std::string TParallelDeflate::Add(std::string block)
{
    if (block.size() > (1u << 30)) // zlib counts in 32 bits
        mFailed = true;
    std::unique_lock lock(mMutex);
    // At most 2 blocks per thread plus 2 may be queued or waiting to be drained; 4 threads allow
    // 10.
    const size_t limit = 2 * mThreads.size() + 2;
    mDone.wait(lock, [&] {
        DrainLocked();
        return mNextIn - mNextOut < limit;
    });
    mQueue.emplace(mNextIn++, std::move(block));
    mWork.notify_one();
    std::string next;
    if (!mFreeText.empty()) {
        next = std::move(mFreeText.back());
        mFreeText.pop_back();
    }
    return next;
}

bool TParallelDeflate::Finish()
{
    std::unique_lock lock(mMutex);
    mDone.wait(lock, [&] {
        DrainLocked();
        return mNextOut == mNextIn;
    });
    // The final, empty block.
    z_stream z{};
    // The final block comes from a fresh stream with no input; Z_FINISH marks it last, and its few
    // bytes fit in tail.
    if (deflateInit2(&z, mLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    unsigned char tail[64];
    z.next_out = tail;
    z.avail_out = sizeof tail;
    const bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
    mOut.emplace_back(reinterpret_cast<char *>(tail), sizeof tail - z.avail_out);
    mOutSize += mOut.back().size();
    deflateEnd(&z);
    return ok && !mFailed;
}

} // namespace kf
