/*
 * Lists the names of the custom file types from CustTypeList and selects the first one. The choice
 * is read through SelectedType after the dialog is accepted, either with View File List or by a
 * double click. An optional opener callback shows a button that runs the caller's Options dialog
 * and then fills the list again, so new or renamed types appear.
 */
#include "ui/dialogs/TfrmAddReports.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "common/TCustTypeInfo.h"

namespace kf::ui {

TfrmAddReports::TfrmAddReports(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Custom Types Report"));
    cbFilters = new QListWidget(this);
    Fill();
    auto *hint = new QLabel(
        QStringLiteral("Goto Options window from Tools menu to add or modify custom types."), this);
    hint->setWordWrap(true);
    btnTypes = new QPushButton(QStringLiteral("Custom &Types..."), this);
    btnTypes->setToolTip(QStringLiteral("Add or change custom types in the Options window"));
    // The button stays hidden until SetCustomTypesOpener gives it a callback.
    btnTypes->hide();
    connect(btnTypes, &QPushButton::clicked, this, [this] {
        if (mOpenTypes)
            mOpenTypes();
        // The list is filled again after the opener returns, which moves the selection back to the
        // first row.
        Fill();
    });
    auto *btnView = new QPushButton(QStringLiteral("View File List"), this);
    btnView->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(btnView, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbFilters, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTypes);
    buttons->addStretch(1);
    buttons->addWidget(btnView);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select the file type"), this));
    layout->addWidget(cbFilters, 1);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    resize(409, 311);
}

void TfrmAddReports::Fill() {
    cbFilters->clear();
    for (const TCustTypeInfo &type : CustTypeList())
        cbFilters->addItem(type.sName);
    // With no types there is no current row, so SelectedType returns empty.
    if (cbFilters->count() > 0)
        cbFilters->setCurrentRow(0);
}

void TfrmAddReports::SetCustomTypesOpener(std::function<void()> open) {
    mOpenTypes = std::move(open);
    // An empty function hides the button again.
    btnTypes->setVisible(static_cast<bool>(mOpenTypes));
}

QString TfrmAddReports::SelectedType() const {
    const QListWidgetItem *item = cbFilters->currentItem();
    // A current item that is not also selected counts as no choice and gives an empty string.
    return item && item->isSelected() ? item->text() : QString();
}

} // namespace kf::ui
