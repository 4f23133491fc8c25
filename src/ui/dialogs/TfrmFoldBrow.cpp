/*
 * Builds the folder browser: a folder-only file system tree, an editable path box filled from the
 * tree's current folder and, in Start mode, from the recent paths, plus Start and Cancel.
 * StartSearch refuses an empty box, records the path and accepts. Cancel and Esc set mCloseAllowed
 * before rejecting, and the reject override refuses every other close, such as the title bar
 * button. Path reads the box, trimmed, once the dialog has ended.
 */
#include "ui/dialogs/TfrmFoldBrow.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include "common/TOptions.h"

namespace kf::ui {

namespace {
// At most this many recent paths are kept; the oldest goes first.
constexpr int kHistoryLimit = 10;
}

TfrmFoldBrow::TfrmFoldBrow(QWidget *parent, Mode mode) : QDialog(parent), mMode(mode) {
    setWindowTitle(mode == Mode::Pick ? QStringLiteral("Please select a drive or folder")
                                      : QStringLiteral("Folder Browser"));
    auto *banner =
        new QLabel(QStringLiteral("<b>Select the drive / folder for disk space analysis</b><br>Once you "
                                  "select a drive or a folder and let the software finish the search, "
                                  "you will be able to see disk space analysis reports on the main "
                                  "window."),
                   this);
    banner->setWordWrap(true);
    banner->setMargin(6);
    banner->setAutoFillBackground(true);
    banner->setBackgroundRole(QPalette::Base);
    banner->setVisible(mode == Mode::Start);

    mModel = new QFileSystemModel(this);
    // Only folders, hidden ones included, and without the "." and ".." entries.
    mModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    mModel->setReadOnly(true);
    mModel->setRootPath(QStringLiteral("/"));
    shellTree = new QTreeView(this);
    shellTree->setModel(mModel);
    // Only the name column is kept visible.
    for (int c = 1; c < mModel->columnCount(); ++c)
        shellTree->hideColumn(c);
    shellTree->header()->hide();
    // The tree's root is the parent of "/", so "/" itself shows as the top node.
    shellTree->setRootIndex(mModel->index(QStringLiteral("/")).parent());
    const QModelIndex home = mModel->index(QDir::homePath());
    // The home folder's parent is opened and the view scrolled to home, so the tree starts where
    // most analyses begin.
    shellTree->expand(home.parent());
    shellTree->scrollTo(home);
    connect(shellTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { OnFolderSelected(current); });

    cbPath = new QComboBox(this);
    cbPath->setEditable(true);
    // Enter does not add the typed text as an item; the history changes only in StartSearch.
    cbPath->setInsertPolicy(QComboBox::NoInsert);
    if (mode == Mode::Start)
        cbPath->addItems(HistoryPaths());
    // No item is current at first, so the box starts empty even with a history.
    cbPath->setCurrentIndex(-1);
    // The recent paths are offered in a list under the box, never written into it: with the
    // combo box's own inline completion, typing "/" and Enter would analyse the last folder
    // used instead of the root that was typed.
    auto *completer = new QCompleter(cbPath->model(), cbPath);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    cbPath->setCompleter(completer);

    auto *btStart =
        new QPushButton(mode == Mode::Pick ? QStringLiteral("OK") : QStringLiteral("Start Search"), this);
    btStart->setDefault(true);
    auto *btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(btStart, &QPushButton::clicked, this, &TfrmFoldBrow::StartSearch);
    connect(btCancel, &QPushButton::clicked, this, &TfrmFoldBrow::Cancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btStart);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(shellTree, 1);
    layout->addWidget(new QLabel(QStringLiteral("Search Path"), this));
    layout->addWidget(cbPath);
    layout->addLayout(buttons);
    resize(420, 480);
    shellTree->setFocus();
}

QString TfrmFoldBrow::Path() const {
    return cbPath->currentText().trimmed();
}

void TfrmFoldBrow::OnFolderSelected(const QModelIndex &index) {
    const QString path = index.isValid() ? mModel->filePath(index) : QString();
    cbPath->setEditText(path);
}

void TfrmFoldBrow::StartSearch() {
    // Set first and cleared again on refusal, so after an empty path the title bar's close button
    // stays blocked.
    mCloseAllowed = true;
    const QString typed = cbPath->currentText();
    if (typed.trimmed().isEmpty()) {
        mCloseAllowed = false;
        const QString text = QStringLiteral("Please select or type in the path");
        if (messageSink)
            messageSink(text);
        else
            QMessageBox::information(this, QStringLiteral("Message"), text);
        return;
    }
    // A reference to the list HistoryPaths holds, so the changes below go straight into it.
    QStringList &history = HistoryPaths();
    // Pick mode never changes the history, and a path already listed is neither added again nor
    // moved.
    if (mMode == Mode::Start && !history.contains(typed.trimmed())) {
        // A loop, not a single removal, so a list already past the limit is also cut back: with 12
        // entries three go before the new one is added.
        while (history.size() >= kHistoryLimit)
            history.removeFirst();
        history.push_back(typed);
    }
    accept();
}

void TfrmFoldBrow::Cancel() {
    mCloseAllowed = true;
    reject();
}

void TfrmFoldBrow::reject() {
    // The title bar's close button does not end the dialog: Start, Cancel or Esc does.
    if (mCloseAllowed)
        QDialog::reject();
}

void TfrmFoldBrow::keyPressEvent(QKeyEvent *event) {
    // Esc is handled here because the dialog's own Esc handling calls reject while mCloseAllowed
    // is still false, and would be refused.
    if (event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kf::ui
