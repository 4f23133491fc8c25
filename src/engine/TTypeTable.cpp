#include "engine/TTypeTable.h"

#include <algorithm>

#include "platform/ShellTypes.h"

namespace kf {

TTypeTable &TTypeTable::Instance()
{
    static TTypeTable table;
    return table;
}

TTypeTable::TTypeTable() : mBlocks(new std::atomic<Entry *>[kBlocks])
{
    for (uint32_t i = 0; i < kBlocks; ++i)
        mBlocks[i].store(nullptr, std::memory_order_relaxed);
    std::lock_guard lock(mMutex);
    Add(Entry{}); // index 0: no type yet
    // The rows a full table falls back to, made while there is room.
    mFallback = Add(Entry{QString(), GenericFileIconIndex(), true});
    mGeneric.insert(GenericFileIconIndex(), mFallback);
    mGeneric.insert(kOwnFileIcon, Add(Entry{QString(), kOwnFileIcon, true}));
}

TTypeTable::~TTypeTable()
{
    for (uint32_t i = 0; i < kBlocks; ++i)
        delete[] mBlocks[i].load(std::memory_order_relaxed);
}

uint32_t TTypeTable::Add(const Entry &entry)
{
    const uint32_t index = mCount;
    const uint32_t block = index >> kBlockBits;
    Entry *entries = mBlocks[block].load(std::memory_order_relaxed);
    if (!entries) {
        entries = new Entry[kBlockSize];
        mBlocks[block].store(entries, std::memory_order_release);
    }
    entries[index & (kBlockSize - 1)] = entry;
    ++mCount;
    return index;
}

uint32_t TTypeTable::Intern(const QString &sType, int32_t iIcon)
{
    std::lock_guard lock(mMutex);
    const auto key = qMakePair(sType, iIcon);
    if (auto it = mIndex.constFind(key); it != mIndex.cend())
        return it.value();
    if (mCount >= mLimit) {
        // Only a hostile or corrupt saved analysis names millions of types: its records keep
        // their place and sizes and show a generic name.
        mOverflows.fetch_add(1, std::memory_order_relaxed);
        const auto generic = mGeneric.constFind(iIcon);
        return generic != mGeneric.cend() ? generic.value() : mFallback;
    }
    const uint32_t index = Add(Entry{sType, iIcon, false});
    mIndex.insert(key, index);
    return index;
}

uint32_t TTypeTable::InternGeneric(int32_t iIcon)
{
    std::lock_guard lock(mMutex);
    if (auto it = mGeneric.constFind(iIcon); it != mGeneric.cend())
        return it.value();
    if (mCount >= mLimit) {
        mOverflows.fetch_add(1, std::memory_order_relaxed);
        return mFallback;
    }
    const uint32_t index = Add(Entry{QString(), iIcon, true});
    mGeneric.insert(iIcon, index);
    return index;
}

void TTypeTable::SetLimit(uint32_t limit)
{
    std::lock_guard lock(mMutex);
    mLimit = std::min(limit, kMaxEntries);
}

const TTypeTable::Entry &TTypeTable::At(uint32_t index) const
{
    // An index handed out by Intern was published under the mutex before anyone could hold it.
    const Entry *entries = mBlocks[index >> kBlockBits].load(std::memory_order_acquire);
    return entries[index & (kBlockSize - 1)];
}

} // namespace kf
