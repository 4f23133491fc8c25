#pragma once
// The rows of one summary page, as texts ready to show: the statistics compute and sort the
// rows, this model only presents them (and the share bar of the page's percentage column).

#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

namespace kf::ui {

struct TSummaryColumn {
    QString caption;
    int width = 100;
    bool right = false;
};

struct TSummaryRowView {
    QStringList texts; // one per column; the percentage column's text is made here
    double value = 0;  // what the percentage column shows a share of (bytes)
    int32_t icon = -1; // an icon table index for the first column, or none
    bool ownIcons = false;
};

class TSummaryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PercentRole = Qt::UserRole + 1;

    // `percentColumn`: the column painted as a share of the listed total, or -1.
    TSummaryTableModel(std::vector<TSummaryColumn> columns, int percentColumn, QObject *parent = nullptr);

    // Replaces the rows; `total` is the size of the contents list the shares refer to.
    void SetRows(std::vector<TSummaryRowView> rows, double total);
    void Clear();
    [[nodiscard]] const std::vector<TSummaryColumn> &Columns() const { return mColumns; }
    [[nodiscard]] int PercentColumn() const { return mPercentColumn; }
    [[nodiscard]] const TSummaryRowView *Row(int row) const;
    // The column's longest text (by characters) among the rows; empty without rows.
    [[nodiscard]] QString LongestText(int column) const;
    // The share of `value` in `total`, in percent; 0 when the total is 0.
    [[nodiscard]] static double Share(double value, double total);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<TSummaryColumn> mColumns;
    int mPercentColumn;
    std::vector<TSummaryRowView> mRows;
    double mTotal = 0;
};

} // namespace kf::ui
