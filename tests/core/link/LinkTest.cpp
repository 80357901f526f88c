// The link over real sockets on 127.0.0.1: report sequences and command states of each mode, the
// one-client rule, reconnection, and what reaches the peer.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "LinkFixture.h"
#include "channel/CMySocket.h"

namespace {

using States = std::vector<std::string>;

int IntOption(intptr_t fd, int level, int name)
{
    int value = -1;
    socklen_t length = sizeof value;
    EXPECT_EQ(::getsockopt(int(fd), level, name, &value, &length), 0);
    return value;
}

// Ends a connection with a reset instead of a normal close.
void Reset(QTcpSocket* socket)
{
    const linger l {1, 0};
    ASSERT_EQ(::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l), 0);
    socket->abort();
}

// ---------------------------------------------------------------------------------------------
TEST_F(LinkTest, TcpServerClientComesAndGoes)
{
    Configure(kTcpServer, 0, 0);
    Initialise();
    conn->StartLink();
    EXPECT_EQ(reports->States(), (States {"等待客户端连接..."}));
    ExpectCommands({false, true, false, false}, 0);
    const uint16_t port = conn->BoundPort();
    ASSERT_NE(port, 0);

    auto client = ConnectedClient(port);
    ASSERT_TRUE(WaitForState("连接成功"));
    ExpectCommands({false, true, true, true}, 1);
    // The client's address becomes the window's remote address.
    const CommuCtrlData& commu = conn->m_SaveData.m_CommuCtrlData;
    EXPECT_EQ(std::vector<int>(commu.RemoteIp, commu.RemoteIp + 4), (std::vector<int> {127, 0, 0, 1}));
    EXPECT_EQ(commu.RemotePort, client->localPort());
    EXPECT_EQ(reports->Last().strRemoteIp, "127.0.0.1");
    EXPECT_EQ(reports->Last().nRemotePort, client->localPort());
    // The accepted client gets keep-alive probing.
    EXPECT_EQ(IntOption(conn->Client().Descriptor(), SOL_SOCKET, SO_KEEPALIVE), 1);

    // Both directions work.
    client->write(Record(1, 0xAA) + Record(2, 0xBB));
    ASSERT_TRUE(WaitFor([&] { return conn->RecvCount() == 2; }, kWaitMs));
    conn->SendOnce();
    ASSERT_TRUE(WaitFor([&] { return client->bytesAvailable() >= 13; }, kWaitMs));
    EXPECT_EQ(client->readAll().toHex(), QByteArray("03000012300102030000000000"));

    client->disconnectFromHost();
    ASSERT_TRUE(WaitForState("等待客户端连接...", 2));
    // Without a client nothing is sent, but the send commands stay enabled and a send still lists
    // and counts its frames.
    ExpectCommands({false, true, true, true}, 0);
    conn->SendOnce();
    EXPECT_EQ(conn->SendCount(), 2);

    // A new client is taken without pressing Start.
    auto second = ConnectedClient(port);
    ASSERT_TRUE(WaitForState("连接成功", 2));
    EXPECT_EQ(conn->m_SaveData.m_CommuCtrlData.RemotePort, second->localPort());

    conn->StopLink();
    ExpectCommands({true, false, false, false}, 0);
    EXPECT_EQ(reports->States(), (States {"等待客户端连接...", "连接成功", "等待客户端连接...", "连接成功", "连接关闭"}));
    EXPECT_TRUE(WaitFor([&] { return second->state() == QAbstractSocket::UnconnectedState; }, kWaitMs));
    EXPECT_EQ(conn->BoundPort(), 0);
}

TEST_F(LinkTest, TcpServerStopWithoutClient)
{
    Configure(kTcpServer, 0, 0);
    Initialise();
    conn->StartLink();
    conn->StopLink();
    EXPECT_EQ(reports->States(), (States {"等待客户端连接...", "连接关闭"}));
    ExpectCommands({true, false, false, false}, 0);
    // The port is free again: a second start listens.
    conn->StartLink();
    EXPECT_EQ(reports->Last().strState, "等待客户端连接...");
}

TEST_F(LinkTest, TcpServerServesOneClientAtATime)
{
    Configure(kTcpServer, 0, 0);
    Initialise();
    conn->StartLink();
    auto first = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功"));
    const size_t reportsBefore = reports->all.size();

    QTcpSocket second;
    bool secondClosed = false;
    QObject::connect(&second, &QTcpSocket::disconnected, [&] { secondClosed = true; });
    second.connectToHost(Loopback(), conn->BoundPort());
    ASSERT_TRUE(WaitFor([&] { return secondClosed; }, kWaitMs));
    EXPECT_EQ(reports->all.size(), reportsBefore);

    // The first client is untouched.
    first->write(Record(7, 1));
    ASSERT_TRUE(WaitFor([&] { return conn->RecvCount() == 1; }, kWaitMs));
    EXPECT_EQ(first->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(conn->m_SaveData.m_CommuCtrlData.RemotePort, first->localPort());
}

// ---------------------------------------------------------------------------------------------
struct PortInUseCase {
    const char* name;
    uint8_t mode;
    std::vector<std::string> states;
};

class PortInUseTest : public LinkTest, public ::testing::WithParamInterface<PortInUseCase> {};

TEST_P(PortInUseTest, StartFailsAndCanBeRetried)
{
    const PortInUseCase& c = GetParam();
    QTcpServer tcpBlocker;
    QUdpSocket udpBlocker;
    uint16_t port = 0;
    if (c.mode == kTcpServer) {
        ASSERT_TRUE(tcpBlocker.listen(Loopback(), 0));
        port = tcpBlocker.serverPort();
    } else {
        ASSERT_TRUE(udpBlocker.bind(Loopback(), 0));
        port = udpBlocker.localPort();
    }
    Configure(c.mode, port, 1);
    Initialise();
    conn->StartLink();
    EXPECT_EQ(reports->States(), c.states);
    ExpectCommands({true, false, false, false}, 0);
    EXPECT_EQ(reports->Last().nLocalPort, port);
}

INSTANTIATE_TEST_SUITE_P(Modes, PortInUseTest,
                         ::testing::Values(PortInUseCase {"TcpServer", kTcpServer, {"启动服务器失败"}},
                                           PortInUseCase {"Udp", kUdp, {"就绪", "创建UDP连接失败"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
TEST_F(LinkTest, TcpClientStartAndStop)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(Loopback(), 0));
    Configure(kTcpClient, 0, server.serverPort());
    Initialise();
    conn->StartLink();
    EXPECT_EQ(reports->States(), (States {"正在创建客户端", "正在连接服务器..."}));
    ExpectCommands({false, false, false, false}, 0);
    EXPECT_EQ(reports->Last().strRemoteIp, "127.0.0.1");
    EXPECT_EQ(reports->Last().nRemotePort, server.serverPort());
    EXPECT_EQ(reports->Last().nLocalPort, 0);

    ASSERT_TRUE(WaitForState("连接成功"));
    ExpectCommands({false, true, true, true}, CConnection::kOn);
    QTcpSocket* peer = Accepted(server);
    ASSERT_NE(peer, nullptr);

    const intptr_t fd = conn->Socket().Descriptor();
    EXPECT_EQ(IntOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 5);
    EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 2);
    EXPECT_EQ(IntOption(fd, IPPROTO_TCP, TCP_KEEPCNT), 10);

    conn->SendOnce();
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 13; }, kWaitMs));

    conn->StopLink();
    ExpectCommands({true, false, false, false}, 0);
    EXPECT_EQ(reports->States(), (States {"正在创建客户端", "正在连接服务器...", "连接成功", "连接关闭"}));
    EXPECT_TRUE(WaitFor([&] { return peer->state() != QAbstractSocket::ConnectedState; }, kWaitMs));
}

TEST_F(LinkTest, RefusedConnectIsRetriedUntilTheServerListens)
{
    const uint16_t port = UnusedPort();
    Configure(kTcpClient, 0, port);
    conn->SetReconnectDelays(5000, 20);
    Initialise();
    conn->StartLink();
    ASSERT_TRUE(WaitForState("连接失败", 3));
    const States all = reports->States();
    const States first(all.begin(), all.begin() + 6);
    EXPECT_EQ(first, (States {"正在创建客户端", "正在连接服务器...", "连接失败", "正在创建客户端", "正在连接服务器...",
                              "连接失败"}));

    QTcpServer server;
    ASSERT_TRUE(server.listen(Loopback(), port));
    ASSERT_TRUE(WaitForState("连接成功"));
    ExpectCommands({false, true, true, true}, CConnection::kOn);
}

TEST_F(LinkTest, FailedConnectWaitsBeforeTheNextAttempt)
{
    // With the default delays a refused connect is not retried in a busy loop.
    Configure(kTcpClient, 0, UnusedPort());
    Initialise();
    conn->StartLink();
    ASSERT_TRUE(WaitForState("连接失败"));
    ExpectCommands({true, false, false, false}, 0);
    EXPECT_EQ(reports->Count("正在创建客户端"), 1u);
    ASSERT_TRUE(WaitForState("正在创建客户端", 2));
}

// ---------------------------------------------------------------------------------------------
struct DropCase {
    const char* name;
    bool autoConnect;
    bool reset; // the server resets the connection instead of closing it
};

void PrintTo(const DropCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectionDropTest : public LinkTest, public ::testing::WithParamInterface<DropCase> {};

// However the connection ended, automatic connection starts again after the reconnect delay (a
// converter that restarts its server closes its connections normally); without it the link stays
// down.
TEST_P(ConnectionDropTest, ReconnectsWhenAutoConnectIsOn)
{
    const DropCase& c = GetParam();
    QTcpServer server;
    ASSERT_TRUE(server.listen(Loopback(), 0));
    Configure(kTcpClient, 0, server.serverPort(), c.autoConnect);
    conn->SetReconnectDelays(300, 20);
    conn->SetPeriod(20);
    Initialise();
    conn->StartLink();
    ASSERT_TRUE(WaitForState("连接成功"));
    QTcpSocket* peer = Accepted(server);
    conn->StartAutoSend();
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 26; }, kWaitMs));
    reports->all.clear();

    if (c.reset)
        Reset(peer);
    else
        peer->disconnectFromHost();
    ASSERT_TRUE(WaitForState("连接已断开"));
    // While the reconnect waits, the state says so and Stop can cancel it.
    ExpectCommands({ true, c.autoConnect, false, false }, 0);
    // Periodic sending is off until a reconnect, but remembered.
    EXPECT_EQ(conn->Commands().autoSendLabel, QStringLiteral("自动发送"));
    EXPECT_EQ(conn->AutoSendFlag(), CConnection::kOn);

    if (!c.autoConnect) {
        EXPECT_FALSE(WaitFor([&] { return reports->all.size() > 1; }, 800));
        EXPECT_EQ(reports->States(), (States {"连接已断开"}));
        return;
    }
    EXPECT_EQ(reports->Last().strState, "正在连接服务器...");
    ASSERT_TRUE(WaitForState("连接成功"));
    EXPECT_EQ(reports->States(), (States {"连接已断开", "正在连接服务器...", "正在创建客户端", "正在连接服务器...", "连接成功"}));
    // Periodic sending resumed on the new connection.
    QTcpSocket* again = Accepted(server);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(conn->Commands().autoSendLabel, QStringLiteral("停止自动发送"));
    EXPECT_TRUE(WaitFor([&] { return again->bytesAvailable() >= 26; }, kWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionDropTest,
    ::testing::Values(DropCase { "ResetWithAutoConnect", true, true },
        DropCase { "NormalCloseWithAutoConnect", true, false },
        DropCase { "ResetWithoutAutoConnect", false, true },
        DropCase { "NormalCloseWithoutAutoConnect", false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Stop keeps a TcpClient down until the next Start, whatever start was about to happen: a connect
// under way, the retry after a failed connect, or the reconnect after a lost connection.
struct PendingStartCase {
    const char* name;
    enum Kind { Connecting, RetryAfterFailedConnect, ReconnectAfterClose, ReconnectAfterReset } kind;
};

void PrintTo(const PendingStartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopCancelsTest : public LinkTest, public ::testing::WithParamInterface<PendingStartCase> { };

TEST_P(StopCancelsTest, LinkStaysDownUntilStart)
{
    const PendingStartCase::Kind kind = GetParam().kind;
    QTcpServer server;
    const uint16_t port = UnusedPort();
    if (kind != PendingStartCase::RetryAfterFailedConnect) {
        ASSERT_TRUE(server.listen(Loopback(), port));
    }
    Configure(kTcpClient, 0, port, true);
    conn->SetReconnectDelays(100, 100);
    Initialise();
    conn->StartLink();

    switch (kind) {
    case PendingStartCase::Connecting:
        break; // no event has been handled yet: the connect is under way
    case PendingStartCase::RetryAfterFailedConnect:
        ASSERT_TRUE(WaitForState("连接失败"));
        break;
    case PendingStartCase::ReconnectAfterClose:
    case PendingStartCase::ReconnectAfterReset: {
        ASSERT_TRUE(WaitForState("连接成功"));
        QTcpSocket* peer = Accepted(server);
        ASSERT_NE(peer, nullptr);
        if (kind == PendingStartCase::ReconnectAfterReset)
            Reset(peer);
        else
            peer->disconnectFromHost();
        ASSERT_TRUE(WaitForState("正在连接服务器...", 2));
        ASSERT_TRUE(conn->Commands().stop); // the button a user presses
        break;
    }
    }
    conn->StopLink();
    EXPECT_EQ(reports->Last().strState, "连接关闭");
    ExpectCommands({ true, false, false, false }, 0);

    // Now a server listens, and several reconnect and retry delays pass: nothing happens.
    if (!server.isListening()) {
        ASSERT_TRUE(server.listen(Loopback(), port));
    }
    const size_t reportsAtStop = reports->all.size();
    EXPECT_FALSE(WaitFor([&] { return reports->all.size() > reportsAtStop || conn->LinkUp() != 0; }, 800))
        << reports->Last().strState;
    ExpectCommands({ true, false, false, false }, 0);

    conn->StartLink();
    EXPECT_TRUE(WaitForState("连接成功", kind >= PendingStartCase::ReconnectAfterClose ? 2 : 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, StopCancelsTest,
    ::testing::Values(PendingStartCase { "Connecting", PendingStartCase::Connecting },
        PendingStartCase { "RetryAfterFailedConnect", PendingStartCase::RetryAfterFailedConnect },
        PendingStartCase { "ReconnectAfterClose", PendingStartCase::ReconnectAfterClose },
        PendingStartCase { "ReconnectAfterReset", PendingStartCase::ReconnectAfterReset }),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
TEST_F(LinkTest, UdpStartSendReceiveStop)
{
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(Loopback(), 0));
    Configure(kUdp, 0, peer.localPort());
    Initialise();
    conn->StartLink();
    EXPECT_EQ(reports->States(), (States {"就绪", "UDP已启动"}));
    ExpectCommands({false, true, true, true}, 1);
    const uint16_t port = conn->BoundPort();
    ASSERT_NE(port, 0);

    conn->SendOnce();
    ASSERT_TRUE(WaitFor([&] { return peer.hasPendingDatagrams(); }, kWaitMs));
    QByteArray datagram(int(peer.pendingDatagramSize()), '\0');
    peer.readDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram.toHex(), QByteArray("03000012300102030000000000"));

    // Each datagram is decoded by itself when its length is a multiple of 13, else dropped whole.
    struct {
        int records;
        int extraBytes;
    } datagrams[] = {{1, 0}, {2, 0}, {1, 7}, {0, 14}, {54, 0}, {53, 1}, {78, 0}, {1, 0}};
    int expected = 0;
    uint8_t id = 0;
    for (const auto& d : datagrams) {
        QByteArray bytes;
        for (int i = 0; i < d.records; ++i)
            bytes += Record(++id, 0x55);
        bytes += QByteArray(d.extraBytes, '\x01');
        if (d.extraBytes == 0)
            expected += d.records;
        ASSERT_EQ(peer.writeDatagram(bytes, Loopback(), port), bytes.size());
    }
    ASSERT_TRUE(WaitFor([&] { return conn->RecvCount() == expected; }, kWaitMs));
    // The last row is the last record of the last datagram.
    const int last = conn->Rows().Count() - 1;
    EXPECT_EQ(conn->Rows().CellText(last, 4), QString::asprintf("000000%02x", id));

    conn->StopLink();
    ExpectCommands({true, false, false, false}, 0);
    EXPECT_EQ(reports->States(), (States {"就绪", "UDP已启动", "连接关闭"}));
}

// A UDP link has no connection; its row names the address and port it sends to.
TEST_F(LinkTest, UdpReportNamesTheRemoteItSendsTo)
{
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(Loopback(), 0));
    Configure(kUdp, 0, peer.localPort());
    Initialise();
    conn->StartLink();
    ASSERT_EQ(reports->States(), (States {"就绪", "UDP已启动"}));
    for (const ConnectionStatus& s : reports->all) {
        EXPECT_EQ(s.strRemoteIp, "127.0.0.1") << s.strState;
        EXPECT_EQ(s.nRemotePort, peer.localPort()) << s.strState;
    }
}

// Periodic sending keeps periods below 10 ms: a peer counts the frames over about a second. At a
// 10 ms floor no more than elapsed / 10 ms + 1 could come; the margins are wide, since the
// machine may be busy.
struct PeriodCase {
    const char* name;
    int periodMs;
    double overTenMsFloor;  // received at least this many times the 10 ms floor's most
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class ShortPeriod : public LinkTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(ShortPeriod, SendsAtItsOwnRate)
{
    const PeriodCase& c = GetParam();
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(Loopback(), 0));
    int received = 0;
    QObject::connect(&peer, &QUdpSocket::readyRead, &peer, [&] {
        while (peer.hasPendingDatagrams()) {
            peer.receiveDatagram();
            ++received;
        }
    });
    Configure(kUdp, 0, peer.localPort());
    Initialise();
    conn->SetPeriod(c.periodMs);
    conn->StartLink();
    ASSERT_EQ(conn->LinkUp(), 1);
    QElapsedTimer clock;
    clock.start();
    conn->StartAutoSend();
    EXPECT_EQ(conn->AutoSendIntervalMs(), c.periodMs);
    // A second of the event loop as the program runs it, waiting for the next event (WaitFor's
    // polling would itself set the pace).
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    conn->StopAutoSend();
    const double elapsedMs = double(clock.elapsed());
    const int sent = conn->SendCount();
    WaitFor([&] { return received >= sent; }, kWaitMs);
    RecordProperty("received", received);
    RecordProperty("elapsed_ms", int(elapsedMs));

    EXPECT_GT(received, (elapsedMs / 10 + 1) * c.overTenMsFloor) << "in " << elapsedMs << " ms";
    // Missed deadlines are dropped, never made up in a burst.
    EXPECT_LE(sent, elapsedMs / c.periodMs + 1) << "in " << elapsedMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(Periods, ShortPeriod,
                         ::testing::Values(PeriodCase {"OneMs", 1, 2.0}, PeriodCase {"TwoMs", 2, 2.0},
                                           PeriodCase {"FiveMs", 5, 1.3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, UdpWithoutSendDataSendsNothing)
{
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(Loopback(), 0));
    Configure(kUdp, 0, peer.localPort());
    Initialise(QStringLiteral("1"), QString());
    conn->StartLink();
    for (int i = 0; i < 5; ++i)
        conn->SendOnce();  // what each tick of periodic sending does
    EXPECT_EQ(conn->SendCount(), 0);
    EXPECT_EQ(conn->Rows().Count(), 0);

    // A send with data follows; on 127.0.0.1 datagrams arrive in order, so once it is there
    // anything the empty sends had put on the link is there too.
    conn->SetDataText(QStringLiteral("AA"));
    conn->SendOnce();
    ASSERT_TRUE(WaitFor([&] { return peer.hasPendingDatagrams(); }, kWaitMs));
    std::vector<qsizetype> sizes;
    for (int i = 0; i < 20 && peer.hasPendingDatagrams(); ++i)
        sizes.push_back(peer.receiveDatagram().data().size());
    EXPECT_EQ(sizes, std::vector<qsizetype> {kRecordSize}) << "only the send with data reached the peer";
    EXPECT_EQ(conn->SendCount(), 1);
}

TEST_F(LinkTest, UnknownModeOnlyDisablesStart)
{
    Configure(7, 0, 0);
    Initialise();
    conn->StartLink();
    EXPECT_TRUE(reports->all.empty());
    ExpectCommands({false, false, false, false}, 0);
    conn->StartLink();  // disabled: nothing
    EXPECT_TRUE(reports->all.empty());
}

// ---------------------------------------------------------------------------------------------
// TCP is a stream: a cut anywhere in the records changes nothing in what is decoded.
TEST_F(LinkTest, TcpStreamCutAtEveryPositionDecodesTheSameFrames)
{
    Configure(kTcpServer, 0, 0);
    Initialise();
    conn->StartLink();
    auto client = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功"));

    const QByteArray block = Record(0x11, 1) + Record(0x22, 2) + Record(0x33, 3);
    int received = 0;
    for (int cut = 1; cut < block.size(); ++cut) {
        SCOPED_TRACE(cut);
        client->write(block.left(cut));
        // The first part has reached the connection: its whole records are decoded, the rest held.
        ASSERT_TRUE(WaitFor([&] { return conn->RecvCount() == received + cut / 13 &&
                                         conn->PendingReceiveBytes() == size_t(cut % 13); },
                            kWaitMs));
        client->write(block.mid(cut));
        ASSERT_TRUE(WaitFor([&] { return conn->RecvCount() == received + 3; }, kWaitMs));
        EXPECT_EQ(conn->PendingReceiveBytes(), 0u);
        received += 3;
        const int n = conn->Rows().Count();
        EXPECT_EQ(conn->Rows().CellText(n - 3, 4), QStringLiteral("00000011"));
        EXPECT_EQ(conn->Rows().CellText(n - 2, 4), QStringLiteral("00000022"));
        EXPECT_EQ(conn->Rows().CellText(n - 1, 4), QStringLiteral("00000033"));
        EXPECT_EQ(conn->Rows().CellText(n - 1, 6), QStringLiteral("03"));
    }
}

TEST_F(LinkTest, PartialRecordIsDroppedWhenTheConnectionCloses)
{
    Configure(kTcpServer, 0, 0);
    Initialise();
    conn->StartLink();
    {
        auto client = ConnectedClient(conn->BoundPort());
        ASSERT_TRUE(WaitForState("连接成功"));
        client->write(Record(1, 1) + Record(2, 2).left(7));
        client->disconnectFromHost();
        ASSERT_TRUE(WaitForState("等待客户端连接...", 2));
    }
    EXPECT_EQ(conn->RecvCount(), 1);
    auto next = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功", 2));
    next->write(Record(3, 3));
    ASSERT_TRUE(WaitFor([&] { return conn->RecvCount() == 2; }, kWaitMs));
    EXPECT_EQ(conn->Rows().CellText(1, 4), QStringLiteral("00000003"));
}

// A flood of records logged while they arrive: the stream is read no faster than the log writer
// takes lines, so every received frame has its line, also those still buffered when the peer closes.
TEST_F(LinkTest, FloodedStreamLogsEveryFrame)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Configure(kTcpServer, 0, 0);
    Initialise();
    conn->StartLogging(folder.path().toStdString());
    conn->StartLink();
    auto client = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功"));

    constexpr int kFrames = 60000;
    QByteArray flood;
    for (int i = 0; i < kFrames; ++i)
        flood += Record(uint8_t(i), uint8_t(i >> 8));
    client->write(flood);
    client->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return conn->RecvCount() == kFrames; }, 60000));
    conn->StopLogging();

    EXPECT_EQ(LogLineCount(folder.path()), kFrames);
}

}  // namespace
