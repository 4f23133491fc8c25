/*
 * Computes bar widths, volume usage and bar colours, and paints the bars through a delegate. paint
 * lets the style draw the cell's background and selection with the text removed, then reads the
 * percentage from the configured role and sizes the bar with BarWidth. It then draws either a
 * tinted bar with the text on top, or a red used part beside a blue free part.
 */
#include "ui/main/TBarDelegate.h"

#include <cmath>

#include <QApplication>
#include <QPainter>

namespace kf::ui {

int BarWidth(double percent, int cellWidth) {
    if (!std::isfinite(percent))
        percent = 0;
    const auto n = static_cast<long long>(std::nearbyint(percent)); // default rounding: half to even
    // The product is taken in long long, and integer division drops the fraction: 37.5 % rounds to
    // 38, which in a 200-pixel cell gives 200 * 38 / 100 = 76 pixels.
    long long d = cellWidth * n / 100;
    // A full bar stops 3 pixels short, so 100 % of 200 gives 197; zero, negative and tiny shares
    // get one pixel, so even an empty share is marked.
    if (d >= cellWidth)
        d = cellWidth - 3;
    else if (n <= 2)
        d = 1;
    // In a cell narrower than 3 pixels the shortened full bar would be negative; it becomes 0.
    return static_cast<int>(std::max(0LL, d));
}

double UsagePercent(double capacity, double freeBytes) {
    if (!(capacity > 0) || !std::isfinite(capacity) || !std::isfinite(freeBytes))
        return 0;
    // Free space above the capacity gives 0 %, and negative free space gives 100 %; a capacity of
    // 500 with 125 free gives 75.
    const double used = std::clamp(capacity - freeBytes, 0.0, capacity);
    return used * 100.0 / capacity;
}

QColor PercentBarColour(const QPalette &palette, bool selected) {
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor under = selected ? QColor(Qt::black) : palette.color(QPalette::Base);
    // Unselected, the bar is 35 % highlight on 65 % base; selected, it is 65 % highlight on 35 %
    // black. A highlight of (0, 0.4, 0.8) on a white base gives (0.65, 0.79, 0.93).
    const double t = selected ? 0.35 : 0.65; // the share of `under`
    return QColor::fromRgbF(static_cast<float>(highlight.redF() * (1 - t) + under.redF() * t),
                            static_cast<float>(highlight.greenF() * (1 - t) + under.greenF() * t),
                            static_cast<float>(highlight.blueF() * (1 - t) + under.blueF() * t));
}

TBarDelegate::TBarDelegate(Kind kind, int valueRole, QObject *parent)
    : QStyledItemDelegate(parent), mKind(kind), mRole(valueRole) {}

namespace {
void FillBar(QPainter *p, const QRect &r, const QColor &base) {
    // Skips empty rectangles, such as a zero-width bar or a free part that the used part fills
    // entirely.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(118));
    g.setColorAt(1, base.darker(108));
    p->fillRect(r, g);
}
} // namespace

void TBarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is cleared so the style draws only the background, selection and icon; the Percent
    // branch draws the text after the bar so it sits on top.
    opt.text.clear();
    // Background and selection as the style paints them.
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect cell = option.rect;
    const double percent = index.data(mRole).toDouble();
    const int w = BarWidth(percent, cell.width());
    painter->save();
    if (mKind == Kind::Percent) {
        const QRect bar(cell.left() + 2, cell.top() + 2, w, cell.height() - 4);
        const bool selected = option.state & QStyle::State_Selected;
        FillBar(painter, bar, PercentBarColour(option.palette, selected));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(cell.adjusted(7, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    } else {
        const QRect inner = cell.adjusted(2, 2, -2, -2);
        // w was computed from the whole cell, so it is capped at the inner width; the free part
        // then takes whatever remains up to the inner right edge.
        const QRect used(inner.left(), inner.top(), std::min(w, inner.width()), inner.height());
        const QRect free(used.right() + 1, inner.top(), inner.right() - used.right(), inner.height());
        FillBar(painter, used, QColor(232, 96, 86));
        FillBar(painter, free, QColor(150, 190, 240));
        painter->setPen(QColor(120, 130, 140));
        painter->setBrush(Qt::NoBrush);
        // The outline is drawn one pixel smaller because drawRect with a pen covers one pixel
        // beyond the rectangle's right and bottom edges.
        painter->drawRect(inner.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

} // namespace kf::ui
