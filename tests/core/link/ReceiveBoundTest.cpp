// A backlog waiting on a socket is decoded in bounded steps, one per read event, so the event loop
// gets its turn between them; every frame still arrives once and in order, over TCP and UDP.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "UdpBuffer.h"
#include "WaitFor.h"
#include "channel/CConnection.h"

namespace {

constexpr int kWaitMs = 30000; // generous: a loaded two-core machine

// Record n: identifier 0x100, two data bytes holding n.
QByteArray NumberedRecords(int first, int count)
{
    QByteArray bytes;
    for (int n = first; n < first + count; ++n) {
        const char record[kRecordSize] = { 2, 0, 0, 1, 0, char(n >> 8), char(n), 0, 0, 0, 0, 0, 0 };
        bytes.append(record, kRecordSize);
    }
    return bytes;
}

struct BoundCase {
    const char* name;
    uint8_t mode; // the window's side: kTcpServer or kUdp
    int records;
    int recordsPerDatagram; // UDP only
    int beyondBound; // records a read event may complete past the bound
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiveBound : public ::testing::TestWithParam<BoundCase> { };

TEST_P(ReceiveBound, ABacklogIsDecodedInBoundedStepsAndArrivesWhole)
{
    const BoundCase& c = GetParam();
    CConnection conn;
    conn.SetName("Bound.show");
    conn.Initialise(QStringLiteral("100"), QString());
    conn.m_SaveData.m_CommuCtrlData.NetWorkMode = c.mode;
    conn.m_SaveData.m_CommuCtrlData.LocalPort = 0;
    std::vector<int> numbers;
    std::vector<int> batches; // frames decoded per read event
    QObject::connect(
        &conn, &CConnection::framesTimed, &conn,
        [&](const QList<TimedFrame>& frames) {
            batches.push_back(int(frames.size()));
            for (const TimedFrame& f : frames)
                numbers.push_back((int(f.frame.byData[0]) << 8) | int(f.frame.byData[1]));
        },
        Qt::DirectConnection);
    conn.StartLink();
    ASSERT_NE(conn.BoundPort(), 0);

    // The whole backlog is handed to the system before the window's event loop runs again.
    QTcpSocket tcp;
    QUdpSocket udp;
    if (c.mode == kTcpServer) {
        tcp.connectToHost(QHostAddress::LocalHost, conn.BoundPort());
        ASSERT_TRUE(tcp.waitForConnected(kWaitMs));
        ASSERT_TRUE(WaitFor([&] { return conn.LinkUp() != 0; }, kWaitMs));
        tcp.write(NumberedRecords(0, c.records));
        while (tcp.bytesToWrite() > 0 && tcp.waitForBytesWritten(kWaitMs)) { }
    } else {
        for (int first = 0; first < c.records; first += c.recordsPerDatagram) {
            const QByteArray datagram
                = NumberedRecords(first, std::min(c.recordsPerDatagram, c.records - first));
            ASSERT_EQ(
                udp.writeDatagram(datagram, QHostAddress::LocalHost, conn.BoundPort()), datagram.size());
        }
    }
    ASSERT_TRUE(WaitFor([&] { return int(numbers.size()) >= c.records; }, kWaitMs))
        << numbers.size() << " of " << c.records;

    std::vector<int> expected(size_t(c.records));
    for (int n = 0; n < c.records; ++n)
        expected[size_t(n)] = n;
    EXPECT_EQ(numbers, expected);
    const int bound = int(CConnection::kReceiveBytesPerEvent / kRecordSize) + c.beyondBound;
    const int largest = *std::max_element(batches.begin(), batches.end());
    EXPECT_LE(largest, bound);
    EXPECT_GE(largest, bound / 2) << "the backlog never piled up: the bound was not put to the test";
}

const BoundCase kCases[] = {
    { "TcpStream", kTcpServer, 6000, 0, 1 }, // the record the read before began
    { "UdpDatagrams", kUdp, 4000, 100, 100 }, // the datagram it began
};

INSTANTIATE_TEST_SUITE_P(Links, ReceiveBound, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });

// While the window is busy (here: the test does not let its event loop run), a burst of
// single-record datagrams waits in the kernel; the receive buffer must hold them all.
TEST(UdpBurst, SingleRecordDatagramsSentWhileTheWindowIsBusyAllArrive)
{
    constexpr int kDatagrams = 3000; // 150 ms of a window receiving 20,000 frames/s
    if (!KernelGrantsUdpBuffer())
        GTEST_SKIP() << kUdpBufferSkipReason;

    CConnection conn;
    conn.SetName("Burst.show");
    conn.Initialise(QStringLiteral("100"), QString());
    conn.m_SaveData.m_CommuCtrlData.NetWorkMode = kUdp;
    conn.m_SaveData.m_CommuCtrlData.LocalPort = 0;
    std::vector<int> numbers;
    QObject::connect(
        &conn, &CConnection::framesTimed, &conn,
        [&](const QList<TimedFrame>& frames) {
            for (const TimedFrame& f : frames)
                numbers.push_back((int(f.frame.byData[0]) << 8) | int(f.frame.byData[1]));
        },
        Qt::DirectConnection);
    conn.StartLink();
    ASSERT_NE(conn.BoundPort(), 0);

    QUdpSocket udp;
    for (int n = 0; n < kDatagrams; ++n) {
        const QByteArray datagram = NumberedRecords(n, 1);
        ASSERT_EQ(udp.writeDatagram(datagram, QHostAddress::LocalHost, conn.BoundPort()), datagram.size());
    }
    WaitFor([&] { return int(numbers.size()) >= kDatagrams; }, 5000);
    ASSERT_EQ(int(numbers.size()), kDatagrams) << "datagrams dropped by the kernel";
    for (int n = 0; n < kDatagrams; ++n)
        ASSERT_EQ(numbers[size_t(n)], n);
}

} // namespace
