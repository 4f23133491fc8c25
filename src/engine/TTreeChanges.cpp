// Changes to an analysis' tree after it was made: what the file operations bring in, rename
// and change. Each keeps the extension rows and the cached folder totals right, so that every
// view shows what a fresh scan would show.

#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "engine/TRecordBuilder.h"
#include "engine/TTypeTable.h"
#include "platform/DirListing.h"
#include "platform/ShellTypes.h"

namespace kf {

namespace {

// Counts the files of `rec` (a file, or a folder with everything below it) into ExtList.
void AddToExtList(TExtList &rows, TFoldInfo *rec)
{
    std::unordered_map<std::string, TExtInfo *> byKey;
    byKey.reserve(rows.size());
    for (const auto &row : rows)
        byKey.emplace(ExtKey(row->Ext), row.get());
    std::vector<TFoldInfo *> stack{rec};
    while (!stack.empty()) {
        TFoldInfo *r = stack.back();
        stack.pop_back();
        if (!r)
            continue;
        if (r->isFolder()) {
            for (TFoldInfo *child : *r->SubList())
                stack.push_back(child);
            continue;
        }
        const std::string_view ext = r->sExt();
        TExtInfo *&row = byKey[ExtKey(ext)];
        if (!row) {
            auto added = std::make_unique<TExtInfo>();
            added->Ext = std::string(ext);
            added->iType = r->iTypeIndex();
            added->iIcon = r->iIconIndex();
            row = added.get();
            rows.push_back(std::move(added));
        } else if (row->iType != r->iTypeIndex()) {
            // Case variants of an extension show the type of the form met first.
            r->SetTypeIndex(row->iType);
        }
        row->Files += 1;
        row->Size += CountedSize(*r);
        row->ASize += CountedASize(*r);
    }
}

} // namespace

void TKestrafold::TreeChanged(TFoldInfo *folder)
{
    for (TFoldInfo *f = folder; f; f = f->PFoldInfo) {
        uint32_t direct = 0;
        for (const TFoldInfo *rec : *f->SubList())
            direct += rec && !rec->isFolder() ? 1 : 0;
        f->bRead = false;
        f->cSize = 0;
        f->SetcASize(0);
        f->SetcFolders(0);
        f->SetcUnreadable(0);
        f->SetcFiles(direct);
    }
    // A path that came may be a link to a file counted already; one that went may have been
    // the path another link's file counted at.
    (void)CountLinksOnce();
}

TFoldInfo *TKestrafold::AddEntry(TFoldInfo *parent, std::string_view name)
{
    if ((parent && !parent->isFolder()) || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string_view::npos || sDrive.empty())
        return nullptr;
    const std::string folder = parent ? GetPath(parent) : WithTrailingSlash(sDrive);
    const std::string entryName(name);
    TDirEntry entry;
    {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        const TDirFd dir(fd);
        if (!StatEntry(dir.Get(), entryName.c_str(), entry))
            return nullptr;
    }
    entry.sName = entryName;
    TFoldInfo::List &list = parent ? *parent->SubList() : FoldList;
    for (const TFoldInfo *rec : list)
        if (rec && rec->isFolder() == entry.bDirectory && rec->sName() == name)
            return nullptr;
    const std::string childPath = folder + entryName + "/";
    if (entry.bDirectory ? IsExcludedPath(childPath) : IsExcludedFile(name))
        return nullptr;
    PrepareUpdate();
    TRecordBuilder builder(*this);
    TFoldInfo *rec = nullptr;
    if (entry.bDirectory) {
        TFolderRec *added = builder.Folder(entry, parent);
        list.push_back(added);
        ScanMe(childPath, added->mSubList, added);
        rec = added;
    } else {
        rec = builder.File(entry, parent);
        builder.Finish();
        MergeLinks(builder.Links());
        list.push_back(rec);
    }
    AddToExtList(ExtList, rec);
    TreeChanged(parent);
    return rec;
}

void TKestrafold::RenameRecord(TFoldInfo *rec, std::string_view name)
{
    if (rec->isFolder()) {
        Arena().SetName(rec, name);
        return;
    }
    const std::string oldExt(rec->sExt());
    TExtInfo *oldRow = FindExt(oldExt);
    Arena().SetName(rec, name);
    const std::string newExt(rec->sExt());
    if (ExtKey(oldExt) == ExtKey(newExt))
        return;
    if (oldRow) {
        oldRow->Files -= 1;
        oldRow->Size -= CountedSize(*rec);
        oldRow->ASize -= CountedASize(*rec);
        if (oldRow->Files <= 0)
            std::erase_if(ExtList, [oldRow](const auto &r) { return r.get() == oldRow; });
    }
    if (FindExt(newExt)) {
        AddToExtList(ExtList, rec); // takes the row's type
        return;
    }
    PrepareUpdate();
    TRecordBuilder builder(*this);
    uint32_t type = 0;
    (void)builder.FileType(newExt, type);
    rec->SetTypeIndex(type);
    AddToExtList(ExtList, rec);
}

} // namespace kf
