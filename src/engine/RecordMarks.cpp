/*
 * Turns a record's link flags and a mount's file system and sizes into the short texts the lists
 * show: a mark letter, and tooltip sentences that differ by whether this path is the counted one.
 */
#include "engine/RecordMarks.h"

#include "common/SizeText.h"
#include "engine/TFoldInfo.h"
#include "engine/TKestrafold.h"

namespace kf {

QString LinkMark(const TFoldInfo &rec)
{
    return rec.bLinked ? QStringLiteral("L") : QString();
}

QString LinkText(const TFoldInfo &rec)
{
    if (!rec.bLinked)
        return {};
    return rec.bLinkDup
               ? QStringLiteral("Hard link: the file is counted at another of its paths; this one adds "
                                "nothing to the totals")
               : QStringLiteral("Hard link: the file has other paths; its size counts here only");
}

QString MountText(const TMountInfo &mount)
{
    const auto size = [](double bytes) {
        return SizeText(QStringLiteral("GEN"), QStringLiteral("##########0"), QStringLiteral("2"), bytes);
    };
    QString text = QStringLiteral("Mount point: ") + QString::fromStdString(mount.sFsType);
    // Size and use are added only for a mount whose total is above zero.
    if (mount.cTotal > 0)
        text += QStringLiteral(", %1 (%2 used)").arg(size(mount.cTotal), size(mount.cUsed));
    return text;
}

} // namespace kf
