/*
 * Keeps a folder tree that is built lazily: one root, a node per analysis under it, and folder
 * nodes that refer to records of that analysis. Each node stores its kind, a pointer (engine or
 * record) and a creation number in item data roles. A new node carries one placeholder child so it
 * shows an expand arrow. Expanding it, when allowed, replaces the placeholder with the real folder
 * children, and TTreeNode's ordering with SortAll keeps siblings in the order the options choose.
 * Node texts can carry a bracketed figure chosen by the tree filter option, and UpdateTreeView
 * rewrites them across the tree.
 */
#include "ui/main/TFolderTree.h"

#include <algorithm>

#include <QCollator>
#include <QHash>
#include <QHeaderView>

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

namespace {
// Item data roles: the node kind, the engine or record pointer as void*, and a creation counter
// used as the last tie-break.
constexpr int KindRole = Qt::UserRole + 1;
constexpr int PointerRole = Qt::UserRole + 2;
constexpr int SequenceRole = Qt::UserRole + 3;

int TreeSortKind() {
    return Options().iTreeSort;
}

int CompareNodeNames(const TFoldInfo *a, const TFoldInfo *b) {
    // Case-insensitive collator, built once per thread on first use.
    static thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int c = collator.compare(DisplayName(a->sName()), DisplayName(b->sName()));
    if (c != 0)
        return c;
    // When the collator calls two names equal, raw bytes decide, so distinct names such as "Docs"
    // and "docs" still get a fixed order.
    const std::string_view an = a->sName(), bn = b->sName();
    return an < bn ? -1 : (bn < an ? 1 : 0);
}

// A node that sorts by the tree's order kind: a strict weak order over every kind, the
// order of creation deciding what the kind leaves equal.
class TTreeNode : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // The option applies only when both nodes are folder nodes with records. Every other pair, and
    // folders the option leaves equal, fall back to creation order, which keeps the order strict.
    bool operator<(const QTreeWidgetItem &other) const override {
        const quint64 mine = data(0, SequenceRole).toULongLong();
        const quint64 theirs = other.data(0, SequenceRole).toULongLong();
        const TFoldInfo *a = TFolderTree::RecordOf(this);
        const TFoldInfo *b = TFolderTree::RecordOf(&other);
        if (a && b && TFolderTree::KindOf(this) == NodeKind::Folder &&
            TFolderTree::KindOf(&other) == NodeKind::Folder) {
            // Sort kind 1 orders by the filter's figure, largest first, then by name. Kind 0
            // orders by name alone. Any other value uses creation order only.
            const int kind = TreeSortKind();
            if (kind == 1) {
                const int filter = Options().iTreeFilter;
                const double fa = NodeFigure(a, filter), fb = NodeFigure(b, filter);
                if (fa != fb)
                    return fa > fb; // larger figures first
            }
            if (kind == 0 || kind == 1) {
                const int c = CompareNodeNames(a, b);
                if (c != 0)
                    return c < 0;
            }
        }
        return mine < theirs;
    }
};
} // namespace

// The bracketed figure for each tree filter: 0 size, 1 size on disk, 2 disk size minus size, 3
// file count, 4 share of the parent total. Other filters give an empty text.
QString PrefixValue(const TFoldInfo *rec, int treeFilter, double parentTotal) {
    const TOptions &o = Options();
    auto size = [&](double v) {
        return SizeText(o.sFTSizeType, QStringLiteral("#########0"), o.registry.sDecimals, v);
    };
    switch (treeFilter) {
    case 0:
        return size(rec->cSize);
    case 1:
        return size(rec->cASize());
    // For example, 4096 bytes on disk for 1000 bytes gives 3096, while 5000 bytes in 4096 on disk
    // gives 0.
    case 2:
        // Sparse and compressed files take less than their size: no slack, not a negative one.
        return size(std::max(0.0, rec->cASize() - rec->cSize));
    case 3:
        return QString::number(rec->cFiles());
    case 4:
        return FormatFixed(ShareOf(rec->cSize, parentTotal), 2, QLocale().decimalPoint().at(0)) +
               QStringLiteral(" %");
    default:
        return {};
    }
}

QString NodeText(const TFoldInfo *rec, int treeFilter, double parentTotal) {
    const QString name = DisplayName(rec->sName());
    // Filters outside 0–4 show the bare name.
    if (treeFilter < 0 || treeFilter > 4)
        return name;
    const QString prefix =
        QLatin1Char('[') + PrefixValue(rec, treeFilter, parentTotal) + QStringLiteral("]  ");
    // Pads with two spaces for each character the prefix falls short of 17, so shorter figures
    // start further right. "[12 KB]  " is 9 characters and gets 16 spaces; prefixes of 17 or more
    // get none.
    const qsizetype blanks = 2 * (17 - prefix.size());
    return QString(blanks > 0 ? blanks : 0, QLatin1Char(' ')) + prefix + name;
}

// The figure the size sort compares. It matches PrefixValue for filters 1–3; filters 0, 4 and any
// other use cSize.
double NodeFigure(const TFoldInfo *rec, int treeFilter) {
    switch (treeFilter) {
    case 1:
        return rec->cASize();
    case 2:
        return std::max(0.0, rec->cASize() - rec->cSize);
    case 3:
        return rec->cFiles();
    default:
        return rec->cSize; // also the order of the percentages: siblings share their total
    }
}

double ParentTotal(const TKestrafold &engine, const TFoldInfo *rec) {
    // Top-level folders have no parent record, so the engine's FoldList is their level.
    return ListTotalSize(rec->PFoldInfo ? *rec->PFoldInfo->SubList() : engine.FoldList);
}

TFolderTree::TFolderTree(QWidget *parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    setIndentation(20);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Children are built when a node expands, not up front.
    connect(this, &QTreeWidget::itemExpanded, this, &TFolderTree::OnExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TFolderTree::OnCollapsed);
}

QTreeWidgetItem *TFolderTree::RootNode() const {
    return topLevelItemCount() ? topLevelItem(0) : nullptr;
}

QTreeWidgetItem *TFolderTree::AddRoot() {
    if (QTreeWidgetItem *root = RootNode())
        return root;
    // Made once; later calls return the existing first top-level item.
    auto *root = new TTreeNode(this, QStringList{QStringLiteral("My Reports")});
    root->setData(0, KindRole, static_cast<int>(NodeKind::Root));
    // Each sortable node takes the next number, so ties fall back to creation order.
    root->setData(0, SequenceRole, ++mSequence);
    root->setIcon(0, DriveImage(5));
    root->setExpanded(true);
    return root;
}

namespace {
// A folder node's picture: closed or open, with a mark when the folder was not read in full.
QIcon FolderIcon(const TFoldInfo *rec, bool open) {
    const QIcon icon = DriveImage(open ? 4 : 3);
    return rec && rec->ReadState() != TReadState::Complete ? WithNotReadMark(icon) : icon;
}

void AddPlaceholder(QTreeWidgetItem *parent) {
    // The placeholder has no pointer and no number. It only gives its parent an expand arrow until
    // BuildChildren replaces it.
    auto *dot = new QTreeWidgetItem(parent, QStringList{QStringLiteral(".")});
    dot->setData(0, KindRole, static_cast<int>(NodeKind::Placeholder));
}
} // namespace

QTreeWidgetItem *TFolderTree::AddAnalysis(TKestrafold *engine, bool loaded) {
    const bool partial = engine->Partial();
    auto *node = new TTreeNode(AddRoot(), QStringList{DisplayName(engine->sDrive) +
                                                      (partial ? QStringLiteral(" (partial)") : QString())});
    node->setData(0, KindRole, static_cast<int>(NodeKind::Analysis));
    node->setData(0, PointerRole, QVariant::fromValue(static_cast<void *>(engine)));
    node->setData(0, SequenceRole, ++mSequence);
    node->setIcon(0, DriveImage(loaded ? 7 : 2));
    QString tip = DisplayName(engine->sDrive);
    if (partial)
        tip += QStringLiteral("\nPartial: the analysis was stopped before every folder was read.");
    else if (engine->RootReadState() != TReadState::Complete)
        tip += QLatin1Char('\n') + ReadStateText(engine->RootReadState(), engine->RootReadError());
    node->setToolTip(0, tip);
    AddPlaceholder(node);
    return node;
}

NodeKind TFolderTree::KindOf(const QTreeWidgetItem *item) {
    // A null item reads as Placeholder.
    return item ? static_cast<NodeKind>(item->data(0, KindRole).toInt()) : NodeKind::Placeholder;
}

TFoldInfo *TFolderTree::RecordOf(const QTreeWidgetItem *item) {
    // Analysis nodes keep an engine in the same role, so the kind must be checked before the cast.
    return KindOf(item) == NodeKind::Folder
               ? static_cast<TFoldInfo *>(item->data(0, PointerRole).value<void *>())
               : nullptr;
}

QTreeWidgetItem *TFolderTree::ReportNode(QTreeWidgetItem *item) {
    // Walks up to the enclosing analysis node. The root, or anything not under an analysis, gives
    // nullptr.
    while (item && KindOf(item) != NodeKind::Analysis)
        item = item->parent();
    return item;
}

TKestrafold *TFolderTree::AnalysisOf(const QTreeWidgetItem *item) {
    const QTreeWidgetItem *node = ReportNode(const_cast<QTreeWidgetItem *>(item));
    return node ? static_cast<TKestrafold *>(node->data(0, PointerRole).value<void *>()) : nullptr;
}

std::string TFolderTree::NodePath(const QTreeWidgetItem *item) {
    const TKestrafold *engine = AnalysisOf(item);
    if (!engine)
        return {};
    const TFoldInfo *rec = RecordOf(item);
    // An analysis node's path is the analysed drive itself.
    return rec ? engine->GetPath(rec) : engine->sDrive;
}

QTreeWidgetItem *TFolderTree::ChildOfRecord(QTreeWidgetItem *parent, const TFoldInfo *record) {
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        if (RecordOf(parent->child(i)) == record)
            return parent->child(i);
    return nullptr;
}

void TFolderTree::OnExpanded(QTreeWidgetItem *item) {
    // While expansion is blocked, a node still holding only its placeholder is folded back at
    // once. Nodes already built may still expand.
    if (!mExpansionAllowed) {
        if (item->childCount() == 1 && KindOf(item->child(0)) == NodeKind::Placeholder)
            item->setExpanded(false);
        return;
    }
    if (KindOf(item) == NodeKind::Folder)
        item->setIcon(0, FolderIcon(RecordOf(item), true));
    BuildChildren(item);
}

void TFolderTree::OnCollapsed(QTreeWidgetItem *item) {
    if (KindOf(item) == NodeKind::Folder)
        item->setIcon(0, FolderIcon(RecordOf(item), false));
}

void TFolderTree::BuildChildren(QTreeWidgetItem *item) {
    if (!item || KindOf(item) == NodeKind::Root || !mExpansionAllowed)
        return;
    // A first child that is not the placeholder means the children were already built, so they are
    // left alone.
    if (item->childCount() > 0 && KindOf(item->child(0)) != NodeKind::Placeholder)
        return;
    // The placeholder is deleted before the real children are added, so it does not remain among
    // them.
    if (item->childCount() > 0)
        delete item->takeChild(0);
    AddFolderNodes(item);
    // The whole tree is re-sorted, not only the new level.
    SortAll();
}

void TFolderTree::AddFolderNodes(QTreeWidgetItem *item) {
    TKestrafold *engine = AnalysisOf(item);
    TFoldInfo *rec = RecordOf(item);
    const TFoldInfo::List *list = rec ? rec->SubList() : (engine ? &engine->FoldList : nullptr);
    if (!list)
        return;
    // Emitted before ReadTotals runs over this level's records.
    Q_EMIT RecordsAboutToChange();
    const int filter = Options().iTreeFilter;
    QList<QTreeWidgetItem *> children;
    // ReadTotals runs over the whole level before the shared parent total is taken and the nodes
    // are made.
    for (TFoldInfo *child : *list)
        if (child && child->isFolder())
            ReadTotals(*child);
    const double parentTotal = ListTotalSize(*list); // the same for every folder of the level
    for (TFoldInfo *child : *list)
        if (child && child->isFolder())
            children.push_back(MakeFolderNode(child, filter, parentTotal));
    // All children are inserted in one call.
    item->addChildren(children);
}

QTreeWidgetItem *TFolderTree::MakeFolderNode(TFoldInfo *child, int filter, double parentTotal) {
    auto *node = new TTreeNode(QStringList{NodeText(child, filter, parentTotal)});
    node->setData(0, KindRole, static_cast<int>(NodeKind::Folder));
    node->setData(0, PointerRole, QVariant::fromValue(static_cast<void *>(child)));
    node->setData(0, SequenceRole, ++mSequence);
    node->setIcon(0, FolderIcon(child, false));
    if (child->ReadState() != TReadState::Complete) {
        node->setForeground(0, NotReadBrush());
        node->setToolTip(0, ReadStateText(child->ReadState(), child->iReadError()));
    }
    AddPlaceholder(node);
    return node;
}

QTreeWidgetItem *TFolderTree::BuiltNodeOf(const TKestrafold *engine, const TFoldInfo *folder) const {
    // Linear walk over every built item in the tree.
    for (QTreeWidgetItemIterator it(const_cast<TFolderTree *>(this)); *it; ++it) {
        const NodeKind kind = KindOf(*it);
        if (kind == NodeKind::Root || kind == NodeKind::Placeholder || AnalysisOf(*it) != engine)
            continue;
        // With no folder, the analysis node itself is wanted; otherwise, the folder node of that
        // record under that analysis.
        if (folder ? RecordOf(*it) == folder : kind == NodeKind::Analysis)
            return *it;
    }
    return nullptr;
}

bool TFolderTree::DeleteChildNode(QTreeWidgetItem *parent, const TFoldInfo *record) {
    QTreeWidgetItem *child = ChildOfRecord(parent, record);
    if (!child)
        return false;
    delete child;
    return true;
}

void TFolderTree::AddChildNode(QTreeWidgetItem *parent, TFoldInfo *record) {
    // Null records, non-folders and records that already have a node here are ignored.
    if (!parent || !record || !record->isFolder() || ChildOfRecord(parent, record))
        return;
    // Every node starts with the placeholder: while it is there, the children are not built.
    if (parent->childCount() > 0 && KindOf(parent->child(0)) == NodeKind::Placeholder)
        return;
    ReadTotals(*record);
    const TKestrafold *engine = AnalysisOf(parent);
    // Unlike AddFolderNodes, the parent total is computed for this one record, and the node is not
    // sorted into place here.
    parent->addChild(
        MakeFolderNode(record, Options().iTreeFilter, engine ? ParentTotal(*engine, record) : 0));
}

void TFolderTree::UpdateTreeView() {
    const int filter = Options().iTreeFilter;
    // Only the percentage filter (4) needs a parent total. It is computed once per parent node and
    // reused for that node's other children.
    QHash<const QTreeWidgetItem *, double> totals; // per parent node: its folders share one
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        const TFoldInfo *rec = RecordOf(*it);
        if (!rec)
            continue;
        double parentTotal = 0;
        if (filter == 4) {
            const QTreeWidgetItem *parent = (*it)->parent();
            auto found = totals.constFind(parent);
            if (found == totals.cend())
                found = totals.insert(parent, ParentTotal(*AnalysisOf(*it), rec));
            parentTotal = found.value();
        }
        (*it)->setText(0, NodeText(rec, filter, parentTotal));
    }
    // The texts changed, and with a figure sort so may the order, so siblings are sorted again.
    SortAll();
}

void TFolderTree::SortAll() {
    sortItems(0, Qt::AscendingOrder);
}

bool TFolderTree::OpenInFolderTree(QTreeWidgetItem *start, const std::string &path) {
    if (!start)
        return false;
    // The start node's children are built first so the descent can see them.
    BuildChildren(start);
    for (int i = 0; i < start->childCount(); ++i) {
        QTreeWidgetItem *child = start->child(i);
        if (KindOf(child) == NodeKind::Placeholder)
            continue;
        const std::string childPath = NodePath(child);
        if (childPath == path) {
            child->setExpanded(true);
            setCurrentItem(child);
            return true;
        }
        // A child whose path starts the target path is on the way down: for "/home/a/b", the child
        // "/home/a" is expanded and the search continues inside it. Only the first such child is
        // followed.
        if (path.compare(0, childPath.size(), childPath) == 0) {
            child->setExpanded(true);
            setCurrentItem(child);
            return OpenInFolderTree(child, path);
        }
    }
    // False when no child leads to the path; nodes expanded on the way stay expanded.
    return false;
}

} // namespace kf::ui
