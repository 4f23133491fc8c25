/*
 * Fills a checkable list with the distinct file type texts and reads the ticks back. DistinctTypes
 * does the trimming, merging and ordering, and the constructor adds one unchecked item per text it
 * returns. Checked, SetChecked and SetAll each scan the items in list order, and CriterionText
 * turns the ticked texts into the viewer's criterion string.
 */
#include "ui/dialogs/TfrmFileType.h"

#include <algorithm>

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSet>

namespace kf::ui {

QStringList TfrmFileType::DistinctTypes(const QStringList &types) {
    QStringList out;
    QSet<QString> seen;
    for (const QString &t : types) {
        const QString text = t.trimmed();
        if (text.isEmpty())
            continue;
        // The case-folded key merges texts differing only in case, and the first spelling met is
        // kept: "Text" then " text " gives just "Text".
        const QString key = text.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << text;
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        // Texts the locale ranks equal are ordered by a plain comparison, so the sort has a fixed
        // order and equal-ranked texts cannot swap between runs.
        const int c = a.localeAwareCompare(b);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

QString TfrmFileType::CriterionText(const QStringList &checked) {
    QString text;
    // Each text is wrapped in its own pair of ";"; an empty list gives an empty string.
    for (const QString &t : checked)
        text += QLatin1Char(';') + t + QLatin1Char(';');
    return text;
}

TfrmFileType::TfrmFileType(QWidget *parent, const QStringList &types) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select File Type"));
    lbTypes = new QListWidget(this);
    for (const QString &t : DistinctTypes(types)) {
        auto *item = new QListWidgetItem(t, lbTypes);
        // Items can be ticked and selected but not edited, so the texts stay as DistinctTypes
        // produced them.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }

    auto *btnSelAll = new QPushButton(QStringLiteral("Select All"), this);
    auto *btnClearAll = new QPushButton(QStringLiteral("Clear All"), this);
    auto *btnSelect = new QPushButton(QStringLiteral("OK"), this);
    btnSelect->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(btnSelAll, &QPushButton::clicked, this, &TfrmFileType::SelectAll);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmFileType::ClearAll);
    // OK accepts even with nothing ticked; the caller then gets an empty Checked list.
    connect(btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *side = new QVBoxLayout;
    side->addWidget(btnSelAll);
    side->addWidget(btnClearAll);
    side->addStretch(1);
    side->addWidget(btnSelect);
    side->addWidget(btnCancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lbTypes, 1);
    layout->addLayout(side);
    resize(306, 338);
}

QStringList TfrmFileType::Entries() const {
    QStringList out;
    for (int i = 0; i < lbTypes->count(); ++i)
        out << lbTypes->item(i)->text();
    return out;
}

QStringList TfrmFileType::Checked() const {
    QStringList out;
    for (int i = 0; i < lbTypes->count(); ++i)
        if (lbTypes->item(i)->checkState() == Qt::Checked)
            out << lbTypes->item(i)->text();
    return out;
}

void TfrmFileType::SetChecked(const QString &type, bool checked) {
    for (int i = 0; i < lbTypes->count(); ++i)
        if (lbTypes->item(i)->text() == type)
            lbTypes->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmFileType::SetAll(bool checked) {
    for (int i = 0; i < lbTypes->count(); ++i)
        lbTypes->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmFileType::SelectAll() {
    SetAll(true);
}

void TfrmFileType::ClearAll() {
    SetAll(false);
}

} // namespace kf::ui
