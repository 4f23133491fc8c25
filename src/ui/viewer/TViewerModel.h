#pragma once
// The file viewer's rows: the first `count` records of the list the viewer shows, in the ten
// columns of the viewer.
//
// The model refers to the viewer's list and to records of one analysis and owns neither; the
// viewer resets it whenever the list changes. Texts are made only for the rows on screen, and a
// folder path once per folder, so a list of a million rows opens at once.
//
// A record whose type reads "File" (a saved analysis may carry that for a file) gets the type
// name of its extension the first time its row is shown, and keeps it. That is the one write the
// model makes; Freeze() holds it off while a worker thread reads the records.

#include <functional>
#include <vector>

#include <QAbstractTableModel>
#include <QHash>

#include "engine/TFoldInfo.h"

namespace kf {
class TKestrafold;
}

namespace kf::ui {

class TViewerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TViewerModel(QObject *parent = nullptr);

    // Shows the first `count` records of `list` (of `engine`'s tree). The list must stay as it
    // is until the next SetList or Clear.
    void SetList(const TKestrafold *engine, const std::vector<TFoldInfo *> *list, size_t count);
    void Clear();
    // Texts depend on settings and names: repaint every row.
    void Refresh();
    void Freeze(bool frozen) { mFrozen = frozen; }

    [[nodiscard]] TFoldInfo *RecordAt(int row) const;
    [[nodiscard]] const TKestrafold *Engine() const { return mEngine; }
    // The folder path of a record as the Path column shows it (ending with "/").
    [[nodiscard]] QString PathText(const TFoldInfo *rec) const;

    // Renaming a row in place: asked of this handler, which does the work and says whether the
    // record took the new name. Editing is offered only while SetEditable(true).
    std::function<bool(TFoldInfo *record, const QString &newName)> renameHandler;
    void SetEditable(bool editable) { mEditable = editable; }

    [[nodiscard]] static QString ColumnCaption(int column);
    [[nodiscard]] static int DesignWidth(int column);
    // The unit of the size columns: "GEN" (automatic) from creation on.
    QString sSizeType = QStringLiteral("GEN");

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    [[nodiscard]] QString Text(TFoldInfo *rec, int column) const;
    // The type name of a record typed "File", looked up once and kept in the record.
    void ResolveFileType(TFoldInfo *rec) const;

    const TKestrafold *mEngine = nullptr;
    const std::vector<TFoldInfo *> *mList = nullptr;
    int mCount = 0;
    bool mOwnIcons = false;
    bool mEditable = false;
    bool mFrozen = false;
    mutable QHash<const TFoldInfo *, QString> mPaths; // by folder
};

} // namespace kf::ui
