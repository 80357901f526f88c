// The tools around a connection window's frame list, driven through their controls: the filter
// bar (a bad text in red with its reason, filtering nothing), pause, find, copying rows, the
// details of the selected row, the link events, and the line that previews what will be sent.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "ChannelTestSupport.h"
#include "WaitFor.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "channel/FrameFilterBar.h"
#include "channel/FrameFindBar.h"
#include "channel/FrameListModel.h"
#include "channel/FrameListPanel.h"
#include "channel/LinkEventListModel.h"
#include "channel/SendPreviewLabel.h"

namespace {

// Each test gets its own shown and active window without a started link; frames are put straight
// into its connection. Tests that need a link start it through the Start button.
class WindowListTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        dlg = std::make_unique<CBrelvoDlg>();
        // The record is filled in before Initialise, which builds the controls from it; the
        // preview test relies on identifier 0123 and data 11 being there from the start.
        dlg->Record().m_FrameCtrlData.strFrameId = "0123";
        dlg->Record().m_FrameCtrlData.strFrameData = "11";
        dlg->SetName("tools_1.show");
        dlg->Initialise();
        dlg->resize(900, 640);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get())); // window shortcuts need an active window
        // With no wait between refreshes, one round of the event loop is enough for received
        // frames to become rows, and Receive counts on that.
        dlg->FrameModel()->SetRefreshInterval(0);
    }
    void TearDown() override
    {
        // The window goes first, while test mode is still on, so a message during its closing is
        // still handled in that mode.
        dlg.reset();
        MessageBox::setTestMode(false);
    }

    FrameListPanel* Panel() const { return dlg->ListPanel(); }
    FrameListModel* Model() const { return dlg->FrameModel(); }
    // Decodes the records and then runs the event loop once, so a test can read rows and cells on
    // the next line. No time is given, so tests must not expect fixed times.
    void Receive(const QByteArray& records)
    {
        dlg->Connection().DecodeReceived(
            reinterpret_cast<const uint8_t*>(records.constData()), int(records.size()));
        QCoreApplication::processEvents();
    }
    QString Cell(int row, int column) const { return Model()->index(row, column).data().toString(); }
    // Types as a user would, with focus and real key events, so that validators and edit signals
    // take part. The selected old text is replaced by the first key. An empty text needs the
    // Delete key, because typing no characters would leave the old text standing.
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }
    // Gives the row of the current index, or -1 if there is none.
    int SelectedRow() const { return dlg->FrameList()->currentIndex().row(); }

    std::unique_ptr<CBrelvoDlg> dlg;
};

TEST_F(WindowListTools, BadFilterTextIsRedWithItsReasonAndFiltersNothing)
{
    Receive(Record13(false, false, 0x100, { 1 }) + Record13(false, false, 0x250, { 2 })
        + Record13(false, false, 0x1FF, { 3 }));
    FrameFilterBar* bar = Panel()->FilterBar();
    // Taken before any typing, as the colour to compare with and to return to; the test does not
    // depend on the palette in use.
    const QColor normal = bar->IdentifierEdit()->palette().color(QPalette::Text);

    // Typed key by key, this passes through 1FF, which is a good filter by itself. The three rows
    // expected below show that no such earlier filter stays in force once the text is bad.
    Type(bar->IdentifierEdit(), QStringLiteral("1FF-100"));
    EXPECT_TRUE(bar->ErrorLabel()->isVisible());
    // The label is shared by the fields, so it puts the field's name before the reason; the
    // tooltip belongs to one edit and gives the reason alone.
    EXPECT_EQ(bar->ErrorLabel()->text(), QStringLiteral("帧ID：范围“1FF-100”的起点大于终点"));
    EXPECT_EQ(bar->IdentifierEdit()->toolTip(), QStringLiteral("范围“1FF-100”的起点大于终点"));
    EXPECT_NE(bar->IdentifierEdit()->palette().color(QPalette::Text), normal);
    EXPECT_EQ(Model()->rowCount(), 3) << "a bad text filters nothing";

    Type(bar->IdentifierEdit(), QStringLiteral("100-1FF"));
    EXPECT_FALSE(bar->ErrorLabel()->isVisible());
    EXPECT_EQ(bar->IdentifierEdit()->palette().color(QPalette::Text), normal);
    // The range includes both ends: 0x100 and 0x1FF stay, 0x250 goes.
    EXPECT_EQ(Model()->rowCount(), 2);
    // Numbers belong to the frames, not to the rows, so the second visible row still carries
    // number 3.
    EXPECT_EQ(Cell(1, 0), QStringLiteral("3")) << "the list shows the gap in the numbers";

    bar->DirectionCombo()->setCurrentIndex(1); // 发送
    // All three frames were received, so choosing the sending direction leaves none.
    EXPECT_EQ(Model()->rowCount(), 0);
    bar->DirectionCombo()->setCurrentIndex(0);
    // One digit is half a byte. The data text is bad and drops out, while the good identifier
    // range goes on filtering.
    Type(bar->DataEdit(), QStringLiteral("0"));
    EXPECT_EQ(bar->ErrorLabel()->text(), QStringLiteral("数据：“0”的位数为奇数：每个字节写两位"));
    EXPECT_EQ(Model()->rowCount(), 2) << "the identifiers still filter";
}

TEST_F(WindowListTools, EnterInTheFilterOrFindBarSendsNothing)
{
    UdpPeer peer;
    dlg->Record().m_CommuCtrlData.NetWorkMode = kUdp;
    dlg->Record().m_CommuCtrlData.LocalPort = FreeUdpPort();
    const uint8_t ip[4] = { 127, 0, 0, 1 };
    std::copy(ip, ip + 4, dlg->Record().m_CommuCtrlData.RemoteIp);
    dlg->Record().m_CommuCtrlData.RemotePort = peer.Port();
    QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
    // The link must be able to send before Enter is tried, or a send count of 0 would prove
    // nothing.
    ASSERT_TRUE(WaitFor([&] { return dlg->SendButton()->isEnabled(); }));

    // Focus goes to each edit in turn, because Enter in a field could otherwise reach the window's
    // default button.
    for (QLineEdit* edit : { Panel()->FilterBar()->IdentifierEdit(), Panel()->FilterBar()->DataEdit() }) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    }
    Panel()->OpenFind();
    QTest::keyClick(Panel()->FindBar()->Edit(), Qt::Key_Return);
    // Three Enters so far, two in the filter bar and one in the find bar, and no frame sent.
    EXPECT_EQ(dlg->Connection().SendCount(), 0);

    // Enter in the window's own edits still sends, as it always did.
    dlg->PeriodEdit()->setFocus();
    QTest::keyClick(dlg->PeriodEdit(), Qt::Key_Return);
    // The counter-check: the same key in the period edit does send, so the zero above is not due
    // to a dead link or a lost key.
    EXPECT_EQ(dlg->Connection().SendCount(), 1);
}

TEST_F(WindowListTools, PauseStopsTheListButNotTheCounting)
{
    Receive(Record13(false, false, 1, { 1 }));
    QTest::mouseClick(Panel()->PauseButton(), Qt::LeftButton);
    EXPECT_TRUE(Model()->IsPaused());
    EXPECT_EQ(Panel()->PauseButton()->text(), QStringLiteral("继续显示"));
    Receive(Record13(false, false, 2, { 2 }) + Record13(false, false, 3, { 3 }));
    // The connection counts 1 + 2 frames while the list stands at one row.
    EXPECT_EQ(dlg->Connection().RecvCount(), 3);
    EXPECT_EQ(dlg->Connection().Status().nRecvCount, 3) << "the status row goes on counting";
    EXPECT_EQ(Model()->rowCount(), 1);
    EXPECT_EQ(Cell(1, 0), QString());

    QTest::mouseClick(Panel()->PauseButton(), Qt::LeftButton);
    EXPECT_EQ(Panel()->PauseButton()->text(), QStringLiteral("暂停显示"));
    // Resuming brings in the frames held back during the pause, without a new frame having to
    // arrive first.
    EXPECT_EQ(Cell(2, 4), QStringLiteral("00000003"));
}

TEST_F(WindowListTools, FindSelectsNextAndPreviousAndStopsFollowing)
{
    // Identifier 5 is in rows 1 and 3. The bytes 11 22 stand in that order in rows 1 and 4, while
    // row 2 has them the other way round.
    Receive(Record13(false, false, 1, { 0xAA }) + Record13(false, false, 5, { 0x11, 0x22 })
        + Record13(false, false, 2, { 0x22, 0x11 }) + Record13(false, false, 5, {})
        + Record13(false, false, 3, { 0x33, 0x11, 0x22 }));
    // Following must be on at first, or finding it off later would show nothing.
    ASSERT_TRUE(Panel()->FollowCheck()->isChecked());
    QTest::keyClick(dlg->FrameList(), Qt::Key_F, Qt::ControlModifier);
    FrameFindBar* find = Panel()->FindBar();
    ASSERT_TRUE(find->isVisible()) << "Ctrl+F opens the find bar";
    EXPECT_TRUE(find->Edit()->hasFocus());

    QTest::keyClicks(find->Edit(), QStringLiteral("5"));
    QTest::keyClick(find->Edit(), Qt::Key_Return);
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_FALSE(Panel()->FollowCheck()->isChecked()) << "the found row stays in sight";
    QTest::mouseClick(find->NextButton(), Qt::LeftButton);
    EXPECT_EQ(SelectedRow(), 3);
    QTest::mouseClick(find->NextButton(), Qt::LeftButton);
    EXPECT_EQ(SelectedRow(), 1) << "round the end";
    // Shift+Enter searches backwards: from row 1 there is no earlier match, so it goes round the
    // start to row 3.
    QTest::keyClick(find->Edit(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRow(), 3);

    find->ModeCombo()->setCurrentIndex(FrameFindBar::kData);
    Type(find->Edit(), QStringLiteral("11 22"));
    QTest::mouseClick(find->NextButton(), Qt::LeftButton);
    // Data is searched as a run of bytes at whatever position: row 4 holds 33 11 22 and matches
    // from its second byte.
    EXPECT_EQ(SelectedRow(), 4);
    QTest::mouseClick(find->PreviousButton(), Qt::LeftButton);
    // Going back from row 4, row 2 is passed over because its bytes are 22 11.
    EXPECT_EQ(SelectedRow(), 1);

    Type(find->Edit(), QStringLiteral("77"));
    QTest::mouseClick(find->NextButton(), Qt::LeftButton);
    // A text that is well formed but absent and a text that cannot be read get different messages
    // in the same label; neither moves the selection to another row.
    EXPECT_EQ(find->ResultLabel()->text(), QStringLiteral("未找到"));
    EXPECT_EQ(SelectedRow(), 1) << "the selection stays";
    Type(find->Edit(), QStringLiteral("7"));
    QTest::mouseClick(find->NextButton(), Qt::LeftButton);
    EXPECT_EQ(find->ResultLabel()->text(), QStringLiteral("“7”的位数为奇数：每个字节写两位"));

    QTest::keyClick(find->Edit(), Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
}

TEST_F(WindowListTools, CtrlCCopiesTheSelectedRowsWithAHeader)
{
    Receive(Record13(false, false, 0x7FF, { 0x11, 0x22 }) + Record13(true, false, 0x18FF0102, {})
        + Record13(false, true, 0x10, { 1, 2 }) + Record13(false, false, 0x7FF, { 0x33 }));
    QTableView* list = dlg->FrameList();
    list->setFocus();
    // The rows are selected out of order to show that the copy follows the list's order. An index
    // past the end is invalid and adds nothing to the selection.
    for (int row : { 3, 2, 0, 5 }) // there is no row 5: four frames, four rows
        list->selectionModel()->select(
            Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The times are the link clock's; the copy holds them as the list shows them.
    const QString time0 = Cell(0, FrameListModel::kTimeColumn);
    const QString time2 = Cell(2, FrameListModel::kTimeColumn);
    const QString time3 = Cell(3, FrameListModel::kTimeColumn);
    // Row 3 is the second frame of 7FF, so of the copied rows it is the only one with a gap.
    const QString delta3 = Cell(3, FrameListModel::kDeltaColumn);
    ASSERT_FALSE(time0.isEmpty());
    ASSERT_FALSE(delta3.isEmpty()) << "the second frame of 7FF has a time since the first";
    // Emptied first, so that text left by something else cannot be taken for the copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // An empty gap still gets its tab, which keeps nine columns in each line. The remote frame
    // shows its length 2 but dashes in place of data.
    EXPECT_EQ(QApplication::clipboard()->text(),
        QStringLiteral("序号\t方向\t帧类型\t帧格式\t帧ID\t长度\t数据\t时间\tΔt\n"
                       "1\t接收\t标准帧\t数据帧\t000007ff\t2\t11 22\t%1\t\n"
                       "3\t接收\t标准帧\t远程帧\t00000010\t2\t------------------\t%2\t\n"
                       "4\t接收\t标准帧\t数据帧\t000007ff\t1\t33\t%3\t%4\n")
            .arg(time0, time2, time3, delta3));
}

TEST_F(WindowListTools, SelectingARowShowsItsRecordAndFields)
{
    Receive(Record13(true, false, 0x18FF0102, { 0x41, 0x42 }));
    EXPECT_TRUE(Panel()->DetailsText().isEmpty());
    // Column 2 is as good as another: the details are those of the row.
    dlg->FrameList()->setCurrentIndex(Model()->index(0, 2));
    // 0x82 is the high bit for an extended frame plus the length 2. Four identifier bytes follow,
    // highest first, then eight data bytes of which the unused six are zero: 1 + 4 + 8 = 13.
    EXPECT_EQ(Panel()->DetailsText(),
        QStringLiteral("序号 1 · 接收 · 扩展帧 · 数据帧\n"
                       "记录 13 字节：82 18 FF 01 02 41 42 00 00 00 00 00 00\n"
                       "字节0：82 = 扩展 1，远程 0，长度 2\n"
                       "帧ID：18FF0102（十进制 419365122）\n"
                       "数据：41 42    字符：AB"));
    // An invalid index takes the current row away, and the details must empty with it.
    dlg->FrameList()->setCurrentIndex(Model()->index(7, 0));
    EXPECT_TRUE(Panel()->DetailsText().isEmpty()) << "no row there, no details";
}

TEST_F(WindowListTools, NumberColumnFitsSevenDigits)
{
    const QFontMetrics fm(dlg->FrameList()->font());
    // Measured with the list's own font, so it holds for different fonts and scalings. Strictly
    // greater leaves some room around the digits.
    EXPECT_GT(dlg->FrameList()->columnWidth(0), fm.horizontalAdvance(QStringLiteral("1234567")));
}

TEST_F(WindowListTools, EventsPaneListsLinkEventsAndStaysBounded)
{
    QAbstractItemModelTester tester(
        Panel()->EventModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTcpServer blocker;
    // Holds a port picked by the system, so the window's server cannot listen there and its start
    // fails at once, without a wait.
    ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
    dlg->Record().m_CommuCtrlData.NetWorkMode = kTcpServer;
    dlg->Record().m_CommuCtrlData.LocalPort = blocker.serverPort();
    QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
    LinkEventListModel* events = Panel()->EventModel();
    ASSERT_EQ(events->rowCount(), 1);
    EXPECT_EQ(
        events->index(0, LinkEventListModel::kEvent).data().toString(), QStringLiteral("启动服务器失败"));
    // The model shows the log's own detail text, so the test does not depend on the system's
    // wording.
    EXPECT_EQ(events->index(0, LinkEventListModel::kDetail).data().toString(),
        dlg->Connection().Events().At(0).detail);
    EXPECT_FALSE(events->index(0, LinkEventListModel::kDetail).data().toString().isEmpty());

    // A start that keeps failing fills the list to its bound and no further.
    for (size_t i = 0; i < LinkEventLog::kCapacity + 10; ++i)
        dlg->Connection().StartLink();
    // With the first failure, kCapacity + 11 events were offered. The tester is still attached, so
    // the signals for dropped rows are checked too.
    EXPECT_EQ(events->rowCount(), int(LinkEventLog::kCapacity));

    // The table is made when its tab is first shown.
    EXPECT_EQ(Panel()->BottomTabs()->widget(1)->findChild<QTableView*>(), nullptr);
    Panel()->BottomTabs()->setCurrentIndex(1);
    QTableView* table = Panel()->BottomTabs()->widget(1)->findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    // The table made late shows the same model, so events from before it existed are in it.
    EXPECT_EQ(table->model(), events);
}

TEST_F(WindowListTools, SendPreviewFollowsTheEditsAndTurnsAmber)
{
    SendPreviewLabel* preview = dlg->SendPreviewLine();
    // This is the record set in the fixture; the preview is right before the first edit.
    EXPECT_EQ(preview->text(), QStringLiteral("→ ID 00000123 · 1 字节 · 1 帧"));
    EXPECT_FALSE(preview->IsWarning());
    const QColor plain = preview->palette().color(QPalette::Window);

    Type(dlg->IdEdit(), QStringLiteral("7FF"));
    // The data edit is not a line edit, so Type cannot be used and its steps are written out.
    dlg->DataEdit()->setFocus();
    dlg->DataEdit()->selectAll();
    QTest::keyClicks(dlg->DataEdit(), QStringLiteral("11 22 33 44 55 66 77 88 99"));
    // Three digits are filled up at the end, not at the front: 7FF becomes 7F F0, so the
    // identifier is 0x7FF0 and exceeds the standard limit 0x7FF. Nine bytes make one frame of 8
    // and one of 1.
    EXPECT_EQ(preview->text(),
        QStringLiteral("→ ID 00007FF0 · 8+1 字节 · 2 帧  注意：帧ID位数为奇数，末尾补0：7FF → 7F F0；"
                       "标准帧ID大于7FF；数据超过8字节，分为2帧"));
    EXPECT_TRUE(preview->IsWarning());
    EXPECT_TRUE(preview->autoFillBackground());
    EXPECT_NE(preview->palette().color(QPalette::Window), plain);

    dlg->FrameTypeCombo()->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it.
    Q_EMIT dlg->FrameTypeCombo()->activated(1);
    EXPECT_EQ(preview->text(),
        QStringLiteral("→ ID 00007FF0 · 8+1 字节 · 2 帧  注意：帧ID位数为奇数，末尾补0：7FF → 7F F0；"
                       "数据超过8字节，分为2帧"))
        << "an extended frame may carry 7FF0";

    // The leading zero makes the digits even, so nothing is filled in and the identifier really is
    // 0x7FF.
    Type(dlg->IdEdit(), QStringLiteral("07FF"));
    dlg->DataEdit()->clear();
    QTest::keyClicks(dlg->DataEdit(), QStringLiteral("11"));
    EXPECT_EQ(preview->text(), QStringLiteral("→ ID 000007FF · 1 字节 · 1 帧"));
    EXPECT_FALSE(preview->IsWarning());
    // The colouring must go together with the warning, not just the text.
    EXPECT_FALSE(preview->autoFillBackground());
}

} // namespace
