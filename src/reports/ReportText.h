#pragma once
// The pieces of text every report writer shares: names, sizes, dates, percentages, and the
// escaping of each format. Dates, month names and the decimal separator follow QLocale().

#include <memory>
#include <string_view>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kf {

struct TReportContext;

// A name or path as reports write it: UTF-8 where valid, U+FFFD for each byte that is not.
[[nodiscard]] QString ReportName(std::string_view bytes);

// A size through the size text routine with the report's unit and decimals.
[[nodiscard]] QString ReportSize(const TReportContext &context, double bytes);

// A file timestamp (local day count): the short date, a blank and the long time without a
// time zone; the date alone when the time is exactly midnight.
[[nodiscard]] QString TimestampText(double day);

// The same for many timestamps in one locale: the text of each day and of each second of the
// day is made once and then looked up (a list of a million rows has three million dates).
class TTimestampText {
public:
    explicit TTimestampText(const QLocale &locale = QLocale());
    ~TTimestampText();
    TTimestampText(const TTimestampText &) = delete;
    TTimestampText &operator=(const TTimestampText &) = delete;
    [[nodiscard]] QString operator()(double day);
    [[nodiscard]] const QLocale &Locale() const { return mLocale; }

private:
    struct TCache;
    QLocale mLocale;
    QString mDateFormat, mTimeFormat;
    bool mTimeHasMilliseconds = false;
    std::unique_ptr<TCache> mCache;
};

// The heading date "dd, MMMM yyyy hh:mm:ss am" (12-hour clock, month name of the locale).
[[nodiscard]] QString HeadingDateText(const QDateTime &now);

// The date alone in the short date format.
[[nodiscard]] QString ShortDateText(const QDateTime &now);

// A percentage through a picture such as "########0.00 %": rounded to the decimals after the
// ".", halves away from zero; a "0" before the "." keeps one integral digit, only "#" there
// drops an integral 0 (".50 %"); the text after the digits is copied.
[[nodiscard]] QString PercentText(double value, QStringView picture);

// A summary row's share of the listed-contents total, 0 when the total is 0.
[[nodiscard]] double SharePercent(double size, double total);

// Text for XML element content: characters XML 1.0 cannot carry as U+FFFD (as the saved
// analyses write their readable names); & < > " as entities; TAB, LF and CR as character
// references, so that a parser gives them back and every record stays on its line.
[[nodiscard]] QString XmlEscape(QStringView text);
// Text for HTML content and attribute values: the same escaping, so a name shows as text.
[[nodiscard]] QString HtmlEscape(QStringView text);

// Whether a spreadsheet would take a cell of this text for a formula: it starts with "=",
// "+", "-", "@", a tab or a carriage return.
[[nodiscard]] bool IsFormulaLike(const QString &field);
// One CSV field: quoted (RFC 4180, inner quotes doubled) when it holds a character of the
// separator, a double quote, CR or LF; written unchanged otherwise. A formula-like field gets
// a leading apostrophe and is quoted, so that a spreadsheet shows it as text.
[[nodiscard]] QString CsvField(const QString &field, const QString &separator);
// The fields as CsvField writes them, joined by the separator.
[[nodiscard]] QString CsvLine(const QStringList &fields, const QString &separator);

} // namespace kf
