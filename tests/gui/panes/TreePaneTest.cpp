// The project tree: building from a node list, window nodes, clicks and taking the selected
// window.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <memory>

#include "WaitFor.h"
#include "app/MessageBox.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CWorkSpaceBar.h"

namespace {
// Test texts are UTF-8 literals.
inline QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}
// Names carry the hierarchy: "1" is a project and "1-2" a child of "1". Only the three strings are
// set here; hItem is left to the tree, which ties a node to its widget item.
TreeNodeData Node(const char* name, const char* value, const char* path)
{
    TreeNodeData n;
    n.m_strName = name;
    n.m_strValue = value;
    n.m_strPath = path;
    return n;
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own bar and
// an empty tree.
class TreePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        // The recorded messages are reached through static functions and not through the fixture,
        // so they are cleared here; a text from an earlier test could otherwise satisfy a check
        // for a shown message.
        MessageBox::clearRecorded();
        bar = std::make_unique<CWorkSpaceBar>();
        // Borrowed from the bar, so it must not be used after bar is reset.
        tree = bar->Tree();
    }

    // AddNode only stores the nodes; the items come from BuildTree, which therefore runs once
    // after the whole list is in. Fetch item pointers after this call, not before.
    void Load(const std::vector<TreeNodeData>& nodes)
    {
        tree->ClearTree();
        for (const TreeNodeData& n : nodes)
            tree->AddNode(n);
        tree->BuildTree();
    }

    // Column 0 texts of the direct children in display order; grandchildren are not visited and
    // item must not be null.
    static QStringList Children(QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }

    // Needed before any test that clicks: item rectangles mean something only once the tree is
    // visible and laid out. The width check waits for the viewport to get its real size.
    void ShowTree()
    {
        bar->resize(300, 300);
        bar->show();
        ASSERT_TRUE(WaitFor([&] { return tree->isVisible() && tree->viewport()->width() > 100; }));
    }

    std::unique_ptr<CWorkSpaceBar> bar;
    CSmartTreeCtrl* tree = nullptr;
};

TEST_F(TreePaneTest, ProjectShowsItsWindowsInOrderUnderAnExpandedRoot)
{
    Load({Node("1", "demo", "/w/demo"), Node("1-1", "demo_1.show", "/w/demo/demo_1.show"),
          Node("1-2", "demo_2.show", "/w/demo/demo_2.show")});
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("项目"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("demo"));
    EXPECT_EQ(Children(root), (L({"demo_1.show", "demo_2.show"})));
    EXPECT_TRUE(root->isExpanded());
    // Items map back to their nodes.
    EXPECT_EQ(tree->FindNodeByItem(root->child(1)).m_strName, "1-2");
    EXPECT_EQ(tree->FindNodeByName("1-1").m_strValue, "demo_1.show");
    // An unknown name gives back a node with an empty m_strName, which is how these tests
    // recognise absence.
    EXPECT_TRUE(tree->FindNodeByName("1-9").m_strName.empty());
}

TEST_F(TreePaneTest, ChildrenHangOnlyUnderTheirOwnParent)
{
    // "10-1" also starts with "1", so matching on a bare prefix would hang b.show under "one". The
    // whole part before the dash has to equal the parent's name. "7-1" has no "7" to hang under.
    Load({Node("1", "one", "/p/one"), Node("10", "ten", "/p/ten"), Node("1-1", "a.show", "/p/a.show"),
          Node("10-1", "b.show", "/p/b.show"), Node("7-1", "orphan.show", "/p/orphan.show")});
    // Two and not three: the orphan is not promoted to the top level.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(Children(tree->topLevelItem(0)), (L({"a.show"})));
    EXPECT_EQ(Children(tree->topLevelItem(1)), (L({"b.show"})));
    // A node whose parent is not stored stays stored without an item.
    const TreeNodeData orphan = tree->FindNodeByName("7-1");
    EXPECT_EQ(orphan.m_strValue, "orphan.show");
    EXPECT_EQ(orphan.hItem, nullptr);
}

TEST_F(TreePaneTest, FirstWindowOfANewProjectShowsUnderTheRootAtOnce)
{
    Load({Node("1", "proj", "/w/proj")});
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);
    // The second argument is the parent's name. No BuildTree follows, so the call itself has to
    // create the item.
    tree->AddWindowNode(Node("1-1", "proj_1.show", "/w/proj/proj_1.show"), "1");
    tree->ExpandTree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(Children(root), (L({"proj_1.show"})));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(tree->FindNodeByName("1-1").hItem, root->child(0));

    // A parent that is not there: neither shown nor stored.
    tree->AddWindowNode(Node("5-1", "x.show", "/w/x.show"), "5");
    // Unlike an orphan added through Load, which stays stored without an item.
    EXPECT_TRUE(tree->FindNodeByName("5-1").m_strName.empty());
    EXPECT_EQ(root->childCount(), 1);
}

TEST_F(TreePaneTest, ClickOnAWindowItemsTextOpensItAndBesideItNothing)
{
    Load({Node("1", "Demo", "/Work/Demo"), Node("1-1", "Demo_1.show", "/Work/Demo/Demo_1.show"),
          Node("1-2", "notes.txt", "/Work/Demo/notes.txt"), Node("1-3", "Upper.SHOW", "/Work/Demo/Upper.SHOW")});
    ShowTree();
    // The spy counts over the whole test, so each later count includes the earlier clicks.
    QSignalSpy opened(tree, &CSmartTreeCtrl::windowNodeClicked);
    QTreeWidgetItem* root = tree->topLevelItem(0);

    const auto clickAt = [&](const QPoint& pos) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    };
    const QRect text = tree->TextRect(root->child(0));
    ASSERT_TRUE(text.isValid());
    // Beside the text, on the indentation, and on the root: nothing opens.
    clickAt(QPoint(text.right() + 40, text.center().y()));
    // The lower bound keeps the point inside the viewport: with a text starting at x = 6, 6 - 10 =
    // -4 becomes 1.
    clickAt(QPoint(std::max(1, text.left() - 10), text.center().y()));
    clickAt(tree->TextRect(root).center());
    EXPECT_EQ(opened.count(), 0);
    // A node whose path does not end in ".show" opens nothing either.
    clickAt(tree->TextRect(root->child(1)).center());
    EXPECT_EQ(opened.count(), 0);

    // On the text: the node is handed over as stored (letter case kept).
    clickAt(text.center());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].value<TreeNodeData>().m_strPath, "/Work/Demo/Demo_1.show");
    EXPECT_EQ(tree->currentItem(), root->child(0));
    // ".SHOW" in capitals counts as a window too.
    clickAt(tree->TextRect(root->child(2)).center());
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened[1][0].value<TreeNodeData>().m_strName, "1-3");
}

struct TakeCase {
    const char* what;
    int select;  // -1: nothing, 0: root, n: child n-1
    // Name of the node taken, such as "1-1", or empty when nothing is taken.
    const char* expected;
    bool messageShown;
};

// Readable names for the cases in test listings.
void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.what; }

class TakeSelectedTest : public TreePaneTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(TakeSelectedTest, OnlyASelectedWindowLeafIsTaken)
{
    Load({Node("1", "demo", "/w/demo"), Node("1-1", "demo_1.show", "/w/demo/demo_1.show"),
          Node("1-2", "notes.txt", "/w/demo/notes.txt"), Node("1-3", "Big.SHOW", "/w/demo/Big.SHOW")});
    const TakeCase& c = GetParam();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // With -1 neither branch runs and the tree keeps no current item. With 3 the choice is
    // child(2), which is node "1-3".
    if (c.select == 0)
        tree->setCurrentItem(root);
    else if (c.select > 0)
        tree->setCurrentItem(root->child(c.select - 1));
    // Read before the call, because a successful take removes the child.
    const int childrenBefore = root->childCount();

    const std::string taken = tree->TakeSelectedWindow();
    EXPECT_EQ(taken, c.expected) << c.what;
    EXPECT_EQ(MessageBox::shownTexts().contains(QStringLiteral("请选择要删除的文件！")), c.messageShown);
    // Branches on the actual result, so the tree is checked against what was returned even when
    // that differs from the expected name.
    if (taken.empty()) {
        EXPECT_EQ(root->childCount(), childrenBefore);
    } else {
        EXPECT_EQ(root->childCount(), childrenBefore - 1);
        // The node must leave the store as well as the widget.
        EXPECT_TRUE(tree->FindNodeByName(taken).m_strName.empty());
    }
}

// Only the missing selection brings up the message; the root and a file that is not a window are
// refused silently.
INSTANTIATE_TEST_SUITE_P(Selections, TakeSelectedTest,
                         ::testing::Values(TakeCase{"nothing selected", -1, "", true},
                                           TakeCase{"root selected", 0, "", false},
                                           TakeCase{"window selected", 1, "1-1", false},
                                           TakeCase{"not a window file", 2, "", false},
                                           TakeCase{"window in capitals", 3, "1-3", false}));

// Load is not called, so there is not even a root to select.
TEST_F(TreePaneTest, EmptyTreeWithNothingSelectedSaysSo)
{
    EXPECT_EQ(tree->TakeSelectedWindow(), "");
    EXPECT_EQ(MessageBox::lastText(), QStringLiteral("请选择要删除的文件！"));
    EXPECT_FALSE(tree->RemoveNode(nullptr));
}
} // namespace
