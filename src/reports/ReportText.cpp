#include "reports/ReportText.h"

#include <cmath>

#include <QLocale>

#include "common/SizeText.h"
#include "common/TextHelpers.h"
#include "common/Timestamp.h"
#include "engine/AnalysisText.h"
#include "reports/TReportContext.h"

namespace kf {

namespace {

// The locale's long time format without its time zone ("t"): file times are local wall
// times and carry no zone of their own.
QString LongTimeFormatWithoutZone()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar ch : format) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('t'))
            continue;
        out += ch;
    }
    return out.trimmed();
}

} // namespace

QString ReportName(std::string_view bytes)
{
    return DisplayName(bytes);
}

QString ReportSize(const TReportContext &context, double bytes)
{
    return SizeText(context.sSizeType, QStringLiteral("##########0"), context.sDecimals, bytes);
}

QString TimestampText(double day)
{
    // The formats are looked up once per thread and locale, not once per timestamp.
    struct Formats {
        QString localeName, date, time;
    };
    thread_local Formats formats;
    const QLocale locale;
    if (formats.localeName != locale.name() || formats.date.isEmpty()) {
        formats = {locale.name(), locale.dateFormat(QLocale::ShortFormat), LongTimeFormatWithoutZone()};
    }
    // The day count is local wall time already: read it as UTC wall time, no zone look-up.
    const double ms = std::round((day - kUnixEpochDay) * 86400000.0);
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
    const QString date = locale.toString(when.date(), formats.date);
    if (when.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(when.time(), formats.time);
}

QString HeadingDateText(const QDateTime &now)
{
    const QLocale locale;
    const QTime t = now.time();
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(now.date().day()) + QLatin1String(", ") + locale.monthName(now.date().month()) +
           QLatin1Char(' ') + QStringLiteral("%1").arg(now.date().year(), 4, 10, QLatin1Char('0')) +
           QLatin1Char(' ') + two(hour12) + QLatin1Char(':') + two(t.minute()) + QLatin1Char(':') +
           two(t.second()) + (t.hour() < 12 ? QLatin1String(" am") : QLatin1String(" pm"));
}

QString ShortDateText(const QDateTime &now)
{
    return QLocale().toString(now.date(), QLocale::ShortFormat);
}

QString PercentText(double value, QStringView picture)
{
    qsizetype pos = 0;
    bool integralZero = false;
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
    const QChar point = QLocale().decimalPoint().at(0);
    QString number = FormatFixed(value, decimals, point);
    if (!integralZero) {
        // Only "#" before the separator: an integral 0 is not written.
        const qsizetype at = number.startsWith(QLatin1Char('-')) ? 1 : 0;
        if (number.size() > at && number[at] == QLatin1Char('0') &&
            (number.size() == at + 1 || number[at + 1] == point))
            number.remove(at, 1);
    }
    return number + picture.mid(pos).toString();
}

double SharePercent(double size, double total)
{
    return total == 0 ? 0.0 : size * 100.0 / total;
}

QString XmlEscape(QStringView text)
{
    // Most texts need nothing: characters XML carries as they are, none of & < > " TAB LF CR.
    bool plain = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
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

QString HtmlEscape(QStringView text)
{
    return XmlEscape(text);
}

bool IsFormulaLike(const QString &field)
{
    if (field.isEmpty())
        return false;
    const char16_t c = field.front().unicode();
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

QString CsvField(const QString &field, const QString &separator)
{
    // A spreadsheet reads a cell that starts like a formula as one: such a field starts with
    // an apostrophe instead, which makes the cell text, and is always quoted.
    if (IsFormulaLike(field)) {
        QString out = QLatin1Char('\'') + field;
        out.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + out + QLatin1Char('"');
    }
    bool quote = false;
    for (const QChar ch : field) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n') ||
            separator.contains(ch)) {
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

QString CsvLine(const QStringList &fields, const QString &separator)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += CsvField(fields[i], separator);
    }
    return line;
}

} // namespace kf
