/*
 * Carves records, and the names given in renames, out of large owned blocks with a moving cursor.
 * Each record's name is placed right after its header. A request over a quarter block gets a block
 * of its own. Folder records are also listed, so the destructor can run their destructors before
 * the blocks are freed. The destructor then hands the sorted address ranges of all blocks to
 * ForgetExplicitASizes.
 */
#include "engine/TRecordArena.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace kf {

namespace {
// Every allocation keeps the cursor on this boundary, enough for a file record; folder
// records ask for their own, wider one.
constexpr size_t kGrain = alignof(TFoldInfo);
// A name shorter than a pointer still reserves pointer room, so SetName can later store a pointer
// there in place of the inline name.
constexpr size_t kMinInline = sizeof(const char *); // room for the out-of-line pointer after a rename

// Works only for a power-of-two `align`: n = 13 with align 8 gives 20 & ~7 = 16.
size_t RoundUp(size_t n, size_t align) { return (n + align - 1) & ~(align - 1); }
} // namespace

TRecordArena::~TRecordArena()
{
    // Folder records are destroyed first, while the blocks that hold them are still alive.
    for (TFolderRec *folder : mFolders)
        folder->~TFolderRec();
    std::vector<std::pair<const std::byte *, const std::byte *>> ranges;
    ranges.reserve(mBlocks.size());
    for (const Block &block : mBlocks)
        ranges.emplace_back(block.mem.get(), block.mem.get() + block.size);
    // std::less gives a total order even for pointers into unrelated arrays.
    std::sort(ranges.begin(), ranges.end(), [](const auto &a, const auto &b) { return std::less<>()(a.first, b.first); });
    ForgetExplicitASizes(ranges);
}

void *TRecordArena::Allocate(size_t bytes, size_t align)
{
    bytes = RoundUp(bytes, kGrain);
    // With 1 MiB blocks, a request over 256 KiB after rounding goes here.
    if (bytes > kBlockSize / 4) {
        // Odd sizes get a block of their own so the current block is not wasted.
        mBlocks.push_back(Block{std::unique_ptr<std::byte[]>(new std::byte[bytes]), bytes});
        mReserved += bytes;
        std::byte *own = mBlocks.back().mem.get();
        // Moves the own block below the current one, so the block mCursor walks stays last in
        // mBlocks.
        if (mBlocks.size() >= 2)
            std::swap(mBlocks[mBlocks.size() - 1], mBlocks[mBlocks.size() - 2]);
        return own;
    }
    // With no block yet the cursor is null, so pad is 0; mLeft is also 0, which forces a new
    // block.
    const size_t pad = RoundUp(reinterpret_cast<uintptr_t>(mCursor), align) - reinterpret_cast<uintptr_t>(mCursor);
    // A fresh block is used from offset 0 without padding. Whatever was left in the old block is
    // abandoned.
    if (bytes + pad > mLeft) {
        mBlocks.push_back(Block{std::unique_ptr<std::byte[]>(new std::byte[kBlockSize]), kBlockSize});
        mReserved += kBlockSize;
        mCursor = mBlocks.back().mem.get();
        mLeft = kBlockSize;
    } else {
        mCursor += pad;
        mLeft -= pad;
    }
    void *p = mCursor;
    mCursor += bytes;
    mLeft -= bytes;
    return p;
}

TFoldInfo *TRecordArena::NewFile(std::string_view name)
{
    name = name.substr(0, UINT8_MAX);
    // The name follows the header in the same block.
    void *mem = Allocate(TFoldInfo::FileNameOffset() + std::max(name.size(), kMinInline), alignof(TFoldInfo));
    // Constructed in place. The arena never runs a file record's destructor.
    auto *rec = new (mem) TFoldInfo(TFoldInfo::kFile);
    rec->mNameLen = static_cast<uint8_t>(name.size());
    std::memcpy(rec->InlineArea(), name.data(), name.size());
    return rec;
}

TFolderRec *TRecordArena::NewFolder(std::string_view name)
{
    name = name.substr(0, UINT8_MAX);
    void *mem = Allocate(sizeof(TFolderRec) + std::max(name.size(), kMinInline), alignof(TFolderRec));
    auto *rec = new (mem) TFolderRec();
    rec->mNameLen = static_cast<uint8_t>(name.size());
    std::memcpy(rec->InlineArea(), name.data(), name.size());
    mFolders.push_back(rec);
    return rec;
}

void TRecordArena::SetName(TFoldInfo *rec, std::string_view name)
{
    name = name.substr(0, UINT8_MAX);
    // A name no longer than the current inline one overwrites it in place. A longer name, or one
    // on a record already out of line, gets fresh arena bytes; the old bytes are left unused.
    if (!rec->mNameOutOfLine && name.size() <= rec->mNameLen) {
        std::memcpy(rec->InlineArea(), name.data(), name.size());
    } else {
        // At least one byte is taken, so an empty name does not share an address with the next
        // allocation.
        char *text = static_cast<char *>(Allocate(std::max<size_t>(name.size(), 1), 1));
        std::memcpy(text, name.data(), name.size());
        // memcpy stores the pointer without assuming the inline area is aligned for one.
        std::memcpy(rec->InlineArea(), &text, sizeof text);
        rec->mNameOutOfLine = true;
    }
    // Set last, so the in-place test above compared against the old length.
    rec->mNameLen = static_cast<uint8_t>(name.size());
}

} // namespace kf
