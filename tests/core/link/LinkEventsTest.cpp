// The link's event list: every state change with its time, and for a failure the reason the
// system gave for it, checked against what the system says for the same failure.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>

#include "LinkFixture.h"

namespace {

using Texts = std::vector<std::string>;

Texts EventTexts(const CConnection& c)
{
    Texts out;
    for (size_t i = 0; i < c.Events().Size(); ++i)
        out.push_back(c.Events().At(i).Text().toStdString());
    return out;
}

class LinkEventsTest : public LinkTest {
protected:
    // The base sets up first because the spy needs conn. The spy is in place before a test starts
    // the link, so it counts from the first event.
    void SetUp() override
    {
        LinkTest::SetUp();
        spy = std::make_unique<QSignalSpy>(conn.get(), &CConnection::linkEventAdded);
    }
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(LinkEventsTest, TcpServerPortInUseSaysWhy)
{
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::AnyIPv4, 0));
    // What the system says to anyone else who listens there.
    QTcpServer second;
    // blocker keeps the port until the test ends, so this failure and the connection's own have
    // the same cause.
    ASSERT_FALSE(second.listen(QHostAddress::AnyIPv4, blocker.serverPort()));
    const QString reason = second.errorString();
    ASSERT_FALSE(reason.isEmpty());

    Configure(kTcpServer, blocker.serverPort(), 0);
    Initialise();
    // The two readings bracket StartLink, so the failure must be recorded, with its time, before
    // that call returns.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    conn->StartLink();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    EXPECT_EQ(EventTexts(*conn), (Texts { "启动服务器失败: " + reason.toStdString() }));
    EXPECT_EQ(conn->Status().strState, "启动服务器失败") << "the status text stays as it was";
    const LinkEvent& e = conn->Events().At(0);
    EXPECT_GE(e.wallMs, before);
    EXPECT_LE(e.wallMs, after);
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(LinkEventsTest, UdpPortInUseSaysWhy)
{
    QUdpSocket blocker;
    // DontShareAddress on both sockets makes the second bind fail instead of sharing the port.
    ASSERT_TRUE(blocker.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    QUdpSocket second;
    ASSERT_FALSE(second.bind(QHostAddress::AnyIPv4, blocker.localPort(), QAbstractSocket::DontShareAddress));

    Configure(kUdp, blocker.localPort(), 1);
    Initialise();
    conn->StartLink();
    // Unlike with the TCP server, an event, 就绪, comes before the failure.
    EXPECT_EQ(
        EventTexts(*conn), (Texts { "就绪", "创建UDP连接失败: " + second.errorString().toStdString() }));
}

TEST_F(LinkEventsTest, RefusedConnectSaysWhyEveryTime)
{
    const uint16_t port = UnusedPort();
    QTcpSocket probe;
    probe.connectToHost(Loopback(), port);
    ASSERT_FALSE(probe.waitForConnected(kWaitMs));
    const std::string refused = probe.errorString().toStdString();

    Configure(kTcpClient, 0, port);
    conn->SetReconnectDelays(100, 20);
    Initialise();
    conn->StartLink();
    // Waits for the second failure, so the list covers a retry as well.
    ASSERT_TRUE(WaitForState("连接失败", 2));
    Texts texts = EventTexts(*conn);
    // A further attempt may already have added events, so only the first two attempts, three
    // events each, are compared. A shorter list would be filled up with empty texts and fail.
    texts.resize(6);
    EXPECT_EQ(texts,
        (Texts { "正在创建客户端", "正在连接服务器...", "连接失败: " + refused, "正在创建客户端",
            "正在连接服务器...", "连接失败: " + refused }));
    conn->StopLink();
}

TEST_F(LinkEventsTest, AcceptedClientAndItsResetAreRecorded)
{
    Configure(kTcpServer, 0, 0);
    Initialise();
    conn->StartLink();
    auto client = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功"));
    // The client's local port is the one the server sees as its peer's.
    const std::string peer = "127.0.0.1:" + std::to_string(client->localPort());

    // Lingering switched on with a time of 0 makes the close send a reset instead of a normal end,
    // so the server gets ECONNRESET. It must be set before abort().
    const linger l { 1, 0 };
    ASSERT_EQ(::setsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &l, sizeof l), 0);
    client->abort();
    ASSERT_TRUE(WaitForState("等待客户端连接...", 2));
    EXPECT_EQ(EventTexts(*conn),
        (Texts { "等待客户端连接...", "连接成功: " + peer,
            "客户端已断开: " + QString::fromLocal8Bit(std::strerror(ECONNRESET)).toStdString(),
            "等待客户端连接..." }));
    // One signal for each of the four events.
    EXPECT_EQ(spy->count(), 4);
}

} // namespace
