// Records leaving the tree, or moving within it, after a file operation changed the disk.
//
// A folder's figures are either its subtree's totals (bRead set) or the scanned values, where
// only cFiles means something (the files directly in its list). So a change adjusts the
// totals of the folders above it that hold totals, and the direct count of its own folder,
// and nothing else: the work follows the depth of the record, never the size of the tree.
// Records taken out are kept in the graveyard: windows and lists may still point at them.

#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"

namespace kf {

namespace {

// What a record weighs in the totals of the folders above it.
struct TFigures {
    double size = 0;
    double onDisk = 0;
    uint32_t files = 0;
    uint32_t folders = 0;
    uint32_t unreadable = 0;
};

TFigures FiguresOf(const TFoldInfo *rec) {
    TFigures f;
    if (!rec->isFolder()) {
        f.size = CountedSize(*rec);
        f.onDisk = CountedASize(*rec);
        f.files = 1;
        return f;
    }
    if (rec->bRead) {
        f.size = rec->cSize;
        f.onDisk = rec->cASize();
        f.files = rec->cFiles();
        f.folders = rec->cFolders();
        f.unreadable = rec->cUnreadable();
    } else {
        const TFolderInfo totals = ReadSize(*rec->SubList());
        f.size = totals.cFoldSize;
        f.onDisk = totals.cASize;
        f.files = totals.cFiles;
        f.folders = totals.cFolders;
        f.unreadable = totals.cUnreadable;
    }
    f.folders += 1;
    f.unreadable += IsReadError(rec->ReadState()) ? 1 : 0;
    return f;
}

uint32_t Step(uint32_t value, uint32_t by, int sign) {
    if (sign > 0)
        return value + by;
    return value > by ? value - by : 0;
}

// Adds (sign 1) or removes (-1) a record's figures at `from` and every folder above it.
// `direct`: the record is a file right in the list of `from`.
void Apply(const TFigures &f, int sign, TFoldInfo *from, bool direct) {
    for (TFoldInfo *folder = from; folder; folder = folder->PFoldInfo) {
        if (folder->bRead) {
            folder->cSize += sign * f.size;
            folder->SetcASize(folder->cASize() + sign * f.onDisk);
            folder->SetcFiles(Step(folder->cFiles(), f.files, sign));
            folder->SetcFolders(Step(folder->cFolders(), f.folders, sign));
            folder->SetcUnreadable(Step(folder->cUnreadable(), f.unreadable, sign));
        } else if (folder == from && direct) {
            folder->SetcFiles(Step(folder->cFiles(), 1, sign));
        }
    }
}

// The extension rows by their case-folded key, made when first needed.
class TRowIndex {
public:
    explicit TRowIndex(TExtList &rows) : mRows(rows) {}

    // Takes the file's figures out of its row.
    void Remove(const TFoldInfo *file) {
        if (mIndex.empty())
            for (const auto &row : mRows)
                mIndex.emplace(ExtKey(row->Ext), row.get());
        const auto it = mIndex.find(ExtKey(file->sExt()));
        if (it == mIndex.end())
            return;
        TExtInfo *row = it->second;
        row->Files -= 1;
        row->Size -= CountedSize(*file);
        row->ASize -= CountedASize(*file);
        mEmptied = mEmptied || row->Files <= 0;
    }

    // Drops the rows that count no file any more.
    void DropEmpty() {
        if (mEmptied)
            std::erase_if(mRows, [](const auto &row) { return row->Files <= 0; });
    }

private:
    TExtList &mRows;
    std::unordered_map<std::string, TExtInfo *> mIndex;
    bool mEmptied = false;
};

// Every file of `rec` (itself, or everything below a folder), without recursion.
template <typename Fn> void ForEachFile(const TFoldInfo *rec, Fn fn) {
    std::vector<const TFoldInfo *> stack{rec};
    while (!stack.empty()) {
        const TFoldInfo *r = stack.back();
        stack.pop_back();
        if (!r)
            continue;
        if (!r->isFolder()) {
            fn(r);
            continue;
        }
        for (const TFoldInfo *child : *r->SubList())
            stack.push_back(child);
    }
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string Canonical(const std::string &path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

} // namespace

void TKestrafold::UpdateFileCount(const TFoldInfo *file, TFoldInfo *folder) {
    if (file && !file->isFolder())
        Apply(FiguresOf(file), -1, folder, folder && folder == file->PFoldInfo);
}

void TKestrafold::UpdateFoldFileCount(const TFoldInfo *folder) {
    if (folder && folder->isFolder())
        Apply(FiguresOf(folder), -1, folder->PFoldInfo, false);
}

bool TKestrafold::UpdateFoldList(TFoldInfo::List &list, const TFoldInfo *record) {
    for (TFoldInfo *&slot : list)
        if (slot == record) {
            slot = nullptr;
            return true;
        }
    return false;
}

bool TKestrafold::IsAttached(const TFoldInfo *record) const {
    if (!record)
        return false;
    if (mGraveyardSet.empty())
        return true;
    for (const TFoldInfo *r = record; r; r = r->PFoldInfo)
        if (mGraveyardSet.count(r))
            return false;
    return true;
}

std::vector<TFoldInfo *> TKestrafold::RemoveRecords(const std::vector<TFoldInfo *> &records) {
    std::unordered_set<const TFoldInfo *> taking;
    std::vector<TFoldInfo *> candidates;
    for (TFoldInfo *rec : records)
        if (rec && IsAttached(rec) && taking.insert(rec).second)
            candidates.push_back(rec);
    // A record below another one of the batch goes with it.
    std::vector<TFoldInfo *> taken;
    for (TFoldInfo *rec : candidates) {
        bool below = false;
        for (const TFoldInfo *p = rec->PFoldInfo; p && !below; p = p->PFoldInfo)
            below = taking.count(p) > 0;
        if (!below)
            taken.push_back(rec);
    }
    if (taken.empty())
        return taken;

    TRowIndex rows(ExtList);
    std::unordered_set<TFoldInfo::List *> lists;
    for (TFoldInfo *rec : taken) {
        if (rec->isFolder())
            UpdateFoldFileCount(rec);
        else
            UpdateFileCount(rec, rec->PFoldInfo);
        ForEachFile(rec, [&rows](const TFoldInfo *file) { rows.Remove(file); });
        lists.insert(rec->PFoldInfo ? rec->PFoldInfo->SubList() : &FoldList);
    }
    rows.DropEmpty();
    // Empty each record's slot, then pack each list once: no hashing of the records left.
    for (TFoldInfo *rec : taken)
        (void)UpdateFoldList(rec->PFoldInfo ? *rec->PFoldInfo->SubList() : FoldList, rec);
    for (TFoldInfo::List *list : lists)
        std::erase(*list, nullptr);
    mGraveyard.insert(mGraveyard.end(), taken.begin(), taken.end());
    mGraveyardSet.insert(taken.begin(), taken.end());
    // A path that went may have been the one a hard-linked file counted at.
    (void)CountLinksOnce();
    return taken;
}

bool TKestrafold::MoveRecord(TFoldInfo *record, TFoldInfo *parent, std::string_view name) {
    if (!record || !IsAttached(record) || name.empty() ||
        (parent && (!parent->isFolder() || !IsAttached(parent))))
        return false;
    for (const TFoldInfo *p = parent; p; p = p->PFoldInfo)
        if (p == record)
            return false;
    const TFigures figures = FiguresOf(record);
    const bool file = !record->isFolder();
    TFoldInfo *oldParent = record->PFoldInfo;
    TFoldInfo::List &from = oldParent ? *oldParent->SubList() : FoldList;
    std::erase(from, record);
    Apply(figures, -1, oldParent, file);
    if (record->sName() != name)
        RenameRecord(record, name);
    record->PFoldInfo = parent;
    (parent ? *parent->SubList() : FoldList).push_back(record);
    Apply(figures, 1, parent, file);
    // Which path of a hard-linked file comes first in the tree may have changed.
    (void)CountLinksOnce();
    return true;
}

TFoldInfo *TKestrafold::FolderOfPath(const std::string &path, bool &found) const {
    found = false;
    if (sDrive.empty() || path.empty() || path.front() != '/')
        return nullptr;
    std::string root = WithoutTrailingSlashes(sDrive);
    std::string target = WithoutTrailingSlashes(path);
    const auto inside = [](const std::string &r, const std::string &t) {
        return t == r ||
               (t.size() > r.size() && t.compare(0, r.size(), r) == 0 && (r == "/" || t[r.size()] == '/'));
    };
    if (!inside(root, target)) {
        // The same folders reached through links.
        root = Canonical(root);
        target = Canonical(target);
        if (root.empty() || target.empty() || !inside(root, target))
            return nullptr;
    }
    if (target == root) {
        found = true;
        return nullptr;
    }
    std::string_view rest(target);
    rest.remove_prefix(root == "/" ? 1 : root.size() + 1);
    const TFoldInfo::List *list = &FoldList;
    TFoldInfo *folder = nullptr;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty())
            continue;
        TFoldInfo *next = nullptr;
        for (TFoldInfo *rec : *list)
            if (rec && rec->isFolder() && rec->sName() == name) {
                next = rec;
                break;
            }
        if (!next)
            return nullptr;
        folder = next;
        list = folder->SubList();
    }
    found = true;
    return folder;
}

} // namespace kf
