#pragma once
// One remembered answer per file extension, for walks that ask the same question of a million
// files with a few dozen extensions between them.
//
// Extensions of up to eight bytes are packed into a number (file names hold no zero byte, so
// the packing with the length is exact) and found in a small direct-mapped table first: a
// multiply and a compare per file instead of hashing text. The rest goes through a map.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kf {

template <class T> class TExtMemo {
public:
    // The answer for `ext`, computed by compute(ext) the first time.
    template <class Compute> T Get(std::string_view ext, Compute &&compute)
    {
        if (ext.size() > 8)
            return Remembered(ext, compute);
        uint64_t key = 0;
        if (!ext.empty()) // an empty view may hold no pointer at all
            std::memcpy(&key, ext.data(), ext.size());
        const size_t slot = static_cast<size_t>(((key ^ ext.size()) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
        Slot &s = mSlots[slot];
        if (s.used && s.key == key && s.length == ext.size())
            return s.value;
        const T value = Remembered(ext, compute);
        s = {key, static_cast<uint32_t>(ext.size()), true, value};
        return value;
    }

private:
    static constexpr int kBits = 10;
    struct Slot {
        uint64_t key = 0;
        uint32_t length = 0;
        bool used = false;
        T value{};
    };

    template <class Compute> T Remembered(std::string_view ext, Compute &compute)
    {
        auto it = mAll.find(std::string(ext));
        if (it == mAll.end())
            it = mAll.emplace(std::string(ext), compute(ext)).first;
        return it->second;
    }

    std::array<Slot, (1u << kBits)> mSlots{};
    std::unordered_map<std::string, T> mAll;
};

} // namespace kf
