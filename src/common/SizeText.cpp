#include "common/SizeText.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <QLocale>

namespace kf {

namespace {

// Rounds the decimal digits of `text` (a plain "[-]digits[.digits]" string holding the exact
// value of a double) to `decimals` places, halves away from zero.
std::string RoundDigits(std::string text, int decimals) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
        dot = text.size();
        text += '.';
    }
    text.append(static_cast<size_t>(decimals) + 1, '0');
    const size_t keep = dot + 1 + static_cast<size_t>(decimals);
    const bool roundUp = text[keep] >= '5';
    text.resize(keep);
    std::string digits = text.substr(0, dot) + text.substr(dot + 1);
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
            } else {
                ++digits[static_cast<size_t>(i)];
                break;
            }
        }
        if (i < 0)
            digits.insert(0, 1, '1');
    }
    const size_t intLen = digits.size() - static_cast<size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    const size_t firstNonZero = out.find_first_not_of('0');
    out = firstNonZero == std::string::npos ? "0" : out.substr(firstNonZero);
    if (decimals > 0)
        out += '.' + digits.substr(intLen);
    const bool allZero = out.find_first_not_of("0.") == std::string::npos;
    return (negative && !allZero) ? '-' + out : out;
}

} // namespace

QString FormatFixed(double value, int decimals, QChar decimalPoint) {
    if (!std::isfinite(value))
        return QString::number(value);
    decimals = std::clamp(decimals, 0, 30);
    // printf rounds the exact binary value correctly except on exact ties, where it goes to the
    // even neighbour; only values near a tie take the slower exact path.
    // Powers of ten up to 1e22 are exact doubles: a table spares pow() on every size.
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double scaled = std::fabs(value) * (decimals <= 22 ? kTens[decimals] : std::pow(10.0, decimals));
    const double frac = scaled - std::floor(scaled);
    // The common case of a list's sizes, without printf: while the scaled value stays below
    // 2^33, the product above is off by far less than the 1e-6 kept from a tie, so rounding it
    // gives the digits printf would.
    if (decimals <= 9 && scaled < 8589934592.0 && std::fabs(frac - 0.5) > 1e-6) {
        auto n = static_cast<uint64_t>(std::floor(scaled)) + (frac > 0.5 ? 1 : 0);
        char digits[40];
        int at = sizeof digits;
        for (int d = 0; d < decimals; ++d, n /= 10)
            digits[--at] = static_cast<char>('0' + n % 10);
        if (decimals > 0)
            digits[--at] = '.';
        do {
            digits[--at] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        // "-0.00" is written "0.00", as printf's path below does.
        bool zero = true;
        for (int i = at; i < static_cast<int>(sizeof digits); ++i)
            zero = zero && (digits[i] == '0' || digits[i] == '.');
        if (value < 0 && !zero)
            digits[--at] = '-';
        QString out = QString::fromLatin1(digits + at, static_cast<qsizetype>(sizeof digits) - at);
        if (decimalPoint != QLatin1Char('.') && decimals > 0)
            out.replace(QLatin1Char('.'), decimalPoint);
        return out;
    }
    std::string text;
    char buf[400];
    if (std::fabs(frac - 0.5) > 1e-6 && scaled < 1e15) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        text = buf;
        if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
            text.erase(0, 1);
    } else {
        std::snprintf(buf, sizeof buf, "%.60f", value);
        text = RoundDigits(buf, decimals);
    }
    QString out = QString::fromLatin1(text.c_str());
    if (decimalPoint != QLatin1Char('.'))
        out.replace(QLatin1Char('.'), decimalPoint);
    return out;
}

QString SizeText(const QString &unit, const QString &pattern, const QString &decimals, double value) {
    Q_UNUSED(pattern); // every pattern of "#"s ending in "0" prints the integral part in full
    return TSizeText(unit, decimals)(value);
}

TSizeText::TSizeText(const QString &unit, const QString &decimals) {
    bool ok = false;
    mPlaces = decimals.trimmed().toInt(&ok);
    if (!ok || mPlaces < 0)
        mPlaces = 2;
    mPoint = QLocale().decimalPoint().at(0);
    mUnit = unit == QLatin1String("B")     ? TUnit::Bytes
            : unit == QLatin1String("KB")  ? TUnit::KB
            : unit == QLatin1String("MB")  ? TUnit::MB
            : unit == QLatin1String("GB")  ? TUnit::GB
            : unit == QLatin1String("GEN") ? TUnit::Automatic
                                           : TUnit::Other;
}

QString TSizeText::operator()(double value) const {
    auto withDecimals = [&](double v) { return FormatFixed(v, mPlaces, mPoint); };
    auto whole = [&](double v) { return FormatFixed(v, 0, mPoint); };
    switch (mUnit) {
    case TUnit::Bytes:
        return whole(value) + QLatin1String(" bytes");
    case TUnit::KB:
        return withDecimals(value / 1024.0) + QLatin1String(" KB");
    case TUnit::MB:
        return withDecimals(value / 1048576.0) + QLatin1String(" MB");
    case TUnit::GB:
        return withDecimals(value / 1073741824.0) + QLatin1String(" GB");
    case TUnit::Automatic: {
        if (value < 1024)
            return whole(value) + QLatin1String(" bytes");
        double v = value / 1024.0;
        if (v < 1024)
            return withDecimals(v) + QLatin1String(" KB");
        v /= 1024.0;
        if (v < 1024)
            return withDecimals(v) + QLatin1String(" MB");
        return withDecimals(v / 1024.0) + QLatin1String(" GB");
    }
    case TUnit::Other:
        break;
    }
    QString general = QString::number(value, 'g', 15);
    if (mPoint != QLatin1Char('.'))
        general.replace(QLatin1Char('.'), mPoint);
    return general;
}

} // namespace kf
