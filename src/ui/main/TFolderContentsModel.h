#pragma once
// The rows of the "File Explorer" list: the direct children of the selected folder that pass
// the view filter, in the list's sort order.
//
// The model refers to records of one analysis and never owns them. Whoever frees records
// (removing or updating an analysis) clears the model first.

#include <functional>
#include <vector>

#include <QAbstractTableModel>

#include "engine/TFoldInfo.h"

namespace kf {
class TKestrafold;
}

namespace kf::ui {

enum FolderColumn {
    colName,
    colPercent,
    colSize,
    colASize,
    colFolders,
    colFiles,
    colType,
    colModified,
    colAttr,
    colCreated,
    colAccessed,
    colDosName,
    kFolderColumns
};

// The sort comparison of two rows by a column, ascending: negative when a comes first.
[[nodiscard]] int CompareFolderRows(const TFoldInfo *a, const TFoldInfo *b, int column);

class TFolderContentsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beyond Qt's: the record's share of its parent (double), and the record itself. A
    // folder that was not read in full shows muted, with a tooltip saying why.
    static constexpr int PercentRole = Qt::UserRole + 1;
    static constexpr int RecordRole = Qt::UserRole + 2;

    explicit TFolderContentsModel(QObject *parent = nullptr);

    // Shows `rows` of `engine`'s tree, sorted by column `sortColumn`, descending when `descending`.
    // `parentTotal` is the folder's whole size, which each row's "% of Parent" is taken against.
    void SetRows(const TKestrafold *engine, std::vector<TFoldInfo *> rows, double parentTotal, int sortColumn,
                 bool descending);
    void Clear();
    void Sort(int column, bool descending);
    // Texts depend on settings (units, decimals): repaint them all.
    void Refresh();

    [[nodiscard]] const std::vector<TFoldInfo *> &Rows() const { return mRows; }
    [[nodiscard]] TFoldInfo *RecordAt(int row) const;
    [[nodiscard]] const TKestrafold *Engine() const { return mEngine; }
    [[nodiscard]] double ParentTotal() const { return mParentTotal; }
    [[nodiscard]] int RowOf(const TFoldInfo *record) const;
    // The texts of a number column (sizes, counts) that may be its widest in the current unit;
    // empty for the other columns. Cheap: one pass over the values, a few texts made.
    [[nodiscard]] QStringList WidestTexts(int column) const;

    // Renaming a row: asked of this handler, which does the work on disk and in the records;
    // the model shows the outcome. Editing is offered only while `SetEditable(true)`.
    std::function<bool(TFoldInfo *record, const QString &newName)> renameHandler;
    void SetEditable(bool editable) { mEditable = editable; }

    // The captions of the columns.
    [[nodiscard]] static QString ColumnCaption(int column);
    [[nodiscard]] static int DesignWidth(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    [[nodiscard]] QString Text(const TFoldInfo *rec, int column) const;

    const TKestrafold *mEngine = nullptr;
    std::vector<TFoldInfo *> mRows;
    double mParentTotal = 0;
    bool mOwnIcons = false;
    bool mEditable = false;
};

} // namespace kf::ui
