#pragma once
// The project tree: the project's root with one child per connection window. The control keeps
// its own copies of the nodes it shows, grouped by depth (the number of '-' in the identifier),
// each remembering the item that shows it, so that an item maps back to its node.
#include <QTreeWidget>
#include <string>
#include <vector>

#include "persist/TreeNodeData.h"

class CSmartTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CSmartTreeCtrl(QWidget* parent = nullptr);

    // m_levels[d]: copies of the nodes of depth d in the order they were added; hItem is the
    // QTreeWidgetItem that shows the node, or null.
    std::vector<std::vector<TreeNodeData>> m_levels;

    static int DepthOf(const std::string& name);
    static QTreeWidgetItem* ItemOf(const TreeNodeData& node);

    // Forgets every stored node and deletes every item.
    void ClearTree();
    // Stores a copy of node at the end of its depth's list; the control is not touched.
    bool AddNode(const TreeNodeData& node);
    // Creates the items of all stored nodes: roots first, then each depth under its parents. A
    // node whose parent is not stored stays stored but gets no item.
    void BuildTree();
    // Expands every item that has children, and the root "1" even while it has none.
    void ExpandTree();
    // Copies of the first stored node shown by item / named name; an empty node when none.
    TreeNodeData FindNodeByItem(const QTreeWidgetItem* item) const;
    TreeNodeData FindNodeByName(const std::string& name) const;
    // Forgets the first stored node shown by item; the item itself stays in the control.
    bool RemoveNode(const QTreeWidgetItem* item);
    // Adds node as the last child of the node named parentName; nothing when there is no such
    // node with an item.
    void AddWindowNode(TreeNodeData node, const std::string& parentName);
    // Removes the selected window item and returns its node's identifier. With nothing selected
    // it says so in a message box; for a selection that is not a window leaf it returns "".
    std::string TakeSelectedWindow();

    // Selects the item of the window node whose file name is fileName (the active tab's title),
    // so the tree follows the window in use. Nothing changes when no window node has that name.
    void SelectWindowNode(const std::string& fileName);

    // The rectangle of an item's text, in viewport coordinates: the part of the row a click on
    // which opens the window.
    QRect TextRect(const QTreeWidgetItem* item) const;

Q_SIGNALS:
    // The text of a window item (a node whose path ends in ".show", any letter case) was
    // clicked. The receiver opens the window.
    void windowNodeClicked(const TreeNodeData& node);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnClicked(const QPoint& viewportPos);
};
