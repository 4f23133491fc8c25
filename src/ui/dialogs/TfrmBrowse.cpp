/*
 * Shows the folders below Root in a tree and turns the chosen node into a path string.
 * BrowseFolder runs the dialog modally: showEvent fills the model only when the dialog appears, so
 * Root must be set before exec. Select stores the node's path in Path and clears Canceled, while
 * every other way out goes through reject, which sets it, and BrowseFolder then returns "".
 */
#include "ui/dialogs/TfrmBrowse.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include "ui/dialogs/TFolderListModel.h"

namespace kf::ui {

TfrmBrowse::TfrmBrowse(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Browse Folders"));
    mModel = new TFolderListModel(false, this);
    tvwFolders = new QTreeView(this);
    tvwFolders->setModel(mModel);
    tvwFolders->header()->hide();
    tvwFolders->setUniformRowHeights(true);
    tvwFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *btnSelect = new QPushButton(QStringLiteral("Select"), this);
    btnSelect->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmBrowse::Select);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBrowse::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select the folder"), this));
    layout->addWidget(tvwFolders, 1);
    layout->addLayout(buttons);
    resize(376, 339);
}

TfrmBrowse::~TfrmBrowse() = default;

std::string TfrmBrowse::BrowseFolder(QWidget *parent, const std::string &root) {
    TfrmBrowse dialog(parent);
    dialog.Root = root;
    // Select is the only place that clears Canceled before accept, so checking both the result and
    // the flag rejects any other way the dialog could end.
    if (dialog.exec() != QDialog::Accepted || dialog.Canceled)
        return {};
    return dialog.Path;
}

void TfrmBrowse::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Roots are set here, not in the constructor, because Root is a public field assigned after
    // construction; each show rebuilds the model with that one root.
    mModel->SetRoots({{Root, {}}});
    const QModelIndex top = mModel->index(0, 0);
    tvwFolders->expand(top);
    tvwFolders->setCurrentIndex(top);
    tvwFolders->setFocus();
}

std::string TfrmBrowse::NodePath(const QModelIndex &index) const {
    if (!index.isValid())
        return {};
    std::vector<std::string> names;
    QModelIndex i = index;
    // The loop stops at the top node (no valid parent), so the top node adds no name and yields
    // Root unchanged.
    for (; i.parent().isValid(); i = i.parent()) {
        const QByteArray path = i.data(TFolderListModel::PathRole).toByteArray();
        // When the path holds no "/", lastIndexOf gives -1 and the +1 keeps the whole text.
        names.emplace_back(path.constData() + path.lastIndexOf('/') + 1);
    }
    std::string path = Root;
    // The separator is added only when Root lacks one: Root "/" with folder x gives "/x/", not
    // "//x/".
    if (!names.empty() && (path.empty() || path.back() != '/'))
        path += '/';
    // Names were collected from the node upwards, so they are appended in reverse: Root "/data",
    // node Old under Archive gives names {Old, Archive} and "/data/Archive/Old/".
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += *it + '/';
    return path;
}

void TfrmBrowse::Select() {
    const QModelIndex current = tvwFolders->currentIndex();
    if (!current.isValid())
        return;
    Path = NodePath(current);
    Canceled = false;
    accept();
}

void TfrmBrowse::reject() {
    Canceled = true;
    QDialog::reject();
}

} // namespace kf::ui
