#pragma once
// The folder tree: "My Reports", one node per loaded analysis, and below each its folders,
// built a level at a time when a node opens.
//
// A folder node keeps its record (never a path or a name to look it up by): paths come from
// the engine's GetPath, and nodes are found by their record.

#include <string>

#include <QTreeWidget>

#include "engine/TFoldInfo.h"

namespace kf {
class TKestrafold;
}

namespace kf::ui {

enum class NodeKind { Root, Analysis, Folder, Placeholder };

// The prefix value of a folder for a tree filter 0 to 4 ("1.50 MB", "7", "12.50 %"); empty
// for 5 (no prefix). `parentTotal` is the size of the list the folder stands in, which its
// percentage is taken against (ParentTotal).
[[nodiscard]] QString PrefixValue(const TFoldInfo *rec, int treeFilter, double parentTotal);
// A folder node's whole text: leading blanks, "[value]", two blanks, the name.
[[nodiscard]] QString NodeText(const TFoldInfo *rec, int treeFilter, double parentTotal);
// The size of the list a record of `engine` stands in.
[[nodiscard]] double ParentTotal(const TKestrafold &engine, const TFoldInfo *rec);
// The figure a tree sorted by figure compares, for the tree filter in force.
[[nodiscard]] double NodeFigure(const TFoldInfo *rec, int treeFilter);

class TFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TFolderTree(QWidget *parent = nullptr);

    // Adds the root node "My Reports" (once) and returns it.
    QTreeWidgetItem *AddRoot();
    [[nodiscard]] QTreeWidgetItem *RootNode() const;
    // Adds the node of an analysis under "My Reports", with its placeholder; `loaded` picks
    // the picture of an analysis read from a file. An analysis stopped before it was read in
    // full says "(partial)" after its path.
    QTreeWidgetItem *AddAnalysis(TKestrafold *engine, bool loaded);

    [[nodiscard]] static NodeKind KindOf(const QTreeWidgetItem *item);
    [[nodiscard]] static TFoldInfo *RecordOf(const QTreeWidgetItem *item);
    // The analysis node above (or at) the item; none for "My Reports".
    [[nodiscard]] static QTreeWidgetItem *ReportNode(QTreeWidgetItem *item);
    [[nodiscard]] static TKestrafold *AnalysisOf(const QTreeWidgetItem *item);
    // The folder path of a node, ending with "/": the analysed path or the record's path.
    [[nodiscard]] static std::string NodePath(const QTreeWidgetItem *item);
    // The child of `parent` showing `record`, or none (children not built count as none).
    [[nodiscard]] static QTreeWidgetItem *ChildOfRecord(QTreeWidgetItem *parent, const TFoldInfo *record);

    // The node showing the folder record `folder` of `engine` (none: the analysis node) among
    // the nodes built so far; none when it is not built.
    [[nodiscard]] QTreeWidgetItem *BuiltNodeOf(const TKestrafold *engine, const TFoldInfo *folder) const;
    // Deletes the first child node of `parent` that shows `record` (nodes are matched by their
    // record, never by a name); false when there is none.
    static bool DeleteChildNode(QTreeWidgetItem *parent, const TFoldInfo *record);
    // Gives `parent` a node for the folder record `record` that joined its list, when the
    // parent's children are built already (otherwise they are built with it when it opens).
    void AddChildNode(QTreeWidgetItem *parent, TFoldInfo *record);

    // Builds the children of a node whose only child is the placeholder; re-sorts the tree.
    void BuildChildren(QTreeWidgetItem *item);
    // Rewrites every folder node's prefix from its record, then re-sorts.
    void UpdateTreeView();
    // Sorts every level by the current order kind (iTreeSort); analysis nodes never move.
    void SortAll();
    // Expands and selects the nodes from `start` down to the folder `path`; false when no
    // node has that path.
    bool OpenInFolderTree(QTreeWidgetItem *start, const std::string &path);

    // While false (a long operation runs), opening a node builds nothing and is undone.
    void SetExpansionAllowed(bool allowed) { mExpansionAllowed = allowed; }

Q_SIGNALS:
    // Building a level is about to write the folders' totals into their records.
    void RecordsAboutToChange();

private:
    void OnExpanded(QTreeWidgetItem *item);
    void OnCollapsed(QTreeWidgetItem *item);
    void AddFolderNodes(QTreeWidgetItem *item);
    QTreeWidgetItem *MakeFolderNode(TFoldInfo *child, int filter, double parentTotal);
    quint64 mSequence = 0;
    bool mExpansionAllowed = true;
};

} // namespace kf::ui
