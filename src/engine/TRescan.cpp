// Bringing an analysis up to date with the disk.

#include <algorithm>

#include "common/TextHelpers.h"
#include "engine/TFolderWalker.h"
#include "engine/TKestrafold.h"
#include "platform/ShellTypes.h"

namespace kf {

void TKestrafold::PrepareUpdate()
{
    // New records are measured and typed as the analysis' own were; folders excluded now
    // (ExPaths as last taken) are not brought in, what was scanned before stays.
    if (iClustSize == 0)
        iClustSize = 4096;
    mFolderIcon = OwnIcons() ? kOwnFolderIcon : FolderIconIndex();
}

bool TKestrafold::Update()
{
    // Without an analysed path there is nothing to update; a relative one would be taken
    // from the working folder.
    if (sDrive.empty() || sDrive.front() != '/')
        return false;
    if (bCustScan)
        return CustRescan();
    mProgress.Reset();
    MeasureFileSystem();
    Rescan(FoldList);
    if (!Terminated.load())
        UpdateList(FoldList, sDrive, nullptr);
    RebuildExtList();
    return true;
}

void TKestrafold::Rescan(TFoldInfo::List &list)
{
    const auto first =
        std::find_if(list.begin(), list.end(), [](const TFoldInfo *r) { return r != nullptr; });
    if (first == list.end()) {
        list.clear();
        list.shrink_to_fit();
        return;
    }
    TFoldInfo *parent = (*first)->PFoldInfo;
    PrepareUpdate();
    TFolderWalker walker(*this, [this](const TDirEntry &e) { return !IsExcludedFile(e.sName); });
    walker.AddRoot(parent ? GetPath(parent) : WithTrailingSlash(sDrive), &list, parent, TFolderWalker::kRefresh);
    walker.Run();
}

void TKestrafold::UpdateList(TFoldInfo::List &list, const std::string &sPath, TFoldInfo *parent)
{
    PrepareUpdate();
    TFolderWalker walker(*this, [this](const TDirEntry &e) { return !IsExcludedFile(e.sName); });
    walker.AddRoot(WithTrailingSlash(sPath), &list, parent, TFolderWalker::kAdd);
    walker.Run();
}

} // namespace kf
