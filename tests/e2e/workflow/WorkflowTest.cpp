// A new user's session, end to end on 127.0.0.1: make a project, add a UDP pair (the second
// window through the default increments), a TCP server and a TCP client pointed at it, start
// everything, send periodically in every window, watch the counts and lists, clear, stop, quit,
// start the application again and find the project as it was left.
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QUdpSocket>

#include "../../gui/commands/AppFixture.h"
#include "WaitFor.h"
#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "channel/IpAddressEdit.h"

namespace {

using namespace CommandId;

constexpr int kLongWaitMs = 30000;

// Two consecutive UDP ports free at this moment; 0 when none was found in a few tries.
uint16_t FreeUdpPortPair()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QUdpSocket first;
        if (!first.bind(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = first.localPort();
        if (port >= 65535)
            continue;
        QUdpSocket second;
        if (second.bind(QHostAddress::LocalHost, port + 1))
            return port;
    }
    return 0;
}

uint16_t FreeTcpPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

struct Planned {
    QString name;
    uint8_t mode;
    uint16_t local;
    uint16_t remote;
};

class WorkflowTest : public AppFixture {
protected:
    // The send settings every window gets from the defaults.
    static void FrameSettings(CDefaultParamDlg* dlg)
    {
        dlg->FrameIdEdit()->setText(QStringLiteral("000001A5"));
        dlg->DataEdit()->setPlainText(QStringLiteral("01 02 03 04 05 06 07 08"));
        dlg->PeriodEdit()->setText(QStringLiteral("20"));
    }

    bool EveryWindow(const std::function<bool(CBrelvoDlg*)>& pred) const
    {
        const QList<CBrelvoDlg*> windows = app->OpenWindows();
        if (windows.isEmpty())
            return false;
        for (CBrelvoDlg* dlg : windows) {
            if (!pred(dlg))
                return false;
        }
        return true;
    }

    // What the window's list shows in its first row's number cell (empty for an empty list).
    static QString FirstRowText(CBrelvoDlg* d)
    {
        const QAbstractItemModel* model = d->FrameList()->model();
        return model->data(model->index(0, 0)).toString();
    }

    static bool ListHolds(const CConnection& c, bool sent)
    {
        const FrameRowStore& rows = c.Rows();
        for (int i = 0; i < rows.Count(); ++i) {
            if (rows.FrameAt(i).bSend == sent)
                return true;
        }
        return false;
    }
};

TEST_F(WorkflowTest, ProjectWithFourLinksRunsClearsStopsAndComesBackAfterARestart)
{
    const uint16_t udp = FreeUdpPortPair();
    const uint16_t tcp = FreeTcpPort();
    ASSERT_NE(udp, 0);
    ASSERT_NE(tcp, 0);

    const QString projectFile = CreateProject(QStringLiteral("bench"));
    ASSERT_EQ(app->ProjectPath(), projectFile);

    // UDP window A: local udp, remote udp+1, increments off.
    SetDefaults([&](CDefaultParamDlg* dlg) {
        dlg->WorkModeCombo()->setCurrentIndex(2);
        dlg->LocalPortEdit()->setText(QString::number(udp));
        dlg->RemoteIpEdit()->SetAddress({127, 0, 0, 1});
        dlg->RemotePortEdit()->setText(QString::number(udp + 1));
        FrameSettings(dlg);
    });
    EXPECT_EQ(AddWindow(), QStringLiteral("bench_1.show"));
    // UDP window B from the same defaults with the increments on: local one up, remote one down,
    // so B listens where A sends and sends where A listens.
    SetDefaults([&](CDefaultParamDlg* dlg) {
        dlg->LocalPortIncCheck()->setChecked(true);
        dlg->LocalPortIncEdit()->setText(QStringLiteral("1"));
        dlg->RemotePortIncCheck()->setChecked(true);
        dlg->RemotePortIncEdit()->setText(QStringLiteral("-1"));
    });
    EXPECT_EQ(AddWindow(), QStringLiteral("bench_2.show"));
    // TCP server, then a client pointed at it; increments off again.
    SetDefaults([&](CDefaultParamDlg* dlg) {
        dlg->LocalPortIncCheck()->setChecked(false);
        dlg->RemotePortIncCheck()->setChecked(false);
        dlg->WorkModeCombo()->setCurrentIndex(0);
        dlg->LocalPortEdit()->setText(QString::number(tcp));
    });
    AddWindow(QStringLiteral("server"));
    SetDefaults([&](CDefaultParamDlg* dlg) {
        dlg->WorkModeCombo()->setCurrentIndex(1);
        dlg->RemoteIpEdit()->SetAddress({127, 0, 0, 1});
        dlg->RemotePortEdit()->setText(QString::number(tcp));
    });
    AddWindow(QStringLiteral("client"));

    const std::vector<Planned> plan{
        {QStringLiteral("bench_1.show"), kUdp, udp, uint16_t(udp + 1)},
        {QStringLiteral("bench_2.show"), kUdp, uint16_t(udp + 1), udp},
        {QStringLiteral("server.show"), kTcpServer, tcp, 0},
        {QStringLiteral("client.show"), kTcpClient, 0, tcp},
    };
    auto checkWindows = [&](const char* when) {
        const QList<CBrelvoDlg*> windows = app->OpenWindows();
        ASSERT_EQ(windows.size(), int(plan.size())) << when;
        for (size_t i = 0; i < plan.size(); ++i) {
            const CommuCtrlData& c = windows[int(i)]->Record().m_CommuCtrlData;
            EXPECT_EQ(FrameOf(windows[int(i)])->Document()->Title(), plan[i].name) << when;
            EXPECT_EQ(c.NetWorkMode, plan[i].mode) << when << " " << i;
            if (plan[i].mode != kTcpClient) {
                EXPECT_EQ(c.LocalPort, plan[i].local) << when << " " << i;
            }
            if (plan[i].mode != kTcpServer) {
                EXPECT_EQ(c.RemotePort, plan[i].remote) << when << " " << i;
            }
            EXPECT_EQ(windows[int(i)]->Record().m_FrameCtrlData.strFrameId, "000001A5") << when;
            EXPECT_EQ(windows[int(i)]->Record().m_FrameCtrlData.AutoSendTime, 20u) << when;
        }
    };
    checkWindows("after creating");
    if (HasFatalFailure())
        return;

    // Start everything; the client connects to the server.
    ASSERT_TRUE(Trigger(StartAll));
    CConnection& server = app->OpenWindows()[2]->Connection();
    CConnection& client = app->OpenWindows()[3]->Connection();
    ASSERT_TRUE(WaitFor([&] { return client.LinkUp() != 0 && server.LinkUp() != 0; }, kLongWaitMs))
        << "server: " << server.Status().strState << ", client: " << client.Status().strState;

    // Periodic sending everywhere: every window hears its peer.
    ASSERT_TRUE(Trigger(StartSendAll));
    ASSERT_TRUE(WaitFor(
        [&] {
            return EveryWindow([](CBrelvoDlg* d) {
                return d->Connection().RecvCount() >= 5 && d->Connection().SendCount() >= 5;
            });
        },
        kLongWaitMs));
    // The status pane follows: one row per window, counts rising.
    ASSERT_EQ(frame->OutputBar()->Model()->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_GT(StatusCell(row, StatusTableModel::kRecvCount).toInt(), 0) << row;
        EXPECT_GT(StatusCell(row, StatusTableModel::kSendCount).toInt(), 0) << row;
    }
    EXPECT_TRUE(EveryWindow([](CBrelvoDlg* d) {
        return ListHolds(d->Connection(), true) && ListHolds(d->Connection(), false) &&
               !FirstRowText(d).isEmpty();
    }));
    // What arrives is what the peer sent: identifier 0x1A5 with its eight bytes.
    const CanFrame got = [&] {
        const FrameRowStore& rows = app->OpenWindows()[0]->Connection().Rows();
        for (int i = 0; i < rows.Count(); ++i) {
            if (!rows.FrameAt(i).bSend)
                return rows.FrameAt(i);
        }
        return CanFrame{};
    }();
    EXPECT_EQ(got.nLen, 8);
    EXPECT_EQ(got.byId[2], 0x01);
    EXPECT_EQ(got.byId[3], 0xA5);
    EXPECT_EQ(got.byData[7], 0x08);

    // Stop sending, let the frames in flight land, clear the counters.
    ASSERT_TRUE(Trigger(StopSendAll));
    ASSERT_TRUE(WaitFor(
        [&] {
            const QList<CBrelvoDlg*> w = app->OpenWindows();
            return w[0]->Connection().RecvCount() == w[1]->Connection().SendCount() &&
                   w[1]->Connection().RecvCount() == w[0]->Connection().SendCount() &&
                   w[2]->Connection().RecvCount() == w[3]->Connection().SendCount() &&
                   w[3]->Connection().RecvCount() == w[2]->Connection().SendCount();
        },
        kLongWaitMs))
        << "a frame was lost or counted twice";
    ASSERT_TRUE(Trigger(ClearCountAll));
    EXPECT_TRUE(EveryWindow([](CBrelvoDlg* d) {
        return d->Connection().RecvCount() == 0 && d->Connection().SendCount() == 0 &&
               d->Connection().Rows().Count() == 0;
    }));
    // The lists are repainted on the next turns of the event loop.
    EXPECT_TRUE(WaitFor(
        [&] { return EveryWindow([](CBrelvoDlg* d) { return FirstRowText(d).isEmpty(); }); },
        kLongWaitMs));
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(StatusCell(row, StatusTableModel::kRecvCount), QStringLiteral("0"));
        EXPECT_EQ(StatusCell(row, StatusTableModel::kSendCount), QStringLiteral("0"));
    }

    ASSERT_TRUE(Trigger(StopAll));
    EXPECT_TRUE(EveryWindow([](CBrelvoDlg* d) { return d->Connection().Commands().start; }));

    // Quit as the user does: nothing is modified, so no prompt; the project is remembered.
    MessageBox::clearRecorded();
    QSignalSpy closed(frame, &CMainFrame::closed);
    ASSERT_TRUE(Trigger(Exit));
    ASSERT_TRUE(WaitFor([&] { return closed.count() == 1; }, kLongWaitMs));
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
    StopApp();

    // A new run reopens the project with every window and its settings.
    StartApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->ProjectPath(), projectFile);
    checkWindows("after the restart");
    EXPECT_EQ(TreeChildren(), (QStringList{QStringLiteral("bench_1.show"), QStringLiteral("bench_2.show"),
                                           QStringLiteral("server.show"), QStringLiteral("client.show")}));
    EXPECT_EQ(frame->OutputBar()->Model()->rowCount(), 4);
}

} // namespace
