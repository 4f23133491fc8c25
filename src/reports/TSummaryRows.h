#pragma once
// The rows of a page as the report writers take them: plain pointers in the page's
// current order (the writers never own or change rows). The alternative held says the kind.

#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "stats/SummaryRows.h"
#include "engine/TExtInfo.h"
#include "engine/TFoldInfo.h"
#include "reports/TReportKind.h"

namespace kf {

// The rows of the folder contents list (kind "Files"), in list order.
using TFileRows = std::vector<const TFoldInfo *>;

using TSummaryRows = std::variant<std::vector<const TExtInfo *>, std::vector<const TAttrInfo *>,
                                  std::vector<const TSizeInfo *>, std::vector<const TDateInfo *>,
                                  std::vector<const TTimeInfo *>, std::vector<const TOwnerInfo *>,
                                  std::vector<const TSpInfo *>, std::vector<const TAllFoldInfo *>>;

// FileTypes, Attribute, Size, Date, Time, Owner, Sp or AllFileFold, by the rows held.
[[nodiscard]] inline TReportKind KindOfRows(const TSummaryRows &rows)
{
    static constexpr TReportKind kinds[] = {
        TReportKind::FileTypes, TReportKind::Attribute, TReportKind::Size, TReportKind::Date,
        TReportKind::Time,      TReportKind::Owner,     TReportKind::Sp,   TReportKind::AllFileFold};
    return kinds[rows.index()];
}

namespace detail {
template <class T> const T *RowPointer(const T &row)
{
    return &row;
}
template <class T> const T *RowPointer(const T *row)
{
    return row;
}
template <class T> const T *RowPointer(T *row)
{
    return row;
}
template <class T> const T *RowPointer(const std::unique_ptr<T> &row)
{
    return row.get();
}
template <class T> const T *RowPointer(const std::shared_ptr<T> &row)
{
    return row.get();
}
} // namespace detail

// The rows of any container (of rows, pointers or owning pointers) in container order.
template <class Container> [[nodiscard]] TSummaryRows SummaryRowsOf(const Container &rows)
{
    using Pointer = decltype(detail::RowPointer(*std::begin(rows)));
    std::vector<Pointer> out;
    out.reserve(std::size(rows));
    for (const auto &row : rows)
        out.push_back(detail::RowPointer(row));
    return TSummaryRows(std::move(out));
}

} // namespace kf
