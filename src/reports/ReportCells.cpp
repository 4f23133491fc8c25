/*
 * Turns one column of a contents-list record or of an all-folders row into the text that every
 * report format writes, switching on the column index. Percentages come from SharePercent against
 * the context's totals: the contents list against cParentTotal, the all-folders list against
 * iTotSize. The sizes go through ReportSize, which takes the context.
 */
#include "reports/ReportCells.h"

#include "common/TextHelpers.h"
#include "reports/ReportText.h"

namespace kf {

QString FilesCellText(int column, const TFoldInfo &r, const TReportContext &context,
                      QStringView percentPicture)
{
    switch (column) {
    case kColName:
        return ReportName(r.sName());
    case kColPercent:
        // A record's share of the parent total: 250 bytes out of 1000 gives 25 before the picture
        // is applied.
        return PercentText(SharePercent(r.cSize, context.cParentTotal), percentPicture);
    case kColSize:
        return ReportSize(context, r.cSize);
    case kColSizeOnDisk:
        return ReportSize(context, r.cASize());
    case kColFolders:
        return QString::number(r.cFolders());
    case kColFiles:
        return QString::number(r.cFiles());
    case kColType:
        return r.sType();
    case kColLastModified:
        return TimestampText(r.LMDate);
    case kColAttributes:
        return AttrLetters(r.iAttr);
    case kColCreated:
        return TimestampText(r.CreaDate);
    case kColLastAccessed:
        return TimestampText(r.LADate);
    default:
        // Any index past kColLastAccessed falls here and gives empty text.
        return {}; // DOS Name: no short names on this system
    }
}

QString AllFoldCellText(int column, const TAllFoldInfo &r, const TReportContext &context,
                        QStringView percentPicture)
{
    switch (column) {
    case kAfName:
        return ReportName(r.sName);
    case kAfPath:
        return ReportName(r.sPath);
    case kAfPercent:
        return PercentText(SharePercent(r.Size, context.iTotSize), percentPicture);
    case kAfSize:
        return ReportSize(context, r.Size);
    case kAfSizeOnDisk:
        return ReportSize(context, r.ASize);
    case kAfFiles:
        return QString::number(r.Files);
    case kAfFolders:
        return QString::number(r.Folders);
    default:
        // Every index not matched above falls here and gives the Last Modified timestamp.
        return TimestampText(r.LMDate);
    }
}

} // namespace kf
