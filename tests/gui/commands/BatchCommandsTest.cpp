// The commands that act on every open window at once, and the default parameters new windows
// start from, driven through the frame's actions. Links run on 127.0.0.1 only.
#include <QCheckBox>
#include <QComboBox>
#include <QTcpServer>
#include <QUdpSocket>

#include "AppFixture.h"
#include "WaitFor.h"
#include "app/CFastSet.h"
#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "persist/DefaultParams.h"
#include "channel/IpAddressEdit.h"
#include "channel/SendListModel.h"
#include "channel/SendListPanel.h"
#include "sendlist/SendListRunner.h"
#include "CaseName.h"

namespace {

using namespace CommandId;

// A UDP port free at this moment (the OS picks it).
uint16_t FreeUdpPort()
{
    // The socket closes when the function returns, which frees the port for the window that will
    // use it. The result is 0 if no port could be bound.
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::LocalHost, 0))
        return 0;
    return probe.localPort();
}

// Starts each test with an open project named batch and no windows; the helpers add windows
// through the Default Settings and New Window commands.
class BatchCommandsTest : public AppFixture {
protected:
    void SetUp() override
    {
        // Must come first: creating the project needs the running application.
        AppFixture::SetUp();
        projectFile = CreateProject(QStringLiteral("batch"));
    }

    // count UDP windows, each sending to itself on its own port (local = remote = a free port).
    void AddLoopbackWindows(int count)
    {
        // A new window takes its parameters from the defaults, so the defaults are rewritten
        // before each one to give it its own port. Sending to its own port, a window receives
        // exactly its own frames.
        for (int i = 0; i < count; ++i) {
            const uint16_t port = FreeUdpPort();
            ASSERT_NE(port, 0);
            SetDefaults([port](CDefaultParamDlg* dlg) {
                // Index 2 is the UDP mode.
                dlg->WorkModeCombo()->setCurrentIndex(2);
                dlg->LocalPortEdit()->setText(QString::number(port));
                dlg->RemoteIpEdit()->SetAddress({127, 0, 0, 1});
                dlg->RemotePortEdit()->setText(QString::number(port));
                dlg->FrameIdEdit()->setText(QStringLiteral("123"));
                dlg->DataEdit()->setPlainText(QStringLiteral("11 22 33"));
            });
            AddWindow();
        }
        // Compares with all open windows, so the helper expects to be called while none is open.
        ASSERT_EQ(app->OpenWindows().size(), count);
    }

    // Quick Set with text typed into the period; returns whether the dialog accepted it.
    bool RunQuickSet(const QString& text)
    {
        bool accepted = false;
        auto drive = WhenDialogOpens<CFastSet>([&](CFastSet* dlg) {
            // The dialog starts from 100 whatever the windows use; a second call after 40000 was
            // set finds 100 again.
            EXPECT_EQ(dlg->PeriodEdit()->text(), QStringLiteral("100"));
            dlg->PeriodEdit()->setText(text);
            QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
            // A refused text keeps the dialog on the screen, so its visibility right after OK
            // tells the outcome. leftOpen is not checked here because a refusal is a valid result.
            accepted = !dlg->isVisible();
        });
        Trigger(CommandId::QuickSet);
        EXPECT_TRUE(drive->found);
        return accepted;
    }

    QString projectFile;
};

TEST_F(BatchCommandsTest, WithoutOpenWindowsTheBatchCommandsDoNothing)
{
    // The commands must be enabled even without a window, since Trigger fails on a disabled one.
    for (int id : {StartAll, StopAll, StartSendAll, StopSendAll, ClearCountAll})
        ASSERT_TRUE(Trigger(id));
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    EXPECT_TRUE(RunQuickSet(QStringLiteral("5")));  // the dialog still shows, then nothing changes
    EXPECT_TRUE(app->OpenWindows().isEmpty());
}

TEST_F(BatchCommandsTest, StartAllAndStopAllReachEveryOpenWindowAndLeaveClosedOnesAlone)
{
    AddLoopbackWindows(3);
    // The third is closed: it is not started.
    CBrelvoDlg* closed = app->OpenWindows().last();
    ASSERT_TRUE(FrameOf(closed)->close());
    // The list is taken after the closing, so it holds the two windows the commands should reach.
    const QList<CBrelvoDlg*> windows = app->OpenWindows();
    ASSERT_EQ(windows.size(), 2);

    ASSERT_TRUE(Trigger(StartAll));
    QList<uint16_t> ports;
    for (CBrelvoDlg* dlg : windows) {
        // Commands tells which buttons apply: a started link offers stop and no longer start.
        EXPECT_FALSE(dlg->Connection().Commands().start);
        EXPECT_TRUE(dlg->Connection().Commands().stop);
        EXPECT_NE(dlg->Connection().BoundPort(), 0);
        ports << dlg->Connection().BoundPort();
    }
    // Starting again leaves started links as they are.
    ASSERT_TRUE(Trigger(StartAll));
    // Same port as before for each window, in the order in which the ports were noted.
    for (int i = 0; i < windows.size(); ++i)
        EXPECT_EQ(windows[i]->Connection().BoundPort(), ports[i]);

    ASSERT_TRUE(Trigger(StopAll));
    for (CBrelvoDlg* dlg : windows) {
        EXPECT_TRUE(dlg->Connection().Commands().start);
        EXPECT_FALSE(dlg->Connection().Commands().stop);
        // Stop must bring the link itself down, not only switch the buttons.
        EXPECT_EQ(dlg->Connection().LinkUp(), 0);
    }
}

// A TcpClient whose converter is not there retries its connect; Stop All ends that for good: the
// converter that turns up afterwards is not connected to until the next Start.
TEST_F(BatchCommandsTest, StopAllKeepsARetryingClientDown)
{
    uint16_t port = 0;
    {
        // The listener lives only in this block. Afterwards the port is known but nobody listens
        // on it, so the client's connect fails.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    SetDefaults([port](CDefaultParamDlg* dlg) {
        // Index 1 is the TCP client mode.
        dlg->WorkModeCombo()->setCurrentIndex(1);
        dlg->RemoteIpEdit()->SetAddress({ 127, 0, 0, 1 });
        dlg->RemotePortEdit()->setText(QString::number(port));
    });
    AddWindow();
    CConnection& link = app->OpenWindows().first()->Connection();
    ASSERT_TRUE(Trigger(StartAll));
    // Waits for a real failure, so that the client is in its retrying state when Stop All comes.
    ASSERT_TRUE(WaitFor([&] { return link.Status().strState == "连接失败"; }, 20000));

    ASSERT_TRUE(Trigger(StopAll));
    EXPECT_EQ(link.Status().strState, "连接关闭");
    QTcpServer converter;
    // The converter appears at the very address the client was trying, so a retry still pending
    // would get through.
    ASSERT_TRUE(converter.listen(QHostAddress::LocalHost, port));
    // Retries come a second apart: for more than two of them nothing connects.
    EXPECT_FALSE(WaitFor([&] { return converter.hasPendingConnections() || link.LinkUp() != 0; }, 2500));
    EXPECT_EQ(link.Status().strState, "连接关闭");
    EXPECT_TRUE(link.Commands().start);

    ASSERT_TRUE(Trigger(StartAll));
    // The same server is reached after a new Start, so the silence before was the work of Stop All
    // and not of an unreachable port.
    EXPECT_TRUE(WaitFor([&] { return link.LinkUp() != 0; }, 20000));
    ASSERT_TRUE(Trigger(StopAll));
}

TEST_F(BatchCommandsTest, StartSendingAllTwiceKeepsTheOneRunningTimer)
{
    AddLoopbackWindows(2);
    // A minute is far longer than the test needs, so the timer does not fire and its remaining
    // time only falls.
    ASSERT_TRUE(RunQuickSet(QStringLiteral("60000")));
    ASSERT_TRUE(Trigger(StartSendAll));
    const QList<CBrelvoDlg*> windows = app->OpenWindows();
    for (CBrelvoDlg* dlg : windows) {
        // Automatic sending is switched on although no link has been started here.
        EXPECT_EQ(dlg->Connection().AutoSendFlag(), CConnection::kOn);
        EXPECT_EQ(dlg->AutoSendButton()->text(), QStringLiteral("停止自动发送"));
        EXPECT_EQ(dlg->Connection().AutoSendIntervalMs(), 60000);
    }
    // Let some time pass, so a restarted timer would show a fresh full interval.
    CConnection& first = windows.first()->Connection();
    ASSERT_TRUE(WaitFor([&] { return first.AutoSendRemainingMs() < 60000 - 50; }, 10000));
    const int before = first.AutoSendRemainingMs();

    ASSERT_TRUE(Trigger(StartSendAll));
    // A restarted timer would be back near 60000, while before is under 59950. Equal is allowed
    // because both readings may fall in the same millisecond.
    EXPECT_LE(first.AutoSendRemainingMs(), before);
    EXPECT_EQ(first.AutoSendFlag(), CConnection::kOn);

    ASSERT_TRUE(Trigger(StopSendAll));
    for (CBrelvoDlg* dlg : windows) {
        EXPECT_EQ(dlg->Connection().AutoSendFlag(), 0);
        // -1 means that no timer is running, as opposed to 0 for one about to fire.
        EXPECT_EQ(dlg->Connection().AutoSendRemainingMs(), -1);
        EXPECT_EQ(dlg->AutoSendButton()->text(), QStringLiteral("自动发送"));
    }
    ASSERT_TRUE(Trigger(StopSendAll));  // nobody sending: nothing changes
    EXPECT_EQ(first.AutoSendFlag(), 0);
}

TEST_F(BatchCommandsTest, StartAndStopEveryWindowsSendList)
{
    AddLoopbackWindows(3);
    const QList<CBrelvoDlg*> windows = app->OpenWindows();
    SendList list;
    // One row, sent every 10 ms, so three frames are back soon after the start.
    SendListRow row;
    row.idText = QStringLiteral("0456");
    row.dataText = QStringLiteral("01 02");
    row.periodText = QStringLiteral("10");
    list.rows = {row};
    windows[0]->SendList()->Model()->SetList(list);
    windows[1]->SendList()->Model()->SetList(list);  // window 3's list is empty
    ASSERT_TRUE(Trigger(StartAll));

    ASSERT_TRUE(Trigger(StartListAll));
    EXPECT_TRUE(windows[0]->SendList()->Runner()->IsRunning());
    EXPECT_TRUE(windows[1]->SendList()->Runner()->IsRunning());
    // A window with an empty list is passed over without a message and does not keep the others
    // from starting.
    EXPECT_FALSE(windows[2]->SendList()->Runner()->IsRunning());
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << "a batch asks nothing";
    // Each window sends to itself: its list's frames come back.
    for (int i : {0, 1})
        EXPECT_TRUE(WaitFor([&] { return windows[i]->Connection().RecvCount() >= 3; }, 10000)) << "window " << i;
    // Its link is up like the others', so the zero comes from the empty list alone.
    EXPECT_EQ(windows[2]->Connection().SendCount(), 0);

    ASSERT_TRUE(Trigger(StopListAll));
    for (CBrelvoDlg* dlg : windows)
        EXPECT_FALSE(dlg->SendList()->Runner()->IsRunning());
    ASSERT_TRUE(Trigger(StopAll));
}

// One text typed into Quick Set and whether the dialog should take it.
struct QuickSetCase {
    const char* text;
    bool accepted;
};

class QuickSetCommand : public BatchCommandsTest, public ::testing::WithParamInterface<QuickSetCase> {};

// Checks the period in each place that holds it: connection, record, edit and the document's
// modified mark. A refused text must leave them alone in both windows.
TEST_P(QuickSetCommand, SetsEveryOpenWindowsPeriodOrChangesNothing)
{
    const QuickSetCase& c = GetParam();
    AddLoopbackWindows(2);
    const QList<CBrelvoDlg*> windows = app->OpenWindows();
    // The windows come from the same default period, so the first one's value serves for both.
    const int old = windows.first()->Connection().Period();
    // Drops messages from the set-up, so that the count below is that of the refusal.
    MessageBox::clearRecorded();

    EXPECT_EQ(RunQuickSet(QString::fromUtf8(c.text)), c.accepted);
    for (CBrelvoDlg* dlg : windows) {
        if (c.accepted) {
            const int period = QString::fromUtf8(c.text).toInt();
            EXPECT_EQ(dlg->Connection().Period(), period);
            EXPECT_EQ(dlg->Record().m_FrameCtrlData.AutoSendTime, uint32_t(period));
            EXPECT_EQ(dlg->PeriodEdit()->text(), QString::number(period));
            EXPECT_TRUE(FrameOf(dlg)->Document()->IsModified());
        } else {
            // One message for the dialog, not one for each open window; the loop merely checks the
            // same count twice.
            EXPECT_EQ(MessageBox::shownTexts().size(), 1);
            EXPECT_EQ(dlg->Connection().Period(), old);
            EXPECT_FALSE(FrameOf(dlg)->Document()->IsModified());
        }
    }
}

// Both ends of the range, 0 and 100000, are accepted. 100001 and -1 lie one step outside, and the
// last text is no number at all.
INSTANTIATE_TEST_SUITE_P(Bounds, QuickSetCommand,
                         ::testing::Values(QuickSetCase{"0", true}, QuickSetCase{"100000", true},
                                           QuickSetCase{"100001", false}, QuickSetCase{"-1", false},
                                           QuickSetCase{"fast", false}),
                         [](const auto& info) { return TextCaseName("period", info.param.text, info.param.accepted); });

TEST_F(BatchCommandsTest, QuickSetWhileSendingKeepsTheRunningPeriod)
{
    AddLoopbackWindows(1);
    CBrelvoDlg* dlg = app->OpenWindows().first();
    ASSERT_TRUE(RunQuickSet(QStringLiteral("40000")));
    ASSERT_TRUE(Trigger(StartSendAll));
    ASSERT_TRUE(RunQuickSet(QStringLiteral("50")));
    EXPECT_EQ(dlg->PeriodEdit()->text(), QStringLiteral("50"));
    // The edit already shows 50, but the running timer keeps the interval it was started with.
    EXPECT_EQ(dlg->Connection().AutoSendIntervalMs(), 40000);
    // Stopping and starting again picks the new period up.
    ASSERT_TRUE(Trigger(StopSendAll));
    ASSERT_TRUE(Trigger(StartSendAll));
    // The interval is read from the period at the start of sending, hence the stop before it.
    EXPECT_EQ(dlg->Connection().AutoSendIntervalMs(), 50);
    ASSERT_TRUE(Trigger(StopSendAll));
}

// The answer given to the save question and whether the file should then hold the new period.
struct SaveCase {
    QMessageBox::StandardButton answer;
    bool written;
};

class QuickSetSavePrompt : public BatchCommandsTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(QuickSetSavePrompt, ClosingAsksOnceAndYesWritesTheNewPeriod)
{
    const SaveCase& c = GetParam();
    AddLoopbackWindows(1);
    // Noted now, because frame and document are gone after the closing.
    const QString file = app->OpenFrames().first()->Document()->PathName();
    const uint32_t old = Record(file).m_FrameCtrlData.AutoSendTime;
    // If the old period were 1234, a written and an unwritten file would look the same.
    ASSERT_NE(old, 1234u);
    ASSERT_TRUE(RunQuickSet(QStringLiteral("1234")));
    EXPECT_EQ(Record(file).m_FrameCtrlData.AutoSendTime, old);  // not written yet

    MessageBox::clearRecorded();
    // The answer has to be ready before the command, which asks its question while it runs.
    MessageBox::setNextAnswer(c.answer);
    ASSERT_TRUE(Trigger(CloseAllWindows));
    // The change of the period is the one reason to ask, and it is asked once for the one window.
    EXPECT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(Record(file).m_FrameCtrlData.AutoSendTime, c.written ? 1234u : old);
    EXPECT_TRUE(app->OpenWindows().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, QuickSetSavePrompt,
                         ::testing::Values(SaveCase{QMessageBox::Yes, true}, SaveCase{QMessageBox::No, false}),
                         [](const auto& info) { return std::string(info.param.answer == QMessageBox::Yes ? "Yes" : "No"); });

TEST_F(BatchCommandsTest, ClearCountersAllZeroesEveryWindowAndTheStatusPane)
{
    AddLoopbackWindows(2);
    const QList<CBrelvoDlg*> windows = app->OpenWindows();
    // A short period so that both windows have frames to count within moments.
    ASSERT_TRUE(RunQuickSet(QStringLiteral("10")));
    ASSERT_TRUE(Trigger(StartAll));
    ASSERT_TRUE(Trigger(StartSendAll));
    ASSERT_TRUE(WaitFor(
        [&] {
            for (CBrelvoDlg* dlg : windows) {
                if (dlg->Connection().RecvCount() < 3)
                    return false;
            }
            return true;
        },
        20000));
    ASSERT_TRUE(Trigger(StopSendAll));
    // Let the frames in flight arrive: each window hears exactly what it sent.
    ASSERT_TRUE(WaitFor(
        [&] {
            // Equal counts mean that nothing is still on its way. Without this wait a late frame
            // could arrive after the clearing and turn a zero into a one.
            for (CBrelvoDlg* dlg : windows) {
                if (dlg->Connection().RecvCount() != dlg->Connection().SendCount())
                    return false;
            }
            return true;
        },
        20000));
    // The pane must show something other than 0 first, or the zeros below could be values it never
    // changed.
    EXPECT_NE(StatusCell(0, StatusTableModel::kRecvCount), QStringLiteral("0"));

    ASSERT_TRUE(Trigger(ClearCountAll));
    for (CBrelvoDlg* dlg : windows) {
        EXPECT_EQ(dlg->Connection().RecvCount(), 0);
        EXPECT_EQ(dlg->Connection().SendCount(), 0);
        // Clearing empties the stored frames as well as the two counters.
        EXPECT_EQ(dlg->Connection().Rows().Count(), 0);
    }
    for (int row = 0; row < 2; ++row) {
        // The pane is read right after the command, so it must be brought up to date by the
        // clearing and not by the next frame.
        EXPECT_EQ(StatusCell(row, StatusTableModel::kRecvCount), QStringLiteral("0"));
        EXPECT_EQ(StatusCell(row, StatusTableModel::kSendCount), QStringLiteral("0"));
    }

    // The next report counts again from zero.
    QTest::mouseClick(windows.first()->SendButton(), Qt::LeftButton);
    // The link was not stopped, so one frame sent comes back as one received.
    ASSERT_TRUE(WaitFor([&] { return windows.first()->Connection().RecvCount() == 1; }, 20000));
    EXPECT_EQ(StatusCell(0, StatusTableModel::kSendCount), QStringLiteral("1"));
    EXPECT_EQ(StatusCell(0, StatusTableModel::kRecvCount), QStringLiteral("1"));
    ASSERT_TRUE(Trigger(StopAll));
}

TEST_F(BatchCommandsTest, DefaultSettingsLeavesOpenWindowsAsTheyAre)
{
    AddLoopbackWindows(1);
    CBrelvoDlg* dlg = app->OpenWindows().first();
    // The window's own free port, to be compared after the defaults have been given port 1.
    const uint16_t port = dlg->Record().m_CommuCtrlData.LocalPort;
    SetDefaults([](CDefaultParamDlg* d) { d->LocalPortEdit()->setText(QStringLiteral("1")); });
    EXPECT_EQ(dlg->Record().m_CommuCtrlData.LocalPort, port);
    // Changing the defaults must not mark an open window as modified either, or closing it would
    // ask to save.
    EXPECT_FALSE(FrameOf(dlg)->Document()->IsModified());

    // Cancel writes nothing.
    const QByteArray before = Bytes(GetDefaultParamPath());
    auto drive = WhenDialogOpens<CDefaultParamDlg>([](CDefaultParamDlg* d) {
        d->LocalPortEdit()->setText(QStringLiteral("2"));
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Trigger(DefaultSet));
    EXPECT_TRUE(drive->found);
    // Compared byte by byte, so even a rewrite with some other field changed would show.
    EXPECT_EQ(Bytes(GetDefaultParamPath()), before);
}

// ---- new windows from the defaults and their increments -------------------------------------

struct Endpoint {
    uint16_t local;
    uint16_t remote;
    IpAddressEdit::Octets ip;
};

// One situation for New Window: the windows already there, the defaults with their switches, and
// the endpoint the new one should get. A step of 0 stands for a switch that is off, so the table
// cannot express a switch that is on with a step of 0.
struct IncrementCase {
    const char* label;
    std::vector<Endpoint> existing;  // windows made first, with the switches off
    Endpoint defaults;
    int localStep;   // 0: switch off
    bool addrSwitch;
    int remoteStep;  // 0: switch off
    Endpoint expected;
};

class NewWindowIncrements : public BatchCommandsTest, public ::testing::WithParamInterface<IncrementCase> {
protected:
    // Sets all three switches on each call, because the defaults keep what the previous call left.
    // A step field is filled only when its switch is on.
    void SetEndpoint(const Endpoint& e, int localStep, bool addrSwitch, int remoteStep)
    {
        SetDefaults([&](CDefaultParamDlg* dlg) {
            dlg->WorkModeCombo()->setCurrentIndex(2);
            dlg->LocalPortEdit()->setText(QString::number(e.local));
            dlg->RemotePortEdit()->setText(QString::number(e.remote));
            dlg->RemoteIpEdit()->SetAddress(e.ip);
            dlg->LocalPortIncCheck()->setChecked(localStep != 0);
            if (localStep != 0)
                dlg->LocalPortIncEdit()->setText(QString::number(localStep));
            dlg->RemoteAddrIncCheck()->setChecked(addrSwitch);
            dlg->RemotePortIncCheck()->setChecked(remoteStep != 0);
            if (remoteStep != 0)
                dlg->RemotePortIncEdit()->setText(QString::number(remoteStep));
        });
    }
};

TEST_P(NewWindowIncrements, TheNewWindowStartsPastThoseAlreadyInTheProject)
{
    const IncrementCase& c = GetParam();
    for (const Endpoint& e : c.existing) {
        // With the switches off, these windows get exactly the endpoints listed, whatever exists
        // already.
        SetEndpoint(e, 0, false, 0);
        AddWindow();
    }
    SetEndpoint(c.defaults, c.localStep, c.addrSwitch, c.remoteStep);
    AddWindow();

    const auto nodes = Nodes(projectFile);
    // The project file has one node besides those of the windows, so with the new window there are
    // two more than existed.
    ASSERT_EQ(nodes.size(), c.existing.size() + 2);
    // The newest window is the last node. Its file is read without saving first, so creating a
    // window must already write the record.
    const SaveData made = Record(WindowFilePath(projectFile, nodes.back()));
    const CommuCtrlData& r = made.m_CommuCtrlData;
    EXPECT_EQ(r.LocalPort, c.expected.local) << c.label;
    EXPECT_EQ(r.RemotePort, c.expected.remote) << c.label;
    EXPECT_EQ((IpAddressEdit::Octets{r.RemoteIp[0], r.RemoteIp[1], r.RemoteIp[2], r.RemoteIp[3]}),
              c.expected.ip)
        << c.label;
    // The open window shows the same record.
    EXPECT_EQ(app->OpenWindows().last()->Record().m_CommuCtrlData.LocalPort, c.expected.local);
}

const IpAddressEdit::Octets kIp10{192, 168, 1, 10};

// Existing windows and the default are taken together. With ports 600, 603 and 605 and step -1 the
// lowest gives 599; with 400, default 500 and step 1 the highest gives 501. For addresses only the
// last octet is compared, even across networks: 20, 30 and 10 give 31, put on the default's
// network 192.168.1. 255 + 1 and 65535 + 1 go back to 0. With no window yet, the defaults are used
// unchanged although the switches are on.
INSTANTIATE_TEST_SUITE_P(
    Examples, NewWindowIncrements,
    ::testing::Values(
        IncrementCase{"no window: defaults as they are", {}, {605, 7000, kIp10}, -1, true, 1, {605, 7000, kIp10}},
        IncrementCase{"step -1 below the lowest",
                      {{600, 1, kIp10}, {603, 1, kIp10}}, {605, 1, kIp10}, -1, false, 0, {599, 1, kIp10}},
        IncrementCase{"the default takes part", {{400, 1, kIp10}}, {500, 1, kIp10}, 1, false, 0, {501, 1, kIp10}},
        IncrementCase{"highest last octet plus one on the default's network",
                      {{1, 1, {192, 168, 1, 20}}, {1, 1, {10, 0, 0, 30}}}, {1, 1, kIp10}, 0, true, 0,
                      {1, 1, {192, 168, 1, 31}}},
        IncrementCase{"octet 255 wraps to 0", {{1, 1, {10, 0, 0, 255}}}, {1, 1, kIp10}, 0, true, 0,
                      {1, 1, {192, 168, 1, 0}}},
        IncrementCase{"remote port 65535 wraps to 0", {{1, 65535, kIp10}}, {1, 9000, kIp10}, 0, false, 1,
                      {1, 0, kIp10}},
        IncrementCase{"switches off: nothing moves", {{900, 900, {1, 2, 3, 200}}}, {5, 6, kIp10}, 0, false, 0,
                      {5, 6, kIp10}}),
    ByLabel());

} // namespace
