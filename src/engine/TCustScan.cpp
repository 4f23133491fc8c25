// The custom scan: a plain scan whose files are chosen by the criteria fields.

#include "common/TextHelpers.h"
#include "engine/TFolderWalker.h"
#include "engine/TKestrafold.h"

namespace kf {

void TKestrafold::SplitStr(const QString &sFilter, QStringList &list, const QString &sFind)
{
    list.append(SplitList(sFilter, sFind, true));
}

bool TKestrafold::CustAnalyze(const std::string &sPath)
{
    DeAnalyze();
    bCustScan = true;
    sDrive = WithTrailingSlash(sPath);
    mProgress.Reset();
    PrepareScan();
    sCustCriteria.clear();
    SplitStr(sCriteria, sCustCriteria, QStringLiteral(" "));
    CustScanMe(sDrive, FoldList, nullptr);
    RebuildExtList();
    return true;
}

bool TKestrafold::CustScanMe(const std::string &sPath, TFoldInfo::List &list, TFoldInfo *parent)
{
    // The criteria are read by every worker; they do not change while the scan runs.
    TFolderWalker walker(*this, [this](const TDirEntry &e) { return CustFilter(e); });
    walker.AddRoot(WithTrailingSlash(sPath), &list, parent, TFolderWalker::kScan);
    walker.Run();
    return true;
}

bool TKestrafold::CustRescan()
{
    if (sDrive.empty() || sDrive.front() != '/')
        return false;
    const std::string drive = sDrive;
    DeAnalyze();
    sDrive = drive;
    mProgress.Reset();
    PrepareScan();
    sCustCriteria.clear();
    SplitStr(sCriteria, sCustCriteria, QStringLiteral(" "));
    CustScanMe(sDrive, FoldList, nullptr);
    RebuildExtList();
    return true;
}

} // namespace kf
