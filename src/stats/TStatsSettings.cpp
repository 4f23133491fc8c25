/*
 * Builds the settings snapshot. FromOptions reads the settings record once, turns the big-file
 * size and the old-file age into numbers through BigFileThreshold and SetOldFiles, and fills each
 * extension list. Each list comes from the record, or else from the custom type of the same name.
 * LocalNow supplies "now" when no day count is given.
 */
#include "stats/TStatsSettings.h"

#include <limits>

#include <QDateTime>
#include <QLocale>

#include "common/TOptions.h"
#include "common/Timestamp.h"
#include "platform/SpecialFolder.h"

namespace kf {

namespace {
// A non-empty setting wins; otherwise the first custom type whose sName equals `name` supplies its
// sTypes, and no match gives an empty list.
std::string MasksOf(const QString &setting, const std::vector<TCustTypeInfo> &types, const char *name)
{
    if (!setting.isEmpty())
        return setting.toStdString();
    for (const TCustTypeInfo &t : types)
        if (t.sName == QLatin1String(name))
            return t.sTypes.toStdString();
    return {};
}
} // namespace

double LocalNow()
{
    return DayOfDateTime(QDateTime::currentDateTime());
}

double TStatsSettings::BigFileThreshold(const QString &size, const QString &unit)
{
    // An unknown unit returns 1 MiB before the size is even parsed.
    double factor = 0;
    if (unit == QLatin1String("MB"))
        factor = 1048576.0;
    else if (unit == QLatin1String("GB"))
        factor = 1073741824.0;
    else
        return 1048576.0;
    bool ok = false;
    // The C locale is tried first so "1.5" parses under any system locale; the system locale then
    // accepts a local separator such as "1,5". For example, "2" with "GB" gives 2 × 1073741824 =
    // 2147483648 bytes.
    double value = QLocale::c().toDouble(size.trimmed(), &ok);
    if (!ok)
        value = QLocale::system().toDouble(size.trimmed(), &ok);
    if (!ok)
        return std::numeric_limits<double>::infinity();
    return value * factor;
}

void TStatsSettings::SetOldFiles(const QString &dateType, const QString &time, const QString &unit)
{
    bOldByAccess = dateType == QLatin1String("Accessed");
    // The divisor is reset first, so an unparsable time or an unknown unit returns with
    // fOldDivisor 0.
    fOldDivisor = 0;
    bool ok = false;
    iOldFilesTime = time.trimmed().toLongLong(&ok);
    if (!ok)
        return;
    if (unit == QLatin1String("Days"))
        fOldDivisor = 1;
    else if (unit == QLatin1String("Months"))
        fOldDivisor = 30;
    else if (unit == QLatin1String("Years"))
        fOldDivisor = 365;
}

TStatsSettings TStatsSettings::FromOptions()
{
    return FromOptions(LocalNow());
}

TStatsSettings TStatsSettings::FromOptions(double now)
{
    const TReginfo &reg = Options().registry;
    TStatsSettings s;
    s.dNow = now;
    s.cBigFileBytes = BigFileThreshold(reg.sBigFileSize, reg.sBigFileUnit);
    s.SetOldFiles(reg.sOldFilesDType, reg.sOldFilesTime, reg.sOldFilesUnit);
    s.sInetCachePaths = InternetCachePaths();
    // This must run before the MasksOf calls below, which read s.custTypes as the fallback.
    s.custTypes = CustTypeList();
    s.sJFilter = MasksOf(reg.sJFilter, s.custTypes, "Junk Files");
    s.sTFilter = MasksOf(reg.sTFilter, s.custTypes, "Temporary Files");
    s.sCFilter = MasksOf(reg.sCFilter, s.custTypes, "Compressed Files");
    s.sIFilter = MasksOf(reg.sIFilter, s.custTypes, "Image Files");
    s.sAFilter = MasksOf(reg.sAFilter, s.custTypes, "Audio Files");
    s.sVFilter = MasksOf(reg.sVFilter, s.custTypes, "Video Files");
    return s;
}

} // namespace kf
