#pragma once
// The file viewer's filter: the criteria of its filter panel and one pass over a list.
//
// A record passes when it meets all six criteria: name mask, type list, folder path prefix,
// size, date and attributes. The pass keeps the list's order, reads the records only, and
// works out what it can once per folder or type rather than once per row.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QDate>
#include <QString>

#include "engine/TFoldInfo.h"

namespace kf {
class TKestrafold;
}

namespace kf::ui {

struct TFilterCriteria {
    // Name mask ("*.txt", "ab?d*"); empty lets every name pass. Must be well formed (MaskError).
    std::string sNameMask;
    // Type list as the type picker writes it (";A;;B;"): a record passes when ";" + its type +
    // ";" occurs in it, both upper-cased. Blank lets every type pass.
    QString sTypes;
    // Folder path prefix (bytes), compared with a-z as A-Z; empty lets every path pass.
    std::string sPath;

    enum class TSize { All, Between, Compare };
    TSize eSize = TSize::All;
    double fFrom = 0, fTo = 0;  // Between: from <= size <= to, in the unit of iBetweenUnit
    double fValue = 0;          // Compare: size <op> value, in the unit of iCompareUnit
    QString sOperator;          // "=", ">", "<", ">=", "<="; any other fails every record
    double fBetweenUnit = 1024; // bytes per unit: 1024 KB, 1 048 576 MB, 1 073 741 824 GB
    double fCompareUnit = 1024;

    enum class TDate { All, Modified, Accessed, Created };
    TDate eDate = TDate::All;
    QDate dFrom, dTo; // both days included; the time of day plays no part

    bool bAllAttr = true;   // "All or any attribute"
    uint16_t iAttrMask = 0; // otherwise every bit of it must be set
};

// The records of `list` that pass, in list order. `engine` gives the folder paths. Empty
// when `stop` was set on the way.
[[nodiscard]] std::vector<TFoldInfo *> FilterFileList(const std::vector<TFoldInfo *> &list,
                                                      const TKestrafold &engine,
                                                      const TFilterCriteria &criteria,
                                                      const std::atomic<bool> *stop = nullptr);

// Bytes per size unit: "KB", "MB", "GB"; 1 (bytes) for an empty or unknown unit.
[[nodiscard]] double SizeUnitBytes(const QString &unit);

// A size typed by the user: a non-negative decimal number with the user's decimal separator
// or a point ("1.5", "1,5" where the comma is the separator). None for anything else.
[[nodiscard]] std::optional<double> ParseSizeNumber(const QString &text);

// The "Top Files" count: 0 (no limit) for a blank text, the number for digits, none for
// anything else.
[[nodiscard]] std::optional<int> ParseTopCount(const QString &text);

} // namespace kf::ui
