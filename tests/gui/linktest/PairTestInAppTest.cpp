// A pair test in the whole application: the first window of a project sends, the second receives
// through a bridge on 127.0.0.1 (two CAN ports wired together), and the verdict reaches the
// first window's row in the status pane.
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

#include "../app/AppFixture.h"
#include "../channel/ChannelTestSupport.h"
#include "LoopbackPeers.h"
#include "WaitFor.h"
#include "app/CChildFrame.h"
#include "channel/CBrelvoDlg.h"
#include "linktest/LinkTestDialog.h"
#include "panes/CMainFrame.h"
#include "panes/COutputBar.h"
#include "panes/StatusTableModel.h"

namespace {

class PairTestInApp : public AppFixture { };

TEST_F(PairTestInApp, SecondWindowReceivesAndTheVerdictReachesTheStatusPane)
{
    // Both ports are chosen before the project exists because the same two numbers are used three
    // times: in the project, by the bridge, and in the check of the saved result.
    const uint16_t sendPort = FreeTcpPort();
    const uint16_t receivePort = FreeTcpPort();
    const QString project = MakeProject(QStringLiteral("proj"), { sendPort, receivePort });
    Remember(project);
    Start();
    const QList<CChildFrame*> frames = app->OpenFrames();
    ASSERT_EQ(frames.size(), 2);
    CBrelvoDlg* sender = frames[0]->Dlg();
    CBrelvoDlg* receiver = frames[1]->Dlg();
    // Both windows have to listen before the bridge is built. RecordBridge calls connectToHost
    // once in its constructor and does not try again, so a refused connection would leave
    // Connected() false until the wait below gives up.
    QTest::mouseClick(sender->StartButton(), Qt::LeftButton);
    QTest::mouseClick(receiver->StartButton(), Qt::LeftButton);
    RecordBridge bridge(sendPort, receivePort);
    // The bridge's sockets can be connected before the windows have handled their end, so both
    // LinkUp() states are awaited too.
    ASSERT_TRUE(WaitFor([&] {
        return bridge.Connected() && sender->Connection().LinkUp() && receiver->Connection().LinkUp();
    }));

    sender->LinkTestAction()->trigger();
    LinkTestDialog* test = sender->LinkTestWindow();
    ASSERT_NE(test, nullptr);
    // The other open window is offered as the receiver, the window itself is not.
    ASSERT_EQ(test->PeerCombo()->count(), 1);
    EXPECT_EQ(test->PeerCombo()->itemText(0), QStringLiteral("proj_2.show"));

    test->ModeCombo()->setCurrentIndex(LinkTestDialog::kPair);
    test->RateEdit()->setText(QStringLiteral("1000"));
    // 300 is the number that the sent and received figures must both show at the end.
    test->AmountEdit()->setText(QStringLiteral("300"));
    test->MaxLossEdit()->setText(QStringLiteral("0"));
    QTest::mouseClick(test->StartButton(), Qt::LeftButton);
    // Checked right after the click, because a test that refused to start would also satisfy the
    // wait for !IsRunning() below. The status line goes into the failure message.
    ASSERT_TRUE(test->IsRunning()) << test->StatusLine()->text().toStdString();
    ASSERT_TRUE(WaitFor([&] { return !test->IsRunning(); }, 30000));

    EXPECT_EQ(test->FigureLabel(LinkTestDialog::kSent)->text(), QStringLiteral("300"));
    EXPECT_EQ(test->FigureLabel(LinkTestDialog::kReceived)->text(), QStringLiteral("300"));
    EXPECT_EQ(test->VerdictLabel()->text(), QStringLiteral("通过"));
    // Nothing came back to the sender: what was counted arrived on the second window.
    EXPECT_EQ(sender->Connection().Status().nRecvCount, 0);
    // A lower bound, since the window counts whatever arrives on its link, while the figure above
    // counts the test's own 300.
    EXPECT_GE(receiver->Connection().Status().nRecvCount, 300);

    StatusTableModel* model = app->MainFrame()->OutputBar()->Model();
    const int senderRow = model->RowOf(sender->Connection().Status().pOwner);
    const int receiverRow = model->RowOf(receiver->Connection().Status().pOwner);
    ASSERT_GE(senderRow, 0);
    ASSERT_GE(receiverRow, 0);
    // The pane may fill the cell some time after the run has ended, so the text is awaited before
    // it is compared with Summary().
    ASSERT_TRUE(WaitFor([&] { return !model->CellText(senderRow, StatusTableModel::kTest).isEmpty(); }));
    EXPECT_EQ(model->CellText(senderRow, StatusTableModel::kTest), test->Summary());
    EXPECT_TRUE(test->Summary().startsWith(QStringLiteral("测试：通过，丢失 0")))
        << test->Summary().toStdString();
    EXPECT_TRUE(model->CellText(receiverRow, StatusTableModel::kTest).isEmpty());

    // The saved result names both windows and their links.
    const QString path = dir.filePath(QStringLiteral("pair.json"));
    // SaveResults returns an empty string on success; a null and an empty QString compare equal.
    ASSERT_EQ(test->SaveResults(path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Text that does not parse gives an empty object here, so a damaged file fails at the name
    // checks.
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject sending = o.value(QLatin1String("window")).toObject();
    const QJsonObject receiving = o.value(QLatin1String("receiving_window")).toObject();
    EXPECT_EQ(sending.value(QLatin1String("name")).toString(), QStringLiteral("proj_1.show"));
    EXPECT_EQ(receiving.value(QLatin1String("name")).toString(), QStringLiteral("proj_2.show"));
    for (const auto& [window, port] :
        { std::pair { sending, sendPort }, std::pair { receiving, receivePort } }) {
        // A missing key reads as an empty string or 0, so it fails these comparisons as well.
        EXPECT_EQ(window.value(QLatin1String("link_mode")).toString(), QStringLiteral("TcpServer"));
        EXPECT_EQ(window.value(QLatin1String("local_port")).toInt(), port);
        EXPECT_EQ(window.value(QLatin1String("bound_port")).toInt(), port);
    }
}

} // namespace
