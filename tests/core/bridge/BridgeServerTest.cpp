// The socketcand bridge against a real link: a converter (a socket of the test) on one side of a
// connection, raw TCP clients of the bridge on the other, all on 127.0.0.1.
#include <QDateTime>
#include <QRegularExpression>

#include "../link/LinkFixture.h"
#include "bridge/BridgeSession.h"
#include "bridge/SocketcandServer.h"

namespace {

// A record as a converter writes it: byte 0 = extended bit 7, remote bit 6, length; identifier;
// eight data bytes.
QByteArray ConverterRecord(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// A raw socketcand client: reads "< … >" replies one at a time.
class Client {
public:
    explicit Client(uint16_t port)
        : m_socket(ConnectedClient(port))
    {
    }
    void Send(const QByteArray& text) { m_socket->write(text); }
    // The next reply, or empty when none came in time (or the connection ended first).
    QByteArray Next(int timeoutMs = kWaitMs)
    {
        QByteArray reply;
        WaitFor(
            [&] {
                m_buffer += m_socket->readAll();
                const qsizetype end = m_buffer.indexOf('>');
                if (end < 0)
                    return m_socket->state() != QAbstractSocket::ConnectedState;
                reply = m_buffer.left(end + 1).trimmed();
                m_buffer.remove(0, end + 1);
                return true;
            },
            timeoutMs);
        return reply;
    }
    // Opens `bus` in raw mode: every reply as socketcand gives it.
    void OpenRaw(const QByteArray& bus)
    {
        EXPECT_EQ(Next(), "< hi >");
        Send("< open " + bus + " >");
        EXPECT_EQ(Next(), "< ok >");
        Send("< rawmode >");
        EXPECT_EQ(Next(), "< ok >");
    }
    // Whether the bridge closed the connection (everything before the close is read and dropped).
    bool WaitClosed()
    {
        return WaitFor(
            [&] {
                m_socket->readAll();
                return m_socket->state() == QAbstractSocket::UnconnectedState;
            },
            kWaitMs);
    }
    QTcpSocket& Socket() { return *m_socket; }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
};

// "< frame ID SEC.USEC DATA >" with its time taken apart.
struct FrameLine {
    QByteArray id;
    int64_t wallUs = -1;
    QByteArray data;
};

std::optional<FrameLine> ParseFrame(const QByteArray& line)
{
    static const QRegularExpression re(QStringLiteral("^< frame ([0-9A-F]+) (\\d+)\\.(\\d{6}) ([0-9A-F]*) >$"));
    const auto m = re.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return std::nullopt;
    return FrameLine { m.captured(1).toLatin1(), m.captured(2).toLongLong() * 1000000 + m.captured(3).toLongLong(),
        m.captured(4).toLatin1() };
}

class BridgeTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Configure(kTcpServer, 0, 0);
        Initialise();
        conn->StartLink();
        converter = ConnectedClient(conn->BoundPort());
        ASSERT_TRUE(WaitForState("连接成功"));
        QString error;
        ASSERT_TRUE(server.Listen(Loopback(), 0, &error)) << error.toStdString();
        server.AddBus(QStringLiteral("demo_1"), conn.get());
    }

    // The 13-byte records the converter received, once `count` are there.
    QByteArray ConverterReceived(int count)
    {
        QByteArray got;
        WaitFor(
            [&] {
                got += converter->readAll();
                return got.size() >= count * kRecordSize;
            },
            kWaitMs);
        return got;
    }

    std::unique_ptr<QTcpSocket> converter;
    SocketcandServer server;
};

TEST_F(BridgeTest, BusNameIsTheWindowNameWithoutShow)
{
    EXPECT_EQ(BridgeBusName(QStringLiteral("demo_1.show")), QStringLiteral("demo_1"));
    EXPECT_EQ(BridgeBusName(QStringLiteral("a.b.SHOW")), QStringLiteral("a.b"));
    EXPECT_EQ(BridgeBusName(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST_F(BridgeTest, ReceivedFramesReachTheClientAsTheConverterSentThem)
{
    Client client(server.Port());
    client.OpenRaw("demo_1");
    const int64_t before = QDateTime::currentMSecsSinceEpoch() * 1000;
    converter->write(ConverterRecord("03" "00000123" "01abff0000000000" //
                                     "88" "18ff0102" "0102030405060708" //
                                     "00" "000007ff" "0000000000000000" //
                                     "82" "00000005" "a1b2000000000000"));
    const struct {
        const char* id;
        const char* data;
    } expected[] = { { "123", "01ABFF" }, { "18FF0102", "0102030405060708" }, { "7FF", "" },
        { "00000005", "A1B2" } };
    for (const auto& e : expected) {
        const QByteArray line = client.Next();
        const auto frame = ParseFrame(line);
        ASSERT_TRUE(frame) << line.toStdString();
        EXPECT_EQ(frame->id, e.id);
        EXPECT_EQ(frame->data, e.data);
        // The link's clock as wall-clock time.
        EXPECT_GE(frame->wallUs, before - 1000000);
        EXPECT_LE(frame->wallUs, QDateTime::currentMSecsSinceEpoch() * 1000 + 1000000);
    }
    EXPECT_EQ(conn->RecvCount(), 4);
}

TEST_F(BridgeTest, EchoIsAnsweredBeforeAndAfterOpening)
{
    Client client(server.Port());
    EXPECT_EQ(client.Next(), "< hi >");
    client.Send("< echo >");
    EXPECT_EQ(client.Next(), "< echo >");
    client.Send("< open demo_1 >< rawmode >< echo >");
    EXPECT_EQ(client.Next(), "< ok >");
    EXPECT_EQ(client.Next(), "< ok >");
    EXPECT_EQ(client.Next(), "< echo >");
}

TEST_F(BridgeTest, ClientSendsGoOutOnTheLinkListedAndCountedAsSent)
{
    Client client(server.Port());
    client.OpenRaw("demo_1");
    client.Send("< send 123 3 1 a ff >< send 1F334455 2 11 22 >< send 800 0 >");
    // The records a converter expects (bytes worked out by hand from the record layout).
    EXPECT_EQ(ConverterReceived(3).toHex(),
        QByteArray("03" "00000123" "010aff0000000000" //
                   "82" "1f334455" "1122000000000000" //
                   "80" "00000800" "0000000000000000"));
    EXPECT_EQ(conn->SendCount(), 3);
    ASSERT_EQ(conn->Rows().Count(), 3);
    EXPECT_EQ(conn->Rows().FrameAt(0).bSend, 1);
    // The sender is not sent its own frames: its next line is the converter's frame.
    converter->write(ConverterRecord("01" "00000042" "0700000000000000"));
    const auto next = ParseFrame(client.Next());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, "042");
}

TEST_F(BridgeTest, TwoClientsOnOneBusEachReceiveEveryFrameAndEachOthersSends)
{
    Client a(server.Port());
    Client b(server.Port());
    a.OpenRaw("demo_1");
    b.OpenRaw("demo_1");
    EXPECT_EQ(server.ClientCount(), 2);
    converter->write(ConverterRecord("01" "00000001" "1100000000000000" "01" "00000002" "2200000000000000"));
    for (Client* c : { &a, &b }) {
        EXPECT_EQ(ParseFrame(c->Next())->id, "001");
        EXPECT_EQ(ParseFrame(c->Next())->id, "002");
    }
    a.Send("< send 333 1 33 >");
    const auto atB = ParseFrame(b.Next());
    ASSERT_TRUE(atB);
    EXPECT_EQ(atB->id, "333");
    EXPECT_EQ(atB->data, "33");
    converter->write(ConverterRecord("01" "00000004" "4400000000000000"));
    EXPECT_EQ(ParseFrame(a.Next())->id, "004");
    EXPECT_EQ(ParseFrame(b.Next())->id, "004");
}

TEST_F(BridgeTest, SendWhileTheLinkIsDownIsRefused)
{
    Client client(server.Port());
    client.OpenRaw("demo_1");
    conn->StopLink();
    client.Send("< send 123 0 >");
    EXPECT_TRUE(client.Next().startsWith("< error "));
    EXPECT_EQ(conn->SendCount(), 0);
}

TEST_F(BridgeTest, ClosingTheWindowEndsItsClientsOnly)
{
    CConnection other;
    server.AddBus(QStringLiteral("other"), &other);
    Client onDemo(server.Port());
    Client onOther(server.Port());
    onDemo.OpenRaw("demo_1");
    onOther.OpenRaw("other");
    conn.reset();
    EXPECT_TRUE(onDemo.WaitClosed());
    EXPECT_EQ(server.BusNames(), QStringList { QStringLiteral("other") });
    onOther.Send("< echo >");
    EXPECT_EQ(onOther.Next(), "< echo >");
}

// Bad input from one client: a clear error or a closed connection for it, nothing for the others.
struct BadInputCase {
    const char* name;
    QByteArray input;
    bool opened; // the client opened the bus in raw mode first
    // Flooded: it stops reading, then sends; the replies fill its queue and it is closed.
    enum { ErrorReply, Closed, ClientLeaves, Flooded } outcome;
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class BridgeBadInput : public BridgeTest, public ::testing::WithParamInterface<BadInputCase> { };

TEST_P(BridgeBadInput, AffectsThatClientOnly)
{
    const BadInputCase& c = GetParam();
    Client witness(server.Port());
    witness.OpenRaw("demo_1");
    Client bad(server.Port());
    if (c.opened)
        bad.OpenRaw("demo_1");
    else
        EXPECT_EQ(bad.Next(), "< hi >");
    if (c.outcome == BadInputCase::Flooded)
        bad.Socket().setReadBufferSize(1);
    bad.Send(c.input);
    switch (c.outcome) {
    case BadInputCase::ErrorReply: {
        const QByteArray reply = bad.Next();
        EXPECT_TRUE(reply.startsWith("< error ") && reply.size() > 10) << reply.toStdString();
        bad.Send("< echo >"); // the connection stays and answers
        EXPECT_EQ(bad.Next(), "< echo >");
        break;
    }
    case BadInputCase::Closed:
        EXPECT_TRUE(bad.WaitClosed());
        break;
    case BadInputCase::ClientLeaves:
        bad.Socket().flush();
        bad.Socket().disconnectFromHost();
        break;
    case BadInputCase::Flooded:
        break; // seen below: the bridge counts one client less
    }
    EXPECT_TRUE(WaitFor([&] { return server.ClientCount() == (c.outcome == BadInputCase::ErrorReply ? 2 : 1); },
        60000));
    converter->write(ConverterRecord("01" "00000077" "7700000000000000"));
    const auto line = ParseFrame(witness.Next());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->id, "077");
    EXPECT_EQ(conn->RecvCount(), 1);
    EXPECT_EQ(conn->SendCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BridgeBadInput,
    ::testing::Values(BadInputCase { "Garbage", "hello there\n", true, BadInputCase::ErrorReply },
        BadInputCase { "UnknownCommand", "< bcmmode >", true, BadInputCase::ErrorReply },
        BadInputCase { "UnknownBus", "< open nope >", false, BadInputCase::ErrorReply },
        BadInputCase { "RawModeBeforeOpen", "< rawmode >", false, BadInputCase::ErrorReply },
        BadInputCase { "SendBeforeOpen", "< send 123 0 >", false, BadInputCase::ErrorReply },
        BadInputCase { "BadHexIdentifier", "< send 12G 1 00 >", true, BadInputCase::ErrorReply },
        BadInputCase { "BadHexData", "< send 123 2 01 zz >", true, BadInputCase::ErrorReply },
        BadInputCase { "LengthAbove8", "< send 123 9 1 2 3 4 5 6 7 8 9 >", true, BadInputCase::ErrorReply },
        BadInputCase { "OverlongLine", "< send " + QByteArray(5000, '1') + " >", true, BadInputCase::Closed },
        BadInputCase { "OverlongGarbage", QByteArray(5000, 'x'), true, BadInputCase::Closed },
        BadInputCase { "DisconnectMidLine", "< send 123 2 01", true, BadInputCase::ClientLeaves },
        // 24 MB of commands whose replies it never reads: more than the queue and the kernel's buffers.
        BadInputCase { "FloodsWithoutReading", QByteArray("< echo >").repeated(3000000), true,
            BadInputCase::Flooded }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BridgeTest, ClientThatNeverReadsIsDroppedAndTheWindowSaysSo)
{
    Client reader(server.Port());
    reader.OpenRaw("demo_1");
    Client stuck(server.Port());
    stuck.OpenRaw("demo_1");
    // It reads no more: its kernel buffers fill, then the bridge's queue.
    stuck.Socket().setReadBufferSize(1);
    // Enough frame lines (about 30 bytes each) to pass the queue bound and both kernel buffers.
    constexpr int kFrames = 600000;
    const QByteArray record = ConverterRecord("01" "00000001" "0000000000000000");
    QByteArray records;
    for (int i = 0; i < 1000; ++i)
        records += record;
    qsizetype lines = 0;
    QByteArray tail;
    auto drainReader = [&] {
        tail += reader.Socket().readAll();
        lines += tail.count('>');
        tail = tail.mid(tail.lastIndexOf('>') + 1);
    };
    for (int sent = 0; sent < kFrames; sent += 1000) {
        converter->write(records);
        // The converter does not run ahead of the link more than a few batches.
        ASSERT_TRUE(WaitFor(
            [&] {
                drainReader();
                return converter->bytesToWrite() < 64 * 1024;
            },
            kWaitMs));
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            drainReader();
            return lines == kFrames;
        },
        60000))
        << lines;
    EXPECT_EQ(conn->RecvCount(), kFrames);
    EXPECT_EQ(server.ClientCount(), 1);
    const LinkEventLog& events = conn->Events();
    ASSERT_GE(events.Size(), 1u);
    const LinkEvent& last = events.At(events.Size() - 1);
    EXPECT_EQ(last.state, QStringLiteral("桥接客户端读得太慢，已断开"));
    static const QRegularExpression dropped(QStringLiteral("^127\\.0\\.0\\.1:\\d+，丢弃 ([1-9]\\d*) 帧$"));
    EXPECT_TRUE(dropped.match(last.detail).hasMatch()) << last.detail.toStdString();
}

} // namespace
