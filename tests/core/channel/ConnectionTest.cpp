// The connection without sockets: sending builds, lists and counts records; received buffers are
// decoded; rows, counters, reports, periodic sending and logging of received frames.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "WaitFor.h"
#include "channel/CConnection.h"
#include "channel/FrameText.h"

namespace {

// The tests drive one CConnection directly: sends go through SendOnce or the periodic timer, and
// received bytes are handed to DecodeReceived as if a read had just ended. The fixture gathers the
// signals raised on the way, so a test can compare the rows, the counters and the status reports
// with each other. Init has to come first in each test, since it commits the texts and clears the
// opening report. After that, reports holds only what the test itself caused.
std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex) {
        if (c != ' ')
            digits.push_back(c);
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// GoogleTest builds a new fixture for each test, so rows, counters and gathered signals start
// empty every time.
class ConnectionTest : public ::testing::Test {
protected:
    // The signals are connected before Initialise is called, so that its opening report is caught
    // too.
    void SetUp() override
    {
        // A direct connection runs the lambda inside the emit, so the results are there when the
        // call under test returns, without an event loop.
        QObject::connect(
            &conn, &CConnection::statusReported, &conn,
            [this](const ConnectionStatus& s) { reports.push_back(s); }, Qt::DirectConnection);
        QObject::connect(&conn, &CConnection::rowsAppended, &conn, [this] { ++rowsAppended; }, Qt::DirectConnection);
        QObject::connect(&conn, &CConnection::rowsReset, &conn, [this] { ++rowsReset; }, Qt::DirectConnection);
        conn.SetName("Win1.show");
    }

    // Both modes are set before Initialise, which turns the texts into send fields. Exactly one
    // report, that of the stopped link, is expected and then removed. A failed ASSERT here leaves
    // only this helper; the test itself goes on.
    void Init(const QString& id, const QString& data, bool hex = true, bool autoInc = false)
    {
        conn.SetHexSend(hex);
        conn.SetIdAutoInc(autoInc);
        conn.Initialise(id, data);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].strState, "断开");
        EXPECT_EQ(reports[0].strName, "Win1.show");
        EXPECT_EQ(reports[0].pOwner, &conn);
        reports.clear();
    }

    // Takes the place of a socket read: one call stands for one read or datagram, which matters
    // where a read is dropped or reported as a whole.
    void Receive(const std::vector<uint8_t>& bytes) { conn.DecodeReceived(bytes.data(), int(bytes.size())); }

    // The row is a position in the store, counted from 0. It differs from the number shown in the
    // index column, which starts at 1 and runs on when old rows are dropped.
    std::vector<QString> Row(int row) const
    {
        std::vector<QString> cells;
        for (int col = 0; col < FrameRowStore::kColumns; ++col)
            cells.push_back(conn.Rows().CellText(row, col));
        return cells;
    }

    CConnection conn;
    std::vector<ConnectionStatus> reports;
    int rowsAppended = 0;
    int rowsReset = 0;
};

QString U(const char* s) { return QString::fromUtf8(s); }

// The texts are already committed to bytes after initialising, and that alone does not mark the
// send settings as changed.
TEST_F(ConnectionTest, InitialisedWithTheLinkStopped)
{
    Init(QStringLiteral("0123"), QStringLiteral("01 02"));
    EXPECT_EQ(conn.Commands(), CommandStates {});
    EXPECT_EQ(conn.SendDirty(), 0u);
    const FrameCtrlData& f = conn.m_SaveData.m_FrameCtrlData;
    EXPECT_EQ(f.nFrameIdLen, 2);
    EXPECT_EQ(f.nFrameDataLen, 2);
}

// Ten data bytes make two records. Both are listed and counted, but the send raises one report and
// one rowsAppended.
TEST_F(ConnectionTest, SendListsAndCountsEachRecordEvenWithoutALink)
{
    Init(QStringLiteral("0123"), QStringLiteral("01 02 03 04 05 06 07 08 09 0A"));
    conn.SendOnce();
    EXPECT_EQ(conn.SendBuffer(), Bytes("08 00000123 0102030405060708 02 00000123 090A000000000000"));
    EXPECT_EQ(conn.SendCount(), 2);
    EXPECT_EQ(conn.RowCount(), 2);
    ASSERT_EQ(reports.size(), 1u); // once per send, with the counts of all its frames
    EXPECT_EQ(reports[0].nSendCount, 2);
    EXPECT_EQ(rowsAppended, 1);  // once per send
    EXPECT_EQ(Row(0), (std::vector<QString> {U("1"), U("发送"), U("标准帧"), U("数据帧"), U("00000123"), U("8"),
                                              U("01 02 03 04 05 06 07 08")}));
    EXPECT_EQ(Row(1), (std::vector<QString> {U("2"), U("发送"), U("标准帧"), U("数据帧"), U("00000123"), U("2"),
                                              U("09 0a")}));
}

// The identifier counts on through the records of one send and from one send to the next: 123 and
// 124, then 125 and 126.
TEST_F(ConnectionTest, AutoIncrementCarriesOverToTheNextSend)
{
    Init(QStringLiteral("0123"), QStringLiteral("01 02 03 04 05 06 07 08 09 0A"), true, true);
    std::vector<QString> shown;
    QObject::connect(&conn, &CConnection::identifierTextChanged, &conn, [&](const QString& t) { shown.push_back(t); });
    conn.SendOnce();
    EXPECT_EQ(conn.SendBuffer(), Bytes("08 00000123 0102030405060708 02 00000124 090A000000000000"));
    // The new text is announced once per send, after the last record, not once for each record.
    EXPECT_EQ(shown, std::vector<QString> {QStringLiteral("00000125")});
    EXPECT_EQ(conn.IdText(), QStringLiteral("00000125"));
    EXPECT_EQ(conn.m_SaveData.m_FrameCtrlData.strFrameId, "00000125");
    // Sending changed the stored identifier, so the send settings now count as modified.
    EXPECT_EQ(conn.SendDirty(), uint32_t(CConnection::kOn));
    conn.SendOnce();
    EXPECT_EQ(conn.SendBuffer(), Bytes("08 00000125 0102030405060708 02 00000126 090A000000000000"));
    // The fourth row is the second record of the second send.
    EXPECT_EQ(Row(3)[kColIdentifier], QStringLiteral("00000126"));
}

// An edit changes only the text at first; SendOnce turns it into bytes, using the mode that holds
// at that moment.
TEST_F(ConnectionTest, EditedTextsAreCommittedBeforeTheNextSend)
{
    Init(QStringLiteral("1"), QStringLiteral("01"));
    conn.SetDataText(QStringLiteral("AB"));
    // Read as hexadecimal, AB would be the single byte AB. As characters it is 41 42, and the row
    // shows it as AB again.
    conn.SetHexSend(false);  // the same text read as characters
    conn.SendOnce();
    EXPECT_EQ(conn.SendBuffer(), Bytes("02 00000010 4142000000000000"));
    EXPECT_EQ(conn.m_SaveData.m_FrameCtrlData.strFrameData, "AB");
    EXPECT_EQ(conn.SendDirty(), 0u);
    EXPECT_EQ(Row(0)[kColData], QStringLiteral("AB"));
    conn.SetIdText(QStringLiteral("18FF0102"));
    // The frame type is written straight into the saved data and takes effect at the next send: 80
    // for extended plus length 2 gives 82.
    conn.m_SaveData.m_FrameCtrlData.FrameType = 1;
    conn.SendOnce();
    EXPECT_EQ(conn.SendBuffer(), Bytes("82 18FF0102 4142000000000000"));
}

// Without data there is nothing to send, so an empty send leaves no trace: no row, no count and no
// report.
TEST_F(ConnectionTest, NoDataSendsNoRecord)
{
    Init(QStringLiteral("1"), QString());
    conn.SendOnce();
    EXPECT_TRUE(conn.SendBuffer().empty());
    EXPECT_EQ(conn.SendCount(), 0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(rowsAppended, 0);
}

struct ReceiveCase {
    const char* name;
    size_t records;
    // Bytes added behind the last whole record. Any such tail makes the expected number of decoded
    // frames 0.
    size_t extraBytes;
    int decoded;
};

// The parameter comes from WithParamInterface because ConnectionTest already derives from
// testing::Test, which TestWithParam would bring in a second time.
class ReceivedBufferTest : public ConnectionTest, public ::testing::WithParamInterface<ReceiveCase> {};

TEST_P(ReceivedBufferTest, WholeRecordsOnly)
{
    const ReceiveCase& c = GetParam();
    Init(QString(), QString());
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < c.records; ++i) {
        const std::vector<uint8_t> r = Bytes("88 000007FF 1122334455667788");
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    // Resizing upward fills the tail with 01 bytes, so the read is no longer a multiple of 13.
    bytes.resize(bytes.size() + c.extraBytes, 0x01);
    Receive(bytes);
    EXPECT_EQ(conn.RecvCount(), c.decoded);
    // One report per read that counted frames, with all of them; none for a read dropped whole.
    ASSERT_EQ(int(reports.size()), c.decoded > 0 ? 1 : 0);
    if (c.decoded > 0) {
        EXPECT_EQ(reports[0].nRecvCount, c.decoded);
    }
    EXPECT_EQ(rowsAppended, c.decoded > 0 ? 1 : 0);
    // Rows are numbered from 1 in the order of their records.
    for (int i = 0; i < c.decoded; ++i)
        EXPECT_EQ(conn.Rows().CellText(i, kColIndex), QString::number(i + 1));
}

// A read is taken whole or not at all: 20 bytes hold one full record and 7 more bytes, and even
// that full record is dropped. The same goes for 250 records with a tail of 12. A read may hold
// more than 53 records, as the cases with 54 and 250 show.
INSTANTIATE_TEST_SUITE_P(Cases, ReceivedBufferTest,
                         ::testing::Values(ReceiveCase {"Empty", 0, 0, 0}, ReceiveCase {"OneRecord", 1, 0, 1},
                                           ReceiveCase {"FourteenBytes", 1, 1, 0}, ReceiveCase {"TwentyBytes", 1, 7, 0},
                                           ReceiveCase {"FiftyThreeRecords", 53, 0, 53},
                                           ReceiveCase {"FiftyFourRecords", 54, 0, 54},
                                           ReceiveCase {"LargeDatagram", 250, 0, 250},
                                           ReceiveCase {"LargeWithTail", 250, 12, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// 88 is an extended data frame of 8 bytes. 4F is a standard remote frame whose length 15 is shown
// as 8, and its data cell shows dashes instead of the bytes that came with it.
TEST_F(ConnectionTest, ReceivedRecordsBecomeRowsInOrder)
{
    Init(QString(), QString());
    Receive(Bytes("88 000007FF 1122334455667788 4F 00000010 0102030405060708"));
    EXPECT_EQ(Row(0), (std::vector<QString> {U("1"), U("接收"), U("扩展帧"), U("数据帧"), U("000007ff"), U("8"),
                                              U("11 22 33 44 55 66 77 88")}));
    EXPECT_EQ(Row(1), (std::vector<QString> {U("2"), U("接收"), U("标准帧"), U("远程帧"), U("00000010"), U("8"),
                                              U("------------------")}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].nRecvCount, 2);
    EXPECT_EQ(reports[0].nSendCount, 0);
}

TEST_F(ConnectionTest, CountsAreReportedOnceAReadIsHandledBeforeItsRowsAreAnnounced)
{
    Init(QStringLiteral("1"), QStringLiteral("01"));
    // Whoever is told of new rows finds the status already showing every frame counted so far.
    std::vector<std::pair<int64_t, int64_t>> shownAtRows; // (reported received + sent, counted)
    // Records what a listener would see at this moment. If rows were announced before the report,
    // the reported sum would lag behind the counters; -1 marks that no report had come yet.
    QObject::connect(&conn, &CConnection::rowsAppended, &conn, [&] {
        const int64_t shown = reports.empty() ? -1 : reports.back().nRecvCount + reports.back().nSendCount;
        shownAtRows.emplace_back(shown, conn.RecvCount() + conn.SendCount());
    });
    // A reply sent while the read is handed on (as an echo test does) is reported by itself.
    bool replied = false;
    // The flag is set before SendOnce runs, so the reply is sent once even if framesTimed should
    // be raised again.
    QObject::connect(&conn, &CConnection::framesTimed, &conn, [&](const QList<TimedFrame>&) {
        if (!std::exchange(replied, true))
            conn.SendOnce();
    });
    Receive(Bytes("01 00000001 AA00000000000000 01 00000002 BB00000000000000 01 00000003 CC00000000000000"));
    // The read is reported first with 3 received and 0 sent, then the reply with 3 and 1. The
    // reply must not slip into the report of the read.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].nRecvCount, 3);
    EXPECT_EQ(reports[0].nSendCount, 0);
    EXPECT_EQ(reports[1].nRecvCount, 3);
    EXPECT_EQ(reports[1].nSendCount, 1);
    ASSERT_FALSE(shownAtRows.empty());
    for (const auto& [shown, counted] : shownAtRows)
        EXPECT_EQ(shown, counted);
}

// A row keeps the mode that held when it was added. The same record therefore reads 41 42 in the
// first row and AB in the second.
TEST_F(ConnectionTest, HexModeChangesOnlyLaterRows)
{
    Init(QString(), QString());
    const std::vector<uint8_t> record = Bytes("02 00000001 4142000000000000");
    Receive(record);
    conn.SetHexSend(false);
    Receive(record);
    EXPECT_EQ(Row(0)[kColData], QStringLiteral("41 42"));
    EXPECT_EQ(Row(1)[kColData], QStringLiteral("AB"));
}

// One record more than the store holds arrives in a single read. The oldest row goes, but RowCount
// and RecvCount keep the total, so the first row left is number 2 and the last is 10001.
TEST_F(ConnectionTest, FullListDropsItsOldestRowAndKeepsCounting)
{
    Init(QString(), QString());
    std::vector<uint8_t> bytes;
    for (int i = 0; i < FrameRowStore::kCapacity + 1; ++i) {
        const std::vector<uint8_t> r = Bytes("01 00000001 AA00000000000000");
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    Receive(bytes);
    EXPECT_EQ(conn.Rows().Count(), 10000);
    EXPECT_EQ(conn.RowCount(), 10001);
    EXPECT_EQ(conn.RecvCount(), 10001);
    EXPECT_EQ(Row(0)[kColIndex], QStringLiteral("2"));
    EXPECT_EQ(Row(9999)[kColIndex], QStringLiteral("10001"));
}

TEST_F(ConnectionTest, ClearEmptiesTheListAndCountersWithoutAReport)
{
    Init(QStringLiteral("1"), QStringLiteral("01"));
    conn.SendOnce();
    Receive(Bytes("01 00000001 AA00000000000000"));
    // Removes the reports of the send and the read, so that any report found next could only come
    // from clearing.
    reports.clear();
    conn.ClearFrameList();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(rowsReset, 1);
    EXPECT_EQ(conn.Rows().Count(), 0);
    EXPECT_EQ(conn.SendCount(), 0);
    EXPECT_EQ(conn.RecvCount(), 0);
    EXPECT_EQ(conn.RowCount(), 0);
    // Numbering and counters start again from 1 after clearing, and the next report carries the
    // new counts, with the earlier send gone.
    Receive(Bytes("01 00000001 AA00000000000000"));
    EXPECT_EQ(Row(0)[kColIndex], QStringLiteral("1"));
    EXPECT_EQ(reports.back().nRecvCount, 1);
    EXPECT_EQ(reports.back().nSendCount, 0);
}

// Goes through switching periodic sending on, changing the period while it runs, and switching it
// off and on again.
TEST_F(ConnectionTest, PeriodicSendingStatesAndPeriod)
{
    Init(QStringLiteral("1"), QStringLiteral("01"));
    conn.SetPeriod(0);
    conn.StartAutoSend();
    EXPECT_EQ(conn.AutoSendFlag(), CConnection::kOn);
    EXPECT_EQ(conn.Commands().autoSendLabel, QStringLiteral("停止自动发送"));
    // A single send is not offered while periodic sending is on, and comes back when it stops.
    EXPECT_FALSE(conn.Commands().sendOnce);
    EXPECT_EQ(conn.AutoSendIntervalMs(), 10);  // a period of 0 runs at the timer minimum

    // Without a link the ticks send nothing.
    EXPECT_FALSE(WaitFor([&] { return conn.SendCount() > 0; }, 100));

    bool modified = false;
    QObject::connect(&conn, &CConnection::documentModified, &conn, [&] { modified = true; });
    // The new period is stored and marks the document as modified at once, but the running timer
    // is left alone.
    conn.SetSendPeriod(250);
    EXPECT_TRUE(modified);
    EXPECT_EQ(conn.m_SaveData.m_FrameCtrlData.AutoSendTime, 250u);
    EXPECT_EQ(conn.SendDirty(), uint32_t(CConnection::kOn));
    EXPECT_EQ(conn.AutoSendIntervalMs(), 10);  // the running timer keeps its period
    conn.StartAutoSend();                     // already on: nothing
    EXPECT_EQ(conn.AutoSendIntervalMs(), 10);

    conn.ToggleAutoSend();
    EXPECT_EQ(conn.AutoSendFlag(), 0);
    EXPECT_EQ(conn.Commands().autoSendLabel, QStringLiteral("自动发送"));
    EXPECT_TRUE(conn.Commands().sendOnce);
    // Only a new start reads the stored period, so the 250 set earlier takes effect here.
    conn.ToggleAutoSend();
    EXPECT_EQ(conn.AutoSendIntervalMs(), 250);
}

// Logs 300 extended frames from one read and one remote frame from a second, with a send between
// them that must not appear.
TEST_F(ConnectionTest, ReceivedFramesAreLoggedOneLineEach)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Init(QStringLiteral("1"), QStringLiteral("01 02"));
    conn.StartLogging(folder.path().toStdString());
    EXPECT_TRUE(conn.IsLogging());

    std::vector<uint8_t> bytes;
    const int frames = 300;
    for (int i = 0; i < frames; ++i) {
        const std::vector<uint8_t> r = Bytes("83 18FF0102 AABBCC0000000000");
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    Receive(bytes);
    conn.SendOnce();  // sent frames are not logged
    // 40 is a standard remote frame of length 0. It is logged with dashes in place of data, like a
    // remote frame in the list.
    Receive(Bytes("40 00000010 0000000000000000"));
    // Logging is stopped before the files are read, and every line has to be on disk by the time
    // this returns.
    conn.StopLogging();

    QStringList lines;
    // Subfolders are searched as well, so the test fixes the file name but not the folder it lies
    // in.
    QDirIterator it(folder.path(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.fileName().endsWith(QStringLiteral("/Win1.show_1.txt"))) << file.fileName().toStdString();
        // Lines end in a carriage return and a line feed. Splitting at the line feed leaves the
        // carriage return on each line, which the checks below expect, and one empty piece after
        // the last line, which is skipped.
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << QString::fromUtf8(line);
        }
        ++files;
    }
    EXPECT_EQ(files, 1);
    // 300 frames and the remote one; the frame sent in between would make it 302.
    ASSERT_EQ(lines.size(), frames + 1);
    for (int i = 0; i < frames; ++i)
        EXPECT_TRUE(lines[i].endsWith(U(" 详细 业务 18ff0102 扩展帧 数据帧 aa bb cc\r"))) << lines[i].toStdString();
    EXPECT_TRUE(lines[frames].endsWith(U(" 00000010 标准帧 远程帧 ------------------\r")));
}

}  // namespace
