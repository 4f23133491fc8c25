/*
 * Builds one summary page: a top row with the bold hint and the page's radio buttons, a hidden
 * note line, and a tree view over a TSummaryTableModel made from the column specs. The page
 * neither sorts nor counts anything itself. A radio change leaves as KindChosen with the button
 * index, a header click as SortClicked with the column, and an activated row as RowActivated with
 * the row number. The main window answers these by refilling the model, and each model reset
 * widens the right-aligned columns.
 */
#include "ui/main/TSummaryPage.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTreeView>

#include "ui/main/TBarDelegate.h"
#include "ui/main/TColumnFit.h"

namespace kf::ui {

TSummaryPage::TSummaryPage(std::vector<TSummaryColumn> columns, int percentColumn, const QStringList &radios,
                           QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *top = new QHBoxLayout;
    auto *hint = new QLabel(
        QStringLiteral("Hint: Double Click on desired list item to view files list in File Viewer"), this);
    QFont bold = hint->font();
    bold.setBold(true);
    hint->setFont(bold);
    // Wrapped in a narrow window rather than widening it.
    hint->setWordWrap(true);
    hint->setMinimumWidth(120);
    top->addWidget(hint, 1);
    for (int i = 0; i < radios.size(); ++i) {
        auto *rb = new QRadioButton(radios[i], this);
        // The radio is checked before its signal is connected, so the first radio's start state
        // emits nothing. toggled also fires for the radio being turned off, so only a radio turned
        // on is passed on.
        rb->setChecked(i == 0);
        connect(rb, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                Q_EMIT KindChosen(i);
        });
        mRadios.push_back(rb);
        top->addWidget(rb);
    }
    layout->addLayout(top);

    // The specs are copied because the columns are moved into the model on the next line, and
    // their widths are still needed below.
    const std::vector<TSummaryColumn> cols = columns;
    mModel = new TSummaryTableModel(std::move(columns), percentColumn, this);
    mList = new QTreeView(this);
    mList->setModel(mModel);
    mList->setRootIsDecorated(false);
    mList->setUniformRowHeights(true);
    mList->setAlternatingRowColors(true);
    mList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mList->header()->setSectionsClickable(true);
    mList->header()->setSortIndicatorShown(true);
    mList->header()->setStretchLastSection(false);
    for (size_t c = 0; c < cols.size(); ++c)
        mList->header()->resizeSection(static_cast<int>(c), cols[c].width);
    mList->setItemDelegate(new TCellTipDelegate(mList));
    // Numbers are never cut: their columns widen to the widest one shown.
    connect(mModel, &QAbstractItemModel::modelReset, mList, [this] {
        for (int c = 0; c < mModel->columnCount(); ++c)
            if (mModel->Columns()[static_cast<size_t>(c)].right)
                WidenColumnToText(mList, c, mModel->LongestText(c));
    });
    if (percentColumn >= 0)
        mList->setItemDelegateForColumn(
            percentColumn,
            new TBarDelegate(TBarDelegate::Kind::Percent, TSummaryTableModel::PercentRole, mList));
    connect(mList->header(), &QHeaderView::sectionClicked, this, &TSummaryPage::SortClicked);
    connect(mList, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT RowActivated(index.row());
    });
    // The note is disabled for a greyed look and hidden until SetNote gives it text. It sits
    // between the top row and the list.
    mNote = new QLabel(this);
    mNote->setAlignment(Qt::AlignCenter);
    mNote->setEnabled(false);
    mNote->hide();
    layout->addWidget(mNote);
    layout->addWidget(mList, 1);
}

int TSummaryPage::Kind() const {
    for (size_t i = 0; i < mRadios.size(); ++i)
        if (mRadios[i]->isChecked())
            return static_cast<int>(i);
    return 0;
}

// A kind out of range is ignored. Checking a different radio emits KindChosen through its toggled
// handler; re-checking the current one emits nothing.
void TSummaryPage::SetKind(int kind) {
    if (kind >= 0 && static_cast<size_t>(kind) < mRadios.size())
        mRadios[static_cast<size_t>(kind)]->setChecked(true);
}

void TSummaryPage::SetNote(const QString &note) {
    mNote->setText(note);
    mNote->setVisible(!note.isEmpty());
}

} // namespace kf::ui
