#pragma once
// Lists whose cells can be read whole: number columns widen to their widest text, and any
// other cell too narrow for its text shows the whole text as its tool tip.

#include <QStyledItemDelegate>

class QTreeView;

namespace kf::ui {

// Widens `column` of `view` (never narrows it) so that `text` fits in its cells, in the
// view's font with the style's margins. A hidden column stays as it is.
void WidenColumnToText(QTreeView *view, int column, const QString &text);

// The whole text of a cell whose text does not fit in it; empty when it fits, or when the
// model gives the cell a tool tip of its own.
[[nodiscard]] QString CutCellTip(const QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index);

// The item delegate of such lists: painting and editing as usual, the tool tip of cut cells.
class TCellTipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace kf::ui
