/*
 * Maps the report kinds and formats to their words and back through two fixed tables, each
 * searched from the start. A value missing from a table gives an empty text, and an unknown word
 * gives no value.
 */
#include "reports/TReportKind.h"

#include <array>
#include <utility>

namespace kf {

namespace {
constexpr std::array<std::pair<TReportKind, const char *>, 9> kKinds = {{
    {TReportKind::Files, "Files"},
    {TReportKind::FileTypes, "FileTypes"},
    {TReportKind::Attribute, "Attribute"},
    {TReportKind::Size, "Size"},
    {TReportKind::Date, "Date"},
    {TReportKind::Time, "Time"},
    {TReportKind::Owner, "Owner"},
    {TReportKind::Sp, "Sp"},
    {TReportKind::AllFileFold, "AllFileFold"},
}};
constexpr std::array<std::pair<TReportFormat, const char *>, 3> kFormats = {{
    {TReportFormat::HTML, "html"},
    {TReportFormat::CSV, "csv"},
    {TReportFormat::XML, "xml"},
}};
} // namespace

QString ReportKeyword(TReportKind kind)
{
    for (const auto &[k, word] : kKinds)
        if (k == kind)
            return QLatin1String(word);
    return {};
}

// Keywords compare case-sensitively, so "files" or "FILES" finds no kind.
std::optional<TReportKind> ReportKindOfKeyword(QStringView keyword)
{
    for (const auto &[k, word] : kKinds)
        if (keyword == QLatin1String(word))
            return k;
    return std::nullopt;
}

QString ReportFormatWord(TReportFormat format)
{
    for (const auto &[f, word] : kFormats)
        if (f == format)
            return QLatin1String(word);
    return {};
}

// Format words compare without regard to case: "XML", "Xml" and "xml" all give the XML format,
// while only the lower-case word comes back from ReportFormatWord.
std::optional<TReportFormat> ReportFormatOfWord(QStringView word)
{
    for (const auto &[f, w] : kFormats)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

} // namespace kf
