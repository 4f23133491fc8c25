#pragma once
// "Browse Folders": the folders below one root folder, listed as they are opened, for
// choosing a folder inside an analysis (the file viewer's path criterion).
//
//     const std::string path = TfrmBrowse::BrowseFolder(this, edPath); // "" when cancelled
//
// The top node shows the root as given, and choosing it returns the root unchanged; a folder
// below it returns the root, the names down to the folder, each followed by "/" (the root
// "/data" and the folder Old in Archive give "/data/Archive/Old/"). Links to folders are not
// followed: an analysis never holds what lies behind them.

#include <string>

#include <QDialog>

class QTreeView;

namespace kf::ui {

class TFolderListModel;

class TfrmBrowse : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBrowse(QWidget *parent = nullptr);
    ~TfrmBrowse() override;

    // The folder the tree starts at (bytes), set before the dialog is shown.
    std::string Root;
    // The chosen folder (after "Select"); Canceled after "Cancel", Esc or closing.
    std::string Path;
    bool Canceled = true;

    // Shows the dialog modally over `parent` with `root`; the chosen path, or "" when the
    // user cancelled.
    [[nodiscard]] static std::string BrowseFolder(QWidget *parent, const std::string &root);

    // "Select": the selected node's path becomes Path.
    void Select();
    // The path of a node by the rule above.
    [[nodiscard]] std::string NodePath(const QModelIndex &index) const;
    [[nodiscard]] QTreeView *Tree() const { return tvwFolders; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFolderListModel *mModel;
    QTreeView *tvwFolders;
};

} // namespace kf::ui
