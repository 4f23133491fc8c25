/*
 * Builds the rows of each summary page by walking the scope and adding each file, with CountedSize
 * and CountedASize, to one or more rows. The attribute, size, date and time pages use BucketCounts
 * over fixed tables, and their rows come out in the order their buckets were first hit. The
 * extension, owner and custom-type pages key rows by folded extension, account name or category
 * name. FillOwnerInfo and FillAllFoldInfo also write into the records: the looked-up uid, and the
 * subtree totals of folders not yet read.
 */
#include "stats/Summaries.h"

#include <array>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>

#include <QHash>

#include "engine/TKestrafold.h"
#include "platform/OwnerLookup.h"
#include "stats/FileLists.h"
#include "stats/SummaryBuckets.h"
#include "stats/TExtMemo.h"

namespace kf {

namespace {

std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// One file adds one to Files and its counted sizes to Size and ASize.
void Add(TSummaryCounts &row, const TFoldInfo &rec)
{
    row.Files += 1;
    row.Size += CountedSize(rec);
    row.ASize += CountedASize(rec);
}

// Counts over a fixed table of N buckets, remembering the order in which buckets were first hit.
template <int N> struct BucketCounts {
    // counts is indexed by bucket number. order lists buckets in first-hit order, and used is how
    // many entries of order are valid, never more than N.
    std::array<TSummaryCounts, N> counts{};
    std::array<int, N> order{};
    int used = 0;

    void Count(int bucket, const TFoldInfo &rec)
    {
        // A bucket is new while its file count is zero, so each bucket enters order only once.
        // bucket must lie in 0..N-1.
        if (counts[bucket].Files == 0)
            order[used++] = bucket;
        Add(counts[bucket], rec);
    }

    // Builds one Row per hit bucket in first-hit order, copying the counts through the
    // TSummaryCounts base; the name callback fills in the caption.
    template <class Row, class Name> std::vector<Row> Rows(Name name, bool withSrNo) const
    {
        std::vector<Row> rows;
        rows.reserve(used);
        for (int i = 0; i < used; ++i) {
            Row row;
            static_cast<TSummaryCounts &>(row) = counts[order[i]];
            // Only row types that have an SrNo get it, and only when withSrNo is true. The
            // drill-downs later pass this SrNo back as the bucket index.
            if constexpr (requires { row.SrNo; })
                if (withSrNo)
                    row.SrNo = order[i];
            name(row, order[i]);
            rows.push_back(std::move(row));
        }
        return rows;
    }
};

} // namespace

std::vector<TExtInfo> FillExtInfo(const TSummaryScope &scope, const std::atomic<bool> &stop, bool *subExtList)
{
    std::vector<TExtInfo> rows;
    // Reports whether the rows were summed over a sub-scope rather than copied from the engine's
    // list.
    if (subExtList)
        *subExtList = !scope.IsRoot();
    // At the root, the engine's prebuilt ExtList is copied as it is, without walking.
    if (scope.IsRoot()) {
        rows.reserve(scope.engine->ExtList.size());
        for (const auto &row : scope.engine->ExtList)
            rows.push_back(*row);
        return rows;
    }
    // folded maps the upper-cased extension to its row, so .JPG and .jpg share one row, named in
    // lower case. rowOfExt keeps the row index per extension, so the folding is not redone for
    // every file.
    std::unordered_map<std::string, size_t> folded;
    TExtMemo<size_t> rowOfExt;
    auto newOrFoldedRow = [&](std::string_view ext, const TFoldInfo *rec) {
        std::string key = UpperAscii(ext);
        if (auto f = folded.find(key); f != folded.end())
            return f->second;
        const size_t index = rows.size();
        TExtInfo row;
        row.Ext = LowerAscii(key);
        // Type and icon indexes come from the first file that opens the row.
        row.iType = rec->iTypeIndex();
        row.iIcon = rec->iIconIndex();
        rows.push_back(std::move(row));
        folded.emplace(std::move(key), index);
        return index;
    };
    ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) {
        // For example, a.JPG, b.jpg and c.Jpg all resolve to the key "JPG", so all three add to
        // the single row whose Ext is "jpg".
        const size_t index =
            rowOfExt.Get(rec->sExt(), [&](std::string_view ext) { return newOrFoldedRow(ext, rec); });
        TExtInfo &row = rows[index];
        row.Files += 1;
        row.Size += CountedSize(*rec);
        row.ASize += CountedASize(*rec);
    });
    return rows;
}

std::vector<TAttrInfo> FillAttrInfo(const TSummaryScope &scope, const std::atomic<bool> &stop)
{
    BucketCounts<kAttrRows> counts;
    ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) {
        // A file is counted under every attribute row it satisfies, so the row totals can add up
        // to more than the number of files.
        for (int i = 0; i < kAttrRows; ++i)
            if (AttrRowHolds(i, *rec))
                counts.Count(i, *rec);
    });
    // Attribute rows get no SrNo; their drill-down finds the row again by this caption.
    return counts.Rows<TAttrInfo>([](TAttrInfo &row, int i) { row.Attr = AttrRowName(i); }, false);
}

std::vector<TSizeInfo> FillSizeInfo(const TSummaryScope &scope, const std::atomic<bool> &stop)
{
    BucketCounts<kSizeRows> counts;
    // Each file lands in exactly one size bucket, so the size rows partition the files.
    ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) { counts.Count(SizeBucket(rec->cSize), *rec); });
    return counts.Rows<TSizeInfo>([](TSizeInfo &row, int i) { row.SizeRange = SizeRowName(i); }, true);
}

std::vector<TDateInfo> FillDateInfo(const TSummaryScope &scope, int basis, const TStatsSettings &settings,
                                    const std::atomic<bool> &stop)
{
    const TDayParts today = SplitDay(settings.dNow);
    BucketCounts<kDateRows> counts;
    ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) {
        uint32_t bits = DateBuckets(DateOfBasis(*rec, basis), today);
        // Bit i of the mask is date row i, and the loop ends once no higher bit is set. For
        // example, mask 0b101 counts the file under rows 0 and 2.
        for (int i = 0; bits; ++i, bits >>= 1)
            if (bits & 1u)
                counts.Count(i, *rec);
    });
    return counts.Rows<TDateInfo>([](TDateInfo &row, int i) { row.DateRange = DateRowName(i); }, true);
}

std::vector<TTimeInfo> FillTimeInfo(const TSummaryScope &scope, int basis, const std::atomic<bool> &stop)
{
    BucketCounts<kTimeRows> counts;
    ForEachFile(scope.List(), stop,
                [&](TFoldInfo *rec) { counts.Count(TimeBucket(DateOfBasis(*rec, basis)), *rec); });
    return counts.Rows<TTimeInfo>([](TTimeInfo &row, int i) { row.TimeRange = TimeRowName(i); }, true);
}

std::vector<TOwnerInfo> FillOwnerInfo(const TSummaryScope &scope, const std::atomic<bool> &stop)
{
    std::vector<TOwnerInfo> rows;
    QHash<QString, size_t> rowOfName;
    std::unordered_map<uint32_t, size_t> rowOfUid;
    auto rowFor = [&](const QString &owner, const QString &domain) {
        auto it = rowOfName.constFind(owner);
        if (it != rowOfName.cend())
            return it.value();
        const size_t index = rows.size();
        TOwnerInfo row;
        row.sOwner = owner;
        row.sDomain = domain;
        row.SrNo = static_cast<int32_t>(index);
        rows.push_back(std::move(row));
        rowOfName.insert(owner, index);
        return index;
    };
    // The folder path is needed only to stat files whose record carries no uid.
    ForEachFileWithPath(scope.List(), scope.Path(), stop, [&](TFoldInfo *rec, const std::string &folder) {
        uint32_t uid = rec->iUid();
        // Falls back to lstat on the file itself, so a symbolic link is judged by its own owner,
        // not by its target's.
        if (uid == TFoldInfo::kNoUid) {
            struct stat st {};
            const std::string path = folder + std::string(rec->sName());
            if (lstat(path.c_str(), &st) == 0)
                uid = static_cast<uint32_t>(st.st_uid);
        }
        size_t index;
        // If lstat failed too, the file is counted under the owner and domain already held in its
        // record.
        if (uid == TFoldInfo::kNoUid) {
            // Not found: counted under what the record holds.
            index = rowFor(rec->sOwner(), rec->sDomain());
        } else {
            // Marks the record with its uid. CollectOwnerFiles lists a looked-up record only after
            // this has happened.
            rec->SetOwnerLooked(uid);
            // Each uid is looked up once per call; later files with the same uid reuse its row.
            if (auto it = rowOfUid.find(uid); it != rowOfUid.end()) {
                index = it->second;
            } else {
                const TOwner owner = OwnerOfUid(uid);
                // Rows are keyed by account name, so two uids that resolve to one account share a
                // row, whose domain comes from whichever created it.
                index = rowFor(owner.sAccount, owner.sDomain);
                rowOfUid.emplace(uid, index);
            }
        }
        Add(rows[index], *rec);
    });
    return rows;
}

TCustTypeMatcher::TCustTypeMatcher(const std::vector<TCustTypeInfo> &types)
{
    // Each custom type's list is converted to a std::string once here, so FirstMatch does no
    // QString conversion per file.
    mLists.reserve(types.size());
    for (const TCustTypeInfo &t : types)
        mLists.push_back(t.sTypes.toStdString());
}

int TCustTypeMatcher::FirstMatch(std::string_view ext) const
{
    // Types are tried in definition order and the first whose list matches wins; -1 means no type
    // matches.
    for (size_t i = 0; i < mLists.size(); ++i)
        if (MatchesTypeList(ext, mLists[i]))
            return static_cast<int>(i);
    return -1;
}

std::vector<TSpInfo> FillSpInfo(const TSummaryScope &scope, const TStatsSettings &settings,
                                const std::atomic<bool> &stop)
{
    // Categories 0..4 are the fixed ones, 5 + i the custom type i. Rows are keyed by name, so
    // two categories of one name share a row.
    static const char *const kFixed[5] = {"Internet Temporary Files", "Big Size Files", "Oldest Files",
                                          "Zero Size Files", "Files without Extension"};
    std::vector<TSpInfo> rows;
    QHash<QString, size_t> rowOfName;
    // Holds each category's row index, -1 until the category first counts a file, so rows appear
    // in first-hit order.
    std::vector<int64_t> rowOfCategory(5 + settings.custTypes.size(), -1);
    auto count = [&](size_t category, const TFoldInfo &rec) {
        int64_t &index = rowOfCategory[category];
        if (index < 0) {
            // The row is looked up by name first, so a custom type named like a fixed category, or
            // two types with one name, add to the same row.
            const QString name =
                category < 5 ? QString::fromLatin1(kFixed[category]) : settings.custTypes[category - 5].sName;
            auto it = rowOfName.constFind(name);
            if (it != rowOfName.cend()) {
                index = static_cast<int64_t>(it.value());
            } else {
                index = static_cast<int64_t>(rows.size());
                TSpInfo row;
                row.sType = name;
                row.SrNo = static_cast<int32_t>(index);
                rows.push_back(std::move(row));
                rowOfName.insert(name, rows.size() - 1);
            }
        }
        Add(rows[static_cast<size_t>(index)], rec);
    };
    const TCustTypeMatcher matcher(settings.custTypes);
    TExtMemo<int> typeOfExt;
    // The path-building walk is used only when at least one cache folder is configured.
    const bool anyCache = !settings.sInetCachePaths.empty();
    // The folder path is needed only for the internet cache test.
    auto perFile = [&](TFoldInfo *rec, const std::string *folder) {
        // The fixed categories are independent: one file can count as cache, big, old and zero
        // size all at once.
        if (folder && IsInetCachePath(*folder, settings))
            count(0, *rec);
        if (IsBigFile(*rec, settings))
            count(1, *rec);
        if (IsOldFile(*rec, settings))
            count(2, *rec);
        if (rec->cSize == 0)
            count(3, *rec);
        const std::string_view ext = rec->sExt();
        // A file without an extension counts under category 4 and skips the custom types, since
        // MatchesTypeList never matches an empty extension.
        if (ext.empty()) {
            count(4, *rec);
            return;
        }
        // Only the first matching custom type counts the file, while that type's drill-down lists
        // every file matching it.
        const int type = typeOfExt.Get(ext, [&](std::string_view e) { return matcher.FirstMatch(e); });
        if (type >= 0)
            count(5 + static_cast<size_t>(type), *rec);
    };
    if (anyCache)
        ForEachFileWithPath(scope.List(), scope.Path(), stop,
                            [&](TFoldInfo *rec, const std::string &folder) { perFile(rec, &folder); });
    else
        ForEachFile(scope.List(), stop, [&](TFoldInfo *rec) { perFile(rec, nullptr); });
    return rows;
}

std::vector<TAllFoldInfo> FillAllFoldInfo(const TSummaryScope &scope, int choice,
                                          const std::atomic<bool> &stop)
{
    // The totals of one subtree: counted sizes, files, folders, and unreadable folders.
    struct Totals {
        double size = 0, asize = 0;
        uint32_t files = 0, folders = 0, unreadable = 0;
    };
    // One entry per folder list being walked. pathLength is the length of that folder's path, used
    // to cut path back before a child's name is appended.
    struct Level {
        const TFoldInfo::List *list;
        size_t pos;
        size_t pathLength;
        TFoldInfo *folder; // the folder whose SubList this is; none for the scope's list
        size_t row;        // its row
        Totals totals;     // of its subtree so far
    };
    std::vector<TAllFoldInfo> rows;
    std::vector<TFoldInfo *> folderOfRow;
    std::vector<Totals> fresh; // per row: the subtree's totals as summed now
    std::string path = scope.Path();
    // The bottom level is the scope's own list, with no folder and no row, so its totals are never
    // stored.
    std::vector<Level> stack{{&scope.List(), 0, path.size(), nullptr, 0, {}}};
    while (!stack.empty()) {
        // Stopping discards every row before any record is changed, because records are written
        // only after the walk completes.
        if (stop.load(std::memory_order_relaxed))
            return {}; // nothing stored in the records
        Level &level = stack.back();
        if (level.pos == level.list->size()) {
            // A copy is taken because pop_back destroys the level the reference points to.
            const Level done = level;
            stack.pop_back();
            if (done.folder) {
                fresh[done.row] = done.totals;
                Totals &up = stack.back().totals;
                up.size += done.totals.size;
                up.asize += done.totals.asize;
                up.files += done.totals.files;
                // A finished folder adds itself to its parent's folder count, and adds one to
                // unreadable if its read state is an error. For example, F holding subfolders A
                // and B, with B unreadable, gives F folders 2 and unreadable 1, and its parent
                // then gains 3 and 1 plus F's own error.
                up.folders += done.totals.folders + 1;
                up.unreadable += done.totals.unreadable + (IsReadError(done.folder->ReadState()) ? 1 : 0);
            }
            continue;
        }
        TFoldInfo *rec = (*level.list)[level.pos++];
        // Null entries in a list are skipped.
        if (!rec)
            continue;
        if (!rec->isFolder()) {
            level.totals.size += CountedSize(*rec);
            level.totals.asize += CountedASize(*rec);
            level.totals.files += 1;
            continue;
        }
        // path is shared by all levels. Resizing it to this level's length drops the previous
        // sibling's name before this folder's name is appended.
        path.resize(level.pathLength);
        path.append(rec->sName());
        path += '/';
        TAllFoldInfo row;
        row.sName = std::string(rec->sName());
        row.sPath = path;
        rows.push_back(std::move(row));
        folderOfRow.push_back(rec);
        fresh.emplace_back();
        // Folders become rows in pre-order, parent before children, and their totals are filled in
        // when their level pops.
        stack.push_back({rec->SubList(), 0, path.size(), rec, rows.size() - 1, {}});
    }
    std::vector<TAllFoldInfo> kept;
    kept.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        TFoldInfo *rec = folderOfRow[i];
        // Only records not yet read take the freshly summed totals. Records already read keep
        // their stored values, and the row shows those.
        if (!rec->bRead) {
            rec->cSize = fresh[i].size;
            rec->SetcASize(fresh[i].asize);
            rec->SetcFiles(fresh[i].files);
            rec->SetcFolders(fresh[i].folders);
            rec->SetcUnreadable(fresh[i].unreadable);
            rec->bRead = true;
        }
        // choice 0 keeps every folder, 1 keeps only folders of size zero, and 2 keeps only the
        // others; any other value keeps none.
        const bool keep = choice == 0 || (choice == 1 && rec->cSize == 0) || (choice == 2 && rec->cSize != 0);
        if (!keep)
            continue;
        TAllFoldInfo &row = rows[i];
        row.Files = static_cast<int32_t>(rec->cFiles());
        row.Folders = rec->cFolders();
        row.Size = rec->cSize;
        row.ASize = rec->cASize();
        row.LMDate = rec->LMDate;
        kept.push_back(std::move(row));
    }
    return kept;
}

} // namespace kf
