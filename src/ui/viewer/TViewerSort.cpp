#include "ui/viewer/TViewerSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/TKestrafold.h"
#include "reports/ViewListFile.h"

namespace kf::ui {

namespace {

constexpr unsigned char Fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

// The first eight folded bytes, big-endian, so that integer order is text order; a shorter
// text is padded with 0, which no name holds.
uint64_t FoldedPrefix(std::string_view s) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < s.size() ? Fold(s[i]) : 0u);
    return key;
}

// A double's bits turned so that unsigned integer order is numeric order.
uint64_t OrderedBits(double v) {
    const auto u = std::bit_cast<uint64_t>(v == 0 ? 0.0 : v); // -0 sorts with 0
    return (u >> 63) ? ~u : u | (uint64_t{1} << 63);
}

struct TItem {
    uint64_t key;
    uint32_t index;    // place in the list before the sort
    uint32_t longText; // the text is longer than the eight bytes of its key
};

bool Stopped(const std::atomic<bool> *stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// Each row's folder ranked among the folders of the list by their folded paths: a path is
// built once per folder, not once per row.
bool PathRanks(const std::vector<TFoldInfo *> &list, const TKestrafold &engine, std::vector<TItem> &items,
               const std::atomic<bool> *stop) {
    // A folder record (never in a file list, but possible) is its own folder.
    auto owner = [](const TFoldInfo *r) { return r->isFolder() ? r : r->PFoldInfo; };
    std::unordered_map<const TFoldInfo *, uint32_t> folderOf;
    std::vector<std::pair<std::string, uint32_t>> folders; // folded path, folder number
    const TFoldInfo *last = nullptr;
    uint32_t lastFolder = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const TFoldInfo *o = owner(list[i]);
        if (i == 0 || o != last) {
            auto [it, added] = folderOf.try_emplace(o, static_cast<uint32_t>(folders.size()));
            if (added) {
                std::string path = engine.GetPath(list[i]);
                for (char &c : path)
                    c = static_cast<char>(Fold(c));
                folders.emplace_back(std::move(path), it->second);
                if ((folders.size() & 1023) == 0 && Stopped(stop))
                    return false;
            }
            last = o;
            lastFolder = it->second;
        }
        items[i].key = lastFolder;
    }
    std::sort(folders.begin(), folders.end());
    std::vector<uint32_t> rank(folders.size());
    for (size_t r = 0; r < folders.size(); ++r)
        rank[folders[r].second] = static_cast<uint32_t>(r);
    for (TItem &item : items)
        item.key = rank[item.key];
    return true;
}

} // namespace

int CompareFolded(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int d = static_cast<int>(Fold(a[i])) - static_cast<int>(Fold(b[i]));
        if (d != 0)
            return d < 0 ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SortFileList(std::vector<TFoldInfo *> &list, const TKestrafold &engine, int column, bool descending,
                  const std::atomic<bool> *stop) {
    if (list.size() < 2 || column == kVColDosName)
        return !Stopped(stop);
    std::vector<TItem> items(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        items[i] = {0, static_cast<uint32_t>(i), 0};

    // Texts whose first eight bytes are equal are told apart by the whole text.
    std::string_view (*text)(const TFoldInfo *) = nullptr;
    if (column == kVColPath) {
        if (!PathRanks(list, engine, items, stop))
            return false;
    } else {
        for (size_t i = 0; i < list.size(); ++i) {
            const TFoldInfo *r = list[i];
            uint64_t key = 0;
            switch (column) {
            case kVColName:
                key = FoldedPrefix(r->sName());
                items[i].longText = r->sName().size() > 8;
                break;
            case kVColType:
                key = FoldedPrefix(r->sExt());
                items[i].longText = r->sExt().size() > 8;
                break;
            case kVColSize:
                key = OrderedBits(r->cSize);
                break;
            case kVColSizeOnDisk:
                key = OrderedBits(r->cASize());
                break;
            case kVColLastModified:
                key = OrderedBits(r->LMDate);
                break;
            case kVColAttributes:
                key = r->iAttr;
                break;
            case kVColCreated:
                key = OrderedBits(r->CreaDate);
                break;
            case kVColLastAccessed:
                key = OrderedBits(r->LADate);
                break;
            default:
                break;
            }
            items[i].key = key;
            if ((i & 65535) == 65535 && Stopped(stop))
                return false;
        }
        if (column == kVColName)
            text = [](const TFoldInfo *r) { return r->sName(); };
        else if (column == kVColType)
            text = [](const TFoldInfo *r) { return r->sExt(); };
    }
    if (Stopped(stop))
        return false;

    auto before = [&](const TItem &a, const TItem &b) {
        if (a.key != b.key)
            return descending ? a.key > b.key : a.key < b.key;
        // Equal keys of two texts of at most eight bytes are equal texts.
        if (text && (a.longText | b.longText)) {
            const int c = CompareFolded(text(list[a.index]), text(list[b.index]));
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        return a.index < b.index;
    };
    std::sort(items.begin(), items.end(), before);
    if (Stopped(stop))
        return false;
    std::vector<TFoldInfo *> sorted(list.size());
    for (size_t i = 0; i < items.size(); ++i)
        sorted[i] = list[items[i].index];
    list.swap(sorted);
    return true;
}

} // namespace kf::ui
