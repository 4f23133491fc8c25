#pragma once
// What the summaries and file lists read from the settings, taken once per request.
//
// A snapshot rather than reads of the live settings record: the fills run on worker threads
// while the Options dialog may change the record, and a test or the command line can set
// "now" and every threshold without touching process-wide state.

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "common/TCustTypeInfo.h"

namespace kf {

struct TStatsSettings {
    // The current local date and time as a day count (the date rows and the age of old files).
    double dNow = 0;

    // Big files: cSize >= this many bytes.
    double cBigFileBytes = 1048576.0;

    // Old files: age in days (now minus LADate when bOldByAccess, else LMDate) divided by
    // fOldDivisor is greater than iOldFilesTime. fOldDivisor 0 means no file is old.
    bool bOldByAccess = false;
    double fOldDivisor = 0;
    int64_t iOldFilesTime = 0;

    // The internet cache folders, each ending with "/". An empty list, or an empty entry,
    // matches nothing.
    std::vector<std::string> sInetCachePaths;

    // The extension lists of the JUNK, TEMP, COMPRESSED, IMAGE, AUD and VID filters, as UTF-8
    // (entries like "*.LOG " in capitals, each followed by a blank).
    std::string sJFilter, sTFilter, sCFilter, sIFilter, sAFilter, sVFilter;

    // The custom type definitions, in definition order.
    std::vector<TCustTypeInfo> custTypes;

    // From the settings record, the custom type list, the internet cache folders and the
    // clock. Take it on the thread that owns the settings (the window's), then hand it to the
    // worker that fills or collects. An extension list the settings hold empty is taken from the custom type of its
    // name ("Junk Files" ...), which is where the settings get it from.
    [[nodiscard]] static TStatsSettings FromOptions();
    // The same with a given "now" (a local day count).
    [[nodiscard]] static TStatsSettings FromOptions(double now);

    // The big-file threshold of (BigFileSize, BigFileUnit): size x 1 MiB for "MB", x 1 GiB for
    // "GB", else 1 MiB whatever the size says. A size that is not a number (C or local decimal
    // separator) with "MB"/"GB" makes the threshold infinite: no file is big.
    [[nodiscard]] static double BigFileThreshold(const QString &size, const QString &unit);
    // Sets the old-file fields from (OldFilesDType, OldFilesTime, OldFilesUnit). A time that is
    // not an integer, or an unknown unit, makes no file old.
    void SetOldFiles(const QString &dateType, const QString &time, const QString &unit);
};

// The current local date and time as a day count.
[[nodiscard]] double LocalNow();

} // namespace kf
