/*
 * Implements the filter keys and drill-down collectors by running a per-record test over the
 * scope's walk and keeping the records it accepts. Most lists go through CollectIf. Extension
 * lists go through CollectByTypeList, which keeps the answer per extension. Path-based lists use
 * the walk that also passes each folder's path, and duplicate lists are handed to
 * CollectDuplicates. Custom type rows reach either a fixed filter through SpRowFilter or a named
 * type through CollectTypeList.
 */
#include "stats/FileLists.h"

#include <unordered_map>

#include "engine/TKestrafold.h"
#include "platform/SpecialFolder.h"
#include "stats/Duplicates.h"
#include "stats/SummaryBuckets.h"
#include "stats/TExtMemo.h"

namespace kf {

namespace {

// One row of the key table: the enum value, the exact text FilterKeyOf accepts, and the viewer
// title with its ampersands already doubled.
struct KeyInfo {
    TFilterKey key;
    const char *name;
    const char *title;
};
// InfoOf indexes this array by the enum's integer value, so row i must hold the key whose value is
// i; a reordered enum or table gives wrong names and titles without any error.
constexpr KeyInfo kKeys[kFilterKeyCount] = {
    {TFilterKey::ALLFILES, "ALLFILES", "All Files (including subfolders files)"},
    {TFilterKey::FILESWE, "FILESWE", "Files without Extension"},
    {TFilterKey::BIG, "BIG", "Big Size Files"},
    {TFilterKey::OLD, "OLD", "Oldest Files"},
    {TFilterKey::COMPRESSED, "COMPRESSED", "Compressed Files"},
    {TFilterKey::JUNK, "JUNK", "Junk Files"},
    {TFilterKey::ZFILES, "ZFILES", "Zero Size Files"},
    {TFilterKey::TEMP, "TEMP", "Temporary Files"},
    {TFilterKey::NETTEMP, "NETTEMP", "Internet Temporary Files"},
    {TFilterKey::IMAGE, "IMAGE", "Image/Graphics Files"},
    {TFilterKey::AUD, "AUD", "Audio and Music Files"},
    {TFilterKey::VID, "VID", "Video Files"},
    {TFilterKey::DUPSN, "DUPSN", "Duplicate Files (Same Name)"},
    {TFilterKey::DUPSS, "DUPSS", "Duplicate Files (Same Name && Size)"},
    {TFilterKey::DUPSD, "DUPSD", "Duplicate Files (Same Name && Date)"},
};

const KeyInfo &InfoOf(TFilterKey key)
{
    // key must be one of the declared enumerators. For example, TFilterKey::DUPSS has value 13 and
    // reads the fourteenth row.
    return kKeys[static_cast<int>(key)];
}

// Files matching an extension list, the answer kept per extension (a tree has few of them).
TFileList CollectByTypeList(const TSummaryScope &scope, std::string_view list, const std::atomic<bool> &stop)
{
    TFileList out;
    TExtMemo<bool> byExt;
    // The lambda holds a view of the list, so the string behind it must outlive the walk. The
    // temporary from toStdString in CollectTypeList lives until that full call returns.
    auto matches = [list](std::string_view ext) { return MatchesTypeList(ext, list); };
    ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) {
        if (byExt.Get(rec->sExt(), matches))
            out.push_back(rec);
    });
    return out;
}

// Each record ForEachFile hands over is tested with pred and, if accepted, its pointer is stored
// in walk order.
template <class Pred>
TFileList CollectIf(const TSummaryScope &scope, const std::atomic<bool> &stop, Pred pred)
{
    TFileList out;
    ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) {
        if (pred(*rec))
            out.push_back(rec);
    });
    return out;
}

// Only a-z is folded; every other byte, including non-ASCII, must match exactly, and names of
// different lengths never match.
bool EqualFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// A linear scan of the key table, comparing exactly, so lower-case or padded text gives nullopt.
std::optional<TFilterKey> FilterKeyOf(std::string_view text)
{
    for (const KeyInfo &info : kKeys)
        if (text == info.name)
            return info.key;
    return std::nullopt;
}

const char *FilterKeyName(TFilterKey key)
{
    return InfoOf(key).name;
}

QString FilterTitle(TFilterKey key)
{
    // The titles are ASCII literals, so Latin-1 decoding keeps them unchanged.
    return QString::fromLatin1(InfoOf(key).title);
}

bool MatchesTypeList(std::string_view ext, std::string_view list)
{
    // An empty extension is rejected before the search, because its probe would be a lone blank.
    if (ext.empty())
        return false;
    // Extensions are short; a name of any length still works, only slower.
    char buffer[64];
    std::string heap;
    char *probe = buffer;
    // The probe needs the extension plus one trailing blank. For example, "doc" needs 4 bytes and
    // fits the stack buffer, while an extension of 64 bytes or more moves to the heap string.
    if (ext.size() + 1 > sizeof buffer) {
        heap.resize(ext.size() + 1);
        probe = heap.data();
    }
    for (size_t i = 0; i < ext.size(); ++i) {
        const char c = ext[i];
        // Only the extension is upper-cased; the list is searched as given.
        probe[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // The trailing blank marks the end of the extension. For example, probe "DOC " occurs in
    // "*.DOC *.DOCX ", but probe "DOCX" without its blank could not be confused with the shorter
    // entry.
    probe[ext.size()] = ' ';
    return list.find(std::string_view(probe, ext.size() + 1)) != std::string_view::npos;
}

bool MatchesTypeList(const TFoldInfo *rec, std::string_view list)
{
    // Null records and folders never match, whatever their extension.
    return rec && !rec->isFolder() && MatchesTypeList(rec->sExt(), list);
}

bool MatchesTypeList(const TFoldInfo *rec, const QString &list)
{
    // The QString list is converted on every call, so this overload costs one conversion per
    // record tested.
    return MatchesTypeList(rec, list.toStdString());
}

bool IsBigFile(const TFoldInfo &rec, const TStatsSettings &settings)
{
    // The threshold is inclusive: a file of exactly cBigFileBytes counts as big.
    return rec.cSize >= settings.cBigFileBytes;
}

bool IsOldFile(const TFoldInfo &rec, const TStatsSettings &settings)
{
    // A zero or negative divisor turns the old-file test off instead of dividing by it.
    if (settings.fOldDivisor <= 0)
        return false;
    // Age runs from settings.dNow back to the last access or last modification date, chosen by
    // bOldByAccess. It is then scaled by fOldDivisor into the unit of iOldFilesTime. For example,
    // age 400 with divisor 1 and limit 365 is old, while age 365 is not, since the test is
    // strictly greater.
    const double age = settings.dNow - (settings.bOldByAccess ? rec.LADate : rec.LMDate);
    return age / settings.fOldDivisor > static_cast<double>(settings.iOldFilesTime);
}

bool IsInetCachePath(const std::string &folderPath, const TStatsSettings &settings)
{
    // One matching prefix is enough; an empty prefix list never matches.
    for (const std::string &prefix : settings.sInetCachePaths)
        if (PathHasPrefix(folderPath, prefix))
            return true;
    return false;
}

TFileList CollectFilterList(const TSummaryScope &scope, TFilterKey key, const TStatsSettings &settings,
                            const std::atomic<bool> &stop)
{
    // Each key picks either a predicate or an extension list from the settings. The lists come
    // back in walk order, except for the three duplicate keys.
    switch (key) {
    case TFilterKey::ALLFILES:
        return CollectIf(scope, stop, [](const TFoldInfo &) { return true; });
    case TFilterKey::FILESWE:
        return CollectIf(scope, stop, [](const TFoldInfo &r) { return r.sExt().empty(); });
    case TFilterKey::ZFILES:
        return CollectIf(scope, stop, [](const TFoldInfo &r) { return r.cSize == 0; });
    case TFilterKey::BIG:
        return CollectIf(scope, stop, [&](const TFoldInfo &r) { return IsBigFile(r, settings); });
    case TFilterKey::OLD:
        return CollectIf(scope, stop, [&](const TFoldInfo &r) { return IsOldFile(r, settings); });
    case TFilterKey::COMPRESSED:
        return CollectByTypeList(scope, settings.sCFilter, stop);
    case TFilterKey::JUNK:
        return CollectByTypeList(scope, settings.sJFilter, stop);
    case TFilterKey::TEMP:
        return CollectByTypeList(scope, settings.sTFilter, stop);
    case TFilterKey::IMAGE:
        return CollectByTypeList(scope, settings.sIFilter, stop);
    case TFilterKey::AUD:
        return CollectByTypeList(scope, settings.sAFilter, stop);
    case TFilterKey::VID:
        return CollectByTypeList(scope, settings.sVFilter, stop);
    case TFilterKey::NETTEMP: {
        TFileList out;
        // With no cache folders configured, the walk is skipped and the list is empty.
        if (settings.sInetCachePaths.empty())
            return out;
        // This walk also passes each file's folder path, built from scope.Path(), which the prefix
        // test needs.
        ForEachFileWithPath(scope.List(), scope.Path(), stop, [&](TFoldInfo *rec, const std::string &folder) {
            if (IsInetCachePath(folder, settings))
                out.push_back(rec);
        });
        return out;
    }
    case TFilterKey::DUPSN:
        return CollectDuplicates(scope, TDupKind::Name, stop);
    case TFilterKey::DUPSS:
        return CollectDuplicates(scope, TDupKind::NameSize, stop);
    case TFilterKey::DUPSD:
        return CollectDuplicates(scope, TDupKind::NameDate, stop);
    }
    // Reached only for a value outside the declared enumerators, which yields an empty list.
    return {};
}

TFileList CollectTypeList(const TSummaryScope &scope, const QString &name, const TStatsSettings &settings,
                          const std::atomic<bool> &stop)
{
    // The name match is exact and case-sensitive. The first definition with the name wins, so a
    // later definition of the same name is never listed here.
    for (const TCustTypeInfo &type : settings.custTypes)
        if (type.sName == name)
            return CollectByTypeList(scope, type.sTypes.toStdString(), stop);
    return {};
}

TFileList CollectPathList(const TSummaryScope &scope, const std::string &path, const std::atomic<bool> &stop)
{
    TFileList out;
    // An empty path returns at once, without walking the scope.
    if (path.empty())
        return out;
    ForEachFileWithPath(scope.List(), scope.Path(), stop, [&](TFoldInfo *rec, const std::string &folder) {
        if (PathHasPrefix(folder, path))
            out.push_back(rec);
    });
    return out;
}

QString PathListTitle(const std::string &path)
{
    return QStringLiteral("All Files from ") +
           QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

TFileList CollectExtFiles(const TSummaryScope &scope, std::string_view ext, const std::atomic<bool> &stop)
{
    // Any a-z case of the stored extension is accepted. An empty ext matches only records whose
    // extension is empty.
    return CollectIf(scope, stop, [&](const TFoldInfo &r) { return EqualFolded(r.sExt(), ext); });
}

QString ExtFilesTitle(std::string_view ext)
{
    return QStringLiteral("Files with extension ") +
           QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size()));
}

TFileList CollectAttrFiles(const TSummaryScope &scope, const QString &caption, const std::atomic<bool> &stop)
{
    // A negative row means the caption is unknown, and nothing is listed.
    const int row = AttrRowOfName(caption);
    if (row < 0)
        return {};
    return CollectIf(scope, stop, [&](const TFoldInfo &r) { return AttrRowHolds(row, r); });
}

TFileList CollectSizeFiles(const TSummaryScope &scope, int srNo, const std::atomic<bool> &stop)
{
    // srNo is the bucket index FillSizeInfo stored. The same SizeBucket function is applied here,
    // so the list holds the files that row counted.
    if (srNo < 0 || srNo >= kSizeRows)
        return {};
    return CollectIf(scope, stop, [&](const TFoldInfo &r) { return SizeBucket(r.cSize) == srNo; });
}

QString SizeFilesTitle(const QString &caption)
{
    return QStringLiteral("Files with size between ") + caption;
}

TFileList CollectDateFiles(const TSummaryScope &scope, int srNo, int basis, const TStatsSettings &settings,
                           const std::atomic<bool> &stop)
{
    if (srNo < 0 || srNo >= kDateRows)
        return {};
    // today is split from settings.dNow once per call, as FillDateInfo does, so summary and
    // drill-down agree under the same settings.
    const TDayParts today = SplitDay(settings.dNow);
    // DateBuckets gives a bit mask, because one date may fall into several ranges and is counted
    // under each. For example, srNo 3 tests bit value 8.
    const uint32_t bit = 1u << srNo;
    return CollectIf(scope, stop, [&](const TFoldInfo &r) {
        return (DateBuckets(DateOfBasis(r, basis), today) & bit) != 0;
    });
}

QString DateFilesTitle(int basis, const QString &caption)
{
    // Basis 0 and 2 have their own wording; 1, or any other value, reads as modified.
    switch (basis) {
    case 0:
        return QStringLiteral("Files Created ") + caption;
    case 2:
        return QStringLiteral("Files Last Accessed ") + caption;
    default:
        return QStringLiteral("Files Modified ") + caption;
    }
}

TFileList CollectTimeFiles(const TSummaryScope &scope, int srNo, int basis, const std::atomic<bool> &stop)
{
    if (srNo < 0 || srNo >= kTimeRows)
        return {};
    // Unlike dates, each file falls into a single time bucket, taken from the date the basis
    // selects.
    return CollectIf(scope, stop,
                     [&](const TFoldInfo &r) { return TimeBucket(DateOfBasis(r, basis)) == srNo; });
}

QString TimeFilesTitle(const QString &caption)
{
    return QStringLiteral("Files having file time between ") + caption;
}

TFileList CollectOwnerFiles(const TSummaryScope &scope, const QString &owner, const std::atomic<bool> &stop)
{
    // The answer per uid: one account lookup per uid, not per file.
    std::unordered_map<uint32_t, bool> byUid;
    // Records whose owner was never looked up, or whose uid is unknown, are listed only when the
    // requested owner is empty.
    const bool emptyOwner = owner.isEmpty();
    return CollectIf(scope, stop, [&](const TFoldInfo &r) {
        const uint32_t uid = r.iUid();
        if (!r.bOwnerLooked() || uid == TFoldInfo::kNoUid)
            return emptyOwner;
        auto it = byUid.find(uid);
        // The first record seen with a uid decides for all records with that uid, comparing its
        // recorded owner name exactly.
        if (it == byUid.end())
            it = byUid.emplace(uid, r.sOwner() == owner).first;
        return it->second;
    });
}

QString OwnerFilesTitle(const QString &owner)
{
    return QStringLiteral("Files of ") + owner;
}

// Captions are compared exactly with six fixed names. A custom type that carries one of those
// names is therefore never reached through CollectTypeList.
std::optional<TFilterKey> SpRowFilter(const QString &caption)
{
    static const struct {
        const char *caption;
        TFilterKey key;
    } kMap[] = {
        {"Junk Files", TFilterKey::JUNK},        {"Big Size Files", TFilterKey::BIG},
        {"Oldest Files", TFilterKey::OLD},       {"Files without Extension", TFilterKey::FILESWE},
        {"Zero Size Files", TFilterKey::ZFILES}, {"Internet Temporary Files", TFilterKey::NETTEMP},
    };
    for (const auto &m : kMap)
        if (caption == QLatin1String(m.caption))
            return m.key;
    return std::nullopt;
}

TFileList CollectSpFiles(const TSummaryScope &scope, const QString &caption, const TStatsSettings &settings,
                         const std::atomic<bool> &stop)
{
    // Fixed captions are tried first, so they take precedence over a custom type with the same
    // caption.
    if (const auto key = SpRowFilter(caption))
        return CollectFilterList(scope, *key, settings, stop);
    return CollectTypeList(scope, caption, settings, stop);
}

QString SpFilesTitle(const QString &caption)
{
    // The title follows the same precedence: a fixed caption shows its filter's title, anything
    // else shows the caption itself.
    if (const auto key = SpRowFilter(caption))
        return FilterTitle(*key);
    return caption;
}

} // namespace kf
