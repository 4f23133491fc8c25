#pragma once
// What every report writer reads besides its rows: the current folder, the listed-contents
// total, the settings that shape the text and the clock. The writers change none of it. Dates,
// month names and the decimal separator follow the default locale (QLocale()).

#include <array>
#include <string>

#include <QDateTime>
#include <QString>

namespace kf {

struct TOptions;

// Columns of the folder contents list, in their order.
enum TFilesColumn {
    kColName,
    kColPercent,
    kColSize,
    kColSizeOnDisk,
    kColFolders,
    kColFiles,
    kColType,
    kColLastModified,
    kColAttributes,
    kColCreated,
    kColLastAccessed,
    kColDosName,
    kFilesColumnCount
};

// Columns of the all-folders list, in their order.
enum TAllFoldColumn {
    kAfName,
    kAfPath,
    kAfPercent,
    kAfSize,
    kAfSizeOnDisk,
    kAfFiles,
    kAfFolders,
    kAfLastModified,
    kAllFoldColumnCount
};

struct TReportContext {
    std::string sPath;   // the current folder's full path, ending with "/" (bytes)
    double iTotSize = 0; // the listed-contents total that summary percentages are taken against
    double cParentTotal = 0; // the current folder's whole contents: what "% of Parent" is taken against
    QString sSizeType = QStringLiteral("GEN"); // size unit: "B", "KB", "MB", "GB", "GEN"
    QString sDecimals = QStringLiteral("2");
    QString sCSVSep = QStringLiteral(","); // "Tab" stands for a tab character
    QDateTime now;                         // the moment the report is made (local time)
    // Shown columns of the two lists whose hidden columns a report leaves out.
    std::array<bool, kFilesColumnCount> filesColumns;
    std::array<bool, kAllFoldColumnCount> allFoldColumns;

    TReportContext();

    // The settings part taken from the settings record: unit, decimals, separator and the
    // column layouts (a column whose stored width is 0 or whose visibility entry is "0" is
    // hidden). Blank settings fall back to the defaults above.
    [[nodiscard]] static TReportContext FromOptions(const TOptions &options);

    // The separator as written: "Tab" becomes one tab character; an empty setting is ",".
    [[nodiscard]] QString Separator() const;
};

// Which of `count` columns a stored layout shows: entry i of the comma-separated widths text
// hides column i when it reads as 0, entry i of the visibility text when it is "0". Missing
// entries show their column.
[[nodiscard]] bool ColumnShown(const QString &widths, const QString &visible, size_t column);
template <size_t N>
[[nodiscard]] std::array<bool, N> ShownColumns(const QString &widths, const QString &visible)
{
    std::array<bool, N> shown;
    for (size_t i = 0; i < N; ++i)
        shown[i] = ColumnShown(widths, visible, i);
    return shown;
}

} // namespace kf
