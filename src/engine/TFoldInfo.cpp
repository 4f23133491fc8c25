#include "engine/TFoldInfo.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "engine/TTypeTable.h"
#include "platform/OwnerLookup.h"
#include "platform/ShellTypes.h"

namespace kf {

static_assert(sizeof(TFoldInfo) == 48, "a file record's header is 48 bytes; keep it so");
static_assert(sizeof(TFolderRec) == 96, "the folder's read state and count sit in the room before its list");
static_assert(TTypeTable::kMaxEntries <= (1u << 22), "mTypeIndex has 22 bits");

namespace {

// Sizes on disk of files that do not follow the cluster rule (compressed or sparse files of a
// loaded analysis, mostly): few, so one table for the process.
struct ExplicitSizes {
    std::shared_mutex mutex;
    std::unordered_map<const TFoldInfo *, double> sizes;
    // Owners of records whose uid found the table of uids full: a tree with hundreds of owners.
    std::unordered_map<const TFoldInfo *, uint32_t> uids;
};

// The uids records name by slot. Slots are handed out once and never change, so a slot is
// read without a lock once the record that holds it was made.
class UidSlots {
public:
    static UidSlots &Instance()
    {
        static UidSlots *const slots = new UidSlots; // never destroyed, as Explicit()
        return *slots;
    }
    // The slot of `uid`, added when new; none (false) when the table is full.
    bool SlotOf(uint32_t uid, uint8_t &slot)
    {
        const uint32_t count = mCount.load(std::memory_order_acquire);
        for (uint32_t i = 0; i < count; ++i)
            if (mUids[i] == uid) {
                slot = static_cast<uint8_t>(i);
                return true;
            }
        std::lock_guard lock(mMutex);
        const uint32_t now = mCount.load(std::memory_order_relaxed);
        for (uint32_t i = count; i < now; ++i)
            if (mUids[i] == uid) {
                slot = static_cast<uint8_t>(i);
                return true;
            }
        if (now >= kSlots)
            return false;
        mUids[now] = uid;
        mCount.store(now + 1, std::memory_order_release);
        slot = static_cast<uint8_t>(now);
        return true;
    }
    [[nodiscard]] uint32_t Uid(uint8_t slot) const { return mUids[slot]; }

private:
    static constexpr uint32_t kSlots = 254; // the two slots above stand for unknown and kept aside
    std::mutex mMutex;
    std::atomic<uint32_t> mCount{0};
    uint32_t mUids[kSlots] = {};
};

ExplicitSizes &Explicit()
{
    // Never destroyed: an analysis that outlives the statics at exit still frees its arena.
    static ExplicitSizes *const table = new ExplicitSizes;
    return *table;
}

constexpr int kMinShift = 9;  // 512-byte clusters
constexpr int kMaxShift = 22; // 4 MB clusters

// The n of a 2^(8+n)-byte cluster that rounds `size` up to `value`, or 0 when none does.
uint8_t ClusterRule(double size, double value)
{
    constexpr double kExact = 9007199254740992.0; // 2^53: doubles above it are not all integers
    if (!(size >= 0 && value > 0 && value < kExact && size <= value))
        return 0;
    const auto v = static_cast<uint64_t>(value);
    const auto s = static_cast<uint64_t>(size);
    if (static_cast<double>(v) != value || static_cast<double>(s) != size)
        return 0;
    // The largest cluster that divides the value is the one most likely to have produced it.
    const int shift = std::min(std::countr_zero(v), kMaxShift);
    if (shift < kMinShift || v - s >= (uint64_t{1} << shift))
        return 0;
    return static_cast<uint8_t>(shift - 8);
}

} // namespace

uint32_t TFoldInfo::iUid() const
{
    if (mUidSlot == kUidUnknown)
        return kNoUid;
    if (mUidSlot != kUidAside)
        return UidSlots::Instance().Uid(mUidSlot);
    ExplicitSizes &table = Explicit();
    std::shared_lock lock(table.mutex);
    const auto it = table.uids.find(this);
    return it == table.uids.end() ? kNoUid : it->second;
}

void TFoldInfo::SetUid(uint32_t uid)
{
    uint8_t slot = kUidUnknown;
    if (uid != kNoUid && !UidSlots::Instance().SlotOf(uid, slot))
        slot = kUidAside;
    if (slot == kUidAside || mUidSlot == kUidAside) {
        ExplicitSizes &table = Explicit();
        std::unique_lock lock(table.mutex);
        if (slot == kUidAside)
            table.uids[this] = uid;
        else
            table.uids.erase(this);
    }
    mUidSlot = slot;
}

double TFoldInfo::ExplicitASize() const
{
    ExplicitSizes &table = Explicit();
    std::shared_lock lock(table.mutex);
    const auto it = table.sizes.find(this);
    return it == table.sizes.end() ? 0 : it->second;
}

void TFoldInfo::SetcASize(double value)
{
    if (TFolderRec *folder = AsFolder()) {
        folder->mcASize = value;
        return;
    }
    uint8_t mode = kAllocExplicit;
    if (value == 0)
        mode = kAllocZero;
    else if (const uint8_t rule = ClusterRule(cSize, value))
        mode = rule;
    if (mode == kAllocExplicit || mAlloc == kAllocExplicit) {
        ExplicitSizes &table = Explicit();
        std::unique_lock lock(table.mutex);
        if (mode == kAllocExplicit)
            table.sizes[this] = value;
        else
            table.sizes.erase(this);
    }
    mAlloc = mode;
}

void ForgetExplicitASizes(std::span<const std::pair<const std::byte *, const std::byte *>> ranges)
{
    ExplicitSizes &table = Explicit();
    std::unique_lock lock(table.mutex);
    if ((table.sizes.empty() && table.uids.empty()) || ranges.empty())
        return;
    auto inRanges = [ranges](const auto &entry) {
        const auto *at = reinterpret_cast<const std::byte *>(entry.first);
        // The last range that starts at or before the record is the only one that can hold it.
        auto it = std::upper_bound(ranges.begin(), ranges.end(), at,
                                   [](const std::byte *p, const auto &range) { return std::less<>()(p, range.first); });
        if (it == ranges.begin())
            return false;
        --it;
        return std::less<>()(at, it->second);
    };
    std::erase_if(table.sizes, inRanges);
    std::erase_if(table.uids, inRanges);
}

char *TFoldInfo::InlineArea()
{
    return reinterpret_cast<char *>(this) + (isFolder() ? sizeof(TFolderRec) : FileNameOffset());
}

const char *TFoldInfo::NameBytes() const
{
    const char *area = const_cast<TFoldInfo *>(this)->InlineArea();
    if (!mNameOutOfLine)
        return area;
    const char *text = nullptr;
    std::memcpy(&text, area, sizeof text);
    return text;
}

std::string_view TFoldInfo::sName() const
{
    return {NameBytes(), mNameLen};
}

std::string_view ExtOfName(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view TFoldInfo::sExt() const
{
    return isFolder() ? std::string_view() : ExtOfName(sName());
}

QString TFoldInfo::sType() const
{
    const TTypeTable::Entry &type = TTypeTable::Instance().At(mTypeIndex);
    return type.bGeneric ? GenericTypeName(sExt()) : type.sType;
}

int32_t TFoldInfo::iIconIndex() const
{
    return TTypeTable::Instance().At(mTypeIndex).iIcon;
}

QString TFoldInfo::sOwner() const
{
    const uint32_t uid = iUid();
    if (!mOwnerLooked || uid == kNoUid)
        return {};
    return OwnerOfUid(uid).sAccount;
}

QString TFoldInfo::sDomain() const
{
    const uint32_t uid = iUid();
    if (!mOwnerLooked || uid == kNoUid)
        return {};
    return OwnerOfUid(uid).sDomain;
}

} // namespace kf
