// A window's life: modified flag and save prompt, save and save-as, closing commands, status
// rows following reports, tab groups with real windows, exit.
#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "WindowFixture.h"
#include "WaitFor.h"
#include "app/CBrelvoDoc.h"
#include "app/CBrelvoView.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/CTabGroupArea.h"
#include "panes/CommandIds.h"
#include "panes/StatusTableModel.h"

namespace {
// Drives the real windows of a started project through edit, save, close, regrouping and exit, and
// checks the outcome in the open frames, the rows of the status pane and the period stored in the
// window file. A typed period makes the change to save; an untouched file holds 200, so the stored
// value tells whether a write took place. Message boxes take an answer given beforehand, so it has
// to be set before the command that asks. The record of shown texts is cleared first, so that the
// counts cover that command alone.
struct PromptCase {
    const char* what;
    QMessageBox::StandardButton answer;
    bool closes;
    // True when 4321 must reach the file; otherwise the file still holds 200.
    bool writes;
};

// Readable names for the cases in test listings.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.what; }

class SavePromptTest : public WindowLifecycleTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(SavePromptTest, ClosingAModifiedWindowAsksOnce)
{
    StartWithProject(2);
    const PromptCase& c = GetParam();
    CChildFrame* frame = app->OpenFrames()[0];
    TypePeriod(frame->Dlg(), QStringLiteral("4321"));
    ASSERT_TRUE(frame->Document()->IsModified());

    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(c.answer);
    // The close command acts on the active window, and after the start the last one opened is on
    // top. Without this line the unmodified proj_2.show would close and nothing would be asked.
    app->MainFrame()->TabGroups()->SetActiveSubWindow(frame);
    Trigger(CommandId::CloseWindow);
    // Counts boxes of any kind, so a failure message after the prompt would fail here too.
    EXPECT_EQ(MessageBox::shownTexts().size(), 1) << c.what;
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("proj_1.show")));
    EXPECT_EQ(StoredPeriod(WindowFile(1)), c.writes ? 4321u : 200u) << c.what;
    EXPECT_EQ(app->OpenFrames().size(), c.closes ? 1 : 2) << c.what;
    EXPECT_EQ(StatusRows(), c.closes ? 1 : 2) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Answers, SavePromptTest,
                         ::testing::Values(PromptCase{"yes", QMessageBox::Yes, true, true},
                                           PromptCase{"no", QMessageBox::No, true, false},
                                           PromptCase{"cancel", QMessageBox::Cancel, false, false}));

TEST_F(WindowLifecycleTest, AnUnmodifiedWindowClosesWithoutAsking)
{
    StartWithProject(1);
    MessageBox::clearRecorded();
    Trigger(CommandId::CloseWindow);
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    EXPECT_TRUE(app->OpenFrames().isEmpty());
    EXPECT_EQ(StatusRows(), 0);
    // The last window gone: menu 128, and nothing left to close.
    ASSERT_TRUE(WaitFor([&] { return app->MainFrame()->CurrentMenuId() == 128; }));
    EXPECT_FALSE(app->MainFrame()->Action(CommandId::CloseWindow)->isEnabled());
}

TEST_F(WindowLifecycleTest, TheWindowsOwnExitButtonClosesItsTab)
{
    StartWithProject(2);
    CBrelvoDlg* dlg = app->OpenWindows()[1];
    dlg->ExitButton()->click();
    // Waits, because the button may close the tab after click() has returned.
    ASSERT_TRUE(WaitFor([&] { return app->OpenFrames().size() == 1; }));
    EXPECT_EQ(StatusRows(), 1);
    // Row 0 still names the first window, so the row removed was that of the window closed.
    EXPECT_EQ(app->MainFrame()->OutputBar()->Model()->CellText(0, StatusTableModel::kName),
              QStringLiteral("proj_1.show"));
}

TEST_F(WindowLifecycleTest, SaveWritesTheRecordAndClearsTheFlag)
{
    StartWithProject(1);
    CChildFrame* frame = app->OpenFrames()[0];
    TypePeriod(frame->Dlg(), QStringLiteral("777"));
    Trigger(CommandId::Save);
    EXPECT_EQ(StoredPeriod(WindowFile(1)), 777u);
    EXPECT_FALSE(frame->Document()->IsModified());
    MessageBox::clearRecorded();
    // The saved window must close without a prompt, since saving cleared the flag that causes one.
    app->CloseAllWindows();
    EXPECT_EQ(PromptsShown(), 0);
}

TEST_F(WindowLifecycleTest, SaveAsWritesUnderTheNewNameAndTheWindowTakesIt)
{
    StartWithProject(1);
    CChildFrame* frame = app->OpenFrames()[0];
    TypePeriod(frame->Dlg(), QStringLiteral("555"));
    const QString target = dir.filePath(QStringLiteral("copy"));  // ".show" is added
    MessageBox::setNextPath(target);
    Trigger(CommandId::SaveAs);
    EXPECT_EQ(StoredPeriod(target + QStringLiteral(".show")), 555u);
    EXPECT_EQ(StoredPeriod(WindowFile(1)), 200u);  // the old file is left as it was
    EXPECT_EQ(frame->Document()->Title(), QStringLiteral("copy.show"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("copy.show"));
    EXPECT_EQ(app->MainFrame()->OutputBar()->Model()->CellText(0, StatusTableModel::kName),
              QStringLiteral("copy.show"));
    EXPECT_FALSE(frame->Document()->IsModified());
}

TEST_F(WindowLifecycleTest, CloseByNameMatchesExactly)
{
    StartWithProject(3);
    // The name differs only in case and closes nothing, yet the call returns true: the result does
    // not tell whether a window was found.
    EXPECT_TRUE(app->CloseWindowByName(QStringLiteral("PROJ_2.show")));
    EXPECT_EQ(app->OpenFrames().size(), 3);
    EXPECT_TRUE(app->CloseWindowByName(QStringLiteral("proj_2.show")));
    ASSERT_EQ(app->OpenFrames().size(), 2);
    EXPECT_EQ(app->OpenFrames()[1]->Document()->Title(), QStringLiteral("proj_3.show"));
    EXPECT_EQ(StatusRows(), 2);
}

TEST_F(WindowLifecycleTest, CloseAllStopsAtACancelledPrompt)
{
    StartWithProject(3);
    TypePeriod(app->OpenWindows()[1], QStringLiteral("9"));
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(app->CloseAllWindows());
    // Both unmodified windows are gone, the one opened before the refused window and the one after
    // it; only the refused one is left.
    ASSERT_EQ(app->OpenFrames().size(), 1);
    EXPECT_EQ(app->OpenFrames()[0]->Document()->Title(), QStringLiteral("proj_2.show"));
    EXPECT_EQ(StatusRows(), 1);
    EXPECT_EQ(PromptsShown(), 1);
}

TEST_F(WindowLifecycleTest, StatusPaneFollowsReportsOfEveryWindow)
{
    StartWithProject(2);
    StatusTableModel* model = app->MainFrame()->OutputBar()->Model();
    ASSERT_EQ(model->CellText(1, StatusTableModel::kState), QStringLiteral("断开"));
    CBrelvoDlg* second = app->OpenWindows()[1];
    second->StartButton()->click();
    // Read straight after the click without waiting, so the report has to reach the pane before
    // click() returns.
    EXPECT_EQ(model->CellText(1, StatusTableModel::kState), QStringLiteral("等待客户端连接..."));
    EXPECT_EQ(model->CellText(0, StatusTableModel::kState), QStringLiteral("断开"));
    second->StopButton()->click();
    EXPECT_NE(model->CellText(1, StatusTableModel::kState), QStringLiteral("等待客户端连接..."));
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(WindowLifecycleTest, StatusRowTooltipListsTheWindowsLinkEvents)
{
    StartWithProject(2);
    StatusTableModel* model = app->MainFrame()->OutputBar()->Model();
    CBrelvoDlg* second = app->OpenWindows()[1];
    second->StartButton()->click();
    second->StopButton()->click();
    const QString tip = model->index(1, StatusTableModel::kState).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("连接事件：\n"))) << tip.toStdString();
    // An event before the last ends with a line break; the next check wants none after the last.
    EXPECT_TRUE(tip.contains(QStringLiteral("  等待客户端连接...\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("  连接关闭"))) << tip.toStdString();
    EXPECT_EQ(model->index(1, StatusTableModel::kName).data(Qt::ToolTipRole).toString(), tip) << "the whole row";
    EXPECT_FALSE(model->index(0, StatusTableModel::kState).data(Qt::ToolTipRole).isValid())
        << "a window without events has no tooltip";
}

TEST_F(WindowLifecycleTest, TabGroupCommandsMoveRealWindows)
{
    StartWithProject(3);
    CTabGroupArea* area = app->MainFrame()->TabGroups();
    CChildFrame* last = app->OpenFrames()[2];
    // The new group takes the active window, so the window to move is made active first.
    area->SetActiveSubWindow(last);
    Trigger(CommandId::NewVerticalGroup);
    ASSERT_EQ(area->GroupCount(), 2);
    EXPECT_EQ(area->GroupOf(last), 1);
    EXPECT_EQ(app->ActiveFrame(), last);
    // The moved window still works: its reports still reach its row.
    last->Dlg()->StartButton()->click();
    // The row stays tied to the window, not to its group: the third window opened still reports to
    // row 2.
    EXPECT_EQ(app->MainFrame()->OutputBar()->Model()->CellText(2, StatusTableModel::kState),
              QStringLiteral("等待客户端连接..."));
    Trigger(CommandId::MoveToPreviousGroup);
    // The second group held only this window, so it goes once the window has moved back.
    EXPECT_EQ(area->GroupCount(), 1);
    EXPECT_EQ(app->OpenFrames().size(), 3);
}

TEST_F(WindowLifecycleTest, TheConnectionWindowFillsItsTab)
{
    StartWithProject(1);
    CMainFrame* frame = app->MainFrame();
    // The second size is smaller, so the window has to follow its tab when it shrinks too.
    for (const QSize size : {QSize(1200, 800), QSize(900, 700)}) {
        frame->resize(size);
        CBrelvoView* view = app->OpenFrames()[0]->View();
        // A resize may reach the inner window only through later events, so the test waits. Its
        // geometry is in the view's coordinates and can be compared with the view's own rect.
        ASSERT_TRUE(WaitFor([&] { return view->Dlg()->geometry() == view->rect(); }))
            << size.width();
    }
}

TEST_F(WindowLifecycleTest, ExitRemembersTheProjectAfterAskingAboutModifiedWindows)
{
    StartWithProject(2);
    TypePeriod(app->OpenWindows()[0], QStringLiteral("1000"));
    // Overwrites the path remembered for the start, so that finding projectPath later proves the
    // exit wrote it.
    Remember(QStringLiteral("/somewhere/else.bp"));

    // Cancel: the program stays open and nothing is written.
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(app->MainFrame()->close());
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_EQ(Remembered().toString(), QStringLiteral("/somewhere/else.bp"));
    EXPECT_EQ(StoredPeriod(WindowFile(1)), 200u);

    // Yes: the record is saved, the project remembered, and nobody asks a second time.
    MessageBox::clearRecorded();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    EXPECT_TRUE(app->MainFrame()->close());
    EXPECT_EQ(PromptsShown(), 1);
    EXPECT_EQ(StoredPeriod(WindowFile(1)), 1000u);
    EXPECT_EQ(Remembered().toString(), projectPath);
    app->ExitInstance();
    // The record was not cleared in between, so a count still at 1 means ExitInstance asked
    // nothing.
    EXPECT_EQ(PromptsShown(), 1);

    // The next start reopens it.
    app.reset();
    Start();
    EXPECT_EQ(app->ProjectPath(), projectPath);
    EXPECT_EQ(app->OpenFrames().size(), 2);
    // Taken from the new window's record in memory, so the saved period was written to the file
    // and loaded again.
    EXPECT_EQ(app->OpenWindows()[0]->Record().m_FrameCtrlData.AutoSendTime, 1000u);
}
} // namespace
