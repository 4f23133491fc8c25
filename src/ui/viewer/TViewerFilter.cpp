/*
 * Filters a viewer list of records against the filter panel's criteria, and turns the panel's unit
 * names, size texts and Top Files texts into numbers. FilterFileList checks each record in a fixed
 * order: name mask, folder path prefix, size, date, attributes, then type list, and drops it at
 * the first failure. Path results are cached per folder record and type results per type index, so
 * each distinct folder or type is worked out once. A one-entry memo of the last folder lets runs
 * of rows from one folder skip the hash lookup.
 */
#include "ui/viewer/TViewerFilter.h"

#include <climits>
#include <cmath>
#include <unordered_map>

#include <QLocale>
#include <QRegularExpression>

#include "common/MaskMatch.h"
#include "engine/TKestrafold.h"

namespace kf::ui {

namespace {

char Fold(char c) {
    // Upper-cases ASCII a-z only; every other byte, including each byte of a UTF-8 letter, is
    // returned unchanged, so "é" never matches "É".
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool StartsWithFolded(const std::string &text, const std::string &foldedPrefix) {
    // Only `text` is folded here; the prefix must already be folded by the caller. A text shorter
    // than the prefix fails at once.
    if (text.size() < foldedPrefix.size())
        return false;
    for (size_t i = 0; i < foldedPrefix.size(); ++i)
        if (Fold(text[i]) != foldedPrefix[i])
            return false;
    return true;
}

// The local day count's calendar day (whole days since 30 December 1899).
int64_t DayOf(double day) {
    // floor rounds toward minus infinity, so 45000.75 (evening) gives day 45000 and -0.5 gives -1,
    // not 0.
    return static_cast<int64_t>(std::floor(day));
}

int64_t DayOf(const QDate &date) {
    // Counts from the same epoch as the double form, so a QDate and a stamp's day compare
    // directly: 1899-12-31 gives 1.
    return QDate(1899, 12, 30).daysTo(date);
}

bool SizePasses(double bytes, const TFilterCriteria &c) {
    switch (c.eSize) {
    case TFilterCriteria::TSize::All:
        return true;
    case TFilterCriteria::TSize::Between: {
        // Both ends are included: 1536 bytes with a unit of 1024 gives 1.5, which passes From 1 To
        // 2.
        const double s = bytes / c.fBetweenUnit;
        return c.fFrom <= s && s <= c.fTo;
    }
    case TFilterCriteria::TSize::Compare:
        break;
    }
    // "=" compares doubles exactly: with a unit of 1024, a 1500-byte file gives 1.46484375 and
    // equals neither 1 nor 1.5.
    const double s = bytes / c.fCompareUnit;
    const QString &op = c.sOperator;
    if (op == QLatin1String("="))
        return s == c.fValue;
    if (op == QLatin1String(">"))
        return s > c.fValue;
    if (op == QLatin1String("<"))
        return s < c.fValue;
    if (op == QLatin1String(">="))
        return s >= c.fValue;
    if (op == QLatin1String("<="))
        return s <= c.fValue;
    return false;
}

} // namespace

std::vector<TFoldInfo *> FilterFileList(const std::vector<TFoldInfo *> &list, const TKestrafold &engine,
                                        const TFilterCriteria &c, const std::atomic<bool> *stop) {
    std::vector<TFoldInfo *> out;
    // Trimmed and upper-cased once here; the loop looks for ";" + TYPE + ";" in it.
    const QString types = c.sTypes.trimmed().toUpper();
    std::string path = c.sPath;
    for (char &ch : path)
        ch = Fold(ch);
    // An unset date leaves that end open: the INT64_MIN or INT64_MAX bound lets every day pass it.
    const int64_t fromDay = c.dFrom.isValid() ? DayOf(c.dFrom) : INT64_MIN;
    const int64_t toDay = c.dTo.isValid() ? DayOf(c.dTo) : INT64_MAX;

    // What depends only on a record's type or folder, worked out once for each.
    std::unordered_map<uint32_t, bool> typePasses;
    std::unordered_map<const TFoldInfo *, bool> pathPasses;
    const TFoldInfo *lastFolder = nullptr;
    bool lastFolderPasses = false, haveLastFolder = false;

    for (size_t i = 0; i < list.size(); ++i) {
        // Polls `stop` once every 16384 records (i = 16383, 32767, ...); a stop returns an empty
        // vector, never a partial result.
        if ((i & 16383) == 16383 && stop && stop->load(std::memory_order_relaxed))
            return {};
        TFoldInfo *r = list[i];
        if (!c.sNameMask.empty() && !MaskMatch(r->sName(), c.sNameMask))
            continue;
        if (!path.empty()) {
            // A file is checked through its parent folder, so all files of one folder share one
            // path check.
            const TFoldInfo *folder = r->isFolder() ? r : r->PFoldInfo;
            // haveLastFolder is needed because lastFolder starts as nullptr, which a file with no
            // parent would also give.
            if (!haveLastFolder || folder != lastFolder) {
                // try_emplace with false, then fill only when added: GetPath runs once per
                // distinct folder, even when a folder's rows are not consecutive.
                auto [it, added] = pathPasses.try_emplace(folder, false);
                if (added)
                    it->second = StartsWithFolded(engine.GetPath(r), path);
                lastFolder = folder;
                lastFolderPasses = it->second;
                haveLastFolder = true;
            }
            if (!lastFolderPasses)
                continue;
        }
        if (!SizePasses(r->cSize, c))
            continue;
        if (c.eDate != TFilterCriteria::TDate::All) {
            // Modified reads LMDate, Accessed reads LADate, and any other value, Created, reads
            // CreaDate.
            const double stamp = c.eDate == TFilterCriteria::TDate::Modified   ? r->LMDate
                                 : c.eDate == TFilterCriteria::TDate::Accessed ? r->LADate
                                                                               : r->CreaDate;
            const int64_t day = DayOf(stamp);
            if (day < fromDay || day > toDay)
                continue;
        }
        // Every bit of the mask must be set; with a mask of 0 every record passes.
        if (!c.bAllAttr && (r->iAttr & c.iAttrMask) != c.iAttrMask)
            continue;
        if (!types.isEmpty()) {
            // Keyed by type index, so the text search runs once per type, not once per row.
            auto [it, added] = typePasses.try_emplace(r->iTypeIndex(), false);
            if (added)
                it->second = types.contains(QLatin1Char(';') + r->sType().toUpper() + QLatin1Char(';'));
            if (!it->second)
                continue;
        }
        out.push_back(r);
    }
    return out;
}

double SizeUnitBytes(const QString &unit) {
    if (unit == QLatin1String("KB"))
        return 1024.0;
    if (unit == QLatin1String("MB"))
        return 1048576.0;
    if (unit == QLatin1String("GB"))
        return 1073741824.0;
    return 1.0;
}

std::optional<double> ParseSizeNumber(const QString &text) {
    const QString t = text.trimmed();
    const QString point = QLocale().decimalPoint();
    // Accepts digits with an optional point or comma part ("12", "12.", "1,5") or a leading
    // separator (".5"); no sign, exponent or grouping, so a negative size is refused.
    static const QRegularExpression form(QStringLiteral("^[0-9]+([.,][0-9]*)?$|^[.,][0-9]+$"));
    if (!form.match(t).hasMatch())
        return std::nullopt;
    // A comma is a decimal separator only where the user's locale says so.
    if (t.contains(QLatin1Char(',')) && point != QLatin1String(","))
        return std::nullopt;
    QString plain = t;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    if (plain.startsWith(QLatin1Char('.')))
        plain.prepend(QLatin1Char('0'));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // Also refuses a value that does not fit a double, such as a digit string hundreds of
    // characters long.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> ParseTopCount(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // The digits check has passed, so a failure here means the number is too big for a long long,
    // such as 25 digits.
    if (!ok)
        return INT_MAX; // more rows than any list holds
    // "3000000000" gives INT_MAX; leading zeros are read as usual, so "007" gives 7.
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

} // namespace kf::ui
