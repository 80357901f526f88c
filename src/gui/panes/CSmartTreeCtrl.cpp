/*
 * Keeps a project's nodes in lists by depth and shows them as tree items, each stored node
 * pointing to its item. Loading means clearing, adding the nodes and then building the items once;
 * later additions and removals change the list and the control together. Clicks go the other way:
 * the item under the mouse is looked up in the lists, and a window node found there is announced
 * by a signal.
 */
#include "panes/CSmartTreeCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

#include "app/MessageBox.h"

namespace {
// The identifier of a node's parent: its own without the last '-' and what follows.
std::string ParentNameOf(const std::string& name)
{
    // "1-3-2" gives "1-3", and a root such as "1" gives an empty string.
    const auto dash = name.rfind('-');
    return dash == std::string::npos ? std::string() : name.substr(0, dash);
}

// Letter case is ignored for the ending that marks a window file.
bool EndsInShowAnyCase(const std::string& path)
{
    const QString lower = QString::fromStdString(path).toLower();
    // Only the last ending counts: "a.SHOW" matches, "a.show.bak" does not, and a path without a
    // dot never does.
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && lower.mid(dot) == QLatin1String(".show");
}
} // namespace

CSmartTreeCtrl::CSmartTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ProjectTree"));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    header()->setStretchLastSection(true);
}

int CSmartTreeCtrl::DepthOf(const std::string& name)
{
    return static_cast<int>(std::count(name.begin(), name.end(), '-'));
}

QTreeWidgetItem* CSmartTreeCtrl::ItemOf(const TreeNodeData& node)
{
    return static_cast<QTreeWidgetItem*>(node.hItem);
}

void CSmartTreeCtrl::ClearTree()
{
    // The stored nodes hold bare pointers to the items, so both must go together.
    m_levels.clear();
    clear();
}

bool CSmartTreeCtrl::AddNode(const TreeNodeData& node)
{
    const size_t depth = static_cast<size_t>(DepthOf(node.m_strName));
    // A deep node may arrive before its ancestors: "1-3-2" as the first node makes three levels,
    // two of them still empty.
    if (m_levels.size() <= depth)
        m_levels.resize(depth + 1);
    m_levels[depth].push_back(node);
    return true;
}

void CSmartTreeCtrl::BuildTree()
{
    if (m_levels.empty())
        return;
    // Roots get a new item on every call, so the tree must be cleared before it is built again.
    for (TreeNodeData& root : m_levels[0]) {
        auto* item = new QTreeWidgetItem(this, {QString::fromStdString(root.m_strValue)});
        root.hItem = item;
    }
    for (size_t d = 1; d < m_levels.size(); ++d) {
        for (const TreeNodeData& parentNode : m_levels[d - 1]) {
            // A parent without an item cannot hold children, so a whole branch below a missing
            // node stays unshown.
            if (!parentNode.hItem)
                continue;
            for (TreeNodeData& child : m_levels[d]) {
                // A child that already has an item is skipped, so when two parents share a name
                // the first one gets the children. Nodes must therefore be added with a null hItem
                // to be built here.
                if (child.hItem || ParentNameOf(child.m_strName) != parentNode.m_strName)
                    continue;
                child.hItem = new QTreeWidgetItem(ItemOf(parentNode),
                                                  {QString::fromStdString(child.m_strValue)});
            }
        }
    }
    ExpandTree();
    if (topLevelItemCount() > 0)
        scrollToItem(topLevelItem(0), QAbstractItemView::PositionAtTop);
}

void CSmartTreeCtrl::ExpandTree()
{
    for (const auto& level : m_levels) {
        for (const TreeNodeData& node : level) {
            QTreeWidgetItem* item = ItemOf(node);
            if (!item)
                continue;
            // The root is expanded while still empty, so the first window added to a new
            // project shows at once.
            if (item->childCount() > 0 || node.m_strName == "1")
                item->setExpanded(true);
        }
    }
}

TreeNodeData CSmartTreeCtrl::FindNodeByItem(const QTreeWidgetItem* item) const
{
    // Without this check, null would match the first stored node that has no item.
    if (!item)
        return {};
    for (const auto& level : m_levels) {
        for (const TreeNodeData& node : level) {
            if (node.hItem == item)
                return node;
        }
    }
    return {};
}

TreeNodeData CSmartTreeCtrl::FindNodeByName(const std::string& name) const
{
    for (const auto& level : m_levels) {
        for (const TreeNodeData& node : level) {
            if (node.m_strName == name)
                return node;
        }
    }
    return {};
}

bool CSmartTreeCtrl::RemoveNode(const QTreeWidgetItem* item)
{
    // Null would otherwise erase a node that was stored but never shown.
    if (!item)
        return false;
    for (auto& level : m_levels) {
        for (auto it = level.begin(); it != level.end(); ++it) {
            if (it->hItem == item) {
                // Erasing invalidates the iterator, so the search has to end here.
                level.erase(it);
                return true;
            }
        }
    }
    return false;
}

void CSmartTreeCtrl::AddWindowNode(TreeNodeData node, const std::string& parentName)
{
    const TreeNodeData parentNode = FindNodeByName(parentName);
    if (parentNode.m_strName.empty() || !parentNode.hItem)
        return;
    // The item is made before AddNode because AddNode stores a copy; a pointer set afterwards
    // would not reach the list.
    node.hItem = new QTreeWidgetItem(ItemOf(parentNode), {QString::fromStdString(node.m_strValue)});
    AddNode(node);
}

std::string CSmartTreeCtrl::TakeSelectedWindow()
{
    QTreeWidgetItem* item = currentItem();
    // An item can stay current after its selection is gone, and that must not count as a choice to
    // delete.
    if (item && !item->isSelected())
        item = nullptr;
    if (!item) {
        MessageBox::information(this, tr("请选择要删除的文件！"));
        return {};
    }
    // A copy, so the identifier is still there to return once the stored node is erased. An item
    // with no stored node gives an empty path and ends at the next check.
    const TreeNodeData node = FindNodeByItem(item);
    if (node.m_strPath.find('.') == std::string::npos)
        return {};
    if (item->childCount() > 0 || !EndsInShowAnyCase(node.m_strPath))
        return {};
    // The stored node goes first, so no list entry is left pointing to a deleted item. Deleting
    // the item also takes it out of the tree.
    RemoveNode(item);
    delete item;
    return node.m_strName;
}

void CSmartTreeCtrl::SelectWindowNode(const std::string& fileName)
{
    // Starts below the roots, which are not windows. The name must match exactly, including letter
    // case, and the first match wins.
    for (size_t depth = 1; depth < m_levels.size(); ++depth) {
        for (const TreeNodeData& node : m_levels[depth]) {
            QTreeWidgetItem* item = ItemOf(node);
            if (node.m_strValue != fileName || !item || !EndsInShowAnyCase(node.m_strPath))
                continue;
            // Moves only the selection: windowNodeClicked comes from mouse clicks, so following
            // the active tab does not ask for the window to be opened.
            if (currentItem() != item || !item->isSelected())
                setCurrentItem(item);
            return;
        }
    }
}

QRect CSmartTreeCtrl::TextRect(const QTreeWidgetItem* item) const
{
    if (!item)
        return {};
    const QModelIndex index = indexFromItem(item);
    const QRect cell = visualRect(index);
    // An item inside a collapsed branch has no visible rectangle.
    if (!cell.isValid())
        return {};
    // The item's label: its text plus the small margins the style draws around it.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int textWidth = fontMetrics().horizontalAdvance(item->text(0));
    // An 80 px text with a 3 px margin gives 86 px, cut to the cell when that is narrower.
    return QRect(cell.left(), cell.top(), std::min(cell.width(), textWidth + 2 * margin), cell.height());
}

void CSmartTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes its own handling first, since the receiver of the click may change
    // the tree.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        OnClicked(event->position().toPoint());
}

void CSmartTreeCtrl::OnClicked(const QPoint& viewportPos)
{
    QTreeWidgetItem* item = itemAt(viewportPos);
    // Clicks on the expand arrow or the blank part of the row stop here. The position is that of
    // the release, not of the press.
    if (!item || !TextRect(item).contains(viewportPos))
        return;
    setCurrentItem(item);
    const TreeNodeData node = FindNodeByItem(item);
    if (!EndsInShowAnyCase(node.m_strPath))
        return;
    // The node is a local copy, so it stays valid even if the receiver clears the tree. A double
    // click has two releases and so can emit this twice.
    Q_EMIT windowNodeClicked(node);
}
