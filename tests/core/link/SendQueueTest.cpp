// What a send hands to the network: a TCP peer that stops reading cannot make the queue of bytes
// waiting to be written grow, and a UDP send is cut into datagrams a small peer can take whole.
#include <QUdpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LinkFixture.h"
#include "ProcStatus.h"
#include "channel/CMySocket.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // the sanitizer holds freed memory back, so RSS says little
#else
constexpr bool kSanitized = false;
#endif

namespace {

using States = std::vector<std::string>;

// Data text of n eight-byte records (hex mode), record k holding k in its first byte.
QString DataText(int records)
{
    QString text;
    for (int k = 0; k < records; ++k)
        text += QStringLiteral("%1 01 02 03 04 05 06 07 ").arg(k & 0xFF, 2, 16, QLatin1Char('0'));
    return text;
}

// A TCP peer made of plain descriptors, so nothing reads for it unless the test does: it either
// listens (the window connects to it) or connects to the window. Its small receive buffer makes the
// window's side fill up soon.
class SilentPeer {
public:
    ~SilentPeer()
    {
        for (int fd : { m_listen, m_conn }) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    uint16_t Listen()
    {
        m_listen = Socket();
        sockaddr_in a = Address(0);
        socklen_t length = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 1) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return 0;
        return ntohs(a.sin_port);
    }
    bool Accept()
    {
        return WaitFor(
            [&] {
                m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK);
                return m_conn >= 0;
            },
            kWaitMs);
    }
    bool Connect(uint16_t port)
    {
        m_conn = Socket();
        const sockaddr_in a = Address(port);
        return ::connect(m_conn, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    // Reads what has arrived so far.
    void ReadAvailable()
    {
        char buffer[65536];
        ssize_t n;
        while ((n = ::recv(m_conn, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            received.append(buffer, qsizetype(n));
    }

    QByteArray received;

private:
    static int Socket()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        return fd;
    }
    static sockaddr_in Address(uint16_t port)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return a;
    }
    int m_listen = -1;
    int m_conn = -1;
};

struct StalledPeerCase {
    const char* name;
    uint8_t mode;
};

void PrintTo(const StalledPeerCase& c, std::ostream* os)
{
    *os << c.name;
}

class StalledPeerTest : public LinkTest, public ::testing::WithParamInterface<StalledPeerCase> {
protected:
    // The socket that carries the window's stream.
    const CMySocket& Stream() const
    {
        return GetParam().mode == kTcpServer ? conn->Client() : conn->Socket();
    }
};

TEST_P(StalledPeerTest, QueueStaysBoundedAndDroppedFramesAreNotCountedAsSent)
{
    SilentPeer peer;
    if (GetParam().mode == kTcpClient) {
        const uint16_t port = peer.Listen();
        ASSERT_NE(port, 0);
        Configure(kTcpClient, 0, port);
        Initialise(QStringLiteral("18FF0102"), DataText(250));
        conn->StartLink();
        ASSERT_TRUE(peer.Accept());
    } else {
        Configure(kTcpServer, 0, 0);
        Initialise(QStringLiteral("18FF0102"), DataText(250));
        conn->StartLink();
        ASSERT_TRUE(peer.Connect(conn->BoundPort()));
    }
    ASSERT_TRUE(WaitForState("连接成功"));

    // Periodic sending of 250 frames every 10 ms while the peer reads nothing.
    conn->SetPeriod(10);
    conn->StartAutoSend();
    ASSERT_TRUE(WaitForState(CConnection::kSendQueueFullState)) << "sent " << conn->SendCount();
    const long long rssFull = ProcStatusKb("VmRSS");
    const int32_t sentWhenFull = conn->SendCount();
    size_t mostQueued = 0;
    // For a second of ticks the queue keeps to its bound and nothing more counts as sent.
    EXPECT_FALSE(WaitFor(
        [&] {
            mostQueued = std::max(mostQueued, Stream().QueuedSendBytes());
            return mostQueued > CMySocket::kSendQueueBytes || conn->SendCount() != sentWhenFull;
        },
        1000));
    EXPECT_LE(mostQueued, CMySocket::kSendQueueBytes);
    EXPECT_EQ(conn->SendCount(), sentWhenFull);
    if (!kSanitized) {
        EXPECT_LT(ProcStatusKb("VmRSS") - rssFull, 4 * 1024) << "kB grown while the peer did not read";
    }
    EXPECT_EQ(conn->RowCount(), sentWhenFull); // dropped frames are not listed either
    EXPECT_NE(conn->LinkUp(), 0);

    // The peer reads again: exactly the frames counted as sent arrive, whole and in order.
    conn->StopAutoSend();
    const qsizetype expected = qsizetype(conn->SendCount()) * kRecordSize;
    ASSERT_TRUE(WaitFor(
        [&] {
            peer.ReadAvailable();
            return peer.received.size() >= expected;
        },
        kWaitMs))
        << peer.received.size() << " of " << expected;
    EXPECT_FALSE(WaitFor(
        [&] {
            peer.ReadAvailable();
            return peer.received.size() > expected;
        },
        300));
    EXPECT_EQ(peer.received.size(), expected);
    // Whole records only: each send, or the part of it that fitted, numbers its records from 0.
    const QByteArray first = peer.received.left(kRecordSize);
    int previous = -1;
    for (qsizetype at = 0; at + kRecordSize <= peer.received.size(); at += kRecordSize) {
        const QByteArray record = peer.received.mid(at, kRecordSize);
        const int number = uint8_t(record[5]);
        ASSERT_TRUE(number == 0 || number == previous + 1) << "record at byte " << at;
        ASSERT_EQ(record.mid(6), first.mid(6)) << "record at byte " << at;
        previous = number;
    }

    // Once a send fits again the state says so.
    conn->SendOnce();
    EXPECT_EQ(qsizetype(conn->SendCount()) * kRecordSize, expected + 250 * kRecordSize);
    States expectedStates = GetParam().mode == kTcpClient ? States { "正在创建客户端", "正在连接服务器..." }
                                                          : States { "等待客户端连接..." };
    expectedStates.insert(expectedStates.end(), { "连接成功", CConnection::kSendQueueFullState, "连接成功" });
    EXPECT_EQ(reports->States(), expectedStates);
}

INSTANTIATE_TEST_SUITE_P(Modes, StalledPeerTest,
    ::testing::Values(
        StalledPeerCase { "TcpServer", kTcpServer }, StalledPeerCase { "TcpClient", kTcpClient }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
struct DatagramCase {
    const char* name;
    int records;
    std::vector<int> datagramRecords; // records of each datagram, in order
};

void PrintTo(const DatagramCase& c, std::ostream* os)
{
    *os << c.name;
}

class UdpSendTest : public LinkTest, public ::testing::WithParamInterface<DatagramCase> { };

TEST_P(UdpSendTest, PeerReadingAbout700BytesGetsEveryFrame)
{
    const DatagramCase& c = GetParam();
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(Loopback(), 0));
    Configure(kUdp, 0, peer.localPort());
    Initialise(QStringLiteral("123"), DataText(c.records));
    conn->StartLink();
    conn->SendOnce();
    EXPECT_EQ(conn->SendCount(), c.records);

    // The peer takes at most 700 bytes a read, as the smallest converters do; a longer datagram
    // would be cut.
    std::vector<int> sizes;
    QByteArray received;
    ASSERT_TRUE(WaitFor(
        [&] {
            while (peer.hasPendingDatagrams()) {
                char buffer[700];
                const qint64 n = peer.readDatagram(buffer, sizeof buffer);
                if (n < 0)
                    break;
                sizes.push_back(int(n));
                received.append(buffer, qsizetype(n));
            }
            return sizes.size() >= c.datagramRecords.size();
        },
        kWaitMs));
    std::vector<int> expected;
    for (int records : c.datagramRecords)
        expected.push_back(records * kRecordSize);
    EXPECT_EQ(sizes, expected);
    const std::vector<uint8_t>& sent = conn->SendBuffer();
    EXPECT_EQ(received, QByteArray(reinterpret_cast<const char*>(sent.data()), qsizetype(sent.size())));
}

INSTANTIATE_TEST_SUITE_P(Sizes, UdpSendTest,
    ::testing::Values(DatagramCase { "OneRecord", 1, { 1 } }, DatagramCase { "FiftyThree", 53, { 53 } },
        DatagramCase { "FiftyFour", 54, { 53, 1 } }, DatagramCase { "HundredAndSix", 106, { 53, 53 } },
        DatagramCase { "MostOneSendCarries", 250, { 53, 53, 53, 53, 38 } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
