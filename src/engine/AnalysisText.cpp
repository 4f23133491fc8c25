/*
 * Converts saved-analysis values between their in-memory form and text: doubles, day counts (whole
 * days plus a fraction of a day) and raw name bytes. Date-times go through proleptic Gregorian day
 * arithmetic. DayOfParts is the single place where a whole day and its nanoseconds become a
 * double, so AppendDayTimeText can check its text against what ParseIso will rebuild from it. Each
 * parser tries the locale-free form first and falls back to the system QLocale. The XML helpers
 * test or repair UTF-8 byte by byte, and base64 carries name bytes that XML cannot hold.
 */
#include "engine/AnalysisText.h"

#include <charconv>
#include <cmath>

#include <QDateTime>
#include <QLocale>

#include "engine/XmlChars.h"

namespace kf {

namespace {

// Nanoseconds per day, 8.64e13; this is below 2^53, so it is exact even as a double.
constexpr int64_t kNsPerDay = 86400LL * 1000000000LL;
constexpr int64_t kUnixDay = 25569; // 1 January 1970 as a day count
// Day counts of 1 January of the year 1 and of 31 December 9999.
constexpr double kFirstDay = -693593.0;
// Both bounds are DaysFromCivil of those days plus kUnixDay: year 1 starts 719162 days before the
// epoch, and -719162 + 25569 = -693593.
constexpr double kLastDay = 2958465.0;

// Days since 1 January 1970 from a proleptic Gregorian date and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count as months 11 and 12 of the previous year, so a leap day falls at
    // the end of a shifted year and doy needs no leap test.
    y -= m <= 2;
    // Floor division for negative years: each era is 400 years of 146097 days, and subtracting 399
    // rounds a negative quotient down rather than toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the shifted year, counted from March: m 3, d 1 gives 0, and m 1, d 1 gives
    // (153*10+2)/5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the epoch's day count when counting starts in March of year 0, so the epoch itself
    // comes out as 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t &y, unsigned &m, unsigned &d)
{
    // Moves the origin back to that same March so that eras and shifted years line up; z 0 traces
    // to era 4, doe 135080, yoe 369, doy 306, mp 10, so d 1, m 1 and year 1969 + 1.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // yoe runs 0 to 399; the three division terms take out the leap days counted so far, so
    // dividing by 365 lands in the right year even on the last day of an era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is the month counted from March, 0 to 11; the next lines map it back to 1 to 12 and move
    // January and February into the following year.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int64_t y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; ParseIso tests the month before calling this.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The one conversion from a whole day and nanoseconds into it that writer and reader share,
// so that the writer can test what the reader will make of its text.
double DayOfParts(int64_t day, int64_t ns)
{
    // Adds in long double and rounds to double only once; day 45000 with 43200e9 ns (noon) gives
    // 45000.5.
    return static_cast<double>(static_cast<long double>(day) +
                               static_cast<long double>(ns) / static_cast<long double>(kNsPerDay));
}

std::string_view Trimmed(std::string_view text)
{
    // Strips only blanks, tabs, CR and LF from both ends; an all-blank text becomes empty.
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool Digits(std::string_view text, size_t pos, size_t count, int64_t &value)
{
    // Reads exactly count digits from pos. It fails when they run past the end or when one is not
    // 0 to 9, and value is then left partly built.
    if (pos + count > text.size())
        return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool ParseIso(std::string_view t, double &day)
{
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ns = 0;
    // A date needs at least ten characters, yyyy-MM-dd with dashes at 4 and 7; the four-digit year
    // keeps y at or below 9999.
    if (!Digits(t, 0, 4, y) || t.size() < 10 || t[4] != '-' || !Digits(t, 5, 2, mo) || t[7] != '-' ||
        !Digits(t, 8, 2, d))
        return false;
    // The month is tested before DaysInMonth so its table is never indexed out of range; the day
    // must exist in that month, so a leap day in a non-leap year fails.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, static_cast<unsigned>(mo)))
        return false;
    size_t pos = 10;
    // Any text after the date must be a time: T or a blank, then HH:mm, an optional :ss and an
    // optional fraction after '.' or ','.
    if (pos < t.size()) {
        // Digits has already checked that the hour fits; the size check then makes sure t[pos + 3]
        // exists before it is read.
        if ((t[pos] != 'T' && t[pos] != ' ') || !Digits(t, pos + 1, 2, h) || pos + 3 >= t.size() ||
            t[pos + 3] != ':' || !Digits(t, pos + 4, 2, mi))
            return false;
        pos += 6;
        if (pos < t.size() && t[pos] == ':') {
            if (!Digits(t, pos + 1, 2, s))
                return false;
            pos += 3;
            if (pos < t.size() && (t[pos] == '.' || t[pos] == ',')) {
                ++pos;
                size_t count = 0;
                // The first fraction digit is worth 1e8 ns; digits after the ninth are consumed
                // but dropped, so ",25" gives 250000000 ns and a tenth digit truncates rather than
                // rounds.
                int64_t scale = 100000000;
                for (; pos < t.size() && t[pos] >= '0' && t[pos] <= '9'; ++pos, ++count) {
                    if (count < 9) {
                        ns += (t[pos] - '0') * scale;
                        scale /= 10;
                    }
                }
                if (count == 0)
                    return false;
            }
        }
        // Nothing may follow the time, so a zone suffix such as Z fails; the range checks run only
        // here, after every field has been read.
        if (pos != t.size() || h > 23 || mi > 59 || s > 59)
            return false;
    }
    const int64_t whole = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) + kUnixDay;
    // Example: 14:07 gives (14*60+7)*60*1e9 = 50820e9 ns, added to the whole day.
    day = DayOfParts(whole, ((h * 60 + mi) * 60 + s) * 1000000000LL + ns);
    return true;
}

bool ParseLocaleDayTime(std::string_view text, double &day)
{
    // Tries the short date with the long time, then with the short time, and last the short date
    // alone; QDateTime keeps only milliseconds, so finer fractions are lost on this path.
    const QLocale locale = QLocale::system();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    for (const QString &format : {date + QLatin1Char(' ') + locale.timeFormat(QLocale::LongFormat),
                                  date + QLatin1Char(' ') + locale.timeFormat(QLocale::ShortFormat)}) {
        const QDateTime dt = locale.toDateTime(s, format);
        if (dt.isValid()) {
            const QDate dd = dt.date();
            const int64_t whole =
                DaysFromCivil(dd.year(), static_cast<unsigned>(dd.month()), static_cast<unsigned>(dd.day())) +
                kUnixDay;
            day = DayOfParts(whole, static_cast<int64_t>(dt.time().msecsSinceStartOfDay()) * 1000000LL);
            return true;
        }
    }
    // A bare date gives a whole day count with no fraction.
    const QDate dd = locale.toDate(s, date);
    if (!dd.isValid())
        return false;
    day = static_cast<double>(
        DaysFromCivil(dd.year(), static_cast<unsigned>(dd.month()), static_cast<unsigned>(dd.day())) +
        kUnixDay);
    return true;
}

void AppendPadded(std::string &out, int64_t value, int width)
{
    // Zero-pads to width; 24 chars hold any int64, and 7 with width 4 gives "0007".
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    for (int n = static_cast<int>(end - buf); n < width; ++n)
        out += '0';
    out.append(buf, end);
}

// Length of the UTF-8 sequence at `p` that encodes a character XML 1.0 can carry; 0 when the
// bytes there are not such a sequence.
size_t XmlCharLength(const unsigned char *p, size_t left)
{
    // ASCII is judged here. A lead byte of 0x80 or above goes to Utf8SequenceLength, and a result
    // of 0 or npos, or a code point IsXmlChar rejects, gives 0.
    const unsigned c = p[0];
    if (c < 0x80)
        return (c >= 0x20 || c == 0x09 || c == 0x0A || c == 0x0D) ? 1 : 0;
    uint32_t cp = 0;
    const size_t len = Utf8SequenceLength(p, left, cp);
    return len != std::string_view::npos && len != 0 && IsXmlChar(cp) ? len : 0;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

void AppendNumberText(std::string &out, double value)
{
    // NaN, both infinities, 0 and -0 all become "0".
    if (!std::isfinite(value) || value == 0) {
        out += '0';
        return;
    }
    char buf[32];
    // Whole numbers (every size) as plain integers, however large.
    if (std::fabs(value) < 9.2e18 && value == std::trunc(value)) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(value));
        out.append(buf, end);
        return;
    }
    // Shortest round-trip text, always with '.' and with no locale digits.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void AppendDayTimeText(std::string &out, double day)
{
    // A day count that is out of range or not finite falls back to number text, which
    // ParseDayTimeText reads back as a plain day count.
    if (!std::isfinite(day) || day < kFirstDay || day >= kLastDay + 1) {
        AppendNumberText(out, day);
        return;
    }
    const double whole = std::floor(day);
    const double fraction = day - whole; // exact
    // Fraction of the day in nanoseconds, rounded to the nearest.
    const auto dayNs = static_cast<int64_t>(
        std::llround(static_cast<long double>(fraction) * static_cast<long double>(kNsPerDay)));
    // The fewest fraction digits (at least milliseconds) that give back the same day count.
    int64_t scale = 1000000;
    // scale is the nanoseconds per last written digit: 1e6 for 3 digits, down to 1 for 9.
    for (int digits = 3; digits <= 9; ++digits, scale /= 10) {
        int64_t d = static_cast<int64_t>(whole);
        // Rounds to the nearest multiple of scale; a time within half a unit of midnight rounds up
        // to 86400e9 ns and becomes 0 of the next day.
        int64_t ns = (dayNs + scale / 2) / scale * scale;
        if (ns >= kNsPerDay) {
            ns -= kNsPerDay;
            ++d;
        }
        // The text is kept only if ParseIso, which calls the same DayOfParts, would rebuild
        // exactly this double; otherwise one more digit is tried, and if all nine fail the number
        // text is written.
        if (DayOfParts(d, ns) != day)
            continue;
        int64_t y;
        unsigned m, dd;
        CivilFromDays(d - kUnixDay, y, m, dd);
        // The carry above can reach year 10000, which four digits cannot show; the break leads to
        // the number text.
        if (y < 1 || y > 9999)
            break;
        const int64_t secs = ns / 1000000000LL;
        AppendPadded(out, y, 4);
        out += '-';
        AppendPadded(out, m, 2);
        out += '-';
        AppendPadded(out, dd, 2);
        out += 'T';
        AppendPadded(out, secs / 3600, 2);
        out += ':';
        AppendPadded(out, secs / 60 % 60, 2);
        out += ':';
        AppendPadded(out, secs % 60, 2);
        out += '.';
        // Cuts the fraction down to the written digits: with scale 1e6, 500000000 ns gives 500,
        // written as ".500".
        AppendPadded(out, ns % 1000000000LL / scale, digits);
        return;
    }
    AppendNumberText(out, day);
}

bool ParseNumberText(std::string_view text, double &value)
{
    text = Trimmed(text);
    if (text.empty())
        return false;
    double v = 0;
    // std::from_chars rejects a leading '+', so it is skipped here; from_chars also reads "inf"
    // and "nan", which the finite test below refuses.
    const char *first = text.data() + (text.front() == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    // Only a parse that takes the whole trimmed text counts; otherwise the system locale gets a
    // try, for forms such as a decimal comma.
    if (ec == std::errc() && end == text.data() + text.size()) {
        if (!std::isfinite(v))
            return false;
        value = v;
        return true;
    }
    bool ok = false;
    v = QLocale::system().toDouble(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ParseIntText(std::string_view text, int32_t &value)
{
    text = Trimmed(text);
    int32_t v = 0;
    // No '+' is skipped here, so "+5" is left to the locale reader; a value out of int32 range
    // also fails from_chars and goes there.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) {
        value = v;
        return true;
    }
    bool ok = false;
    v = QLocale::system().toInt(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), &ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

bool ParseDayTimeText(std::string_view text, double &day)
{
    text = Trimmed(text);
    if (text.empty())
        return false;
    // Order matters: a plain number such as 45000.5 is too short for the ISO form and is read as a
    // day count by the next step.
    if (ParseIso(text, day))
        return true;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc() && end == text.data() + text.size() && std::isfinite(v)) {
        day = v;
        return true;
    }
    return ParseLocaleDayTime(text, day);
}

bool IsXmlText(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t left = bytes.size();
    while (left) {
        // Printable ASCII skips the call; empty bytes count as XML text.
        if (*p >= 0x20 && *p < 0x80) {
            ++p;
            --left;
            continue;
        }
        const size_t len = XmlCharLength(p, left);
        if (!len)
            return false;
        p += len;
        left -= len;
    }
    return true;
}

std::string XmlReadable(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t left = bytes.size();
    while (left) {
        size_t len = XmlCharLength(p, left);
        // A rejected byte becomes one U+FFFD and the scan moves on by a single byte, so two bad
        // bytes give two marks.
        if (len) {
            out.append(reinterpret_cast<const char *>(p), len);
        } else {
            out += "\xEF\xBF\xBD";
            len = 1;
        }
        p += len;
        left -= len;
    }
    return out;
}

void AppendEscaped(std::string &out, std::string_view text)
{
    // Copies each run between special characters in one append; a single quote is left as it is,
    // which suits double-quoted values.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char *rep;
        switch (text[i]) {
        case '&':
            rep = "&amp;";
            break;
        case '<':
            rep = "&lt;";
            break;
        case '>':
            rep = "&gt;";
            break;
        case '"':
            rep = "&quot;";
            break;
        case '\t':
            rep = "&#9;";
            break;
        case '\n':
            rep = "&#10;";
            break;
        case '\r':
            rep = "&#13;";
            break;
        default:
            continue;
        }
        out.append(text.data() + start, i - start);
        out += rep;
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t i = 0;
    // Each full group of three bytes becomes four characters; a lone "M" skips the loop and gives
    // "TQ==".
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // One leftover byte gets two '=' and two leftover bytes get one.
    if (i < bytes.size()) {
        uint32_t v = p[i] << 16;
        if (i + 1 < bytes.size())
            v |= p[i + 1] << 8;
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool Base64Decode(std::string_view text, std::string &bytes)
{
    bytes.clear();
    // Only padded base64 is accepted; empty text decodes to empty bytes.
    if (text.size() % 4)
        return false;
    uint32_t acc = 0;
    int bits = 0;
    size_t pad = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=' && i + 2 >= text.size()) {
            // '=' counts as padding only in the last two places.
            ++pad;
            continue;
        } else
            return false;
        if (pad)
            return false; // data after padding
        // Six bits per character; whenever eight are gathered the top eight become a byte, and
        // leftover padding bits are dropped. On false, bytes may hold a partial result.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return pad <= 2;
}

} // namespace kf
