/*
 * Keeps the folder tree behind the pickers as TNode objects that the model owns, and each index
 * reaches its node through its internal pointer. A node's children are read from disk only when
 * the view fetches more or when IndexOfPath walks through it. List replaces the children with
 * remove and insert notifications, so attached views stay in step. Paths are rebuilt on demand by
 * following parent links up to the top node, whose name is a whole path; every other node holds a
 * single name.
 */
#include "ui/dialogs/TFolderListModel.h"

#include <algorithm>

#include "common/TextHelpers.h"
#include "platform/FileOpResult.h"
#include "platform/SubFolders.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

struct TFolderListModel::TNode {
    std::string sName; // a top node: its whole path
    QString sText;
    TNode *parent = nullptr; // non-owning: the parent owns its children
    // This is the node's position among its parent's children, or in mRoots. index() and IndexOf
    // build indexes from it, so it must match the vector order after every sort or reset.
    int iRow = 0;
    // Set once the folder has been read, even when the read failed, so a folder that fails is not
    // read again on each expand; only Refresh reads it anew.
    bool bListed = false;
    bool bUnreadable = false;
    std::vector<std::unique_ptr<TNode>> children;
};

TFolderListModel::TFolderListModel(bool followLinks, QObject *parent)
    : QAbstractItemModel(parent), mFollowLinks(followLinks), mFolderIcon(DriveImage(3)) {}

TFolderListModel::~TFolderListModel() = default;

void TFolderListModel::SetRoots(const std::vector<TRoot> &roots) {
    // Every top node is replaced inside one model reset, which drops all listings below them; a
    // root without text shows its path.
    beginResetModel();
    mRoots.clear();
    for (const TRoot &r : roots) {
        auto node = std::make_unique<TNode>();
        node->sName = r.sPath;
        node->sText = r.sText.isEmpty() ? DisplayName(r.sPath) : r.sText;
        node->iRow = static_cast<int>(mRoots.size());
        mRoots.push_back(std::move(node));
    }
    endResetModel();
}

TFolderListModel::TNode *TFolderListModel::NodeOf(const QModelIndex &index) const {
    return index.isValid() ? static_cast<TNode *>(index.internalPointer()) : nullptr;
}

QModelIndex TFolderListModel::IndexOf(const TNode *node) const {
    return node ? createIndex(node->iRow, 0, const_cast<TNode *>(node)) : QModelIndex();
}

std::string TFolderListModel::PathOf(const QModelIndex &index) const {
    const TNode *node = NodeOf(index);
    if (!node)
        return {};
    // Collects the node and its ancestors from the bottom up. The last one is the top node, whose
    // name is the starting path, and the other names are joined onto it from the top down:
    // "/home", "ann" and "docs" give "/home/ann/docs".
    std::vector<const TNode *> chain;
    for (; node; node = node->parent)
        chain.push_back(node);
    std::string path = chain.back()->sName;
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
        path = JoinPath(path, (*it)->sName);
    return path;
}

QModelIndex TFolderListModel::index(int row, int column, const QModelIndex &parent) const {
    if (column != 0 || row < 0)
        return {};
    const TNode *p = NodeOf(parent);
    const auto &list = p ? p->children : mRoots;
    if (row >= static_cast<int>(list.size()))
        return {};
    return createIndex(row, 0, list[static_cast<size_t>(row)].get());
}

QModelIndex TFolderListModel::parent(const QModelIndex &child) const {
    const TNode *node = NodeOf(child);
    return node ? IndexOf(node->parent) : QModelIndex();
}

int TFolderListModel::rowCount(const QModelIndex &parent) const {
    if (parent.column() > 0)
        return 0;
    const TNode *p = NodeOf(parent);
    return static_cast<int>(p ? p->children.size() : mRoots.size());
}

int TFolderListModel::columnCount(const QModelIndex &) const {
    return 1;
}

QVariant TFolderListModel::data(const QModelIndex &index, int role) const {
    const TNode *node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->sText;
    case Qt::DecorationRole:
        return node->parent ? mFolderIcon : DriveImage(2);
    case Qt::ToolTipRole:
        return node->bUnreadable ? DisplayName(PathOf(index)) + QStringLiteral(" (cannot be read)")
                                 : DisplayName(PathOf(index));
    case PathRole: {
        const std::string path = PathOf(index);
        return QByteArray(path.data(), static_cast<qsizetype>(path.size()));
    }
    default:
        return {};
    }
}

bool TFolderListModel::hasChildren(const QModelIndex &parent) const {
    const TNode *p = NodeOf(parent);
    if (!p)
        return !mRoots.empty();
    // Unlisted nodes may have subfolders: the expander shows until the node is opened.
    return !p->bListed || !p->children.empty();
}

bool TFolderListModel::canFetchMore(const QModelIndex &parent) const {
    const TNode *p = NodeOf(parent);
    return p && !p->bListed;
}

void TFolderListModel::fetchMore(const QModelIndex &parent) {
    if (TNode *p = NodeOf(parent); p && !p->bListed)
        List(p, parent);
}

void TFolderListModel::List(TNode *node, const QModelIndex &index) {
    node->bListed = true;
    const TSubFolders found = ListSubFolders(PathOf(index), mFollowLinks);
    // A folder is marked unreadable only when the read failed and found nothing; a partial listing
    // with an error shows what was found.
    node->bUnreadable = found.iErrno != 0 && found.Names.empty();
    std::vector<std::unique_ptr<TNode>> children;
    for (const std::string &name : found.Names) {
        auto child = std::make_unique<TNode>();
        child->sName = name;
        child->sText = DisplayName(name);
        child->parent = node;
        children.push_back(std::move(child));
    }
    // Sorted case-insensitively by the shown text, with the raw bytes breaking ties, so that "a"
    // and "A" keep a fixed order.
    std::sort(children.begin(), children.end(), [](const auto &a, const auto &b) {
        const int c = a->sText.compare(b->sText, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a->sName < b->sName;
    });
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->iRow = static_cast<int>(i);
    // The old children are removed before the new ones go in, each change inside its begin/end
    // pair, so a refresh also discards any listings below the old children.
    if (!node->children.empty()) {
        beginRemoveRows(index, 0, static_cast<int>(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    if (!children.empty()) {
        beginInsertRows(index, 0, static_cast<int>(children.size()) - 1);
        node->children = std::move(children);
        endInsertRows();
    }
    // The expander of a folder found empty goes.
    Q_EMIT dataChanged(index, index);
}

void TFolderListModel::Refresh(const QModelIndex &index) {
    if (TNode *node = NodeOf(index))
        List(node, index);
}

QModelIndex TFolderListModel::IndexOfPath(const std::string &path) {
    // The top node whose folder holds the path most closely.
    TNode *best = nullptr;
    size_t bestLength = 0;
    for (const auto &root : mRoots) {
        const std::string &r = root->sName;
        // A top node holds the path when the two are equal or when the path continues past it at a
        // slash. "/home" holds "/home/ann" but not "/homework", and "/" holds "/x" through its
        // trailing slash.
        const bool holds = path == r || (path.size() > r.size() && path.compare(0, r.size(), r) == 0 &&
                                         (r.back() == '/' || path[r.size()] == '/'));
        // The longest holding top node wins, so with "/" and "/home" as roots, "/home/ann" starts
        // at "/home".
        if (holds && (!best || r.size() > bestLength)) {
            best = root.get();
            bestLength = r.size();
        }
    }
    if (!best)
        return {};
    TNode *node = best;
    size_t pos = bestLength;
    while (pos < path.size()) {
        // Repeated slashes are skipped, so "/home//ann/" names only "ann"; a trailing slash ends
        // the walk.
        while (pos < path.size() && path[pos] == '/')
            ++pos;
        const size_t end = std::min(path.find('/', pos), path.size());
        if (end == pos)
            break;
        const std::string name = path.substr(pos, end - pos);
        pos = end;
        // Listing a level on the way inserts its rows into the model, just as expanding it in the
        // view would.
        if (!node->bListed)
            List(node, IndexOf(node));
        const auto it = std::find_if(node->children.begin(), node->children.end(),
                                     [&name](const auto &c) { return c->sName == name; });
        // A name that is not among the children stops the walk at the deepest node found so far.
        if (it == node->children.end())
            break;
        node = it->get();
    }
    return IndexOf(node);
}

} // namespace kf::ui
