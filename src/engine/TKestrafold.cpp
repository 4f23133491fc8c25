#include "engine/TKestrafold.h"

#include <algorithm>
#include <unordered_map>

#include "common/MaskMatch.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TFolderWalker.h"
#include "engine/TRecordBuilder.h"
#include "engine/TTypeTable.h"
#include "platform/ShellTypes.h"
#include "platform/VolumeInfo.h"

namespace kf {

std::string TScanProgress::CurrentPath() const
{
    std::lock_guard lock(mMutex);
    return mPath;
}

void TScanProgress::SetCurrentPath(const std::string &path)
{
    std::lock_guard lock(mMutex);
    mPath = path;
}

void TScanProgress::Reset()
{
    cFiles = 0;
    cFolders = 0;
    cUnreadable = 0;
    SetCurrentPath({});
}

TKestrafold::TKestrafold()
{
    mArenas.push_back(std::make_unique<TRecordArena>());
    LoadFilters();
    TakeSettings();
}

TKestrafold::~TKestrafold() { DeAnalyze(); }

void TKestrafold::LoadFilters()
{
    LoadFilters(Options());
}

void TKestrafold::LoadFilters(const TOptions &options)
{
    sExFileFilt.clear();
    for (const QString &mask : SplitList(options.registry.sExFiles, QStringLiteral("|"), true))
        sExFileFilt.push_back(mask.toStdString());
}

void TKestrafold::TakeSettings()
{
    TakeSettings(Options());
}

void TKestrafold::TakeSettings(const TOptions &options)
{
    mExPaths.clear();
    for (const QString &path : SplitList(options.registry.sExPaths, QStringLiteral("|"), true))
        if (!path.isEmpty())
            mExPaths.push_back(path.toStdString());
    std::sort(mExPaths.begin(), mExPaths.end());
    mSIcons = options.registry.sSIcons;
}

void TKestrafold::PrepareScan()
{
    const uint32_t clust = GetClusterSize(sDrive);
    iClustSize = clust ? clust : 4096;
    sDUShell = mSIcons;
    mFolderIcon = OwnIcons() ? kOwnFolderIcon : FolderIconIndex();
    mRootState = TReadState::Complete;
    mRootError = 0;
}

bool TKestrafold::Analyze(const std::string &sPath)
{
    DeAnalyze();
    sDrive = WithTrailingSlash(sPath);
    mProgress.Reset();
    PrepareScan();
    ScanMe(sDrive, FoldList, nullptr);
    RebuildExtList();
    return true;
}

bool TKestrafold::ScanMe(const std::string &sPath, TFoldInfo::List &list, TFoldInfo *parent)
{
    TFolderWalker walker(*this, [this](const TDirEntry &e) { return !IsExcludedFile(e.sName); });
    walker.AddRoot(WithTrailingSlash(sPath), &list, parent, TFolderWalker::kScan);
    walker.Run();
    return true;
}

TReadCounts TKestrafold::ReadCounts() const
{
    TReadCounts counts;
    auto count = [&counts](TReadState state) {
        if (IsReadError(state))
            ++counts.unreadable;
        else if (state == TReadState::Stopped)
            ++counts.stopped;
        else if (state == TReadState::NotEntered)
            ++counts.notEntered;
    };
    count(mRootState);
    for (const TFoldInfo *folder : FoldersNotRead(FoldList))
        count(folder->ReadState());
    return counts;
}

std::vector<const TFoldInfo *> TKestrafold::FoldersNotRead(const TFoldInfo::List &list)
{
    std::vector<const TFoldInfo *> found;
    // Depth first in list order, without recursion: the tree may be deeper than any stack.
    std::vector<std::pair<const TFoldInfo::List *, size_t>> stack{{&list, 0}};
    while (!stack.empty()) {
        auto &[current, pos] = stack.back();
        if (pos == current->size()) {
            stack.pop_back();
            continue;
        }
        const TFoldInfo *rec = (*current)[pos++];
        if (!rec || !rec->isFolder())
            continue;
        if (rec->ReadState() != TReadState::Complete)
            found.push_back(rec);
        stack.emplace_back(rec->SubList(), 0);
    }
    return found;
}

bool TKestrafold::Partial() const
{
    if (mRootState == TReadState::Stopped)
        return true;
    std::vector<const TFoldInfo::List *> stack{&FoldList};
    while (!stack.empty()) {
        const TFoldInfo::List *list = stack.back();
        stack.pop_back();
        for (const TFoldInfo *rec : *list) {
            if (!rec || !rec->isFolder())
                continue;
            if (rec->ReadState() == TReadState::Stopped)
                return true;
            stack.push_back(rec->SubList());
        }
    }
    return false;
}

uint32_t TKestrafold::GetClusterSize(const std::string &drive) const
{
    QString fsName;
    double total = 0;
    if (!VolumeOfPath(drive, fsName, total))
        return 0;
    return ClusterSizeFor(fsName, total);
}

std::string TKestrafold::GetPath(const TFoldInfo *record) const
{
    std::vector<std::string_view> names;
    for (const TFoldInfo *r = record; r; r = r->PFoldInfo)
        if (r->isFolder())
            names.push_back(r->sName());
    std::string path = sDrive;
    if (path.empty() || path.back() != '/')
        path += '/';
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path.append(it->data(), it->size());
        path += '/';
    }
    return path;
}

std::string TKestrafold::FullName(const TFoldInfo *record) const
{
    if (record->isFolder())
        return GetPath(record);
    std::string path = GetPath(record);
    path.append(record->sName());
    return path;
}

TExtInfo *TKestrafold::FindExt(std::string_view ext) const
{
    const std::string key = ExtKey(ext);
    for (const auto &row : ExtList)
        if (ExtKey(row->Ext) == key)
            return row.get();
    return nullptr;
}

void TKestrafold::RebuildExtList()
{
    ExtList.clear();
    std::unordered_map<std::string_view, size_t> exact; // views into record names: stable
    std::unordered_map<std::string, size_t> folded;
    std::vector<uint32_t> rowType;
    std::vector<std::pair<TFoldInfo::List *, size_t>> stack{{&FoldList, 0}};
    while (!stack.empty()) {
        auto &[list, pos] = stack.back();
        if (pos == list->size()) {
            stack.pop_back();
            continue;
        }
        TFoldInfo *rec = (*list)[pos++];
        if (!rec)
            continue;
        if (rec->isFolder()) {
            stack.emplace_back(rec->SubList(), 0);
            continue;
        }
        const std::string_view ext = rec->sExt();
        size_t row;
        if (auto it = exact.find(ext); it != exact.end()) {
            row = it->second;
        } else {
            const std::string key = ExtKey(ext);
            if (auto f = folded.find(key); f != folded.end()) {
                row = f->second;
            } else {
                row = ExtList.size();
                auto info = std::make_unique<TExtInfo>();
                info->sType = rec->sType();
                info->Ext = std::string(ext);
                info->iIcon = rec->iIconIndex();
                ExtList.push_back(std::move(info));
                rowType.push_back(rec->iTypeIndex());
                folded.emplace(key, row);
            }
            exact.emplace(ext, row);
        }
        TExtInfo &info = *ExtList[row];
        rec->SetTypeIndex(rowType[row]); // case variants take the type of the form met first
        info.Files += 1;
        info.Size += rec->cSize;
        info.ASize += rec->cASize();
    }
}

uint32_t TKestrafold::FolderTypeIndex() const { return TTypeTable::Instance().FolderType(mFolderIcon); }

uint32_t TKestrafold::FileTypeIndex(std::string_view ext) const
{
    TTypeLookup types(OwnIcons());
    uint32_t index = 0;
    (void)types.Find(ext, true, index);
    return index;
}

bool TKestrafold::IsExcludedPath(const std::string &folderPath) const
{
    return !mExPaths.empty() && std::binary_search(mExPaths.begin(), mExPaths.end(), folderPath);
}

bool TKestrafold::IsExcludedFile(std::string_view name) const
{
    for (const auto &mask : sExFileFilt)
        if (MaskMatch(name, mask))
            return true;
    return false;
}

void TKestrafold::DeAnalyze()
{
    FoldList.clear();
    FoldList.shrink_to_fit();
    ExtList.clear();
    // Every record, in the tree or taken out of it, lives in an arena.
    mArenas.clear();
    mArenas.push_back(std::make_unique<TRecordArena>());
}

} // namespace kf
