/*
 * Implements the bucket rules that counting and drill-down share. Fixed tables give each
 * attribute, size, date and hour row its caption and test, and small pure functions map a record
 * or a timestamp to its row. A timestamp is a day count with the time as a fraction. SplitDay
 * splits it once into calendar parts, and DateBuckets and TimeBucket read those parts.
 */
#include "stats/SummaryBuckets.h"

#include <cmath>

#include "engine/TFoldInfo.h"

namespace kf {

namespace {

// One attribute row: the iAttr bit it tests, or 0 or kHardLinkRow for the two rows tested another
// way, plus its caption.
struct AttrRow {
    int32_t bit; // 0: the row of files without any attribute
    const char *name;
};
// Not a bit: the row of files with more than one hard link.
constexpr int32_t kHardLinkRow = -1;
// The array index is the row number, so this order is the row order AttrRowName and AttrRowOfName
// use, not the order of the bits.
constexpr AttrRow kAttrTable[kAttrRows] = {
    {0x01, "Readonly Files"},     {0x04, "System Files"},      {0x02, "Hidden Files"},
    {0x20, "Archive Files"},      {0x800, "Compressed Files"}, {0x100, "Temporary Files"},
    {0x1000, "Offline Files"},    {0x80, "Normal Files"},      {0, "No Attribute Files"},
    {kHardLinkRow, "Hard Links"},
};

// Upper bounds (excluded) of buckets 0..15; bucket 16 ends at 1 TiB included.
constexpr double kSizeBounds[16] = {
    16384.0,       32768.0,       65536.0,        131072.0,       262144.0,    524288.0,
    1048576.0,     10485760.0,    52428800.0,     104857600.0,    524288000.0, 1073741824.0,
    10737418240.0, 53687091200.0, 107374182400.0, 536870912000.0,
};
constexpr double kOneTiB = 1099511627776.0;
constexpr const char *kSizeNames[kSizeRows] = {
    "0..16 KB",     "16..32 KB",    "32..64 KB",     "64..128 KB",     "128..256 KB",    "256..512 KB",
    "512 KB..1 MB", "1 MB..10 MB",  "10 MB..50 MB",  "50 MB..100 MB",  "100 MB..500 MB", "500 MB..1 GB",
    "1 GB..10 GB",  "10 GB..50 GB", "50 GB..100 GB", "100 GB..500 GB", "500 GB..1 TB",   "more than 1 TB",
};

constexpr const char *kDateNames[kDateRows] = {
    "Today",         "Yesterday",     "Last 7 Days", "Last 15 Days", "This month",        "Last month",
    "Last 3 months", "Last 6 months", "This year",   "Last year",    "More than 2 years",
};

constexpr const char *kTimeNames[kTimeRows] = {
    "1 am - 2 am", "2 am - 3 am", "3 am - 4 am",  "4 am - 5 am",   "5 am - 6 am",   "6 am - 7 am",
    "7 am - 8 am", "8 am - 9 am", "9 am - 10 am", "10 am - 11 am", "11 am - 12 pm", "12 pm - 1 pm",
    "1 pm - 2 pm", "2 pm - 3 pm", "3 pm - 4 pm",  "4 pm - 5 pm",   "5 pm - 6 pm",   "6 pm - 7 pm",
    "7 pm - 8 pm", "8 pm - 9 pm", "9 pm - 10 pm", "10 pm - 11 pm", "11 pm - 12 am", "12 am - 1 am",
};

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kUnixEpochDays = 25569; // 1 January 1970 as a day count

// Division rounded toward minus infinity: FloorDiv(-1, 86400000) is -1 where plain / gives 0, so
// an instant before day 0 lands in the day before.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

QString AttrRowName(int index)
{
    return index >= 0 && index < kAttrRows ? QString::fromLatin1(kAttrTable[index].name) : QString();
}

int AttrRowOfName(const QString &caption)
{
    for (int i = 0; i < kAttrRows; ++i)
        if (caption == QLatin1String(kAttrTable[i].name))
            return i;
    return -1;
}

// The hard-link row tests only bLinked, the no-attribute row needs iAttr exactly 0, and the others
// need their bit, so one file may hold several rows; an index outside 0..9 holds for none.
bool AttrRowHolds(int index, const TFoldInfo &rec)
{
    if (index < 0 || index >= kAttrRows)
        return false;
    const int32_t bit = kAttrTable[index].bit;
    if (bit == kHardLinkRow)
        return rec.bLinked;
    return bit ? (rec.iAttr & bit) != 0 : rec.iAttr == 0;
}

// First bound above cSize wins, bounds excluded: 16384 goes to bucket 1. Exactly 1 TiB stays in
// 16; larger values go to 17, as does a NaN, which fails every comparison.
int SizeBucket(double cSize)
{
    for (int i = 0; i < 16; ++i)
        if (cSize < kSizeBounds[i])
            return i;
    return cSize <= kOneTiB ? 16 : 17;
}

QString SizeRowName(int srNo)
{
    return srNo >= 0 && srNo < kSizeRows ? QString::fromLatin1(kSizeNames[srNo]) : QString();
}

QString DateRowName(int srNo)
{
    return srNo >= 0 && srNo < kDateRows ? QString::fromLatin1(kDateNames[srNo]) : QString();
}

QString TimeRowName(int srNo)
{
    return srNo >= 0 && srNo < kTimeRows ? QString::fromLatin1(kTimeNames[srNo]) : QString();
}

TDayParts SplitDay(double day)
{
    // Out-of-range values (never made by the scanner) are read as 1 January 1900.
    if (!std::isfinite(day) || std::fabs(day) > 1e8)
        day = 2.0;
    // Rounding to whole milliseconds first makes the day and the time of day come from one value:
    // 1.5 gives 129600000 ms, day 1, hour 12.
    const int64_t ms = std::llround(day * static_cast<double>(kMsPerDay));
    TDayParts p;
    // Floor division keeps msOfDay non-negative: -0.25 gives day -1 with 64800000 ms into it, hour
    // 18.
    p.dayNumber = FloorDiv(ms, kMsPerDay);
    const int64_t msOfDay = ms - p.dayNumber * kMsPerDay;
    p.hour = static_cast<int>(msOfDay / 3600000);
    p.minute = static_cast<int>(msOfDay / 60000 % 60);
    p.second = static_cast<int>(msOfDay / 1000 % 60);
    p.millisecond = static_cast<int>(msOfDay % 1000);
    // Days since 1970 to the civil date (proleptic Gregorian), H. Hinnant's algorithm.
    int64_t z = p.dayNumber - kUnixEpochDays + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    p.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    p.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    p.year = static_cast<int>(yoe + era * 400 + (p.month <= 2 ? 1 : 0));
    return p;
}

uint32_t DateBuckets(const TDayParts &file, const TDayParts &today)
{
    // d counts calendar days and m calendar months, so a file from the last day of the previous
    // month has d = 1 and m = 1 and counts in Yesterday and Last month together.
    const int64_t d = today.dayNumber - file.dayNumber;
    const int64_t m = (int64_t(today.year) * 12 + today.month) - (int64_t(file.year) * 12 + file.month);
    const int64_t y = int64_t(today.year) - file.year;
    uint32_t bits = 0;
    // Each row sets its own bit, and the eleven rows fit the 32-bit mask; the month and year rows
    // ignore d, so a later date this month still counts in This month and This year.
    auto set = [&bits](int row, bool holds) {
        if (holds)
            bits |= 1u << row;
    };
    set(0, d == 0);
    set(1, d == 1);
    set(2, d >= 0 && d <= 7);
    set(3, d >= 0 && d <= 15);
    set(4, m == 0);
    set(5, m == 1);
    // A date after today is in no "Last ..." row, also within this month.
    set(6, d >= 0 && m >= 0 && m <= 3);
    set(7, d >= 0 && m >= 0 && m <= 6);
    set(8, y == 0);
    set(9, y == 1);
    set(10, y >= 2);
    return bits;
}

int TimeBucket(double day)
{
    const TDayParts p = SplitDay(day);
    // Shifted by one so bucket 0 is the hour from 1 am: 13:30 gives hour 13, bucket 12 ("1 pm - 2
    // pm"); the hour after midnight goes to bucket 23.
    return p.hour == 0 ? 23 : p.hour - 1;
}

double DateOfBasis(const TFoldInfo &rec, int basis)
{
    // Basis 1 and any unknown value both take the default, LMDate.
    switch (basis) {
    case 0:
        return rec.CreaDate;
    case 2:
        return rec.LADate;
    default:
        return rec.LMDate;
    }
}

} // namespace kf
