#include "stats/Duplicates.h"

#include <algorithm>
#include <cstring>

namespace kf {

namespace {

inline unsigned char Fold(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// The first eight folded bytes, big-endian, so that comparing the numbers compares the
// prefixes; a shorter name is padded with zeros (and then told apart by the full comparison).
uint64_t FoldedPrefix(std::string_view name) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i)
        key = (key << 8) | (i < name.size() ? Fold(static_cast<unsigned char>(name[i])) : 0);
    return key;
}

struct Entry {
    uint64_t prefix;
    std::string_view name;
    uint32_t order; // walk position: ties keep walk order
    TFoldInfo *rec;
};

bool SameKey(const TFoldInfo &a, const TFoldInfo &b, TDupKind kind) {
    switch (kind) {
    case TDupKind::Name:
        return true;
    case TDupKind::NameSize:
        return a.cSize == b.cSize;
    case TDupKind::NameDate:
        return a.CreaDate == b.CreaDate;
    }
    return false;
}

bool LessKey(const TFoldInfo &a, const TFoldInfo &b, TDupKind kind) {
    switch (kind) {
    case TDupKind::Name:
        return false;
    case TDupKind::NameSize:
        return a.cSize < b.cSize;
    case TDupKind::NameDate:
        return a.CreaDate < b.CreaDate;
    }
    return false;
}

} // namespace

int CompareFoldedNames(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

TFileList FindDuplicates(const TFileList &files, TDupKind kind, const std::atomic<bool> &stop) {
    std::vector<Entry> entries;
    entries.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        TFoldInfo *rec = files[i];
        if (!rec || rec->isFolder())
            continue;
        const std::string_view name = rec->sName();
        entries.push_back({FoldedPrefix(name), name, static_cast<uint32_t>(i), rec});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        if (const int c = CompareFoldedNames(a.name, b.name))
            return c < 0;
        return a.order < b.order;
    });
    TFileList out;
    std::vector<uint32_t> run; // positions in `entries` of one run of equal folded names
    std::vector<char> keep;
    size_t start = 0;
    while (start < entries.size()) {
        if (stop.load(std::memory_order_relaxed))
            break;
        size_t end = start + 1;
        while (end < entries.size() && entries[end].prefix == entries[start].prefix &&
               CompareFoldedNames(entries[end].name, entries[start].name) == 0)
            ++end;
        if (end - start >= 2) {
            // Group the run by exact name and key; members of groups of two or more stay,
            // in the run's order.
            run.clear();
            for (size_t i = start; i < end; ++i)
                run.push_back(static_cast<uint32_t>(i));
            std::sort(run.begin(), run.end(), [&](uint32_t x, uint32_t y) {
                const Entry &a = entries[x], &b = entries[y];
                if (const int c = a.name.compare(b.name))
                    return c < 0;
                return LessKey(*a.rec, *b.rec, kind);
            });
            keep.assign(end - start, 0);
            for (size_t i = 0; i + 1 < run.size(); ++i) {
                const Entry &a = entries[run[i]], &b = entries[run[i + 1]];
                if (a.name == b.name && SameKey(*a.rec, *b.rec, kind))
                    keep[run[i] - start] = keep[run[i + 1] - start] = 1;
            }
            for (size_t i = start; i < end; ++i)
                if (keep[i - start])
                    out.push_back(entries[i].rec);
        }
        start = end;
    }
    return out;
}

TFileList CollectDuplicates(const TSummaryScope &scope, TDupKind kind, const std::atomic<bool> &stop) {
    TFileList all;
    ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) { all.push_back(rec); });
    return FindDuplicates(all, kind, stop);
}

} // namespace kf
