// The main frame: its two menus, the toolbar, accelerators, the status bar, the docking panes,
// the caption, the tab menus and the tab groups.
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <memory>

#include "WaitFor.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/CTabGroupArea.h"
#include "panes/CWindowsDialog.h"
#include "panes/CWorkSpaceBar.h"
#include <QListWidget>
#include <QPushButton>
#include "panes/CommandIds.h"

namespace {
// Test texts are UTF-8 literals.
inline QStringList L(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* t : texts)
        list << QString::fromUtf8(t);
    return list;
}
// A menu as a list of command ids, 0 for a separator, -1 for a submenu.
std::vector<int> Layout(const QMenu* menu)
{
    std::vector<int> ids;
    for (QAction* a : menu->actions()) {
        // An action without an id in data() would also give 0 through toInt() and pass for a
        // separator, so the layouts rely on each command having a nonzero id.
        if (a->isSeparator())
            ids.push_back(0);
        else if (a->menu())
            ids.push_back(-1);
        else
            ids.push_back(a->data().toInt());
    }
    return ids;
}

// Compares the raw text, so the title must include its & mnemonic mark. The result is null when no
// title matches, and callers check it before use.
QMenu* TopMenu(QMainWindow& frame, const QString& title)
{
    for (QAction* a : frame.menuBar()->actions()) {
        if (a->text() == title)
            return a->menu();
    }
    return nullptr;
}

QStringList TopTitles(QMainWindow& frame)
{
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions())
        titles << a->text();
    return titles;
}

// Each test gets a new fixture object and so a new frame; windows and menu state do not carry
// over. Settings on disk do, which is why the layout test clears its group first.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override { frame = std::make_unique<CMainFrame>(); }

    // Adds a window the way the tests need it: titled before it joins the tab groups, and deleted
    // when closed. The returned pointer must not be dereferenced once the window has been closed
    // and events have run.
    QMdiSubWindow* AddWindow(const QString& title)
    {
        auto* window = new QMdiSubWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWidget(new QLabel(title));
        window->setWindowTitle(title);
        frame->TabGroups()->AddSubWindow(window);
        return window;
    }

    // Triggering a disabled QAction does nothing, so a test could go on without its command having
    // run; the asserts turn that into a failure. They return from this helper only, and the
    // calling test continues.
    void Trigger(int id)
    {
        QAction* action = frame->Action(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    std::unique_ptr<CMainFrame> frame;
};

// Menu 128 belongs to a frame without windows and 129 to one with at least one window. Both
// directions are checked, along with the titles in menu bar order.
TEST_F(MainFrameTest, MenuBarSwitchesWithTheFirstAndLastWindow)
{
    EXPECT_EQ(frame->CurrentMenuId(), 128);
    EXPECT_EQ(TopTitles(*frame), (L({"&文件", "&视图", "&系统", "&帮助"})));
    QMdiSubWindow* window = AddWindow(QStringLiteral("a.show"));
    EXPECT_EQ(frame->CurrentMenuId(), 129);
    EXPECT_EQ(TopTitles(*frame), (L({"&文件", "&视图", "&窗口", "&操作", "&系统", "&帮助"})));
    window->close();
    // A window with WA_DeleteOnClose is deleted through the event loop, so the switch back to 128
    // is awaited and not expected at once.
    ASSERT_TRUE(WaitFor([&] { return frame->CurrentMenuId() == 128; }));
    EXPECT_FALSE(frame->Action(CommandId::CloseWindow)->isEnabled());
}

// One popup of one menu. layout holds the complete popup in the coding of Layout(), while texts
// checks just the chosen ids.
struct MenuCase {
    int menuId;
    const char* popup;
    std::vector<int> layout;
    std::vector<std::pair<int, const char*>> texts;
};

// Readable names for the cases in test listings.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << std::to_string(c.menuId) + " " + c.popup; }

// MainFrameTest is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class MenuLayoutTest : public MainFrameTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuLayoutTest, EveryItemAndSeparatorIsInPlace)
{
    const MenuCase& c = GetParam();
    // Menu 129 appears only while a window is open, so its cases add one before the popup is
    // looked up.
    if (c.menuId == 129)
        AddWindow(QStringLiteral("a.show"));
    ASSERT_EQ(frame->CurrentMenuId(), c.menuId);
    QMenu* menu = TopMenu(*frame, QString::fromUtf8(c.popup));
    ASSERT_NE(menu, nullptr) << c.popup;
    EXPECT_EQ(Layout(menu), c.layout);
    // The text is read from the frame's action for that id, and it depends on the current menu:
    // CloseWindow reads "&关闭" under 128 and "关闭&窗口" under 129. The menu therefore has to be
    // switched before this loop.
    for (const auto& [id, text] : c.texts)
        EXPECT_EQ(frame->Action(id)->text(), QString::fromUtf8(text)) << id;
}

using namespace CommandId;
// A popup title can occur under both menu ids with different contents: "&文件" has 8 entries under
// 128 and 14 under 129, separators included. A command added to a popup must be added here at the
// same position.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuLayoutTest,
    ::testing::Values(
        MenuCase{128, "&文件", {NewProject, OpenProject, 0, NewWindow, OpenAllWindows, 0, CloseWindow, Exit},
                 {{NewProject, "&新建项目"}, {OpenAllWindows, "打开所有"}, {CloseWindow, "&关闭"}, {Exit, "&退出"}}},
        MenuCase{128, "&视图", {-1, StatusBar, -1}, {{StatusBar, "&状态栏"}}},  // -1: 工具栏, 语言 / Language
        MenuCase{128, "&系统", {DefaultSet, QuickSet}, {{DefaultSet, "&设置"}, {QuickSet, "&快速设置"}}},
        MenuCase{128, "&帮助", {About}, {{About, "&关于 Brelvo..."}}},
        MenuCase{129, "&文件",
                 {NewProject, OpenProject, 0, NewWindow, DeleteWindow, CloseWindow, 0, OpenAllWindows,
                  CloseAllWindows, 0, Save, SaveAs, 0, Exit},
                 {{DeleteWindow, "删除&窗口"}, {CloseWindow, "关闭&窗口"}, {OpenAllWindows, "&打开所有"},
                  {Save, "&保存"}, {SaveAs, "另&存为..."}, {Exit, "退&出"}}},
        MenuCase{129, "&窗口", {NewMdiWindow, WindowsDialog}, {{NewMdiWindow, "&新窗口"}, {WindowsDialog, "&Windows..."}}},
        MenuCase{129, "&操作",
                 {StartAll, StopAll, 0, StartSendAll, StopSendAll, 0, StartListAll, StopListAll, 0, ClearCountAll, 0,
                  StartCaptureAll, StopCaptureAll, 0, BridgeSettings, PlotWindows},
                 {{StartAll, "&启动所有"}, {StopSendAll, "停止&发送"}, {StartListAll, "全部启动列表"},
                  {ClearCountAll, "&计数清零"}, {StartCaptureAll, "全部开始记录"}, {StopCaptureAll, "全部停止记录"},
                  {BridgeSettings, "桥接..."}, {PlotWindows, "多窗口曲线…"}}},
        MenuCase{129, "&系统", {DefaultSet, QuickSet}, {{DefaultSet, "&默认设置"}}}));

TEST_F(MainFrameTest, ToolbarHasTheThirteenButtonsWithTipsAndPrompts)
{
    // The rows stand in toolbar order, since the loop compares them with the actions index by
    // index.
    const struct {
        int id;
        const char* prompt;
        const char* tip;
    } buttons[] = {{NewProject, "新建项目", "新建"},        {OpenProject, "打开项目", "打开"},
                   {NewWindow, "新建窗口", "新建"},         {DeleteWindow, "删除窗口", "删除"},
                   {OpenAllWindows, "打开所有窗口", "打开"}, {CloseAllWindows, "关闭所有窗口", "关闭"},
                   {StartAll, "启动所有连接", "启动"},      {StopAll, "停止所有连接", "停止"},
                   {StartSendAll, "所有窗口开始发送", "开始"}, {StopSendAll, "所有窗口停止发送", "停止"},
                   {ClearCountAll, "所有窗口计数清零", "清零"}, {QuickSet, "快速设置", "设置"},
                   {About, "关于Brelvo", "关于"}};
    const QList<QAction*> actions = frame->ToolBar()->actions();
    // Must stay an assert, as the loop indexes both lists up to 12. Separators are actions too, so
    // a count of 13 also means that none stands between the buttons.
    ASSERT_EQ(actions.size(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(actions[i]->data().toInt(), buttons[i].id) << i;
        EXPECT_EQ(actions[i]->objectName(), QStringLiteral("cmd%1").arg(buttons[i].id));
        EXPECT_EQ(actions[i]->statusTip(), QString::fromUtf8(buttons[i].prompt)) << i;
        EXPECT_EQ(actions[i]->toolTip(), QString::fromUtf8(buttons[i].tip)) << i;
        EXPECT_FALSE(actions[i]->icon().isNull()) << i;
        // No window is open in this test, so even the commands for all windows, such as StopAll,
        // are expected to be enabled then.
        EXPECT_TRUE(actions[i]->isEnabled()) << i;
    }
    EXPECT_EQ(frame->ToolBar()->windowTitle(), QStringLiteral("Standard"));
}

TEST_F(MainFrameTest, AcceleratorsAndTheDisabledNewWindowCommand)
{
    EXPECT_EQ(frame->Action(NewProject)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(frame->Action(OpenProject)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(frame->Action(Save)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Copy may have several shortcuts, so this one is looked for in the whole list; shortcut()
    // returns just the first.
    EXPECT_TRUE(frame->Action(Copy)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Insert)));
    // Checked again after a window is added, because menu 129 lists this command and it has to
    // stay disabled there too.
    EXPECT_FALSE(frame->Action(NewMdiWindow)->isEnabled());
    AddWindow(QStringLiteral("a.show"));
    EXPECT_FALSE(frame->Action(NewMdiWindow)->isEnabled());
    EXPECT_TRUE(frame->Action(CloseWindow)->isEnabled());
    // An unknown id gives null, which the null check in Trigger() depends on.
    EXPECT_EQ(frame->Action(12345), nullptr);
}

TEST_F(MainFrameTest, StatusBarPanesAndDocks)
{
    auto* ready = frame->statusBar()->findChild<QLabel*>(QStringLiteral("ReadyText"));
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->text(), QStringLiteral("Ready"));
    for (const char* key : {"CAP", "NUM", "SCRL"}) {
        // Labels are found by object name, for example "IndicatorCAP" for the key CAP.
        auto* label = frame->statusBar()->findChild<QLabel*>(QStringLiteral("Indicator%1").arg(QLatin1String(key)));
        ASSERT_NE(label, nullptr) << key;
        EXPECT_EQ(label->text(), QLatin1String(key));
    }
    EXPECT_EQ(frame->dockWidgetArea(frame->WorkSpaceBar()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->OutputBar()), Qt::BottomDockWidgetArea);
    // QMainWindow::saveState() identifies docks by object name, so a dock without one could not be
    // restored from a saved layout.
    EXPECT_FALSE(frame->WorkSpaceBar()->objectName().isEmpty());
    EXPECT_FALSE(frame->OutputBar()->objectName().isEmpty());
    Trigger(StatusBar);
    // The frame is never shown here, so isVisible() would be false in any case; isHidden() tells
    // that the bar itself was hidden.
    EXPECT_TRUE(frame->statusBar()->isHidden());
}

TEST_F(MainFrameTest, CaptionNeverShowsTheWindowName)
{
    frame->show();
    AddWindow(QStringLiteral("secret_1.show"));
    AddWindow(QStringLiteral("secret_2.show"));
    // Qt can add the title of a maximized subwindow to the main window's caption. Pending events
    // are run first so that such a change would be seen by the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral("secret")));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Brelvo"));
}

// allowed is a set of TabMove bits combined with |, and drop chooses between the menu of a tab and
// the one shown after a drop.
struct TabMenuCase {
    bool drop;
    int allowed;
    std::vector<const char*> texts;  // "" for a separator
};

// Readable names for the cases in test listings.
void PrintTo(const TabMenuCase& c, std::ostream* os) { *os << std::string(c.drop ? "drop " : "tab ") + std::to_string(c.allowed); }

class TabMenuTest : public MainFrameTest, public ::testing::WithParamInterface<TabMenuCase> {};

TEST_P(TabMenuTest, OnlyTheAllowedMovesAreOffered)
{
    // The test owns the returned menu and deletes it through the unique_ptr.
    std::unique_ptr<QMenu> menu(frame->CreateTabMenu(GetParam().drop, GetParam().allowed));
    QStringList texts;
    // A separator becomes an empty string, which equals the "" used for it in the case table.
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QString() : a->text());
    QStringList expected;
    for (const char* t : GetParam().texts)
        expected << QString::fromUtf8(t);
    EXPECT_EQ(texts, expected);
}

// The tab menu puts Save, Close and a separator before the moves; the drop menu puts a separator
// and Cancel after them. With 15 all four moves appear, and with 0 the drop menu shrinks to its
// separator and Cancel.
INSTANTIATE_TEST_SUITE_P(
    Menus, TabMenuTest,
    ::testing::Values(
        TabMenuCase{false, TabMove::ToNext, {"&Save", "&Close", "", "Move to Ne&xt Tab Group"}},
        TabMenuCase{false, 15,
                    {"&Save", "&Close", "", "New &Horizontal Tab Group", "New &Vertical Tab Group",
                     "Move to Ne&xt Tab Group", "Move to P&revious Tab Group"}},
        TabMenuCase{true, TabMove::NewVerticalGroup | TabMove::ToPrevious,
                    {"New &Vertical Tab Group", "Move to P&revious Tab Group", "", "&Cancel"}},
        TabMenuCase{true, 0, {"", "&Cancel"}}));

// Walks three windows through splitting, moving and merging. The steps build on each other, and
// each command acts on the active window, so SetActiveSubWindow() must come before Trigger()
// whenever another window is meant.
TEST_F(MainFrameTest, TabGroupCommandsMoveWindowsBetweenGroups)
{
    frame->resize(1000, 700);
    CTabGroupArea* area = frame->TabGroups();
    QMdiSubWindow* a = AddWindow(QStringLiteral("a.show"));
    QMdiSubWindow* b = AddWindow(QStringLiteral("b.show"));
    QMdiSubWindow* c = AddWindow(QStringLiteral("c.show"));
    ASSERT_EQ(area->ActiveSubWindow(), c);
    // With a single group there is no neighbour to move to in either direction.
    EXPECT_FALSE(frame->Action(MoveToNextGroup)->isEnabled());
    EXPECT_FALSE(frame->Action(MoveToPreviousGroup)->isEnabled());

    // c goes to a new group beside the first one.
    Trigger(NewVerticalGroup);
    ASSERT_EQ(area->GroupCount(), 2);
    // The command names the divider and orientation() the direction in which groups are lined up,
    // so a vertical group gives Qt::Horizontal.
    EXPECT_EQ(area->orientation(), Qt::Horizontal);
    EXPECT_EQ(area->GroupOf(c), 1);
    EXPECT_EQ(area->GroupOf(a), 0);
    EXPECT_EQ(area->ActiveSubWindow(), c);
    // Alone in its group, c can only go back; a new group would leave an empty one.
    EXPECT_FALSE(frame->Action(NewVerticalGroup)->isEnabled());
    EXPECT_FALSE(frame->Action(MoveToNextGroup)->isEnabled());

    // b follows it into the second group.
    area->SetActiveSubWindow(b);
    Trigger(MoveToNextGroup);
    EXPECT_EQ(area->GroupOf(b), 1);
    EXPECT_EQ(area->Group(1)->subWindowList().size(), 2);

    // Groups keep one orientation: a horizontal group cannot join vertical ones.
    EXPECT_TRUE(frame->Action(NewVerticalGroup)->isEnabled());
    EXPECT_FALSE(frame->Action(NewHorizontalGroup)->isEnabled());

    // Moving the last window out of a group removes the group.
    area->SetActiveSubWindow(a);
    // a was alone in group 0, so the move empties that group and leaves one group with all three
    // windows.
    Trigger(MoveToNextGroup);
    EXPECT_EQ(area->GroupCount(), 1);
    EXPECT_EQ(area->SubWindowList().size(), 3);

    // With one group left the orientation is free again, so the horizontal command that was
    // disabled above can now run.
    Trigger(NewHorizontalGroup);
    EXPECT_EQ(area->GroupCount(), 2);
    EXPECT_EQ(area->orientation(), Qt::Vertical);
    Trigger(MoveToPreviousGroup);
    EXPECT_EQ(area->GroupCount(), 1);

    // Closing every window of a second group removes it too.
    area->SetActiveSubWindow(b);
    // b leaves a and c behind and is alone in the second group, so closing it empties that group.
    // Two windows remain afterwards.
    Trigger(NewVerticalGroup);
    ASSERT_EQ(area->GroupCount(), 2);
    b->close();
    ASSERT_TRUE(WaitFor([&] { return area->GroupCount() == 1; }));
    EXPECT_EQ(area->SubWindowList().size(), 2);
}

TEST_F(MainFrameTest, LayoutIsSavedWhenTheFrameCloses)
{
    QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    // A value left by an earlier run would let the last check pass without anything being saved,
    // so the whole group is removed and the removal written out before the frame closes.
    settings.remove(QStringLiteral("MainFrame"));
    settings.sync();
    frame->show();
    bool asked = false;
    // Returning true lets the close go on, and asked proves that the guard was consulted. The
    // lambda refers to a local variable, so it must not be called after this test body ends.
    frame->SetCloseGuard([&] {
        asked = true;
        return true;
    });
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(asked);
    QSettings after(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
    EXPECT_FALSE(after.value(QStringLiteral("MainFrame/State")).toByteArray().isEmpty());
}

TEST_F(MainFrameTest, ARefusingCloseGuardKeepsTheFrameOpen)
{
    frame->show();
    frame->SetCloseGuard([] { return false; });
    // close() returns false when the close event is ignored, and the frame then stays visible.
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
}
} // namespace

namespace {
// Uses the dialog twice: first to activate a window, then to close two at once. The rows follow
// the order in which the windows were added.
TEST_F(MainFrameTest, WindowManagerListsActivatesAndClosesWindows)
{
    QMdiSubWindow* a = AddWindow(QStringLiteral("a.show"));
    AddWindow(QStringLiteral("b.show"));
    QMdiSubWindow* c = AddWindow(QStringLiteral("c.show"));
    CWindowsDialog dialog(frame->TabGroups(), frame.get());
    QStringList names;
    for (int i = 0; i < dialog.List()->count(); ++i)
        names << dialog.List()->item(i)->text();
    EXPECT_EQ(names, L({"a.show", "b.show", "c.show"}));
    EXPECT_EQ(dialog.List()->currentRow(), 2);  // the active window

    dialog.List()->setCurrentRow(0);
    dialog.ActivateButton()->click();
    EXPECT_EQ(frame->TabGroups()->ActiveSubWindow(), a);

    // A new dialog is built so that its list starts from the state after a was activated.
    CWindowsDialog again(frame->TabGroups(), frame.get());
    // Drops any row selected when the dialog was built; if row 0 stayed selected, a would be
    // closed along with b and c.
    again.List()->clearSelection();
    again.List()->item(2)->setSelected(true);
    again.List()->item(1)->setSelected(true);
    again.CloseButton()->click();
    // Read straight after the click without waiting, so the closed windows must have left the list
    // by the time click() returns.
    const QList<QMdiSubWindow*> left = frame->TabGroups()->SubWindowList();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0], a);
    EXPECT_EQ(again.List()->count(), 1);
    // c may already be deleted, so its pointer is only compared here and never dereferenced.
    EXPECT_FALSE(left.contains(c));
}
} // namespace
