/*
 * Implements the comparators behind SortRows and SortRowPointers, each returning -1, 0 or 1 for a
 * page column index. Key columns compare directly: captions by UTF-16 code units, bucket rows by
 * SrNo, folder names and paths by bytes. The counting columns after them go through ByLayout,
 * which picks a letter of a layout string for Counts to compare. A column outside the layout gives
 * 0, so the stable sorts keep the rows' order.
 */
#include "stats/SummarySort.h"

#include "stats/Duplicates.h"

namespace kf {

namespace {

// Needs only operator<, so it works for the int, unsigned and double columns alike.
template <class T> int Cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int Ordinal(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int Bytes(const std::string &a, const std::string &b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Columns shared by the counting rows after their key columns.
int Counts(const TSummaryCounts &a, const TSummaryCounts &b, char what)
{
    switch (what) {
    case 'F':
        return Cmp(a.Files, b.Files);
    case 'S':
        return Cmp(a.Size, b.Size);
    case 'A':
        return Cmp(a.ASize, b.ASize);
    // The allocated slack: ASize 4096 and Size 100 compare as 3996.
    case 'W':
        return Cmp(a.ASize - a.Size, b.ASize - b.Size);
    default:
        return 0;
    }
}

// The count column at `column` of a layout such as "FSSA" starting at column `first`.
int ByLayout(const TSummaryCounts &a, const TSummaryCounts &b, int column, int first, const char *layout)
{
    // For TOwnerInfo column 4 with first 2, i is 2 and "FSSA"[2] is 'S', so Size; column 6 gives i
    // 4, past the layout, so 0.
    const int i = column - first;
    if (i < 0 || i >= static_cast<int>(std::char_traits<char>::length(layout)))
        return 0;
    return Counts(a, b, layout[i]);
}

} // namespace

// Only ASCII a-z are folded, by subtracting 32; other code units compare as they are. Folding
// upward puts '_' (0x5F) after the letters, so "a_" sorts after "aZ". On an equal prefix the
// shorter text comes first.
int CompareFolded(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return Cmp(a.size(), b.size());
}

int CompareRows(const TExtInfo &a, const TExtInfo &b, int column)
{
    switch (column) {
    case 0:
        return CompareFolded(a.sType(), b.sType());
    case 1: {
        // The result of CompareFoldedNames is clamped to -1, 0 or 1 like the other columns.
        const int c = CompareFoldedNames(a.Ext, b.Ext);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 2:
    case 4:
        return Cmp(a.Size, b.Size);
    case 3:
        return Cmp(a.Files, b.Files);
    case 5:
        return Cmp(a.ASize, b.ASize);
    default:
        return 0;
    }
}

int CompareRows(const TAttrInfo &a, const TAttrInfo &b, int column)
{
    return column == 0 ? Ordinal(a.Attr, b.Attr) : ByLayout(a, b, column, 1, "FSA");
}

int CompareRows(const TSizeInfo &a, const TSizeInfo &b, int column)
{
    return column == 0 ? Cmp(a.SrNo, b.SrNo) : ByLayout(a, b, column, 1, "FSSA");
}

int CompareRows(const TDateInfo &a, const TDateInfo &b, int column)
{
    return column == 0 ? Cmp(a.SrNo, b.SrNo) : ByLayout(a, b, column, 1, "FSA");
}

int CompareRows(const TTimeInfo &a, const TTimeInfo &b, int column)
{
    return column == 0 ? Cmp(a.SrNo, b.SrNo) : ByLayout(a, b, column, 1, "FSAW");
}

int CompareRows(const TOwnerInfo &a, const TOwnerInfo &b, int column)
{
    if (column == 0)
        return Ordinal(a.sOwner, b.sOwner);
    if (column == 1)
        return Ordinal(a.sDomain, b.sDomain);
    return ByLayout(a, b, column, 2, "FSSA");
}

int CompareRows(const TSpInfo &a, const TSpInfo &b, int column)
{
    return column == 0 ? Ordinal(a.sType, b.sType) : ByLayout(a, b, column, 1, "FSAW");
}

int CompareRows(const TAllFoldInfo &a, const TAllFoldInfo &b, int column)
{
    switch (column) {
    case 0:
        return Bytes(a.sName, b.sName);
    case 1:
        return Bytes(a.sPath, b.sPath);
    case 2:
    case 3:
        return Cmp(a.Size, b.Size);
    case 4:
        return Cmp(a.ASize, b.ASize);
    case 5:
        return Cmp(a.Files, b.Files);
    case 6:
        return Cmp(a.Folders, b.Folders);
    case 7:
        return Cmp(a.LMDate, b.LMDate);
    default:
        return 0;
    }
}

} // namespace kf
