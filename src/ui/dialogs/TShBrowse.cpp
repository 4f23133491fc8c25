/*
 * Builds a modal folder picker whose tree rows and editable path box are kept in step. Choosing a
 * row writes its display name into the box. Typing the path of an existing folder moves the tree's
 * current row to it without replacing the typed text. CurrentFolder settles which of the two
 * counts, and every change runs UpdateOk, which enables OK only for an existing absolute folder
 * that FolderCheck also accepts. The initial folder is selected once, at the first show, and
 * accept checks again before storing the result that Folder() returns.
 */
#include "ui/dialogs/TShBrowse.h"

#include <cerrno>
#include <sys/stat.h>

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include "common/TextHelpers.h"
#include "platform/FileOpResult.h"
#include "platform/RenameNoReplace.h"
#include "platform/SubFolders.h"
#include "ui/dialogs/TFolderListModel.h"

namespace kf::ui {

namespace {
// Gives the home folder as bytes in the local file-name encoding. An empty home path falls back to
// "/", so callers always get an absolute path.
std::string HomeFolder() {
    const QByteArray home = QFile::encodeName(QDir::homePath());
    return home.isEmpty() ? std::string("/") : home.toStdString();
}

// Without the trailing "/" (the root keeps its one).
std::string Trimmed(std::string path) {
    // The loop stops at size 1, so "/" or "///" ends as "/", while "/tmp//" becomes "/tmp".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

TShBrowse::TShBrowse(QWidget *owner, TText text) : QDialog(owner) {
    setWindowTitle(QString::fromUtf8(text.caption));
    lblMessage = new QLabel(QString::fromUtf8(text.message), this);
    lblMessage->setWordWrap(true);

    mModel = new TFolderListModel(true, this);
    const std::string home = HomeFolder();
    std::vector<TFolderListModel::TRoot> roots;
    // Home gets a root of its own only when it is not "/", so the same folder never appears as two
    // roots.
    if (home != "/")
        roots.push_back({home, QStringLiteral("Home (%1)").arg(DisplayName(home))});
    roots.push_back({"/", QStringLiteral("File System (/)")});
    mModel->SetRoots(roots);

    mTree = new QTreeView(this);
    mTree->setModel(mModel);
    mTree->header()->hide();
    mTree->setUniformRowHeights(true);
    mTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(mTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { OnCurrentChanged(current); });
    // A double click only checks OK again; it does not accept the dialog.
    connect(mTree, &QTreeView::doubleClicked, this, [this](const QModelIndex &) { UpdateOk(); });

    edPath = new QLineEdit(this);
    // textEdited fires only for typing, not for setText. So the setText calls in OnCurrentChanged
    // and OnPathEdited do not run OnPathEdited again.
    connect(edPath, &QLineEdit::textEdited, this, [this] { OnPathEdited(); });

    btnNewFolder = new QPushButton(QStringLiteral("&New Folder"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    auto *btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(btnNewFolder, &QPushButton::clicked, this, &TShBrowse::NewFolder);
    connect(btnOK, &QPushButton::clicked, this, &TShBrowse::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("Folder:"), this));
    pathRow->addWidget(edPath, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNewFolder);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(mTree, 1);
    layout->addLayout(pathRow);
    layout->addLayout(buttons);
    resize(460, 520);
    // With no current row and an empty box, CurrentFolder is empty, so OK and New Folder start
    // disabled.
    UpdateOk();
}

TShBrowse::~TShBrowse() = default;

void TShBrowse::SetCaption(const QString &caption) {
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

void TShBrowse::SetUserMessage(const QString &message) {
    lblMessage->setText(message);
}

void TShBrowse::SetInitFolder(const std::string &folder) {
    mInitFolder = folder;
}

bool TShBrowse::Execute() {
    // Cleared first, so a cancelled run leaves Folder() empty rather than holding the previous
    // choice.
    mFolder.clear();
    return exec() == QDialog::Accepted;
}

void TShBrowse::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // mPlaced limits selection and centring to the first show, so showing the dialog again keeps
    // where the user was.
    if (mPlaced)
        return;
    mPlaced = true;
    // An empty initial folder, or one that is not an existing folder, falls back to home.
    SelectFolder(mInitFolder.empty() || !IsFolder(mInitFolder) ? HomeFolder() : mInitFolder);
    // Centred in the screen's work area when nobody placed it over a window.
    if (!parentWidget())
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect work = screen->availableGeometry();
            move(work.center() - rect().center());
        }
}

void TShBrowse::SelectFolder(const std::string &folder) {
    // An invalid index leaves the selection alone. A valid one fires currentChanged, so
    // OnCurrentChanged then fills the box and updates OK.
    const QModelIndex index = mModel->IndexOfPath(Trimmed(folder));
    if (!index.isValid())
        return;
    mTree->setCurrentIndex(index);
    mTree->scrollTo(index);
    mTree->expand(index);
}

std::string TShBrowse::CurrentFolder() const {
    // The tree's folder while the box shows it, else what was typed there.
    const QString typed = edPath->text().trimmed();
    // While the box still shows the current row's display name, the row's exact bytes are
    // returned. A name that is not valid UTF-8 would not survive a round trip through the text.
    if (!mSelected.empty() && typed == DisplayName(mSelected))
        return mSelected;
    if (typed.isEmpty())
        return {};
    // cleanPath removes doubled slashes and "." or ".." parts before the text is encoded to bytes.
    // With home "/home/u", typing "~/docs/" gives "/home/u/docs".
    std::string path = QFile::encodeName(QDir::cleanPath(typed)).toStdString();
    if (!path.empty() && path[0] == '~')
        path = HomeFolder() + path.substr(1);
    // A relative result stays relative; callers refuse it by checking for a leading "/".
    return Trimmed(path);
}

void TShBrowse::OnCurrentChanged(const QModelIndex &current) {
    mSelected = current.isValid() ? mModel->PathOf(current) : std::string();
    edPath->setText(DisplayName(mSelected));
    UpdateOk();
}

void TShBrowse::OnPathEdited() {
    // A typed folder that exists is shown in the tree too; the box keeps what was typed.
    const std::string typed = CurrentFolder();
    if (!typed.empty() && typed[0] == '/' && IsFolder(typed)) {
        const QString text = edPath->text();
        const QModelIndex index = mModel->IndexOfPath(typed);
        // The exact-path check stops the tree from moving to a row for some other path when the
        // model returns one.
        if (index.isValid() && mModel->PathOf(index) == typed) {
            // Blocking currentChanged keeps OnCurrentChanged from overwriting the typed text with
            // the row's name, so mSelected is set here by hand.
            QSignalBlocker quiet(mTree->selectionModel());
            mTree->setCurrentIndex(index);
            mTree->scrollTo(index);
            mSelected = typed;
        }
        // setText does not emit textEdited, so writing the typed text back causes no recursion.
        edPath->setText(text);
    }
    UpdateOk();
}

bool TShBrowse::OkEnabled() const {
    return btnOK->isEnabled();
}

void TShBrowse::UpdateOk() {
    const std::string folder = CurrentFolder();
    // Relative or missing folders disable both buttons. The && stops FolderCheck from being asked
    // about them.
    const bool exists = !folder.empty() && folder[0] == '/' && IsFolder(folder);
    btnOK->setEnabled(exists && (!FolderCheck || FolderCheck(folder)));
    btnNewFolder->setEnabled(exists);
}

void TShBrowse::accept() {
    // Checked again because the folder may have gone since the last update, and accept can also be
    // called directly.
    UpdateOk();
    if (!btnOK->isEnabled())
        return;
    mFolder = CurrentFolder();
    QDialog::accept();
}

bool TShBrowse::MakeFolder(const QString &name, QString &error) {
    // The new folder goes inside whatever the picker currently names, whether it came from the
    // tree or was typed.
    const std::string parent = CurrentFolder();
    const std::string bytes = name.toStdString();
    // A name that is not a single entry name is refused before anything touches the disk.
    if (!IsValidEntryName(bytes)) {
        error = QStringLiteral("\"%1\" cannot be the name of a folder.").arg(name);
        return false;
    }
    const std::string path = JoinPath(parent, bytes);
    // The mode 0777 is still narrowed by the process umask.
    if (mkdir(path.c_str(), 0777) != 0) {
        error = QStringLiteral("The folder \"%1\" cannot be made: %2")
                    .arg(DisplayName(path), QString::fromStdString(ErrnoText(errno)));
        return false;
    }
    // The parent's children are refreshed only when the model has a row for exactly that folder,
    // so the new folder can be found when SelectFolder looks it up.
    const QModelIndex index = mModel->IndexOfPath(parent);
    if (index.isValid() && mModel->PathOf(index) == parent)
        mModel->Refresh(index);
    SelectFolder(path);
    return true;
}

void TShBrowse::NewFolder() {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, QStringLiteral("New Folder"), QStringLiteral("Name of the new folder:"),
                              QLineEdit::Normal, QStringLiteral("New Folder"), &ok);
    // Cancel or an empty name does nothing, and no message is shown.
    if (!ok || name.isEmpty())
        return;
    QString error;
    if (!MakeFolder(name, error))
        QMessageBox::information(this, QStringLiteral("Message"), error);
}

} // namespace kf::ui
