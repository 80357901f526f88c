// The connection window driven through its real controls, against loopback peers on 127.0.0.1.
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "ChannelTestSupport.h"
#include "WaitFor.h"
#include "app/AppTitle.h"
#include "app/MessageBox.h"
#include "channel/CBrelvoDlg.h"
#include "channel/CCommuSet.h"
#include "channel/CEditHex.h"
#include "channel/CEditHexId.h"
#include "channel/FrameListModel.h"
#include "channel/IpAddressEdit.h"
#include "persist/WindowFile.h"

namespace {

// Start, Stop, SendOnce, AutoSend enabled.
struct Buttons {
    bool start, stop, send, autoSend;
    // Compares the four flags together, so a test can wait for a complete button state instead of
    // one button at a time.
    bool operator==(const Buttons&) const = default;
};

// Used by gtest for failed comparisons and by the tests that append Enabled() to a message.
std::ostream& operator<<(std::ostream& os, const Buttons& b)
{
    return os << "start=" << b.start << " stop=" << b.stop << " send=" << b.send << " auto=" << b.autoSend;
}

// Holds one window per test with a temporary project folder and a UDP peer. Open and OpenUdp fill
// the record, initialise and show the window; a test then works the controls and reads the outcome
// from the list cells, the record, the peer's datagrams, `states` or the `modified` spy.
class ConnectionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBox::setTestMode(true);
        MessageBox::clearRecorded();
        ASSERT_TRUE(dir.isValid());
        dlg = std::make_unique<CBrelvoDlg>();
        // Connected before the window is initialised, so `states` also holds what is reported
        // during opening. The direct connection appends within the emitting call, so the list is
        // up to date as soon as a click returns.
        QObject::connect(
            &dlg->Connection(), &CConnection::statusReported, dlg.get(),
            [this](const ConnectionStatus& s) { states << QString::fromStdString(s.strState); },
            Qt::DirectConnection);
        modified = std::make_unique<QSignalSpy>(dlg.get(), &CBrelvoDlg::documentModified);
    }
    void TearDown() override
    {
        // The window must go before the fixture's members do. Its status handler writes to
        // `states`, which is declared later and would be destroyed first if `dlg` were left to the
        // destructor. Test mode is still on here, so a box raised while closing stays recorded and
        // does not wait for a user.
        dlg.reset();
        MessageBox::setTestMode(false);
    }

    // Fills the record as the view would from the window file, then initialises the window.
    void Open(const std::function<void(SaveData&)>& configure = {})
    {
        SaveData& r = dlg->Record();
        // Set before `configure` runs, so a test can replace the identifier.
        r.m_FrameCtrlData.strFrameId = "0123";
        if (configure)
            configure(r);
        dlg->SetName("proj_1.show");
        // Both providers give paths inside the temporary folder, so the window file and the logs
        // vanish with the fixture. They are in place before Initialise, which may already need
        // them.
        dlg->SetProjectPathProvider([this] { return dir.filePath(QStringLiteral("proj.bp")); });
        dlg->SetWindowFilePathProvider([this] { return WindowFilePath(); });
        dlg->Initialise();
        dlg->resize(900, 600);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        // Drops whatever was signalled during opening, so ModifiedCount() covers only what the
        // test does itself.
        modified->clear();
    }

    // Opens a UDP window talking to the test's UDP peer and starts it.
    void OpenUdp(const std::function<void(SaveData&)>& configure = {})
    {
        const uint16_t local = FreeUdpPort();
        Open([&](SaveData& r) {
            r.m_CommuCtrlData.NetWorkMode = kUdp;
            r.m_CommuCtrlData.LocalPort = local;
            const uint8_t ip[4] = {127, 0, 0, 1};
            std::copy(ip, ip + 4, r.m_CommuCtrlData.RemoteIp);
            // The peer was bound to a port of the system's choice when it was constructed, so its
            // number is known before the window starts.
            r.m_CommuCtrlData.RemotePort = udpPeer.Port();
            // Runs last, so a test can also override the network values set above.
            if (configure)
                configure(r);
        });
        Click(dlg->StartButton());
        // An enabled Send button is the sign that the link is up; a click before that would send
        // nothing.
        ASSERT_TRUE(WaitFor([&] { return dlg->SendButton()->isEnabled(); }));
        modified->clear();
    }

    QString WindowFilePath() const { return dir.filePath(QStringLiteral("proj_1.show")); }
    Buttons Enabled() const
    {
        return {dlg->StartButton()->isEnabled(), dlg->StopButton()->isEnabled(), dlg->SendButton()->isEnabled(),
                dlg->AutoSendButton()->isEnabled()};
    }
    // A cell as the list shows it once it has caught up with the frames stored: it is told of new
    // ones at its next refresh tick.
    QString Cell(int row, int column) const
    {
        const FrameListModel* model = dlg->FrameModel();
        // A list that does not catch up is reported as a failure, but the cell is still read.
        EXPECT_TRUE(WaitFor([&] { return model->rowCount() == dlg->Connection().Rows().Count(); }));
        // A row that does not exist reads as an empty string; tests use this to show that no
        // further frame was listed.
        return model->index(row, column).data().toString();
    }
    // The seven cells of a frame, without its time columns.
    QStringList Row(int row) const
    {
        QStringList cells;
        for (int c = 0; c < FrameRowStore::kColumns; ++c)
            cells << Cell(row, c);
        return cells;
    }
    static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    static void ReplaceText(QLineEdit* e, const QString& text)
    {
        // Focus and selection come first so that the typed text replaces the old one. The keys
        // arrive one by one, so handlers also see the intermediate texts.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void TypeData(const QString& text)
    {
        dlg->DataEdit()->setFocus();
        dlg->DataEdit()->selectAll();
        QTest::keyClicks(dlg->DataEdit(), text);
    }
    int ModifiedCount() const { return int(modified->count()); }

    QTemporaryDir dir;
    UdpPeer udpPeer;
    std::unique_ptr<CBrelvoDlg> dlg;
    std::unique_ptr<QSignalSpy> modified;
    // State texts in the order reported, beginning with those from opening the window.
    QStringList states;
};

TEST_F(ConnectionWindow, ControlsCarryTheirTexts)
{
    Open();
    const std::pair<QAbstractButton*, const char*> texts[] = {
        {dlg->SettingsButton(), "设置"},       {dlg->StartButton(), "启动"},        {dlg->StopButton(), "停止"},
        {dlg->ExitButton(), "退出"},           {dlg->ClearListButton(), "清空列表"}, {dlg->ClearDataButton(), "清空发送数据"},
        {dlg->SendButton(), "手工发送"},       {dlg->AutoSendButton(), "自动发送"}, {dlg->IdAutoIncCheck(), "帧ID自动增加"},
        {dlg->HexSendCheck(), "十六进制发送"}, {dlg->SaveRecvCheck(), "保存接收数据"},
    };
    for (const auto& [button, text] : texts)
        EXPECT_EQ(button->text(), QString::fromUtf8(text));
    EXPECT_EQ(dlg->FrameTypeCombo()->itemText(0), QStringLiteral("标准帧"));
    EXPECT_EQ(dlg->FrameTypeCombo()->itemText(1), QStringLiteral("扩展帧"));
    EXPECT_EQ(dlg->FrameFormatCombo()->itemText(0), QStringLiteral("数据帧"));
    EXPECT_EQ(dlg->FrameFormatCombo()->itemText(1), QStringLiteral("远程帧"));
    EXPECT_EQ(dlg->window()->windowTitle(), MainWindowTitle());
    // The parentheses around Buttons{...} keep the preprocessor from splitting the macro argument
    // at its commas.
    EXPECT_EQ(Enabled(), (Buttons{true, false, false, false}));
    // Opening reports the disconnected state exactly once, before anything is started.
    EXPECT_EQ(states, QStringList{QStringLiteral("断开")});

    QTableView* list = dlg->FrameList();
    EXPECT_EQ(list->model()->rowCount(), 0) << "one row per frame, none yet";
    const int widths[] = {50, 50, 65, 65, 80, 50, 200};
    // Starts at 1 because column 0 may be wider than its listed width and is checked separately.
    for (int c = 1; c < 7; ++c)
        EXPECT_EQ(list->columnWidth(c), widths[c]);
    // The number column is as wide as the list's width for it, or wider for seven digits.
    EXPECT_GE(list->columnWidth(0), widths[0]);
    EXPECT_GT(list->columnWidth(0), QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("1234567")));
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection) << "several rows are copied at once";
    EXPECT_TRUE(list->showGrid());
    for (QWidget* w : {static_cast<QWidget*>(dlg->DataEdit()), static_cast<QWidget*>(list)}) {
        const QFontMetrics fm(w->font());
        // In a proportional font "i" is much narrower than "W"; equal advances show a fixed pitch.
        EXPECT_EQ(fm.horizontalAdvance(QLatin1Char('i')), fm.horizontalAdvance(QLatin1Char('W')))
            << "fixed pitch: " << w->font().family().toStdString();
    }
}

TEST_F(ConnectionWindow, ControlsAreFilledFromTheRecordWithoutModifying)
{
    // This test calls Initialise itself instead of Open, because Open clears the `modified` spy
    // and would hide signals sent while the controls are filled.
    QSignalSpy anyModified(dlg.get(), &CBrelvoDlg::documentModified);
    dlg->Record().m_FrameCtrlData.FrameType = 1;
    dlg->Record().m_FrameCtrlData.FrameGeshi = 1;
    dlg->Record().m_FrameCtrlData.strFrameId = "18ff0102";
    dlg->Record().m_FrameCtrlData.strFrameData = "aa bb";
    dlg->Record().m_FrameCtrlData.AutoSendTime = 250;
    dlg->Record().m_FrameCtrlData.FramIdAutoInc = 1;
    dlg->Record().m_FrameCtrlData.FramDataHex = 0;
    dlg->SetName("proj_1.show");
    dlg->Initialise();
    EXPECT_EQ(anyModified.count(), 0);
    EXPECT_EQ(dlg->FrameTypeCombo()->currentIndex(), 1);
    EXPECT_EQ(dlg->FrameFormatCombo()->currentIndex(), 1);
    EXPECT_EQ(dlg->IdEdit()->text(), QStringLiteral("18ff0102"));
    EXPECT_EQ(dlg->DataEdit()->toPlainText(), QStringLiteral("aa bb"));
    EXPECT_EQ(dlg->PeriodEdit()->text(), QStringLiteral("250"));
    EXPECT_TRUE(dlg->IdAutoIncCheck()->isChecked());
    EXPECT_FALSE(dlg->HexSendCheck()->isChecked());
    EXPECT_FALSE(dlg->SaveRecvCheck()->isChecked());
    // With FramDataHex at 0 the data edit must not filter its input to hexadecimal characters.
    EXPECT_FALSE(dlg->DataEdit()->FilterOn());
    // The period and the hexadecimal flag must reach the connection as well as the controls, since
    // sending works from there.
    EXPECT_EQ(dlg->Connection().Period(), 250);
    EXPECT_FALSE(dlg->Connection().HexSend());
}

// --- the link in each mode -------------------------------------------------------------------

struct ModeCase {
    const char* name;
    uint8_t mode;
    Buttons afterStart;  // before a peer is there
    Buttons linked;      // with the peer connected
    QStringList reports; // state texts after "断开", through Stop
};

class LinkButtons : public ConnectionWindow, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(LinkButtons, StartAndStop)
{
    const ModeCase& c = GetParam();
    // Both TCP peers exist in each case, but only the one that fits the mode is used.
    QTcpServer server;  // the peer of a TcpClient window
    QTcpSocket client;  // the peer of a TcpServer window
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    // TCP and UDP ports are separate, so the free port is looked up with the protocol the window
    // will bind.
    const uint16_t local = c.mode == kUdp ? FreeUdpPort() : FreeTcpPort();
    Open([&](SaveData& r) {
        r.m_CommuCtrlData.NetWorkMode = c.mode;
        r.m_CommuCtrlData.LocalPort = local;
        const uint8_t ip[4] = {127, 0, 0, 1};
        std::copy(ip, ip + 4, r.m_CommuCtrlData.RemoteIp);
        r.m_CommuCtrlData.RemotePort = c.mode == kTcpClient ? server.serverPort() : udpPeer.Port();
    });
    Click(dlg->StartButton());
    // Either state will do here: on loopback a TcpClient may be linked before the first look, and
    // for UDP the two states are the same.
    ASSERT_TRUE(WaitFor([&] { return Enabled() == c.afterStart || Enabled() == c.linked; })) << Enabled();
    if (c.mode == kTcpServer) {
        // Nothing has connected to the server window yet, so it must still be waiting with sending
        // disabled.
        EXPECT_EQ(Enabled(), c.afterStart);
        client.connectToHost(QHostAddress::LocalHost, local);
    }
    ASSERT_TRUE(WaitFor([&] { return Enabled() == c.linked; })) << Enabled();
    EXPECT_EQ(dlg->AutoSendButton()->text(), QStringLiteral("自动发送"));

    Click(dlg->StopButton());
    // Checked without waiting: Stop must have reset the buttons by the time the click returns.
    EXPECT_EQ(Enabled(), (Buttons{true, false, false, false}));
    // The first text comes from opening the window. The whole list is compared, so a missing,
    // repeated or reordered report fails.
    QStringList want{QStringLiteral("断开")};
    want += c.reports;
    EXPECT_EQ(states, want);
    EXPECT_EQ(ModifiedCount(), 0) << "starting and stopping change no setting";
}

// Turns UTF-8 literals into a QStringList, for the expected state texts and the expected list rows
// alike.
const auto T = [](std::initializer_list<const char*> texts) {
    QStringList l;
    for (const char* t : texts)
        l << QString::fromUtf8(t);
    return l;
};

// A TcpClient has all four buttons disabled while it connects, Stop included. UDP has no peer to
// wait for, so it can send right after Start.
INSTANTIATE_TEST_SUITE_P(
    Modes, LinkButtons,
    ::testing::Values(ModeCase{"TcpServer", kTcpServer, {false, true, false, false}, {false, true, true, true},
                               T({"等待客户端连接...", "连接成功", "连接关闭"})},
                      ModeCase{"TcpClient", kTcpClient, {false, false, false, false}, {false, true, true, true},
                               T({"正在创建客户端", "正在连接服务器...", "连接成功", "连接关闭"})},
                      ModeCase{"UDP", kUdp, {false, true, true, true}, {false, true, true, true},
                               T({"就绪", "UDP已启动", "连接关闭"})}),
    [](const auto& info) { return std::string(info.param.name); });

// --- sending -----------------------------------------------------------------------------------

TEST_F(ConnectionWindow, SendOnceInHexMode)
{
    OpenUdp([](SaveData& r) { r.m_FrameCtrlData.strFrameData = "11 22 33"; });
    Click(dlg->SendButton());
    ASSERT_TRUE(WaitFor([&] { return !udpPeer.Datagrams().isEmpty(); }));
    // The record is 03, then 00 00 01 23 for the identifier, then 11 22 33 and five zero bytes.
    // The stored "0123" is read as hexadecimal, and the list shows it with eight digits.
    EXPECT_EQ(udpPeer.Datagrams().first(), Record13(false, false, 0x123, {0x11, 0x22, 0x33}));
    EXPECT_EQ(Row(0), T({"1", "发送", "标准帧", "数据帧", "00000123", "3", "11 22 33"}));
    // One click gives one row; a second row would make this cell non-empty.
    EXPECT_EQ(Cell(1, 0), QString());
}

TEST_F(ConnectionWindow, SendOnceInCharacterModeWithTheChosenFrameKind)
{
    OpenUdp();
    // The box is cleared before typing: as hexadecimal text "AB" would be the single byte AB, here
    // it must go out as the two characters 41 42.
    Click(dlg->HexSendCheck());
    ASSERT_FALSE(dlg->HexSendCheck()->isChecked());
    TypeData(QStringLiteral("AB"));
    QComboBox* type = dlg->FrameTypeCombo();
    type->setFocus();
    // Down moves the type from standard to extended, which sets the top bit of the first byte:
    // 0x80 with length 2 gives 0x82.
    QTest::keyClick(type, Qt::Key_Down);
    ASSERT_EQ(type->currentIndex(), 1);
    Click(dlg->SendButton());
    ASSERT_TRUE(WaitFor([&] { return !udpPeer.Datagrams().isEmpty(); }));
    EXPECT_EQ(udpPeer.Datagrams().first(), Record13(true, false, 0x123, {0x41, 0x42}));
    EXPECT_EQ(Row(0), T({"1", "发送", "扩展帧", "数据帧", "00000123", "2", "AB"}));
}

TEST_F(ConnectionWindow, IdentifierAutoIncrementShowsInTheEdit)
{
    // Ten bytes do not fit one record of eight, so a send makes two frames: eight bytes under
    // 0x123 and two under 0x124. The edit then shows the next free identifier, 0x125.
    OpenUdp([](SaveData& r) { r.m_FrameCtrlData.strFrameData = "01 02 03 04 05 06 07 08 09 0A"; });
    Click(dlg->IdAutoIncCheck());
    // Ticking the box is itself a change of settings, so it is removed from the count before the
    // send is judged.
    modified->clear();
    Click(dlg->SendButton());
    EXPECT_EQ(dlg->IdEdit()->text(), QStringLiteral("00000125"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("00000123"));
    EXPECT_EQ(Cell(1, 4), QStringLiteral("00000124"));
    EXPECT_EQ(Cell(1, 6), QStringLiteral("09 0a"));
    EXPECT_EQ(ModifiedCount(), 0) << "the identifier is not a setting to save";
    Click(dlg->SendButton());
    EXPECT_EQ(Cell(2, 4), QStringLiteral("00000125")) << "the next send goes on from the edit";
    EXPECT_EQ(dlg->IdEdit()->text(), QStringLiteral("00000127"));
    // Two sends made four frames but only two datagrams, so the records of one send travel
    // together.
    ASSERT_TRUE(WaitFor([&] { return udpPeer.Datagrams().size() == 2; }));
    // Bytes 1 to 4 hold the identifier of the first record in the second datagram, which must be
    // 0x125.
    EXPECT_EQ(udpPeer.Datagrams().at(1).mid(1, 4), QByteArray::fromHex("00000125"));
}

TEST_F(ConnectionWindow, PeriodicSendingTogglesTheButton)
{
    OpenUdp([](SaveData& r) {
        r.m_FrameCtrlData.strFrameData = "aa";
        // A short period, so that three sends arrive without a long wait.
        r.m_FrameCtrlData.AutoSendTime = 20;
    });
    Click(dlg->AutoSendButton());
    EXPECT_EQ(dlg->AutoSendButton()->text(), QStringLiteral("停止自动发送"));
    // Manual sending is locked while the periodic one runs and comes back when it is stopped.
    EXPECT_FALSE(dlg->SendButton()->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return udpPeer.Datagrams().size() >= 3; }));
    Click(dlg->AutoSendButton());
    EXPECT_EQ(dlg->AutoSendButton()->text(), QStringLiteral("自动发送"));
    EXPECT_TRUE(dlg->SendButton()->isEnabled());
    EXPECT_EQ(dlg->Connection().AutoSendFlag(), 0);
    // Read after the stop, when the number no longer grows. Rows count from 0 and frame numbers
    // from 1, so after 3 sends row 2 shows "3".
    const int sent = dlg->Connection().SendCount();
    EXPECT_GE(sent, 3);
    EXPECT_EQ(Cell(sent - 1, 0), QString::number(sent));
    EXPECT_EQ(Cell(sent - 1, 1), QStringLiteral("发送"));
}

TEST_F(ConnectionWindow, EnterInASingleLineEditSendsOnceAndEscapeDoesNothing)
{
    OpenUdp([](SaveData& r) { r.m_FrameCtrlData.strFrameData = "01"; });
    dlg->activateWindow();
    QLineEdit* edits[] = {dlg->IdEdit(), dlg->PeriodEdit()};
    int expected = 0;
    for (QLineEdit* e : edits) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Return);
        ++expected;
        // Checked at once: the frame must be counted before the key event returns.
        EXPECT_EQ(dlg->Connection().SendCount(), expected);
    }
    dlg->DataEdit()->setFocus();
    QTest::keyClick(dlg->DataEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg->Connection().SendCount(), expected) << "Enter in the data edit stays there";

    // Escape closes a standard Qt dialog; this window must stay open whether the key goes to an
    // edit or to the window itself.
    for (QWidget* w : {static_cast<QWidget*>(dlg->IdEdit()), static_cast<QWidget*>(dlg.get())}) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(dlg->isVisible());
    }
    EXPECT_EQ(dlg->Connection().SendCount(), expected);
    EXPECT_EQ(ModifiedCount(), 0);
}

// --- receiving and the list ---------------------------------------------------------------------

TEST_F(ConnectionWindow, ReceivedFramesAreListedAndClearingStartsOver)
{
    const uint16_t local = FreeTcpPort();
    Open([&](SaveData& r) {
        r.m_CommuCtrlData.NetWorkMode = kTcpServer;
        r.m_CommuCtrlData.LocalPort = local;
    });
    Click(dlg->StartButton());
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, local);
    ASSERT_TRUE(WaitFor([&] { return dlg->SendButton()->isEnabled(); }));
    // Two records split across writes: the window must reassemble them.
    const QByteArray bytes = Record13(true, false, 0x7FF, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}) +
                             Record13(false, true, 0x10, {1, 2, 3});
    // Seven bytes end inside the first record, after its five leading bytes and two data bytes.
    // The remaining 19 are its last six bytes and the whole second record.
    peer.write(bytes.left(7));
    peer.flush();
    // Waits until the first piece has left the socket's buffer, so the rest goes out as a write of
    // its own.
    ASSERT_TRUE(WaitFor([&] { return peer.bytesToWrite() == 0; }));
    peer.write(bytes.mid(7));
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().RecvCount() == 2; }));
    EXPECT_EQ(Row(0), T({"1", "接收", "扩展帧", "数据帧", "000007ff", "8", "11 22 33 44 55 66 77 88"}));
    // A remote frame carries no data of its own: the bytes 1, 2, 3 in the record are not shown,
    // dashes stand in their place, and the length still reads 3.
    EXPECT_EQ(Row(1), T({"2", "接收", "标准帧", "远程帧", "00000010", "3", "------------------"}));

    // Clearing removes the rows and sets the counter back while the link stays up, so the next
    // frame is number 1 again.
    Click(dlg->ClearListButton());
    EXPECT_EQ(Cell(0, 0), QString());
    EXPECT_EQ(dlg->Connection().RecvCount(), 0);
    peer.write(Record13(false, false, 5, {0x41, 0x00, 0x42}));
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().RecvCount() == 1; }));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    // Checked before the next click, because switching the hexadecimal display does modify the
    // document.
    EXPECT_EQ(ModifiedCount(), 0);

    // Hexadecimal display off: later rows show characters, earlier rows keep their text.
    Click(dlg->HexSendCheck());
    peer.write(Record13(false, false, 5, {0x41, 0x00, 0x42}));
    ASSERT_TRUE(WaitFor([&] { return dlg->Connection().RecvCount() == 2; }));
    EXPECT_EQ(Cell(0, 6), QStringLiteral("41 00 42"));
    // In character display the text ends at the zero byte, so 41 00 42 shows as "A".
    EXPECT_EQ(Cell(1, 6), QStringLiteral("A"));
}

TEST_F(ConnectionWindow, TheNewestRowIsScrolledIntoView)
{
    Open();
    QByteArray chunk;
    for (int i = 0; i < 50; ++i)
        chunk += Record13(false, false, uint32_t(i), {uint8_t(i)});
    // Feeds the decoder directly, so no link is needed. Ten chunks of 50 records make 500 frames,
    // the last in row 499 with number 500.
    for (int n = 0; n < 10; ++n)
        dlg->Connection().DecodeReceived(reinterpret_cast<const uint8_t*>(chunk.constData()), int(chunk.size()));
    QTableView* list = dlg->FrameList();
    ASSERT_TRUE(WaitFor([&] {
        // The rectangle of a row that is scrolled away may be empty or lie outside the viewport,
        // so both conditions are needed.
        const QRect r = list->visualRect(list->model()->index(499, 0));
        return r.isValid() && list->viewport()->rect().intersects(r);
    }));
    EXPECT_EQ(Cell(499, 0), QStringLiteral("500"));
}

// --- settings and the modified flag ---------------------------------------------------------------

struct ModifiedCase {
    const char* name;
    std::function<void(CBrelvoDlg&)> act;
    // Whether at least one documentModified is expected; the number of signals does not matter.
    bool modifies;
    std::function<bool(CBrelvoDlg&)> recordCheck;  // what the record holds afterwards (may be empty)
};

class ModifiedRules : public ConnectionWindow, public ::testing::WithParamInterface<ModifiedCase> {};

TEST_P(ModifiedRules, OnlySettingsModifyTheDocument)
{
    // Start values for the cases that type at the end of a text: "11" becomes "11 22" and 100
    // becomes 1000. The identifier is Open's "0123", which becomes "01234".
    Open([](SaveData& r) {
        r.m_FrameCtrlData.strFrameData = "11";
        r.m_FrameCtrlData.AutoSendTime = 100;
    });
    GetParam().act(*dlg);
    EXPECT_EQ(ModifiedCount() > 0, GetParam().modifies);
    // A case without a check leaves the function empty, and calling an empty std::function throws.
    if (GetParam().recordCheck) {
        EXPECT_TRUE(GetParam().recordCheck(*dlg));
    }
}

// Types at the end of an edit's text.
void TypeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    // In a multi-line edit Ctrl+End goes to the end of the whole text, so the keys are added after
    // what is already there.
    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w, text);
}

// The identifier is the exception among the edits: typing it updates the record but does not
// modify the document. Starting the link and clearing the list are actions, not settings, and must
// not modify it either.
INSTANTIATE_TEST_SUITE_P(
    Actions, ModifiedRules,
    ::testing::Values(
        ModifiedCase{"typing_identifier", [](CBrelvoDlg& d) { TypeInto(d.IdEdit(), QStringLiteral("4")); }, false,
                     [](CBrelvoDlg& d) { return d.Record().m_FrameCtrlData.strFrameId == "01234"; }},
        ModifiedCase{"typing_data", [](CBrelvoDlg& d) { TypeInto(d.DataEdit(), QStringLiteral(" 22")); }, true,
                     [](CBrelvoDlg& d) { return d.Record().m_FrameCtrlData.strFrameData == "11 22"; }},
        ModifiedCase{"clearing_data", [](CBrelvoDlg& d) { QTest::mouseClick(d.ClearDataButton(), Qt::LeftButton); },
                     true,
                     [](CBrelvoDlg& d) {
                         // Clearing must also put the focus into the data edit, ready for new
                         // text.
                         return d.Record().m_FrameCtrlData.strFrameData.empty() && d.DataEdit()->hasFocus();
                     }},
        ModifiedCase{"frame_type",
                     [](CBrelvoDlg& d) {
                         d.FrameTypeCombo()->setFocus();
                         QTest::keyClick(d.FrameTypeCombo(), Qt::Key_Down);
                     },
                     true, [](CBrelvoDlg& d) { return d.Record().m_FrameCtrlData.FrameType == 1; }},
        ModifiedCase{"frame_format",
                     [](CBrelvoDlg& d) {
                         d.FrameFormatCombo()->setFocus();
                         QTest::keyClick(d.FrameFormatCombo(), Qt::Key_Down);
                     },
                     true, [](CBrelvoDlg& d) { return d.Record().m_FrameCtrlData.FrameGeshi == 1; }},
        ModifiedCase{"period", [](CBrelvoDlg& d) { TypeInto(d.PeriodEdit(), QStringLiteral("0")); }, true,
                     [](CBrelvoDlg& d) {
                         return d.Record().m_FrameCtrlData.AutoSendTime == 1000 && d.Connection().Period() == 1000;
                     }},
        ModifiedCase{"hex_box", [](CBrelvoDlg& d) { QTest::mouseClick(d.HexSendCheck(), Qt::LeftButton); }, true,
                     [](CBrelvoDlg& d) {
                         // One click has to reach three places: the stored flag, the filter of the
                         // data edit and the connection.
                         return d.Record().m_FrameCtrlData.FramDataHex == 0 && !d.DataEdit()->FilterOn() &&
                                !d.Connection().HexSend();
                     }},
        ModifiedCase{"auto_increment_box",
                     [](CBrelvoDlg& d) { QTest::mouseClick(d.IdAutoIncCheck(), Qt::LeftButton); }, true,
                     [](CBrelvoDlg& d) { return d.Record().m_FrameCtrlData.FramIdAutoInc == 1; }},
        ModifiedCase{"save_box", [](CBrelvoDlg& d) { QTest::mouseClick(d.SaveRecvCheck(), Qt::LeftButton); }, true,
                     [](CBrelvoDlg& d) { return d.Record().m_FrameCtrlData.FramRecvSave == 1; }},
        ModifiedCase{"start_and_clear_list",
                     [](CBrelvoDlg& d) {
                         QTest::mouseClick(d.StartButton(), Qt::LeftButton);
                         QTest::mouseClick(d.ClearListButton(), Qt::LeftButton);
                     },
                     false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionWindow, APeriodOutOfRangeIsRefusedWithAMessage)
{
    Open([](SaveData& r) { r.m_FrameCtrlData.AutoSendTime = 100; });
    // The period is taken over with each key: 1, 10, 100, 1000 and 10000 are accepted in turn,
    // then 100001 is above the limit of 100000 and is refused. That leaves 10000, not the 100 from
    // the start.
    ReplaceText(dlg->PeriodEdit(), QStringLiteral("100001"));
    EXPECT_TRUE(MessageBox::lastText().contains(QStringLiteral("100000")));
    EXPECT_EQ(dlg->Record().m_FrameCtrlData.AutoSendTime, 10000u) << "the last valid value was 10000";
    EXPECT_EQ(dlg->Connection().Period(), 10000);
    // Clears the message from the first refusal, so the single key "x" can be shown to raise
    // exactly one box.
    MessageBox::clearRecorded();
    ReplaceText(dlg->PeriodEdit(), QStringLiteral("x"));
    EXPECT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(dlg->Connection().Period(), 10000);
    // The limit itself is still a valid period.
    ReplaceText(dlg->PeriodEdit(), QStringLiteral("100000"));
    EXPECT_EQ(dlg->Record().m_FrameCtrlData.AutoSendTime, 100000u);
}

TEST_F(ConnectionWindow, QuickSetShowsTheNewPeriodAndModifies)
{
    Open();
    // Sets the period on the connection, not in the edit: the change must travel back to the
    // control and mark the document as modified.
    dlg->Connection().SetSendPeriod(750);
    EXPECT_EQ(dlg->PeriodEdit()->text(), QStringLiteral("750"));
    EXPECT_GE(ModifiedCount(), 1);
}

TEST_F(ConnectionWindow, ExitAsksToClose)
{
    Open();
    QSignalSpy close(dlg.get(), &CBrelvoDlg::closeRequested);
    Click(dlg->ExitButton());
    // The button only asks; closing is left to whoever receives the signal, and one click must ask
    // once.
    EXPECT_EQ(close.count(), 1);
}

// Runs `act` on the settings dialog once it is shown modally, however deep the call that opens it.
void WhenSettingsShown(const std::function<void(CCommuSet&)>& act)
{
    // Opening the settings blocks the caller until the dialog closes, so the action has to be
    // scheduled beforehand. The timer fires inside the dialog's own event loop.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // Captures by value, because this function has returned long before the timer fires.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // The cast gives null when no modal window is open or when it is another kind, and polling
        // goes on.
        if (auto* d = qobject_cast<CCommuSet*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, since `act` may process events and a further tick would
            // run it twice. deleteLater is used because the timer is still emitting its signal.
            poll->stop();
            poll->deleteLater();
            act(*d);
        }
    });
    poll->start();
}

TEST_F(ConnectionWindow, SettingsOkStoresTheRecordAtOnce)
{
    Open();
    // The file must be absent now, so that finding it later proves that OK wrote it.
    ASSERT_FALSE(QFile::exists(WindowFilePath()));
    WhenSettingsShown([](CCommuSet& d) {
        d.ModeCombo()->setFocus();
        // End selects the last entry, UDP, in which both the local port and the address can be
        // edited.
        QTest::keyClick(d.ModeCombo(), Qt::Key_End);
        d.LocalPortEdit()->selectAll();
        QTest::keyClicks(d.LocalPortEdit(), QStringLiteral("6001"));
        d.RemoteIpEdit()->Field(0)->selectAll();
        QTest::keyClicks(d.RemoteIpEdit()->Field(0), QStringLiteral("10"));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    // Returns only after the scheduled action has closed the dialog, so the record can be read
    // right away.
    Click(dlg->SettingsButton());
    const CommuCtrlData& c = dlg->Record().m_CommuCtrlData;
    EXPECT_EQ(c.NetWorkMode, kUdp);
    EXPECT_EQ(c.LocalPort, 6001);
    EXPECT_EQ(c.RemoteIp[0], 10);
    EXPECT_GE(ModifiedCount(), 1);

    // Reads the values back from disk into a fresh record, so they cannot come from the window's
    // memory.
    SaveData stored;
    InitSaveData(stored);
    ASSERT_TRUE(LoadSaveData(WindowFilePath(), stored));
    EXPECT_EQ(stored.m_CommuCtrlData.NetWorkMode, kUdp);
    EXPECT_EQ(stored.m_CommuCtrlData.LocalPort, 6001);
    EXPECT_EQ(stored.m_CommuCtrlData.RemoteIp[0], 10);
}

TEST_F(ConnectionWindow, SettingsCancelKeepsTheRecordButCountsTheEdit)
{
    // In TcpClient mode the address fields are enabled and take the typed text.
    Open([](SaveData& r) { r.m_CommuCtrlData.NetWorkMode = kTcpClient; });
    WhenSettingsShown([](CCommuSet& d) {
        d.RemoteIpEdit()->Field(3)->selectAll();
        QTest::keyClicks(d.RemoteIpEdit()->Field(3), QStringLiteral("77"));
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    Click(dlg->SettingsButton());
    // The typed 77 is dropped on Cancel and the octet keeps its initial 0.
    EXPECT_EQ(dlg->Record().m_CommuCtrlData.RemoteIp[3], 0);
    EXPECT_FALSE(QFile::exists(WindowFilePath()));
    // The edit in the dialog counts as a modification although its value was discarded.
    EXPECT_GE(ModifiedCount(), 1);

    // The counterpart: the same opening and Cancel, but without typing, must leave the count at 0.
    modified->clear();
    WhenSettingsShown([](CCommuSet& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); });
    Click(dlg->SettingsButton());
    EXPECT_EQ(ModifiedCount(), 0) << "opening and cancelling without an edit";
}

// --- saving received frames -------------------------------------------------------------------------

QStringList LogLines(const QString& folder)
{
    QStringList lines;
    // Searches subfolders too, so the test does not depend on where below the project folder the
    // log is placed or what it is called.
    QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened adds no lines; a caller that polls simply tries again.
        if (f.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

TEST_F(ConnectionWindow, SavingFromTheRecordLogsReceivedFramesInTheProjectFolder)
{
    // Saving is switched on by the stored flag alone, without a click on the box.
    Open([](SaveData& r) { r.m_FrameCtrlData.FramRecvSave = 1; });
    EXPECT_TRUE(dlg->SaveRecvCheck()->isChecked());
    const QByteArray rec = Record13(false, false, 0x00ABCDEF, {0x11, 0x22});
    dlg->Connection().DecodeReceived(reinterpret_cast<const uint8_t*>(rec.constData()), int(rec.size()));
    // The line need not be on disk when DecodeReceived returns, so the folder is read again until
    // something appears, with a longer limit than the default.
    ASSERT_TRUE(WaitFor([&] { return !LogLines(dir.path()).isEmpty(); }, 15000));
    // Only this part of the line is fixed: identifier in eight lower-case digits, frame type,
    // format, then the data. Whatever else the line holds is left open.
    EXPECT_TRUE(LogLines(dir.path()).first().contains(QStringLiteral("00abcdef 标准帧 数据帧 11 22")))
        << LogLines(dir.path()).first().toStdString();
}

} // namespace

// --- texts and values as stored ------------------------------------------------------------------

namespace {

// One record of a standard data frame with identifier 0x123 and the given data.
QByteArray DataRecord(const QByteArray& data)
{
    // Record13 takes an initializer list, which cannot be built from a QByteArray at run time, so
    // the data is filled in afterwards.
    QByteArray r = Record13(false, false, 0x123, {});
    // Sets the whole first byte, which works because both flags are clear. Behind the five leading
    // bytes there is room for at most eight data bytes.
    r[0] = char(data.size());
    for (int i = 0; i < data.size(); ++i)
        r[5 + i] = data[i];
    return r;
}

struct LineBreakSendCase {
    const char* name;
    bool hexStored;
    const char* stored;  // strFrameData in the window file
    // May be empty; then the stored text is sent as it was loaded.
    std::function<void(CBrelvoDlg&)> edit;
    QByteArray sentData;
    // Line breaks are expected as CR LF in the record, however the edit holds them.
    std::string storedAfter;
};

void PrintTo(const LineBreakSendCase& c, std::ostream* os) { *os << c.name; }

void TypeLines(CBrelvoDlg& d, const QString& first, const QString& second)
{
    d.DataEdit()->setFocus();
    QTest::keyClicks(d.DataEdit(), first);
    // Return in the data edit inserts a line break; it does not send.
    QTest::keyClick(d.DataEdit(), Qt::Key_Return);
    QTest::keyClicks(d.DataEdit(), second);
}

class LineBreakSend : public ConnectionWindow, public ::testing::WithParamInterface<LineBreakSendCase> {};

TEST_P(LineBreakSend, IsCarriageReturnAndLineFeed)
{
    const LineBreakSendCase& c = GetParam();
    OpenUdp([&](SaveData& r) {
        r.m_FrameCtrlData.FramDataHex = c.hexStored ? 1 : 0;
        r.m_FrameCtrlData.strFrameData = c.stored;
    });
    if (c.edit)
        c.edit(*dlg);
    Click(dlg->SendButton());
    ASSERT_TRUE(WaitFor([&] { return !udpPeer.Datagrams().isEmpty(); }));
    // Compared as hexadecimal text, so that a failure shows readable bytes.
    EXPECT_EQ(udpPeer.Datagrams().first().toHex(' ').toStdString(),
              DataRecord(c.sentData).toHex(' ').toStdString());
    EXPECT_EQ(dlg->Record().m_FrameCtrlData.strFrameData, c.storedAfter);
}

// In character mode the break is sent as two bytes: 41 0d 0a 42. In hexadecimal mode "01", CR LF
// and "02" are read as three pairs and give 01 00 02. The last case types in character mode and
// switches before sending, which must leave the text itself unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineBreakSend,
    ::testing::Values(
        LineBreakSendCase{"typed_in_character_mode", false, "",
                          [](CBrelvoDlg& d) { TypeLines(d, QStringLiteral("A"), QStringLiteral("B")); },
                          QByteArray::fromHex("410d0a42"), "A\r\nB"},
        // Hexadecimal text reads the two characters of a line break as one pair: 00.
        LineBreakSendCase{"stored_in_hex_mode", true, "01\r\n02", {}, QByteArray::fromHex("010002"),
                          "01\r\n02"},
        LineBreakSendCase{"typed_then_sent_in_hex_mode", false, "",
                          [](CBrelvoDlg& d) {
                              TypeLines(d, QStringLiteral("01"), QStringLiteral("02"));
                              QTest::mouseClick(d.HexSendCheck(), Qt::LeftButton);
                          },
                          QByteArray::fromHex("010002"), "01\r\n02"}),
    [](const auto& info) { return std::string(info.param.name); });

struct StoredTextCase {
    const char* name;
    std::string id;
    std::string data;
};

void PrintTo(const StoredTextCase& c, std::ostream* os) { *os << c.name; }

class StoredTexts : public ConnectionWindow, public ::testing::WithParamInterface<StoredTextCase> {};

TEST_P(StoredTexts, SurviveOpeningAndSaving)
{
    const StoredTextCase& c = GetParam();
    SaveData stored;
    Open([&](SaveData& r) {
        r.m_FrameCtrlData.FramDataHex = 0;
        r.m_FrameCtrlData.strFrameId = c.id;
        r.m_FrameCtrlData.strFrameData = c.data;
        // Copied after the case's values are set and before the window is initialised, so a change
        // made while opening shows up as a difference.
        stored = r;
    });
    EXPECT_EQ(dlg->IdEdit()->text().toStdString(), c.id) << "shown whole";
    EXPECT_EQ(dlg->Record().m_FrameCtrlData.strFrameId, c.id);
    EXPECT_EQ(dlg->Record().m_FrameCtrlData.strFrameData, c.data);
    // Compares the complete file text, so the fields the case does not mention are covered as
    // well.
    EXPECT_EQ(SaveDataToText(dlg->Record()), SaveDataToText(stored)) << "the file written back is the same";
}

// The texts are ones that a round trip through an edit control could alter. A Qt text edit, for
// example, gives back a no-break space as an ordinary one, and ten digits are more than the eight
// a 32-bit identifier needs.
INSTANTIATE_TEST_SUITE_P(Cases, StoredTexts,
                         ::testing::Values(StoredTextCase{"crlf", "0123", "a\r\nb"},
                                           StoredTextCase{"only_line_breaks", "0123", "\r\n\r\n"},
                                           StoredTextCase{"hex_lines", "0123", "01 02\r\n03 04\r\n"},
                                           StoredTextCase{"no_break_space", "0123", "x\u00a0y"},
                                           StoredTextCase{"identifier_with_spaces", "12 34 56 78", "01"},
                                           StoredTextCase{"identifier_of_ten_digits", "0018FF0102", "01"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionWindow, StoredIdentifierWithSpacesIsSentWhole)
{
    OpenUdp([](SaveData& r) {
        r.m_FrameCtrlData.strFrameId = "12 34 56 78";
        r.m_FrameCtrlData.strFrameData = "01";
    });
    Click(dlg->SendButton());
    ASSERT_TRUE(WaitFor([&] { return !udpPeer.Datagrams().isEmpty(); }));
    // The spaces are skipped and the digits joined to 0x12345678. The identifier goes out in full
    // although the frame type is standard.
    EXPECT_EQ(udpPeer.Datagrams().first(), Record13(false, false, 0x12345678, {0x01}));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("12345678"));
}

struct StoredPeriodCase {
    const char* name;
    // Stored as an unsigned 32-bit number, while the connection works with a signed int; the upper
    // half of the range therefore has no direct counterpart.
    uint32_t stored;
    int period;
};

void PrintTo(const StoredPeriodCase& c, std::ostream* os) { *os << c.name; }

class StoredPeriod : public ConnectionWindow, public ::testing::WithParamInterface<StoredPeriodCase> {};

// The value is limited only for use: the connection and the edit get the limited number, while the
// record keeps the stored one until the user changes it.
TEST_P(StoredPeriod, IsBroughtIntoTheSignedRange)
{
    const StoredPeriodCase& c = GetParam();
    Open([&](SaveData& r) { r.m_FrameCtrlData.AutoSendTime = c.stored; });
    EXPECT_EQ(dlg->Connection().Period(), c.period);
    EXPECT_EQ(dlg->PeriodEdit()->text(), QString::number(c.period));
    EXPECT_EQ(dlg->Record().m_FrameCtrlData.AutoSendTime, c.stored) << "the file keeps its value";
}

// 2147483647 is the largest int and passes unchanged. One more, 2147483648, no longer fits and is
// held at 2147483647 instead of wrapping to a negative period.
INSTANTIATE_TEST_SUITE_P(Cases, StoredPeriod,
                         ::testing::Values(StoredPeriodCase{"usual", 250, 250},
                                           StoredPeriodCase{"zero", 0, 0},
                                           StoredPeriodCase{"largest_signed", 2147483647u, 2147483647},
                                           StoredPeriodCase{"one_beyond", 2147483648u, 2147483647},
                                           // What a stored "-1" reads as.
                                           StoredPeriodCase{"all_bits_set", 4294967295u, 2147483647}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
