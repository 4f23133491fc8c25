/*
 * Unit tests for the text helpers the report writers share: percent pictures, timestamps and
 * heading dates, CSV quoting, XML and HTML escaping, column visibility, separators, page and
 * format keywords, file name extensions, and the timestamp texts TTimestampText reuses.
 * Locale-dependent tests install their locale through LocaleGuard.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QLocale>

#include "common/Timestamp.h"
#include "reports/ReportDispatch.h"
#include "reports/ReportText.h"
#include "reports/TReportContext.h"
#include "reports/TReportKind.h"

using namespace kf;

namespace {

// Tests that change the default locale put it back.
class LocaleGuard {
public:
    // Sets the process-wide default locale, which the text helpers read when they format numbers
    // and dates.
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    // Always goes back to the C locale, not to whatever was the default before, so no test
    // inherits a German locale.
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(ReportText, PercentPictures) {
    LocaleGuard guard(QLocale::c());
    const struct {
        double value;
        const char16_t *picture;
        const char *expected;
    } cases[] = {
        {7.5, u"########0.00 %", "7.50 %"},
        {0, u"########0.00 %", "0.00 %"},
        {0.5, u"#######.00 %", ".50 %"},
        {0, u"#######.00 %", ".00 %"},
        {0.25, u"#######.00 %", ".25 %"},
        {0.25, u"########0.00 %", "0.25 %"},
        {100, u"#######.00 %", "100.00 %"},
        {12.345, u"######0.00 %", "12.35 %"},
        {0.125, u"#######0.00 %", "0.13 %"},
        {99.995, u"###########0.00 %", "100.00 %"},
        {1234567.891, u"########0.00 %", "1234567.89 %"},
    };
    // A leading '#' prints no digit for a zero integer part (.50 %), while a '0' forces one (0.50
    // %). Rounding can carry over (99.995 gives 100.00 %), and a value wider than the picture is
    // printed in full.
    for (const auto &c : cases)
        EXPECT_EQ(PercentText(c.value, c.picture).toStdString(), c.expected) << c.value;
    EXPECT_EQ(SharePercent(50, 200), 25.0);
    // A zero total gives 0 % instead of dividing by zero.
    EXPECT_EQ(SharePercent(50, 0), 0.0);
}

TEST(ReportText, PercentUsesTheLocaleSeparator) {
    LocaleGuard guard(QLocale(QLocale::German, QLocale::Germany));
    // The German locale swaps the decimal point for a comma.
    EXPECT_EQ(PercentText(0.5, u"#######.00 %").toStdString(), ",50 %");
    EXPECT_EQ(PercentText(7.5, u"########0.00 %").toStdString(), "7,50 %");
}

TEST(ReportText, TimestampsLeaveOutMidnightAndTheZone) {
    LocaleGuard guard(QLocale::c());
    const double day = DayOfDateTime(QDateTime(QDate(2011, 12, 9), QTime(15, 7, 45)));
    // The day value carries the time of day as a fraction, which is shown down to the second.
    EXPECT_EQ(TimestampText(day).toStdString(), "9 Dec 2011 15:07:45");
    const double midnight = DayOfDateTime(QDateTime(QDate(2011, 12, 9), QTime(0, 0)));
    EXPECT_EQ(TimestampText(midnight).toStdString(), "9 Dec 2011");
    // One second past midnight is not midnight.
    EXPECT_EQ(TimestampText(midnight + 1.0 / 86400).toStdString(), "9 Dec 2011 00:00:01");
}

TEST(ReportText, HeadingDateOnATwelveHourClock) {
    LocaleGuard guard(QLocale::c());
    // Hour 15 shows as 03 pm, hour 0 as 12 am and noon as 12 pm.
    EXPECT_EQ(HeadingDateText(QDateTime(QDate(2011, 12, 9), QTime(15, 7, 45))).toStdString(),
              "09, December 2011 03:07:45 pm");
    EXPECT_EQ(HeadingDateText(QDateTime(QDate(2026, 1, 1), QTime(0, 5, 0))).toStdString(),
              "01, January 2026 12:05:00 am");
    EXPECT_EQ(HeadingDateText(QDateTime(QDate(2026, 7, 31), QTime(12, 0, 0))).toStdString(),
              "31, July 2026 12:00:00 pm");
    EXPECT_EQ(ShortDateText(QDateTime(QDate(2026, 7, 31), QTime(12, 0, 0))).toStdString(), "31 Jul 2026");
}

TEST(ReportText, CsvFieldsAreQuotedOnlyWhenNeeded) {
    const struct {
        const char *field;
        const char *separator;
        const char *expected;
    } cases[] = {
        {"plain name.txt", ",", "plain name.txt"},
        {"a,b", ",", "\"a,b\""},
        {"a,b", ";", "a,b"},
        {"a;b", ";", "\"a;b\""},
        {"a\tb", "\t", "\"a\tb\""},
        {"say \"hi\"", ";", "\"say \"\"hi\"\"\""},
        {"line\nbreak", ",", "\"line\nbreak\""},
        {"cr\rhere", ",", "\"cr\rhere\""},
        {"a:b", "::", "\"a:b\""},
        {"", ",", ""},
        {" lead and trail ", ",", " lead and trail "},
        // Cells a spreadsheet would take for formulas start with an apostrophe, quoted.
        {"=1+2", ",", "\"'=1+2\""},
        {"+SUM(A1)", ";", "\"'+SUM(A1)\""},
        {"-2+3", ",", "\"'-2+3\""},
        {"@cmd", ",", "\"'@cmd\""},
        {"\t=x", ",", "\"'\t=x\""},
        {"\r=x", ",", "\"'\r=x\""},
        {"=a,\"b\"", ",", "\"'=a,\"\"b\"\"\""},
        {"a=b-c", ",", "a=b-c"},
    };
    // A field is quoted when it contains the separator, a quote, CR or LF, and inner quotes are
    // doubled. With a separator of several characters, one of them alone is enough, so a:b is
    // quoted under ::. Spaces and empty fields stay as they are.
    for (const auto &c : cases)
        EXPECT_EQ(CsvField(QString::fromUtf8(c.field), QString::fromUtf8(c.separator)).toStdString(),
                  c.expected)
            << c.field;
    // Fields are joined by the separator with nothing added at either end.
    EXPECT_EQ(CsvLine({"a", "b", "c"}, "::").toStdString(), "a::b::c");
}

TEST(ReportText, XmlAndHtmlEscaping) {
    const struct {
        const char16_t *text;
        const char16_t *escaped;
    } cases[] = {
        {u"plain name (1).txt", u"plain name (1).txt"},
        {u"caf\xe9 \x20ac \xfffd", u"caf\xe9 \x20ac \xfffd"},
        {u"Tom & Jerry", u"Tom &amp; Jerry"},
        {u"<img src=x onerror=alert(1)>", u"&lt;img src=x onerror=alert(1)&gt;"},
        {u"a\"b'c", u"a&quot;b'c"},
        {u"tab\there", u"tab&#9;here"},
        {u"cr\rlf\n", u"cr&#13;lf&#10;"},
        {u"ctl\x01\x1f\x7f", u"ctl\xfffd\xfffd\x7f"},
        {u"Gr\xfc\xdf"
         u"e \U0001F600",
         u"Gr\xfc\xdf"
         u"e \U0001F600"},
    };
    // Both escapers give the same text: ampersand, angle brackets and the double quote become
    // entities, tab, CR and LF numeric references, other controls below 0x20 U+FFFD, while the
    // apostrophe, DEL and characters outside ASCII pass through unchanged.
    for (const auto &c : cases) {
        EXPECT_EQ(XmlEscape(QStringView(c.text)), QString::fromUtf16(c.escaped));
        EXPECT_EQ(HtmlEscape(QStringView(c.text)), QString::fromUtf16(c.escaped));
    }
}

TEST(ReportText, ColumnLayouts) {
    const auto all = ShownColumns<4>(QString(), QString());
    // With no width or flag settings every column is shown.
    EXPECT_EQ(all, (std::array<bool, 4>{true, true, true, true}));
    const auto byWidth = ShownColumns<4>(QStringLiteral("150, 0,100"), QString());
    // A width that reads as zero, even with a space before it, hides its column; a column with no
    // width listed stays shown.
    EXPECT_EQ(byWidth, (std::array<bool, 4>{true, false, true, true}));
    const auto byFlag = ShownColumns<4>(QStringLiteral("150,75,100,100"), QStringLiteral("1,1,0,1"));
    // A flag of 0 hides a column even when its width is non-zero.
    EXPECT_EQ(byFlag, (std::array<bool, 4>{true, true, false, true}));
    // A width that is not a number hides nothing.
    const auto odd = ShownColumns<4>(QStringLiteral("x,,7"), QStringLiteral("yes,,"));
    EXPECT_EQ(odd, (std::array<bool, 4>{true, true, true, true}));
}

TEST(ReportText, SeparatorSetting) {
    TReportContext c;
    const struct {
        const char *setting;
        const char *separator;
    } cases[] = {{",", ","}, {";", ";"}, {"Tab", "\t"}, {"", ","}, {" ", " "}, {"::", "::"}};
    for (const auto &s : cases) {
        c.sCSVSep = QString::fromLatin1(s.setting);
        // Tab maps to the tab character and an empty setting to a comma; any other setting is used
        // as it is, spaces and several characters included.
        EXPECT_EQ(c.Separator().toStdString(), s.separator) << s.setting;
    }
}

TEST(ReportText, KindKeywords) {
    for (const char *word :
         {"Files", "FileTypes", "Attribute", "Size", "Date", "Time", "Owner", "Sp", "AllFileFold"}) {
        const auto kind = ReportKindOfKeyword(QString::fromLatin1(word));
        ASSERT_TRUE(kind) << word;
        EXPECT_EQ(ReportKeyword(*kind).toStdString(), word);
    }
    // Page keywords must match in case, while format words do not: HTML is accepted and files is
    // not.
    EXPECT_FALSE(ReportKindOfKeyword(u"files"));
    EXPECT_EQ(ReportFormatOfWord(u"HTML"), TReportFormat::HTML);
    EXPECT_EQ(ReportFormatOfWord(u"csv"), TReportFormat::CSV);
    EXPECT_FALSE(ReportFormatOfWord(u"txt"));
}

TEST(ReportText, FileNameGetsTheFormatsExtensionOnlyWhenItHasNone) {
    const struct {
        const char *chosen;
        TReportFormat format;
        const char *expected;
    } cases[] = {
        {"report", TReportFormat::CSV, "report.csv"},
        {"/tmp/my.reports/report", TReportFormat::HTML, "/tmp/my.reports/report.html"},
        {"x.txt", TReportFormat::XML, "x.txt"},
        {"x.CSV", TReportFormat::HTML, "x.CSV"},
        {"", TReportFormat::XML, ""},
        {"/tmp/out/", TReportFormat::CSV, "/tmp/out/"},
    };
    // The extension is added only when the last path component has no dot, so a dot in a folder
    // name does not count. Any extension is kept even if it names another format, and empty names
    // or names ending in a slash are left alone.
    for (const auto &c : cases)
        EXPECT_EQ(ReportFileName(QString::fromUtf8(c.chosen), c.format).toStdString(), c.expected)
            << c.chosen;
}

// The texts a list writer reuses (one per day, one per second of the day) are those of the
// clock read afresh for every value: days before 1970, midnight and the millisecond before
// it, fractions of a second, values met again after others.
TEST(ReportText, TimestampTextsReusedAcrossAListStayExact) {
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        LocaleGuard guard(locale);
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        // The long time format's t is the time-zone letter; removing it and trimming leaves only
        // the clock, as the report texts show it.
        timeFormat.remove(QLatin1Char('t'));
        timeFormat = timeFormat.trimmed();
        auto fresh = [&](double day) {
            // Subtracting kUnixEpochDay and scaling by 86400000 gives Unix milliseconds;
            // kUnixEpochDay - 0.25 gives -21600000, six hours before the Unix epoch. llround keeps
            // a value such as 12345.678 seconds on the nearest millisecond.
            const auto ms = static_cast<qint64>(std::llround((day - kUnixEpochDay) * 86400000.0));
            const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            const QString date = locale.toString(when.date(), locale.dateFormat(QLocale::ShortFormat));
            return when.time() == QTime(0, 0) ? date : date + ' ' + locale.toString(when.time(), timeFormat);
        };
        const double second = 1.0 / 86400;
        // Values come back after others and fall on both sides of midnight, so a text reused for
        // the wrong day or second would show as a mismatch.
        const double days[] = {
            1,                             // 31 December 1899
            2.5,                           // noon of 1 January 1900
            kUnixEpochDay - 0.25,          // before 1970: the day before, 18:00
            kUnixEpochDay - second / 1000, // the last millisecond of 31 December 1969
            kUnixEpochDay,                 // midnight
            45000,                         // another midnight
            45000 - second,                // a second before it
            45000 + 12345.678 * second,    // a fraction of a second
            45000 + 12345.2 * second,      // the same second again
            45001 + 12345.2 * second,      // the same second of another day
            2,                             // a day met before
            kUnixEpochDay - 0.25,
        };
        // One writer for the whole list, so texts it built for earlier values are reused for later
        // ones.
        TTimestampText texts(locale);
        for (const double day : days)
            EXPECT_EQ(texts(day), fresh(day)) << locale.name().toStdString() << " " << day;
        // The free function uses the default locale the guard installed, and at noon it must agree
        // with the fresh text.
        EXPECT_EQ(TimestampText(45000 + 0.5).toStdString(), fresh(45000.5).toStdString());
    }
}
