#pragma once
// One summary page of the main window: its hint, its radio buttons (when it has any) and its
// list, whose rows come from the statistics.

#include <QWidget>

#include "ui/main/TSummaryTableModel.h"

class QLabel;
class QRadioButton;
class QTreeView;

namespace kf::ui {

class TSummaryPage : public QWidget {
    Q_OBJECT
public:
    // `radios`: the captions of the page's radio buttons (none, or three).
    TSummaryPage(std::vector<TSummaryColumn> columns, int percentColumn, const QStringList &radios,
                 QWidget *parent = nullptr);

    [[nodiscard]] TSummaryTableModel *Model() const { return mModel; }
    [[nodiscard]] QTreeView *List() const { return mList; }
    // The checked radio button (0 to 2); 0 for a page without radios.
    [[nodiscard]] int Kind() const;
    void SetKind(int kind);
    // A line shown over the list instead of rows (e.g. while the statistics are missing).
    void SetNote(const QString &note);

Q_SIGNALS:
    void KindChosen(int kind);
    void SortClicked(int column);
    void RowActivated(int row);

private:
    TSummaryTableModel *mModel;
    QTreeView *mList;
    QLabel *mNote;
    std::vector<QRadioButton *> mRadios;
};

} // namespace kf::ui
