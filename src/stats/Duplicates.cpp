#include "stats/Duplicates.h"

#include <algorithm>
#include <cstring>

namespace kf {

namespace {

inline unsigned char Fold(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// The first sixteen folded bytes as two big-endian numbers, so that comparing the numbers
// compares the prefixes. A shorter name is padded with zeros; names hold no zero byte, so two
// names of at most sixteen bytes are equal exactly when their numbers are.
struct Entry {
    uint64_t high;
    uint64_t low;
    uint32_t order;  // walk position: ties keep walk order, and the index into the records
    uint32_t length; // of the name
};

uint64_t Pack(std::string_view name, size_t from)
{
    uint64_t key = 0;
    for (size_t i = from; i < from + 8; ++i)
        key = (key << 8) | (i < name.size() ? Fold(static_cast<unsigned char>(name[i])) : 0);
    return key;
}

bool SameKey(const TFoldInfo &a, const TFoldInfo &b, TDupKind kind)
{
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

bool LessKey(const TFoldInfo &a, const TFoldInfo &b, TDupKind kind)
{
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

int CompareFoldedNames(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

TFileList FindDuplicates(const TFileList &files, TDupKind kind, const std::atomic<bool> &stop)
{
    // Sorting small entries that carry the name's first bytes keeps the records out of the
    // sort: only names longer than sixteen bytes that agree that far are read again.
    std::vector<Entry> entries;
    entries.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const TFoldInfo *rec = files[i];
        if (!rec || rec->isFolder())
            continue;
        const std::string_view name = rec->sName();
        entries.push_back(
            {Pack(name, 0), Pack(name, 8), static_cast<uint32_t>(i), static_cast<uint32_t>(name.size())});
    }
    auto compareNames = [&](const Entry &a, const Entry &b) {
        if (a.high != b.high)
            return a.high < b.high ? -1 : 1;
        if (a.low != b.low)
            return a.low < b.low ? -1 : 1;
        if (a.length <= 16 && b.length <= 16)
            return 0;
        return CompareFoldedNames(files[a.order]->sName(), files[b.order]->sName());
    };
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (const int c = compareNames(a, b))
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
        while (end < entries.size() && compareNames(entries[end], entries[start]) == 0)
            ++end;
        if (end - start >= 2) {
            // Group the run by exact name and key; members of groups of two or more stay,
            // in the run's order.
            run.clear();
            for (size_t i = start; i < end; ++i)
                run.push_back(static_cast<uint32_t>(i));
            auto rec = [&](uint32_t position) { return files[entries[position].order]; };
            std::sort(run.begin(), run.end(), [&](uint32_t x, uint32_t y) {
                if (const int c = rec(x)->sName().compare(rec(y)->sName()))
                    return c < 0;
                return LessKey(*rec(x), *rec(y), kind);
            });
            keep.assign(end - start, 0);
            for (size_t i = 0; i + 1 < run.size(); ++i) {
                const TFoldInfo *a = rec(run[i]), *b = rec(run[i + 1]);
                if (a->sName() == b->sName() && SameKey(*a, *b, kind))
                    keep[run[i] - start] = keep[run[i + 1] - start] = 1;
            }
            for (size_t i = start; i < end; ++i)
                if (keep[i - start])
                    out.push_back(files[entries[i].order]);
        }
        start = end;
    }
    return out;
}

TFileList CollectDuplicates(const TSummaryScope &scope, TDupKind kind, const std::atomic<bool> &stop)
{
    TFileList all;
    ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) { all.push_back(rec); });
    return FindDuplicates(all, kind, stop);
}

} // namespace kf
