// Bringing an analysis up to date with the disk.

#include <algorithm>

#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TKestrafold.h"
#include "engine/TUpdater.h"
#include "platform/ShellTypes.h"

namespace kf {

void TKestrafold::PrepareUpdate()
{
    // Folders excluded now are not brought in; what was scanned before stays.
    mExPaths.clear();
    for (const QString &path : SplitList(Options().registry.sExPaths, QStringLiteral("|"), true))
        if (!path.isEmpty())
            mExPaths.push_back(path.toStdString());
    std::sort(mExPaths.begin(), mExPaths.end());
    // New records are measured and typed as the analysis' own were.
    if (iClustSize == 0)
        iClustSize = 4096;
    mFolderIcon = sDUShell == QLatin1String("1") ? kOwnFolderIcon : FolderIconIndex();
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
    PrepareUpdate();
    TUpdater updater(*this);
    updater.AddRoot(WithTrailingSlash(sDrive), &FoldList, nullptr, TUpdater::kBoth);
    updater.Run();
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
    TUpdater updater(*this);
    updater.AddRoot(parent ? GetPath(parent) : WithTrailingSlash(sDrive), &list, parent, TUpdater::kRefresh);
    updater.Run();
}

void TKestrafold::UpdateList(TFoldInfo::List &list, const std::string &sPath, TFoldInfo *parent)
{
    PrepareUpdate();
    TUpdater updater(*this);
    updater.AddRoot(WithTrailingSlash(sPath), &list, parent, TUpdater::kAdd);
    updater.Run();
}

TFoldInfo *TKestrafold::UpdateFoldInfo(const std::string &sPath, TFoldInfo *parent, TFoldInfo::List &list,
                                       const TDirEntry &entry, bool custom)
{
    for (const TFoldInfo *rec : list)
        if (rec && rec->isFolder() == entry.bDirectory && rec->sName() == entry.sName)
            return nullptr;
    return AddFoldInfo(sPath, parent, list, entry, custom);
}

} // namespace kf
