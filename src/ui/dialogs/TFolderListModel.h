#pragma once
// The folders of the file system as a lazy tree for the folder pickers: each top node is a
// folder given by the caller, and a node lists its subfolders the first time it is expanded.
// Paths are bytes throughout, so that a folder whose name is not valid UTF-8 is shown (with a
// replacement mark) and still chosen exactly.

#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QIcon>

namespace kf::ui {

class TFolderListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct TRoot {
        std::string sPath; // a folder, as bytes
        QString sText;     // what the top node shows; empty: the path itself
    };
    // The path of an index, as bytes (QByteArray), for views and tests.
    static constexpr int PathRole = Qt::UserRole + 1;

    // `followLinks`: links to folders are listed and can be opened (see ListSubFolders).
    explicit TFolderListModel(bool followLinks, QObject *parent = nullptr);
    ~TFolderListModel() override;

    void SetRoots(const std::vector<TRoot> &roots);

    // The folder of a node: a top node's path as given; below it, the top node's path and the
    // names down to the node, joined by single "/" (no trailing one).
    [[nodiscard]] std::string PathOf(const QModelIndex &index) const;
    // The node of `path` (bytes): below the top node whose path is its longest prefix, with
    // the levels on the way listed. Where a name on the way is not found, the deepest node
    // reached; invalid when no top node holds the path.
    [[nodiscard]] QModelIndex IndexOfPath(const std::string &path);
    // Lists the node's folder again (after a folder was made in it).
    void Refresh(const QModelIndex &index);

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex &parent = {}) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct TNode;
    [[nodiscard]] TNode *NodeOf(const QModelIndex &index) const;
    [[nodiscard]] QModelIndex IndexOf(const TNode *node) const;
    void List(TNode *node, const QModelIndex &index);

    std::vector<std::unique_ptr<TNode>> mRoots;
    bool mFollowLinks;
    QIcon mFolderIcon;
};

} // namespace kf::ui
