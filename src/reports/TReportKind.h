#pragma once
// The report kinds: one per page of the main window that can be written out.

#include <optional>

#include <QString>
#include <QStringView>

namespace kf {

enum class TReportKind { Files, FileTypes, Attribute, Size, Date, Time, Owner, Sp, AllFileFold };

// The keyword of a kind ("Files", "FileTypes", ... "AllFileFold") and back; the match is exact.
[[nodiscard]] QString ReportKeyword(TReportKind kind);
[[nodiscard]] std::optional<TReportKind> ReportKindOfKeyword(QStringView keyword);

// The report formats a page can be written in.
enum class TReportFormat { HTML, CSV, XML };

// "html", "csv", "xml" (any case) and back; the lower-case word is also the file extension.
[[nodiscard]] QString ReportFormatWord(TReportFormat format);
[[nodiscard]] std::optional<TReportFormat> ReportFormatOfWord(QStringView word);

} // namespace kf
