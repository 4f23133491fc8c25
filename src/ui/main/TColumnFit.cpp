/*
 * Keeps list cells readable. WidenColumnToText grows a tree view column to fit a text, and
 * CutCellTip tells whether a cell's text overflows the space the style gives it. TCellTipDelegate
 * answers tool tip events with that overflowing text. TextPadding is shared so that both
 * measurements use the same margins.
 */
#include "ui/main/TColumnFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QTreeView>

namespace kf::ui {

namespace {
// The room a cell's text needs beyond its own width: the style's text margins on both sides,
// and a little air so that digits never touch the column's edge.
int TextPadding(const QWidget *view) {
    const QStyle *style = view ? view->style() : QApplication::style();
    // The style's margin plus one on each side, then 6 pixels of air: a margin of 1 gives 2 * 2 +
    // 6 = 10.
    return 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 6;
}
} // namespace

void WidenColumnToText(QTreeView *view, int column, const QString &text) {
    if (!view || text.isEmpty() || view->isColumnHidden(column))
        return;
    const int need = view->fontMetrics().horizontalAdvance(text) + TextPadding(view);
    if (view->columnWidth(column) < need)
        view->header()->resizeSection(column, need);
}

QString CutCellTip(const QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) {
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    // Marks the text and any icon as painting would, so the style's text rectangle leaves room for
    // the icon.
    QStyleOptionViewItem opt = option;
    opt.index = index;
    opt.text = text;
    opt.features |= QStyleOptionViewItem::HasDisplay;
    if (index.data(Qt::DecorationRole).isValid())
        opt.features |= QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = view;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    // The 6 pixels of air are taken back off, so only the margins are compared with the room.
    const int textWidth = opt.fontMetrics.horizontalAdvance(text) + TextPadding(widget) - 6;
    return textWidth > room.width() ? text : QString();
}

bool TCellTipDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                 const QStyleOptionViewItem &option, const QModelIndex &index) {
    // Only tool tip events for cells without a model tip are handled here; all other events go to
    // the base class.
    if (event && event->type() == QEvent::ToolTip && !index.data(Qt::ToolTipRole).isValid()) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString tip = CutCellTip(view, opt, index);
        // When the cell fits, any tip still shown, for example from a neighbouring cut cell, is
        // hidden. Otherwise the tip is tied to option.rect, so it goes away once the mouse leaves
        // the cell.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(event->globalPos(), tip, view, option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace kf::ui
