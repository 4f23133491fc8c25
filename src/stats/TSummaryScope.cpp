/*
 * Resolves a scope to the list it walks and the folder path of that list's records. It also finds
 * a folder record from a relative path by matching one name per level, starting at the analysis'
 * FoldList.
 */
#include "stats/TSummaryScope.h"

#include "engine/TKestrafold.h"

namespace kf {

TFoldInfo::List &TSummaryScope::List() const
{
    // A single static list shared by every scope whose folder has no SubList, so the returned
    // reference stays valid.
    static TFoldInfo::List nothing; // below a file: never filled
    if (!folder)
        return engine->FoldList;
    TFoldInfo::List *sub = folder->SubList();
    return sub ? *sub : nothing;
}

std::string TSummaryScope::Path() const
{
    if (folder)
        return engine->GetPath(folder);
    // For example, sDrive "C:" gives "C:/", and an empty sDrive gives "/".
    std::string path = engine->sDrive;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

TSummaryScope AnalysisScope(TKestrafold &engine)
{
    return {&engine, nullptr};
}

TSummaryScope FolderScope(TKestrafold &engine, TFoldInfo *folder)
{
    return {&engine, folder};
}

TFoldInfo *FindFolder(TKestrafold &engine, const std::string &relative)
{
    TFoldInfo::List *list = &engine.FoldList;
    TFoldInfo *found = nullptr;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string_view name(relative.data() + start, end - start);
        start = end + 1;
        // Empty segments (from "a//b" or a trailing "/") and "." are skipped, so "a/./b/" finds
        // the same folder as "a/b".
        if (name.empty() || name == ".")
            continue;
        // This is reset per step, so a name missing at any level returns nullptr instead of an
        // earlier match.
        found = nullptr;
        for (TFoldInfo *rec : *list) {
            if (rec && rec->isFolder() && rec->sName() == name) {
                found = rec;
                break;
            }
        }
        if (!found)
            return nullptr;
        list = found->SubList();
    }
    return found;
}

} // namespace kf
