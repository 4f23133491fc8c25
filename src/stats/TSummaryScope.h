#pragma once
// The record list every summary, file list and drill-down walks, and the walks themselves.
//
// A scope is the whole analysis (its FoldList) or one folder record's SubList. Walks go depth
// first in list order: a folder is never visited itself, its SubList is entered where the
// folder stands in the list. Empty slots (nullptr, left for a moment by an update or a file
// operation) are passed over. The walks use an explicit stack, so trees deeper than any
// thread stack are fine, and they poll the stop flag between two records.

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "engine/TFoldInfo.h"

namespace kf {

class TKestrafold;

struct TSummaryScope {
    TKestrafold *engine = nullptr; // non-owning
    TFoldInfo *folder = nullptr;   // non-owning; none for the analysis root

    [[nodiscard]] bool IsRoot() const { return folder == nullptr; }
    // The list walked: the analysis' FoldList, or the folder's SubList.
    [[nodiscard]] TFoldInfo::List &List() const;
    // The folder path of the list's records: the analysed path (ending with "/") at the root,
    // else the folder's GetPath.
    [[nodiscard]] std::string Path() const;
};

[[nodiscard]] TSummaryScope AnalysisScope(TKestrafold &engine);
// `folder` must be a folder record of `engine`'s tree; a file record gives the root scope's
// engine with an empty walk (nothing below a file).
[[nodiscard]] TSummaryScope FolderScope(TKestrafold &engine, TFoldInfo *folder);

// The folder record at `relative` (names separated by "/", bytes) below the analysis root;
// none when a step is missing or names a file. An empty text names the root (none as well).
[[nodiscard]] TFoldInfo *FindFolder(TKestrafold &engine, const std::string &relative);

// Calls fn(TFoldInfo *file) for every file below `list`. False when the stop flag ended it.
template <class Fn> bool ForEachFile(const TFoldInfo::List &list, const std::atomic<bool> &stop, Fn &&fn)
{
    std::vector<std::pair<const TFoldInfo::List *, size_t>> stack{{&list, 0}};
    while (!stack.empty()) {
        auto &[current, pos] = stack.back();
        if (pos == current->size()) {
            stack.pop_back();
            continue;
        }
        if (stop.load(std::memory_order_relaxed))
            return false;
        TFoldInfo *rec = (*current)[pos++];
        if (!rec)
            continue;
        if (rec->isFolder())
            stack.emplace_back(rec->SubList(), 0);
        else
            fn(rec);
    }
    return true;
}

// As ForEachFile, with the folder path of each file (GetPath of the file: `basePath`, then the
// folder names, each followed by "/"): fn(TFoldInfo *file, const std::string &folderPath).
// The path is kept up to date on the way down and up, never rebuilt per file.
template <class Fn>
bool ForEachFileWithPath(const TFoldInfo::List &list, std::string basePath, const std::atomic<bool> &stop,
                         Fn &&fn)
{
    struct Level {
        const TFoldInfo::List *list;
        size_t pos;
        size_t pathLength; // of the folder path of this list's records
    };
    std::string path = std::move(basePath);
    std::vector<Level> stack{{&list, 0, path.size()}};
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.pos == level.list->size()) {
            stack.pop_back();
            continue;
        }
        if (stop.load(std::memory_order_relaxed))
            return false;
        TFoldInfo *rec = (*level.list)[level.pos++];
        if (!rec)
            continue;
        path.resize(level.pathLength);
        if (rec->isFolder()) {
            path.append(rec->sName());
            path += '/';
            stack.push_back({rec->SubList(), 0, path.size()});
        } else {
            fn(rec, std::as_const(path));
        }
    }
    return true;
}

} // namespace kf
