#pragma once
// Sizes as the user reads them, in the unit and with the decimals the settings give.

#include <QString>

namespace kf {

// unit: "B", "KB", "MB", "GB" or "GEN" (automatic); pattern: "#...#0"; decimals: a decimal
// integer as text (anything else counts as 2, the settings' default). Rounds halves away from
// zero on the exact value, uses the locale's decimal separator, never groups digits.
[[nodiscard]] QString SizeText(const QString &unit, const QString &pattern, const QString &decimals,
                               double value);

// The same for many sizes in one unit: the unit, the decimals and the locale's separator are
// read once (a list of a million rows formats two million sizes).
class TSizeText {
public:
    TSizeText(const QString &unit, const QString &decimals);
    [[nodiscard]] QString operator()(double value) const;

private:
    enum class TUnit { Bytes, KB, MB, GB, Automatic, Other };
    TUnit mUnit;
    int mPlaces;
    QChar mPoint;
};

// The value printed with `decimals` decimals, rounding halves away from zero (exactly, on the
// binary value), with the given decimal separator and no grouping.
[[nodiscard]] QString FormatFixed(double value, int decimals, QChar decimalPoint = QLatin1Char('.'));

} // namespace kf
