/*
 * Sums subtrees of the record tree. ReadSize walks a list depth first, using an explicit stack of
 * (list, position) pairs, and counts files, folders, sizes, folder read states and hard-link
 * duplicates. ReadTotals stores one such walk on a folder record and sets bRead, so later calls
 * return at once. ListTotalSize uses those stored totals where bRead is set and walks only the
 * other folders.
 */
#include "engine/TFolderInfo.h"

#include <algorithm>

namespace kf {

TFolderInfo ReadSize(const TFoldInfo::List &list, const std::atomic<bool> *stop)
{
    TFolderInfo info;
    // An explicit stack: a tree deeper than PATH_MAX must not exhaust the thread's stack.
    std::vector<std::pair<const TFoldInfo::List *, size_t>> stack{{&list, 0}};
    while (!stack.empty()) {
        // current and pos refer into the stack's last element, and pos is advanced before the
        // emplace_back below can reallocate the stack.
        auto &[current, pos] = stack.back();
        // Once stop is set, each pass pops one level, so the walk unwinds and returns the counts
        // gathered so far.
        if (pos == current->size() || (stop && stop->load(std::memory_order_relaxed))) {
            stack.pop_back();
            continue;
        }
        const TFoldInfo *rec = (*current)[pos++];
        if (!rec)
            continue;
        // A folder adds no size of its own. Its SubList is walked whatever its read state.
        if (rec->isFolder()) {
            ++info.cFolders;
            switch (rec->ReadState()) {
            case TReadState::Complete:
                break;
            case TReadState::NotOpened:
            case TReadState::BrokeOff:
                ++info.cUnreadable;
                break;
            case TReadState::Stopped:
                ++info.cStopped;
                break;
            case TReadState::NotEntered:
                ++info.cNotEntered;
                break;
            case TReadState::OtherFs:
                ++info.cOtherFs;
                break;
            }
            stack.emplace_back(rec->SubList(), 0);
        } else {
            ++info.cFiles;
            if (rec->bLinkDup) {
                ++info.cLinkDups;
                info.cLinkASize += rec->cASize();
            }
            info.cFoldSize += CountedSize(*rec);
            // Example: a counted allocated size of 8192 and a counted size of 5000 add 3192 to
            // cWSize, while 4096 against 5000 adds 0.
            info.cASize += CountedASize(*rec);
            // A sparse or compressed file takes less than its size: it wastes nothing.
            info.cWSize += std::max(0.0, CountedASize(*rec) - CountedSize(*rec));
        }
    }
    return info;
}

void ReadTotals(TFoldInfo &record)
{
    // bRead clear means the stored totals are stale; CountLinks and the walker's ResetTotals clear
    // it.
    if (record.bRead)
        return;
    // A record without a SubList only gets bRead set. cStopped, cNotEntered and cOtherFs are not
    // stored on the record.
    if (const TFoldInfo::List *sub = record.SubList()) {
        const TFolderInfo totals = ReadSize(*sub);
        record.cSize = totals.cFoldSize;
        record.SetcASize(totals.cASize);
        record.SetcFiles(totals.cFiles);
        record.SetcFolders(totals.cFolders);
        record.SetcUnreadable(totals.cUnreadable);
    }
    record.bRead = true;
}

double ListTotalSize(const TFoldInfo::List &list)
{
    double total = 0;
    for (const TFoldInfo *rec : list) {
        if (!rec)
            continue;
        // Files count by CountedSize, read folders by their stored cSize, and other folders by a
        // fresh walk whose result is not stored.
        if (!rec->isFolder())
            total += CountedSize(*rec);
        else if (rec->bRead)
            total += rec->cSize;
        else
            total += ReadSize(*rec->SubList()).cFoldSize;
    }
    return total;
}

} // namespace kf
