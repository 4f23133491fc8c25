/*
 * Presents rows that were computed and ordered elsewhere. SetRows swaps them in under a model
 * reset, which the page uses to widen its number columns. data answers each cell from the row's
 * texts, except the percentage column, whose text and bar value are computed here from the row's
 * value against mTotal.
 */
#include "ui/main/TSummaryTableModel.h"

#include <QLocale>

#include "common/SizeText.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

TSummaryTableModel::TSummaryTableModel(std::vector<TSummaryColumn> columns, int percentColumn,
                                       QObject *parent)
    : QAbstractTableModel(parent), mColumns(std::move(columns)), mPercentColumn(percentColumn) {}

// The reset brackets the swap so views drop their old indices. total is kept for every later Share
// call.
void TSummaryTableModel::SetRows(std::vector<TSummaryRowView> rows, double total) {
    beginResetModel();
    mRows = std::move(rows);
    mTotal = total;
    endResetModel();
}

void TSummaryTableModel::Clear() {
    SetRows({}, 0);
}

const TSummaryRowView *TSummaryTableModel::Row(int row) const {
    return row >= 0 && static_cast<size_t>(row) < mRows.size() ? &mRows[static_cast<size_t>(row)] : nullptr;
}

// On a tie the first row's text is kept, because only a strictly longer text replaces it. Rows
// with too few texts for the column are skipped.
QString TSummaryTableModel::LongestText(int column) const {
    const QString *longest = nullptr;
    for (const TSummaryRowView &row : mRows)
        if (column >= 0 && column < row.texts.size() && (!longest || row.texts[column].size() > longest->size()))
            longest = &row.texts[column];
    return longest ? *longest : QString();
}

// For a value of 250 and a total of 1000 this gives 25.0.
double TSummaryTableModel::Share(double value, double total) {
    return total != 0 ? value * 100.0 / total : 0;
}

int TSummaryTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int TSummaryTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(mColumns.size());
}

QVariant TSummaryTableModel::data(const QModelIndex &index, int role) const {
    const TSummaryRowView *row = index.isValid() ? Row(index.row()) : nullptr;
    if (!row || index.column() >= columnCount())
        return {};
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The share is written with FormatFixed at 2, using the current locale's decimal point,
        // followed by " %".
        if (c == mPercentColumn)
            return FormatFixed(Share(row->value, mTotal), 2, QLocale().decimalPoint().at(0)) +
                   QStringLiteral(" %");
        // A row with fewer texts than columns shows empty cells.
        return c < row->texts.size() ? row->texts[c] : QString();
    case PercentRole:
        return Share(row->value, mTotal);
    case Qt::DecorationRole:
        // Only column 0 gets an icon, and only when the row has one.
        return c == 0 && row->icon >= 0 ? QVariant(RecordIcon(row->icon, row->ownIcons)) : QVariant();
    case Qt::TextAlignmentRole:
        return mColumns[static_cast<size_t>(c)].right ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TSummaryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return mColumns[static_cast<size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return mColumns[static_cast<size_t>(section)].right ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace kf::ui
