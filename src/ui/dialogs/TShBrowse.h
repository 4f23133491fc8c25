#pragma once
// The folder picker for a destination (move, copy) or a folder to exclude from scans: a tree
// of the home folder and of the whole file system, the caller's message above it, the chosen
// folder's path in an editable box below, a "New Folder" button, OK and Cancel.
//
//     TShBrowse picker(this, TShBrowse::kMoveFiles);
//     if (picker.Execute())
//         MoveTo(picker.Folder());
//
// It starts at InitFolder, or at the home folder when that is empty. Paths are bytes: a
// folder whose name is not valid UTF-8 is chosen exactly. Links to folders are followed.

#include <functional>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace kf::ui {

class TFolderListModel;

class TShBrowse : public QDialog {
    Q_OBJECT
public:
    // What the callers show: the window title and the message above the tree.
    struct TText {
        const char *caption;
        const char *message;
    };
    static constexpr TText kBrowseFolder{"Browse for Folder", "Select folder"};
    static constexpr TText kExcludeFolder{"Browse Folder List", "Select folder to exclude !"};
    static constexpr TText kMoveFiles{"Move files", "Please select Destination Folder !"};
    static constexpr TText kCopyFiles{"Copy files", "Please select Destination Folder !"};

    explicit TShBrowse(QWidget *owner = nullptr, TText text = kBrowseFolder);
    ~TShBrowse() override;

    void SetCaption(const QString &caption);
    void SetUserMessage(const QString &message);
    // The folder selected when the picker opens (bytes); empty: the home folder.
    void SetInitFolder(const std::string &folder);
    // Asked on every change of the chosen folder; OK is enabled only when it answers true
    // (and only for a folder that exists, with or without a check).
    std::function<bool(const std::string &folder)> FolderCheck;

    // Shows the picker modally. True, with Folder() set, when a folder was chosen.
    [[nodiscard]] bool Execute();
    // The chosen folder: an absolute path without a trailing "/" ("/" itself for the root).
    [[nodiscard]] const std::string &Folder() const { return mFolder; }

    // For tests and the screenshots: the parts, and choosing as a user would.
    void SelectFolder(const std::string &folder);
    [[nodiscard]] std::string CurrentFolder() const;
    [[nodiscard]] bool OkEnabled() const;
    [[nodiscard]] QTreeView *Tree() const { return mTree; }
    [[nodiscard]] QLineEdit *PathBox() const { return edPath; }
    // Makes a folder named `name` in the current one and selects it; false (with `error`)
    // when the name is not one name or the folder cannot be made.
    bool MakeFolder(const QString &name, QString &error);

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnCurrentChanged(const QModelIndex &current);
    void OnPathEdited();
    void UpdateOk();
    void NewFolder();

    TFolderListModel *mModel;
    QTreeView *mTree;
    QLabel *lblMessage;
    QLineEdit *edPath;
    QPushButton *btnOK;
    QPushButton *btnNewFolder;
    std::string mInitFolder;
    std::string mSelected; // bytes of the tree's current folder, when the box shows it
    std::string mFolder;
    bool mPlaced = false;
};

} // namespace kf::ui
