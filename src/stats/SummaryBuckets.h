#pragma once
// The bucket tables of the summaries and the one rule per table that decides where a file
// counts. Counting and drill-down both call these, so a row's file count and its file list
// always agree.

#include <cstdint>

#include <QString>

namespace kf {

class TFoldInfo;

// Attributes: ten rows, a file counts in every row whose test holds.
inline constexpr int kAttrRows = 10;
// The row caption of attribute row `index` (0..9, in test order: Readonly, System, Hidden,
// Archive, Compressed, Temporary, Offline, Normal, No Attribute, and Hard Links: the files
// with more than one hard link, whatever their attributes).
[[nodiscard]] QString AttrRowName(int index);
// The row of a caption, or -1.
[[nodiscard]] int AttrRowOfName(const QString &caption);
[[nodiscard]] bool AttrRowHolds(int index, const TFoldInfo &rec);

// Sizes: eighteen buckets; each includes its lower bound and excludes its upper bound, except
// bucket 16 ("500 GB..1 TB"), which also holds exactly 1 TiB; bucket 17 holds what is above.
inline constexpr int kSizeRows = 18;
[[nodiscard]] int SizeBucket(double cSize);
[[nodiscard]] QString SizeRowName(int srNo); // empty outside 0..17

// Dates: eleven rows a file may count in at once, by calendar arithmetic against "now":
// d = days from the file's date to today, m = months from the file's month to this month.
// Today d=0; Yesterday d=1; Last 7 Days 0<=d<=7; Last 15 Days 0<=d<=15; This month m=0;
// Last month m=1; Last 3 months 0<=m<=3 and d>=0; Last 6 months 0<=m<=6 and d>=0; This year,
// Last year and More than 2 years by the years alone. A date after today counts in no
// "Last ..." row (a later hour of today is still today).
inline constexpr int kDateRows = 11;
[[nodiscard]] QString DateRowName(int srNo); // empty outside 0..10

// A local day count split into its calendar parts (the time rounded to the millisecond first,
// so the date and the hour always agree).
struct TDayParts {
    int64_t dayNumber = 0; // whole days since 30 December 1899
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
[[nodiscard]] TDayParts SplitDay(double day);

// Bit k set: the file with the timestamp `fileDay` counts in date row k, "today" being `today`.
[[nodiscard]] uint32_t DateBuckets(const TDayParts &file, const TDayParts &today);
[[nodiscard]] inline uint32_t DateBuckets(double fileDay, const TDayParts &today)
{
    return DateBuckets(SplitDay(fileDay), today);
}

// Hours: 24 buckets; hours 1 to 23 go to bucket h - 1, hour 0 to bucket 23.
inline constexpr int kTimeRows = 24;
[[nodiscard]] int TimeBucket(double day);
[[nodiscard]] QString TimeRowName(int srNo); // empty outside 0..23

// The timestamp of a date basis: 0 CreaDate, 1 LMDate, 2 LADate (anything else: LMDate).
class TFoldInfo;
[[nodiscard]] double DateOfBasis(const TFoldInfo &rec, int basis);

} // namespace kf
