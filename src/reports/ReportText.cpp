/*
 * Turns report values into text. Names and sizes are handed to the shared helpers, and timestamps
 * become locale date and time text through TTimestampText, which caches the text of each day and
 * each second. Percentages follow a picture string, and texts are escaped for XML and HTML or
 * quoted for CSV. TimestampText keeps one TTimestampText per thread and rebuilds it whenever the
 * default QLocale changes, so callers need no setup.
 */
#include "reports/ReportText.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <QLocale>

#include "common/SizeText.h"
#include "common/TextHelpers.h"
#include "common/Timestamp.h"
#include "engine/AnalysisText.h"
#include "reports/TReportContext.h"

namespace kf {

QString ReportName(std::string_view bytes) {
    return DisplayName(bytes);
}

QString ReportSize(const TReportContext &context, double bytes) {
    return SizeText(context.sSizeType, QStringLiteral("##########0"), context.sDecimals, bytes);
}

struct TTimestampText::TCache {
    std::unordered_map<int64_t, QString> days;
    std::unordered_map<int32_t, QString> seconds;
};

TTimestampText::TTimestampText(const QLocale &locale)
    : mLocale(locale), mDateFormat(locale.dateFormat(QLocale::ShortFormat)),
      mCache(std::make_unique<TCache>()) {
    // The long time format without its time zone ("t"): file times are local wall times and
    // carry no zone of their own.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    // Single quotes delimit literal text in a Qt format, so a 't' inside them is kept; the quotes
    // themselves are copied too. For example, "h:mm:ss AP t" becomes "h:mm:ss AP".
    bool quoted = false;
    for (const QChar ch : format) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('t'))
            continue;
        mTimeFormat += ch;
    }
    mTimeFormat = mTimeFormat.trimmed();
    // A 'z' means milliseconds are shown, and then the per-second cache cannot be used, so such
    // times are formatted on every call.
    mTimeHasMilliseconds = mTimeFormat.contains(QLatin1Char('z'));
}

TTimestampText::~TTimestampText() = default;

QString TTimestampText::operator()(double day) {
    // The day count is local wall time already: read it as UTC wall time, no zone look-up.
    const double msDouble = std::round((day - kUnixEpochDay) * 86400000.0);
    // NaN or infinite inputs give empty text.
    if (!std::isfinite(msDouble))
        return {};
    if (!(std::fabs(msDouble) < 1e17)) { // far outside any calendar: as Qt makes it
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(msDouble), Qt::UTC);
        return mLocale.toString(when.date(), mDateFormat) + QLatin1Char(' ') +
               mLocale.toString(when.time(), mTimeFormat);
    }
    const auto ms = static_cast<int64_t>(msDouble);
    // This is floor division, so times before 1970 fall on the right day. For example, ms = -1
    // gives dayIndex -1 and msOfDay 86399999, which is 23:59:59.999 on the day before.
    const int64_t dayIndex = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    const auto msOfDay = static_cast<int32_t>(ms - dayIndex * 86400000);
    // Bounded memory: a cache that grows past any real list's variety starts again.
    if (mCache->days.size() > 200000)
        mCache->days.clear();
    auto date = mCache->days.find(dayIndex);
    if (date == mCache->days.end())
        date =
            mCache->days.emplace(dayIndex, mLocale.toString(QDate(1970, 1, 1).addDays(dayIndex), mDateFormat))
                .first;
    // A time of exactly midnight gives the date alone.
    if (msOfDay == 0)
        return date->second;
    const QTime time = QTime::fromMSecsSinceStartOfDay(msOfDay);
    if (mTimeHasMilliseconds)
        return date->second + QLatin1Char(' ') + mLocale.toString(time, mTimeFormat);
    // second lies between 0 and 86399, so this cache can never exceed 86400 entries and needs no
    // clearing.
    const int32_t second = msOfDay / 1000;
    auto clock = mCache->seconds.find(second);
    if (clock == mCache->seconds.end())
        clock = mCache->seconds.emplace(second, mLocale.toString(time, mTimeFormat)).first;
    QString text;
    text.reserve(date->second.size() + 1 + clock->second.size());
    text += date->second;
    text += QLatin1Char(' ');
    text += clock->second;
    return text;
}

QString TimestampText(double day) {
    // thread_local gives each thread its own cache, so no lock is needed.
    thread_local std::unique_ptr<TTimestampText> texts;
    const QLocale locale;
    if (!texts || texts->Locale() != locale)
        texts = std::make_unique<TTimestampText>(locale);
    return (*texts)(day);
}

QString HeadingDateText(const QDateTime &now) {
    const QLocale locale;
    const QTime t = now.time();
    // Hour 0 shows as 12 am, 12 as 12 pm, and 13 as 1 pm; for example, 14:07:09 ends in "02:07:09
    // pm".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(now.date().day()) + QLatin1String(", ") + locale.monthName(now.date().month()) +
           QLatin1Char(' ') + QStringLiteral("%1").arg(now.date().year(), 4, 10, QLatin1Char('0')) +
           QLatin1Char(' ') + two(hour12) + QLatin1Char(':') + two(t.minute()) + QLatin1Char(':') +
           two(t.second()) + (t.hour() < 12 ? QLatin1String(" am") : QLatin1String(" pm"));
}

QString ShortDateText(const QDateTime &now) {
    return QLocale().toString(now.date(), QLocale::ShortFormat);
}

QString PercentText(double value, QStringView picture) {
    qsizetype pos = 0;
    bool integralZero = false;
    // The picture "######0.00 %" gives integralZero true, 2 decimals and the suffix " %".
    while (pos < picture.size() && (picture[pos] == QLatin1Char('#') || picture[pos] == QLatin1Char('0'))) {
        integralZero = integralZero || picture[pos] == QLatin1Char('0');
        ++pos;
    }
    int decimals = 0;
    if (pos < picture.size() && picture[pos] == QLatin1Char('.')) {
        ++pos;
        while (pos < picture.size() &&
               (picture[pos] == QLatin1Char('#') || picture[pos] == QLatin1Char('0'))) {
            ++decimals;
            ++pos;
        }
    }
    // Only the first character of the locale's decimal point is used.
    const QChar point = QLocale().decimalPoint().at(0);
    QString number = FormatFixed(value, decimals, point);
    if (!integralZero) {
        // Only "#" before the separator: an integral 0 is not written.
        const qsizetype at = number.startsWith(QLatin1Char('-')) ? 1 : 0;
        // With the picture "#.00 %", the value 0.5 gives ".50 %" and -0.5 gives "-.50 %".
        if (number.size() > at && number[at] == QLatin1Char('0') &&
            (number.size() == at + 1 || number[at + 1] == point))
            number.remove(at, 1);
    }
    return number + picture.mid(pos).toString();
}

double SharePercent(double size, double total) {
    return total == 0 ? 0.0 : size * 100.0 / total;
}

QString XmlEscape(QStringView text) {
    // Most texts need nothing: characters XML carries as they are, none of & < > " TAB LF CR.
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Control characters, the XML specials, surrogate halves and U+FFFE/U+FFFF all force the
        // slow path through UTF-8.
        if (c < 0x20 || c == '&' || c == '<' || c == '>' || c == '"' || (c >= 0xD800 && c <= 0xDFFF) ||
            c >= 0xFFFE) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toString();
    std::string out;
    AppendEscaped(out, XmlReadable(text.toUtf8().toStdString()));
    return QString::fromStdString(out);
}

QString HtmlEscape(QStringView text) {
    return XmlEscape(text);
}

bool IsFormulaLike(const QString &field) {
    if (field.isEmpty())
        return false;
    // Only the first character is tested; an empty field is never formula-like.
    const char16_t c = field.front().unicode();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

QString CsvField(const QString &field, const QString &separator) {
    // A spreadsheet reads a cell that starts like a formula as one: such a field starts with
    // an apostrophe instead, which makes the cell text, and is always quoted.
    if (IsFormulaLike(field)) {
        // For example, =1+"a" becomes "'=1+""a""".
        QString out = QLatin1Char('\'') + field;
        out.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + out + QLatin1Char('"');
    }
    bool quote = false;
    // A one-character separator is compared directly. A longer one quotes a field that holds any
    // of its characters. An empty separator quotes only for a double quote, CR or LF.
    const char16_t single = separator.size() == 1 ? separator.front().unicode() : 0;
    for (const QChar ch : field) {
        const char16_t c = ch.unicode();
        if (c == '"' || c == '\r' || c == '\n' || (single ? c == single : separator.contains(ch))) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return field;
    QString out = field;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString CsvLine(const QStringList &fields, const QString &separator) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += CsvField(fields[i], separator);
    }
    return line;
}

} // namespace kf
