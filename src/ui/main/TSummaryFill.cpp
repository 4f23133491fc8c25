/*
 * Builds the rows of one summary page (types, attributes, sizes, dates, times, owners, special
 * types or all folders) from an analysis scope, wrapped in a TSummaryPageRows object. FillSummary
 * calls the page's Fill function with the `stop` flag. It pairs the rows with two lambdas: one
 * turns a row into display strings and a share weight, the other collects that row's files from a
 * scope, settings and a stop flag. TTypedRows holds the rows and answers sort, count, view and
 * file-list requests; TAllFolderRows also gives a row's folder path and name. The size unit and
 * decimals are read once here, so later views keep the settings that held at fill time.
 */
#include "ui/main/TSummaryFill.h"

#include <functional>

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "common/Timestamp.h"
#include "engine/TKestrafold.h"
#include "stats/Summaries.h"
#include "stats/SummarySort.h"

namespace kf::ui {

namespace {
// Formats a size through SizeText with the chosen unit and decimals and the fixed whole-number
// pattern passed here.
QString Size(double v, const QString &unit, const QString &decimals) {
    return SizeText(unit, QStringLiteral("##########0"), decimals, v);
}

// Rows of one type with the page's way of showing them and of listing their files.
template <class Row> class TTypedRows : public TSummaryPageRows {
public:
    using ViewFn = std::function<TSummaryRowView(const Row &)>;
    using FilesFn = std::function<TFileList(const Row &, const TSummaryScope &, const TStatsSettings &,
                                            const std::atomic<bool> &, QString &)>;
    // The rows are moved in, so the Fill function's vector is taken over without a copy.
    TTypedRows(std::vector<Row> rows, ViewFn view, FilesFn files)
        : mRows(std::move(rows)), mView(std::move(view)), mFiles(std::move(files)) {}
    // Sorts mRows in place. Views, ReportRows and Files all index the sorted order afterwards, so
    // a row number taken from the view refers to the same row here.
    void Sort(int column, int order) override { SortRows(mRows, column, order); }
    size_t Size() const override { return mRows.size(); }
    // Builds the display strings afresh on each call, one view per row in the current order.
    std::vector<TSummaryRowView> Views() const override {
        std::vector<TSummaryRowView> views;
        views.reserve(mRows.size());
        for (const Row &r : mRows)
            views.push_back(mView(r));
        return views;
    }
    // Hands out pointers into mRows rather than copies, so they stay valid only while this object
    // lives and its vector is not resized.
    TSummaryRows ReportRows() const override {
        std::vector<const Row *> rows;
        rows.reserve(mRows.size());
        for (const Row &r : mRows)
            rows.push_back(&r);
        return TSummaryRows(std::move(rows));
    }
    TFileList Files(size_t row, const TSummaryScope &scope, const TStatsSettings &settings,
                    const std::atomic<bool> &stop, QString &title) const override {
        // An out-of-range row yields an empty list and leaves `title` untouched.
        return row < mRows.size() ? mFiles(mRows[row], scope, settings, stop, title) : TFileList{};
    }

protected:
    std::vector<Row> mRows;

private:
    ViewFn mView;
    FilesFn mFiles;
};

class TAllFolderRows : public TTypedRows<TAllFoldInfo> {
public:
    using TTypedRows::TTypedRows;
    // Same bounds rule as Files: a row past the end gives an empty string.
    std::string FolderPath(size_t row) const override {
        return row < mRows.size() ? mRows[row].sPath : std::string();
    }
    std::string FolderName(size_t row) const override {
        return row < mRows.size() ? mRows[row].sName : std::string();
    }
};

// The three trailing columns shared by several pages: file count, size and allocated size.
QStringList Counts(int32_t files, double size, double asize, const QString &unit, const QString &dec) {
    return {QString::number(files), Size(size, unit, dec), Size(asize, unit, dec)};
}
} // namespace

std::unique_ptr<TSummaryPageRows> FillSummary(int page, const TSummaryScope &scope, int kind,
                                              const TStatsSettings &settings, const std::atomic<bool> &stop) {
    // Read once and captured by value in each view lambda below, so changing the unit later does
    // not alter rows already built.
    const QString unit = Options().sSizeType;
    const QString dec = Options().registry.sDecimals;
    // Only an engine whose sDUShell is "1" marks the type rows as using their own icons; without
    // an engine this is false.
    const bool ownIcons = scope.engine && scope.engine->sDUShell == QLatin1String("1");
    switch (page) {
    case pageTypes:
        return std::make_unique<TTypedRows<TExtInfo>>(
            FillExtInfo(scope, stop),
            [=](const TExtInfo &r) {
                // A type of empty files still shows the share of one byte.
                return TSummaryRowView{{r.sType(), DisplayName(r.Ext), QString(), QString::number(r.Files),
                                        Size(r.Size, unit, dec), Size(r.ASize, unit, dec)},
                                       r.Size == 0 ? 1.0 : r.Size,
                                       r.iIcon,
                                       ownIcons};
            },
            [](const TExtInfo &r, const TSummaryScope &s, const TStatsSettings &,
               const std::atomic<bool> &halt, QString &title) {
                // Each file lambda sets the title before it collects, so the title is filled even
                // if the collection ends early on `halt`.
                title = ExtFilesTitle(r.Ext);
                return CollectExtFiles(s, r.Ext, halt);
            });
    case pageAttr:
        return std::make_unique<TTypedRows<TAttrInfo>>(
            FillAttrInfo(scope, stop),
            [=](const TAttrInfo &r) {
                return TSummaryRowView{QStringList{r.Attr} + Counts(r.Files, r.Size, r.ASize, unit, dec),
                                       r.Size};
            },
            [](const TAttrInfo &r, const TSummaryScope &s, const TStatsSettings &,
               const std::atomic<bool> &halt, QString &title) {
                title = r.Attr;
                return CollectAttrFiles(s, r.Attr, halt);
            });
    case pageSize:
        return std::make_unique<TTypedRows<TSizeInfo>>(
            FillSizeInfo(scope, stop),
            [=](const TSizeInfo &r) {
                return TSummaryRowView{{r.SizeRange, QString::number(r.Files), QString(),
                                        Size(r.Size, unit, dec), Size(r.ASize, unit, dec)},
                                       r.Size};
            },
            [](const TSizeInfo &r, const TSummaryScope &s, const TStatsSettings &,
               const std::atomic<bool> &halt, QString &title) {
                title = SizeFilesTitle(r.SizeRange);
                // Size, date and time files are collected by the row's SrNo, not by its displayed
                // range text.
                return CollectSizeFiles(s, r.SrNo, halt);
            });
    case pageDate:
        return std::make_unique<TTypedRows<TDateInfo>>(
            FillDateInfo(scope, kind, settings, stop),
            [=](const TDateInfo &r) {
                return TSummaryRowView{QStringList{r.DateRange} + Counts(r.Files, r.Size, r.ASize, unit, dec),
                                       r.Size};
            },
            [kind](const TDateInfo &r, const TSummaryScope &s, const TStatsSettings &set,
                   const std::atomic<bool> &halt, QString &title) {
                // The date and time lambdas capture `kind`, so the file collection uses the same
                // date kind the rows were filled with.
                title = DateFilesTitle(kind, r.DateRange);
                return CollectDateFiles(s, r.SrNo, kind, set, halt);
            });
    case pageTime:
        return std::make_unique<TTypedRows<TTimeInfo>>(
            FillTimeInfo(scope, kind, stop),
            [=](const TTimeInfo &r) {
                return TSummaryRowView{QStringList{r.TimeRange} + Counts(r.Files, r.Size, r.ASize, unit, dec),
                                       r.Size};
            },
            [kind](const TTimeInfo &r, const TSummaryScope &s, const TStatsSettings &,
                   const std::atomic<bool> &halt, QString &title) {
                title = TimeFilesTitle(r.TimeRange);
                return CollectTimeFiles(s, r.SrNo, kind, halt);
            });
    case pageOwner:
        return std::make_unique<TTypedRows<TOwnerInfo>>(
            FillOwnerInfo(scope, stop),
            [=](const TOwnerInfo &r) {
                return TSummaryRowView{{r.sOwner, r.sDomain, QString::number(r.Files), QString(),
                                        Size(r.Size, unit, dec), Size(r.ASize, unit, dec)},
                                       r.Size};
            },
            [](const TOwnerInfo &r, const TSummaryScope &s, const TStatsSettings &,
               const std::atomic<bool> &halt, QString &title) {
                title = OwnerFilesTitle(r.sOwner);
                return CollectOwnerFiles(s, r.sOwner, halt);
            });
    case pageSp:
        return std::make_unique<TTypedRows<TSpInfo>>(
            FillSpInfo(scope, settings, stop),
            [=](const TSpInfo &r) {
                return TSummaryRowView{QStringList{r.sType} + Counts(r.Files, r.Size, r.ASize, unit, dec),
                                       r.Size};
            },
            [](const TSpInfo &r, const TSummaryScope &s, const TStatsSettings &set,
               const std::atomic<bool> &halt, QString &title) {
                title = SpFilesTitle(r.sType);
                return CollectSpFiles(s, r.sType, set, halt);
            });
    case pageAllFolders:
        return std::make_unique<TAllFolderRows>(
            FillAllFoldInfo(scope, kind, stop),
            [=](const TAllFoldInfo &r) {
                // The all-folders view shows the name and path through DisplayName, and the last
                // change as a short date and time in the current locale.
                return TSummaryRowView{{DisplayName(r.sName), DisplayName(r.sPath), QString(),
                                        Size(r.Size, unit, dec), Size(r.ASize, unit, dec),
                                        QString::number(r.Files), QString::number(r.Folders),
                                        QLocale().toString(DateTimeOfDay(r.LMDate), QLocale::ShortFormat)},
                                       r.Size,
                                       3,
                                       true};
            },
            [](const TAllFoldInfo &r, const TSummaryScope &s, const TStatsSettings &,
               const std::atomic<bool> &halt, QString &title) {
                title = PathListTitle(r.sPath);
                return CollectPathList(s, r.sPath, halt);
            });
    default:
        // An unknown page yields no rows object, so the caller has to check for null.
        return nullptr;
    }
}

} // namespace kf::ui
