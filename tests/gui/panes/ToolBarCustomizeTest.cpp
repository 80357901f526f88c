// The user's toolbar: which buttons it shows in what order, changed by Alt+drag, its context menu
// and the customise dialog, remembered per user and put back by "重置".
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../commands/DialogDriver.h"
#include "WaitFor.h"
#include "panes/CMainFrame.h"
#include "panes/CToolBarCustomizeDlg.h"
#include "panes/CommandIds.h"
#include "panes/ToolBarCustomizer.h"
#include "panes/ToolBarLayout.h"

namespace {
using namespace CommandId;
using Ids = std::vector<int>;

// The expected order of a fresh toolbar. The context menu lists its button entries in this order
// too, and the drag cases are worked out from it, so a new default button has to be added here and
// in their lists.
const Ids kDefault = {NewProject, OpenProject,  NewWindow,     DeleteWindow,  OpenAllWindows, CloseAllWindows, StartAll,
                      StopAll,    StartSendAll, StopSendAll,   ClearCountAll, QuickSet,       About};

Ids ToIds(const QList<int>& list) { return Ids(list.begin(), list.end()); }

// ---- the layout alone --------------------------------------------------------------------------

struct MoveCase {
    // A leading "-" in the stored form marks a hidden button. The gap beforeVisible is counted
    // over the shown buttons only: 0 lies before the first of them, and a number past the end
    // means behind the last.
    const char* label;
    QStringList start;  // stored form, over the commands 1..5
    int id;
    int beforeVisible;
    QStringList after;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.label; }

class LayoutMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(LayoutMove, TheButtonLandsInTheGapAndHiddenOnesStay)
{
    const MoveCase& c = GetParam();
    const QList<int> ids{1, 2, 3, 4, 5};
    // The case goes through the stored form both ways, so reading and writing the list are
    // exercised along with the move.
    QList<ToolBarButton> buttons = ToolBarLayout::FromStrings(c.start, ids);
    ToolBarLayout::MoveVisible(buttons, c.id, c.beforeVisible);
    EXPECT_EQ(ToolBarLayout::ToStrings(buttons), c.after);
}

QStringList S(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromLatin1(i);
    return out;
}

// Gaps are counted with the moved button still in place: 3 is the third shown button, so gaps 2
// and 3 lie on either side of it and change nothing. In "past_a_hidden_one" the shown buttons are
// 1, 3, 4, 5, so gap 2 is the one before 4; button 1 lands there and the hidden 2 is left in
// front.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutMove,
    ::testing::Values(MoveCase{"first_to_end", S({"1", "2", "3", "4", "5"}), 1, 5, S({"2", "3", "4", "5", "1"})},
                      MoveCase{"last_to_front", S({"1", "2", "3", "4", "5"}), 5, 0, S({"5", "1", "2", "3", "4"})},
                      MoveCase{"onto_its_own_gap", S({"1", "2", "3", "4", "5"}), 3, 2, S({"1", "2", "3", "4", "5"})},
                      MoveCase{"onto_the_gap_after_it", S({"1", "2", "3", "4", "5"}), 3, 3, S({"1", "2", "3", "4", "5"})},
                      MoveCase{"past_a_hidden_one", S({"1", "-2", "3", "4", "5"}), 1, 2, S({"-2", "3", "1", "4", "5"})},
                      MoveCase{"hidden_one_does_not_move", S({"1", "-2", "3", "4", "5"}), 2, 0, S({"1", "-2", "3", "4", "5"})},
                      MoveCase{"gap_beyond_the_end", S({"1", "2", "3", "4", "5"}), 2, 99, S({"1", "3", "4", "5", "2"})}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ToolBarLayoutText, StoredListIsReadAgainstTheCommandsThereAre)
{
    const QList<int> ids{1, 2, 3};
    // Unknown, repeated and unreadable entries go; a command the list lacks comes last, shown.
    const QList<ToolBarButton> read = ToolBarLayout::FromStrings(S({"3", "-1", "9", "3", "x", "-"}), ids);
    // "3" is kept, "-1" becomes a hidden 1, 9 is no command here, the second "3" is dropped, and
    // "x" and "-" hold no number. Command 2 was not in the list, so it is appended.
    EXPECT_EQ(ToolBarLayout::ToStrings(read), S({"3", "-1", "2"}));
}

// ---- the toolbar of the main frame -------------------------------------------------------------

class ToolBarCustomizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout has to go before the frame is built, or one stored earlier would shape the
        // toolbar under test.
        ForgetLayout();
        MakeFrame();
    }
    void TearDown() override
    {
        // The frame goes first, so that nothing it might still store while closing outlives the
        // clean-up.
        frame.reset();
        ForgetLayout();
    }

    // The names given to QSettings must be the ones the main frame stores its layout under, here
    // and in Stored(), or the tests would clear and read a different place.
    static void ForgetLayout()
    {
        QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
        settings.remove(ToolBarLayout::SettingsKey());
    }
    // A missing key reads as an empty list, which is how the tests recognise that no layout is
    // stored.
    static QStringList Stored()
    {
        QSettings settings(QStringLiteral("Brelvo"), QStringLiteral("Brelvo"));
        return settings.value(ToolBarLayout::SettingsKey()).toStringList();
    }

    // Also used to imitate a restart. Callers reset the old frame first, because assigning over a
    // live one would build the new frame before destroying the old.
    void MakeFrame()
    {
        frame = std::make_unique<CMainFrame>();
        frame->resize(1000, 600);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    // The commands of the toolbar's buttons, left to right.
    Ids Shown() const
    {
        // Does not ask whether an action is visible, so a hidden button must be taken off the
        // toolbar to be missing here.
        Ids ids;
        for (QAction* a : frame->ToolBar()->actions())
            ids.push_back(a->data().toInt());
        return ids;
    }

    // Null when the toolbar has no button for the command. LeftOf and RightOf use the result
    // unchecked, so they may only be asked about buttons that are shown.
    QToolButton* Button(int id) const
    {
        return qobject_cast<QToolButton*>(frame->ToolBar()->widgetForAction(frame->Action(id)));
    }

    // Alt held on the button of id, the mouse dragged to pos (toolbar coordinates) and released.
    void AltDrag(int id, const QPoint& pos)
    {
        QToolButton* button = Button(id);
        ASSERT_NE(button, nullptr);
        // Laid out before its geometry is read.
        QTest::qWait(0);
        const QPoint start = button->rect().center();
        // All events go to the pressed button, so the drop point is converted to its coordinates
        // and may lie far outside its rectangle.
        const QPoint end = button->mapFrom(frame->ToolBar(), pos);
        QTest::mousePress(button, Qt::LeftButton, Qt::AltModifier, start);
        QTest::mouseMove(button, (start + end) / 2);
        QTest::mouseMove(button, end);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::AltModifier, end);
    }

    // A third of the width from the centre stays inside the button but clearly in one half, 10
    // pixels off for a width of 30. The half decides whether the drop falls before or behind the
    // button.
    QPoint LeftOf(int id) const { return Button(id)->geometry().center() - QPoint(Button(id)->width() / 3, 0); }
    QPoint RightOf(int id) const { return Button(id)->geometry().center() + QPoint(Button(id)->width() / 3, 0); }

    QMenu* OpenContextMenu()
    {
        // Emits the request directly instead of sending a right click, so no mouse position over a
        // button is involved.
        Q_EMIT frame->ToolBar()->customContextMenuRequested(QPoint(2, 2));
        QMenu* found = nullptr;
        WaitFor([&] {
            for (QMenu* m : frame->findChildren<QMenu*>(QStringLiteral("ToolBarContextMenu"))) {
                // A menu closed earlier can still be a child of the frame, so only a visible one
                // counts. Without one in time the result stays null, which callers have to check.
                if (m->isVisible())
                    found = m;
            }
            return found != nullptr;
        });
        return found;
    }

    std::unique_ptr<CMainFrame> frame;
};

// The target is read only for the two drops beside a button; the case that leaves the toolbar
// passes 0.
struct DragCase {
    const char* label;
    int id;
    enum Where { LeftOfTarget, RightOfTarget, OffTheToolBar } where;
    int target;
    Ids after;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.label; }

class AltDragTest : public ToolBarCustomizeTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(AltDragTest, RearrangesOrHidesAndIsRemembered)
{
    const DragCase& c = GetParam();
    // The expected orders are all worked out from the default, so a case starting from another
    // layout would prove nothing.
    ASSERT_EQ(Shown(), kDefault);
    QPoint to;
    switch (c.where) {
    case DragCase::LeftOfTarget:
        to = LeftOf(c.target);
        break;
    case DragCase::RightOfTarget:
        to = RightOf(c.target);
        break;
    case DragCase::OffTheToolBar:
        // 200 pixels below the toolbar's lower edge, too far away to count as a gap between
        // buttons.
        to = QPoint(frame->ToolBar()->width() / 2, frame->ToolBar()->height() + 200);
        break;
    }
    AltDrag(c.id, to);
    EXPECT_EQ(Shown(), c.after);

    // The next start shows the same toolbar.
    frame.reset();
    // The old frame is gone, so the arrangement can only come from what was stored.
    MakeFrame();
    EXPECT_EQ(Shown(), c.after);
}

// The id must be in kDefault: erasing at end() is undefined.
Ids Without(int id)
{
    Ids ids = kDefault;
    ids.erase(std::find(ids.begin(), ids.end(), id));
    return ids;
}

// The fifth button is OpenAllWindows. Dropping NewProject on its right half puts it behind that
// one, and the four buttons after NewProject each move one place to the left. StartAll dropped on
// its own right half lands in the gap behind itself, so nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Drags, AltDragTest,
    ::testing::Values(
        DragCase{"first_behind_the_fifth", NewProject, DragCase::RightOfTarget, OpenAllWindows,
                 {OpenProject, NewWindow, DeleteWindow, OpenAllWindows, NewProject, CloseAllWindows, StartAll, StopAll,
                  StartSendAll, StopSendAll, ClearCountAll, QuickSet, About}},
        DragCase{"last_before_the_first", About, DragCase::LeftOfTarget, NewProject,
                 {About, NewProject, OpenProject, NewWindow, DeleteWindow, OpenAllWindows, CloseAllWindows, StartAll,
                  StopAll, StartSendAll, StopSendAll, ClearCountAll, QuickSet}},
        DragCase{"dropped_on_itself", StartAll, DragCase::RightOfTarget, StartAll, kDefault},
        DragCase{"dragged_off_is_hidden", DeleteWindow, DragCase::OffTheToolBar, 0, Without(DeleteWindow)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToolBarCustomizeTest, WithoutAltAButtonRunsItsCommandAndStaysPut)
{
    int triggered = 0;
    QObject::connect(frame->Action(QuickSet), &QAction::triggered, [&] { ++triggered; });
    QToolButton* button = Button(QuickSet);
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(triggered, 1);
    // With Alt the same click picks the button up instead.
    AltDrag(QuickSet, Button(QuickSet)->geometry().center());
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(Shown(), kDefault);
    // Picking a button up and dropping it where it was stores nothing, so the user still counts as
    // having no layout of their own.
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(ToolBarCustomizeTest, ContextMenuShowsAndHidesButtonsAndResets)
{
    QMenu* menu = OpenContextMenu();
    ASSERT_NE(menu, nullptr);
    // One checked entry per button, then Customize... and 重置.
    const QList<QAction*> entries = menu->actions();
    // With 13 buttons the menu has 16 entries. Customize is at index 14 and the reset entry at 15;
    // index 13 lies between them and the button entries.
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(kDefault.size()) + 3);
    for (size_t i = 0; i < kDefault.size(); ++i) {
        EXPECT_EQ(entries[i]->data().toInt(), kDefault[i]);
        EXPECT_TRUE(entries[i]->isChecked());
    }
    EXPECT_EQ(entries[kDefault.size() + 1], frame->Action(Customize));
    EXPECT_EQ(entries.last()->text(), QStringLiteral("重置"));

    entries[1]->trigger();  // 打开项目 off
    menu->close();
    EXPECT_EQ(Shown(), Without(OpenProject));
    // The hidden button stays in the stored list with a minus sign. If it were left out, reading
    // the list would add it back at the end, shown.
    EXPECT_TRUE(Stored().contains(QStringLiteral("-%1").arg(OpenProject)));

    menu = OpenContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions()[1]->isChecked());
    menu->actions().last()->trigger();  // 重置
    menu->close();
    EXPECT_EQ(Shown(), kDefault);
    // Resetting leaves no stored list behind, rather than storing the default order.
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(ToolBarCustomizeTest, CustomizeDialogReordersHidesAndResets)
{
    // Offered under View ▸ 工具栏 in both menus.
    for (QMenu* list : frame->findChildren<QMenu*>(QStringLiteral("ToolbarListMenu")))
        EXPECT_TRUE(list->actions().contains(frame->Action(Customize)));

    // First row down twice, the third one (新建窗口, now second) unticked, OK.
    auto drive = WhenDialogOpens<CToolBarCustomizeDlg>([](CToolBarCustomizeDlg* dlg) {
        // The selection has to follow the moved row for the second click to move it again. Two
        // steps take NewProject from row 0 to row 2, leaving OpenProject and NewWindow above it,
        // so item 1 below is NewWindow.
        dlg->List()->setCurrentRow(0);
        QTest::mouseClick(dlg->DownButton(), Qt::LeftButton);
        QTest::mouseClick(dlg->DownButton(), Qt::LeftButton);
        dlg->List()->item(1)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    // The driver must be set up before this call, since its outcome is checked as soon as trigger
    // returns.
    frame->Action(Customize)->trigger();
    ASSERT_TRUE(drive->found);
    EXPECT_FALSE(drive->leftOpen);
    // 新建窗口, moved up between them, is hidden.
    EXPECT_EQ(Shown(), (Ids{OpenProject, NewProject, DeleteWindow, OpenAllWindows, CloseAllWindows, StartAll, StopAll,
                            StartSendAll, StopSendAll, ClearCountAll, QuickSet, About}));

    // The dialog opens on that layout; Cancel keeps it, 重置 then OK brings back the default.
    auto cancel = WhenDialogOpens<CToolBarCustomizeDlg>([](CToolBarCustomizeDlg* dlg) {
        // Hidden buttons keep their row in the dialog, only unticked.
        EXPECT_EQ(dlg->List()->item(1)->checkState(), Qt::Unchecked);
        dlg->List()->item(0)->setCheckState(Qt::Unchecked);
        dlg->reject();
    });
    frame->Action(Customize)->trigger();
    ASSERT_TRUE(cancel->found);
    // 13 buttons less NewWindow, hidden earlier. Had the cancelled change been applied,
    // OpenProject would be gone too and 11 would be left.
    EXPECT_EQ(Shown().size(), 12u);

    auto reset = WhenDialogOpens<CToolBarCustomizeDlg>([](CToolBarCustomizeDlg* dlg) {
        QTest::mouseClick(dlg->ResetButton(), Qt::LeftButton);
        QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    frame->Action(Customize)->trigger();
    ASSERT_TRUE(reset->found);
    // The reset undoes the new order as well as the hidden button.
    EXPECT_EQ(Shown(), kDefault);
}

} // namespace
