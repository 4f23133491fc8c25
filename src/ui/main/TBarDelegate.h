#pragma once
// Share bars painted into list cells: the percentage of a folder's parent in the contents
// list, and the used part of a volume in the drive list.

#include <QStyledItemDelegate>

namespace kf::ui {

// Width of the filled part of a bar in a cell `cellWidth` wide: the percentage rounded half
// to even, at least one pixel for 2 % or less, never past the cell's end (3 pixels short).
[[nodiscard]] int BarWidth(double percent, int cellWidth);

// The used share of a volume in percent, from its byte counts; 0 for a capacity of 0.
[[nodiscard]] double UsagePercent(double capacity, double freeBytes);

// The colour of a share bar under its text: a tint of the selection colour on the list's
// background, or a shade of it on a selected row, so that the palette's text colour (or
// selected-text colour) stays readable on it in light and dark themes alike.
[[nodiscard]] QColor PercentBarColour(const QPalette &palette, bool selected);

class TBarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Percent, Usage };
    // `valueRole` gives the percentage; Percent bars write the cell text over the bar, Usage
    // bars paint used (red) and free (blue) parts and no text.
    TBarDelegate(Kind kind, int valueRole, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    Kind mKind;
    int mRole;
};

} // namespace kf::ui
