// Tabs dragged with the mouse between tab groups, the drop menu, and the project tree following
// the active tab.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "WaitFor.h"
#include "panes/CMainFrame.h"
#include "panes/CSmartTreeCtrl.h"
#include "panes/CTabGroupArea.h"
#include "panes/CommandIds.h"

namespace {
using namespace CommandId;
using Layout = std::vector<std::vector<std::string>>;

class TabDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<CMainFrame>();
        frame->resize(1000, 700);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    QMdiSubWindow* AddWindow(const QString& title)
    {
        auto* window = new QMdiSubWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWidget(new QLabel(title));
        window->setWindowTitle(title);
        frame->TabGroups()->AddSubWindow(window);
        return window;
    }

    CTabGroupArea* Groups() const { return frame->TabGroups(); }
    QTabBar* Bar(int group) const { return Groups()->Group(group)->findChild<QTabBar*>(); }

    // Titles of each group's windows, group by group.
    Layout Titles() const
    {
        Layout groups;
        for (int g = 0; g < Groups()->GroupCount(); ++g) {
            std::vector<std::string> titles;
            for (QMdiSubWindow* w : Groups()->Group(g)->subWindowList(QMdiArea::CreationOrder))
                titles.push_back(w->windowTitle().toStdString());
            groups.push_back(titles);
        }
        return groups;
    }

    // Presses the tab, moves in steps to the drop point (in the bar's coordinates) and releases
    // there, as a hand on the mouse would.
    void DragTab(int group, int tab, const QPoint& dropInBar)
    {
        QTabBar* bar = Bar(group);
        ASSERT_NE(bar, nullptr);
        const QPoint start = bar->tabRect(tab).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(bar, start + (dropInBar - start) * step / 8);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, dropInBar);
    }

    // A point of group target's window area, in the coordinates of group source's tab bar.
    QPoint InGroup(int source, int target) const
    {
        QMdiArea* area = Groups()->Group(target);
        return Bar(source)->mapFromGlobal(area->mapToGlobal(area->rect().center()));
    }

    QMenu* DropMenu() const
    {
        for (QMenu* menu : frame->findChildren<QMenu*>(QStringLiteral("TabMenu133"))) {
            if (menu->isVisible())
                return menu;
        }
        return nullptr;
    }

    static std::vector<int> Ids(const QMenu* menu)
    {
        std::vector<int> ids;
        for (QAction* a : menu->actions())
            ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
        return ids;
    }

    std::unique_ptr<CMainFrame> frame;
};

struct DropCase {
    const char* label;
    int groupsBefore;  // 1: a, b, c in one group; 2: a, b | c
    enum Target { OtherGroup, OtherGroupsTabs, OwnWindowArea, AlongOwnBar } target;
    Layout after;  // when no menu is shown
    std::vector<int> menu;           // the drop menu's commands, 0 for its separator; empty: none
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.label; }

class TabDrop : public TabDragTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(TabDrop, MovesTheTabOrAsksWhereTo)
{
    const DropCase& c = GetParam();
    for (const char* t : {"a", "b", "c"})
        AddWindow(QString::fromLatin1(t));
    if (c.groupsBefore == 2) {
        ASSERT_TRUE(Groups()->NewGroup(true));  // c goes to a second group beside the first
        ASSERT_EQ(Titles(), (Layout{{"a", "b"}, {"c"}}));
    }
    const Layout before = Titles();
    QPoint drop;
    switch (c.target) {
    case DropCase::OtherGroup:
        drop = InGroup(0, 1);
        break;
    case DropCase::OtherGroupsTabs:
        drop = Bar(0)->mapFromGlobal(Bar(1)->mapToGlobal(Bar(1)->tabRect(0).center()));
        break;
    case DropCase::OwnWindowArea:
        drop = InGroup(0, 0);
        break;
    case DropCase::AlongOwnBar:
        drop = Bar(0)->tabRect(0).center() + QPoint(8, 0);
        break;
    }
    DragTab(0, 0, drop);  // the tab of "a"

    if (c.menu.empty()) {
        EXPECT_EQ(DropMenu(), nullptr);
        EXPECT_EQ(Titles(), c.after);
        return;
    }
    ASSERT_TRUE(WaitFor([&] { return DropMenu() != nullptr; }));
    EXPECT_EQ(Ids(DropMenu()), c.menu);
    // The dropped tab is the active one: the menu's moves apply to it.
    EXPECT_EQ(Groups()->ActiveSubWindow()->windowTitle(), QStringLiteral("a"));
    EXPECT_EQ(Titles(), before);  // nothing moves until a choice is made
}

INSTANTIATE_TEST_SUITE_P(
    Drops, TabDrop,
    ::testing::Values(
        DropCase{"onto_the_other_groups_windows", 2, DropCase::OtherGroup, {{"b"}, {"c", "a"}}, {}},
        DropCase{"onto_the_other_groups_tabs", 2, DropCase::OtherGroupsTabs, {{"b"}, {"c", "a"}}, {}},
        DropCase{"own_group_single", 1, DropCase::OwnWindowArea, {},
                 {NewHorizontalGroup, NewVerticalGroup, 0, CancelDrop}},
        DropCase{"own_group_beside_another", 2, DropCase::OwnWindowArea, {},
                 {NewVerticalGroup, MoveToNextGroup, 0, CancelDrop}},
        DropCase{"along_its_own_bar", 1, DropCase::AlongOwnBar, {{"a", "b", "c"}}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TabDragTest, TheDropMenuMakesANewGroupOrCancels)
{
    for (const char* t : {"a", "b"})
        AddWindow(QString::fromLatin1(t));

    DragTab(0, 1, InGroup(0, 0));  // "b" dropped on its own group's windows
    ASSERT_TRUE(WaitFor([&] { return DropMenu() != nullptr; }));
    QMenu* cancelled = DropMenu();
    QAction* cancel = cancelled->actions().last();
    ASSERT_EQ(cancel, frame->Action(CancelDrop));
    cancel->trigger();
    cancelled->close();
    EXPECT_EQ(Titles(), (Layout{{"a", "b"}}));

    ASSERT_TRUE(WaitFor([&] { return DropMenu() == nullptr; }));
    DragTab(0, 1, InGroup(0, 0));
    ASSERT_TRUE(WaitFor([&] { return DropMenu() != nullptr; }));
    QMenu* menu = DropMenu();
    QAction* vertical = frame->Action(NewVerticalGroup);
    ASSERT_TRUE(menu->actions().contains(vertical));
    ASSERT_TRUE(vertical->isEnabled());
    vertical->trigger();
    EXPECT_EQ(Titles(), (Layout{{"a"}, {"b"}}));
    EXPECT_EQ(Groups()->orientation(), Qt::Horizontal);  // side by side
}

TEST_F(TabDragTest, DraggingTheLastTabOutOfAGroupRemovesTheGroup)
{
    for (const char* t : {"a", "b"})
        AddWindow(QString::fromLatin1(t));
    ASSERT_TRUE(Groups()->NewGroup(false));  // "b" below "a"
    ASSERT_EQ(Titles(), (Layout{{"a"}, {"b"}}));
    DragTab(1, 0, InGroup(1, 0));
    ASSERT_TRUE(WaitFor([&] { return Groups()->GroupCount() == 1; }));
    EXPECT_EQ(Titles(), (Layout{{"a", "b"}}));
    EXPECT_EQ(Groups()->ActiveSubWindow()->windowTitle(), QStringLiteral("b"));
}

TEST_F(TabDragTest, TheProjectTreeSelectsTheActiveTabsWindow)
{
    std::vector<TreeNodeData> nodes(4);
    nodes[0].m_strName = "1";
    nodes[0].m_strValue = "proj";
    nodes[0].m_strPath = "/p";
    for (int i = 1; i <= 3; ++i) {
        nodes[i].m_strName = "1-" + std::to_string(i);
        nodes[i].m_strValue = "proj_" + std::to_string(i) + ".show";
        nodes[i].m_strPath = "/p/" + nodes[i].m_strValue;
    }
    frame->LoadProjectTree(nodes);
    CSmartTreeCtrl* tree = frame->Tree();
    const auto selected = [&] {
        QTreeWidgetItem* item = tree->currentItem();
        return item && item->isSelected() ? item->text(0) : QString();
    };

    QMdiSubWindow* first = AddWindow(QStringLiteral("proj_1.show"));
    EXPECT_EQ(selected(), QStringLiteral("proj_1.show"));
    AddWindow(QStringLiteral("proj_2.show"));
    EXPECT_EQ(selected(), QStringLiteral("proj_2.show"));
    // A click on a tab, as the user makes it.
    QTest::mouseClick(Bar(0), Qt::LeftButton, {}, Bar(0)->tabRect(0).center());
    EXPECT_EQ(Groups()->ActiveSubWindow(), first);
    EXPECT_EQ(selected(), QStringLiteral("proj_1.show"));
    // A window no node names leaves the selection where it was.
    AddWindow(QStringLiteral("elsewhere.show"));
    EXPECT_EQ(selected(), QStringLiteral("proj_1.show"));
}

} // namespace
