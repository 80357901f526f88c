// Peers that misbehave against a TcpServer window with logging on: garbage, records cut into
// pieces, a flood of 64 KiB writes, and a client that connects and leaves a thousand times. Nothing
// crashes, memory stays within its bounds, descriptors are given back, and the status says what
// really happened.
#include <QTcpSocket>
#include <QTemporaryDir>
#include <random>
#include <sys/socket.h>

#include "FaultSupport.h"
#include "log/CLoggerEntity.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // the sanitizer holds freed memory back, so RSS says little
#else
constexpr bool kSanitized = false;
#endif

namespace {

class HostilePeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logs.isValid());
        w.Configure(kTcpServer, kLoopbackIp, 0, 0, false);
        w.conn->StartLogging(logs.path().toStdString());
        w.conn->StartLink();
        ASSERT_TRUE(w.WaitEntered("等待客户端连接...")) << w.History();
        port = w.conn->BoundPort();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        w.conn->StopLink();
        w.conn->StopLogging();
    }

    std::unique_ptr<QTcpSocket> Connect()
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        EXPECT_TRUE(WaitFor([&] { return s->state() == QAbstractSocket::ConnectedState; }, kFaultWaitMs));
        return s;
    }
    // Deletions the event loop would carry out between events.
    static void SettleDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QTemporaryDir logs;
    RecordedConnection w;
    uint16_t port = 0;
};

struct StreamCase {
    const char* what;
    size_t bytes; // stream length
    size_t chunk; // bytes per write
    bool random; // random bytes, else a fixed pattern
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.what;
}

class HostileStream : public HostilePeer, public ::testing::WithParamInterface<StreamCase> { };

TEST_P(HostileStream, EveryWholeRecordCountsAndTheRestIsDroppedAtTheClose)
{
    const StreamCase& c = GetParam();
    std::string bytes(c.bytes, '\0');
    std::mt19937 random(42);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = c.random ? char(random()) : char(i % 13 == 0 ? 0x08 : i);

    auto client = Connect();
    ASSERT_TRUE(w.WaitEntered("连接成功")) << w.History();
    const long long rssBefore = ProcStatusKb("VmRSS");
    for (size_t at = 0; at < bytes.size(); at += c.chunk) {
        client->write(bytes.data() + at, qint64(std::min(c.chunk, bytes.size() - at)));
        // Bounded sender: the window drains the socket between writes.
        ASSERT_TRUE(
            WaitFor([&] { return client->bytesToWrite() < qint64(4 * c.chunk + 65536); }, kFaultWaitMs));
    }
    const int32_t whole = int32_t(bytes.size() / 13);
    ASSERT_TRUE(WaitFor([&] { return w.conn->RecvCount() == whole; }, kFaultWaitMs))
        << w.conn->RecvCount() << " of " << whole;
    EXPECT_EQ(w.conn->PendingReceiveBytes(), bytes.size() % 13);

    // Bounds: the list never holds more than its capacity, the log queue never more than its limit.
    EXPECT_LE(w.conn->Rows().Count(), FrameRowStore::kCapacity);
    EXPECT_LE(w.conn->Rows().MemoryBytes(), size_t(1) << 20);
    auto* logger = static_cast<CLoggerEntity*>(w.conn->Logger());
    EXPECT_LE(logger->QueuedCount(), CLoggerEntity::kMaxQueuedItems);
    if (!kSanitized) {
        EXPECT_LT(ProcStatusKb("VmRSS") - rssBefore, 32 * 1024) << "kB grown while receiving";
    }

    client->disconnectFromHost();
    ASSERT_TRUE(w.WaitEntered("等待客户端连接...", 2)) << w.History();
    EXPECT_EQ(w.conn->PendingReceiveBytes(), 0u);
    EXPECT_EQ(w.conn->LinkUp(), 0);
    EXPECT_EQ(w.conn->RecvCount(), whole); // the cut-off remainder is not a frame
    w.conn->StopLogging();
    EXPECT_GT(LogLines(logs.path()), 0);
    EXPECT_LE(LogLines(logs.path()), whole);
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileStream,
    ::testing::Values(StreamCase { "garbage", 13 * 4000 + 5, 1000, true },
        StreamCase { "records one byte at a time", 13 * 40 + 7, 1, false },
        StreamCase { "records cut at odd places", 13 * 3000 + 11, 97, false },
        StreamCase { "flood of 64 KiB writes", 160 * 65536, 65536, false }));

TEST_F(HostilePeer, AThousandClientsComingAndGoingLeaveNothingBehind)
{
    constexpr int kRounds = 1000;
    constexpr int kWarmUp = 50;
    int fdsAfterWarmUp = 0;
    long long rssAfterWarmUp = 0;
    for (int i = 0; i < kRounds; ++i) {
        if (i == kWarmUp) {
            SettleDeletions();
            fdsAfterWarmUp = OpenDescriptors();
            rssAfterWarmUp = ProcStatusKb("VmRSS");
        }
        auto client = Connect();
        ASSERT_TRUE(w.WaitEntered("连接成功", i + 1)) << "round " << i;
        if (i % 2 == 1) {
            // Every other client resets the connection instead of closing it.
            const linger hard { 1, 0 };
            ::setsockopt(int(client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            client->abort();
        } else {
            client->disconnectFromHost();
        }
        ASSERT_TRUE(w.WaitEntered("等待客户端连接...", i + 2)) << "round " << i << ": " << w.states->back();
    }
    SettleDeletions();
    EXPECT_EQ(w.conn->LinkUp(), 0);
    EXPECT_EQ(w.conn->Status().strState, "等待客户端连接...");
    EXPECT_TRUE(w.conn->Commands().stop); // the server still listens
    EXPECT_LE(OpenDescriptors(), fdsAfterWarmUp + 2) << "descriptors leaked";
    if (!kSanitized) {
        EXPECT_LT(ProcStatusKb("VmRSS") - rssAfterWarmUp, 8 * 1024) << "kB grown over the rounds";
    }

    // The listener still serves: one more client with a frame gets through.
    auto last = Connect();
    ASSERT_TRUE(w.WaitEntered("连接成功", kRounds + 1));
    const char record[13] = { 1, 0, 0, 1, 0x23, 0x42 };
    last->write(record, 13);
    EXPECT_TRUE(WaitFor([&] { return w.conn->RecvCount() == 1; }, kFaultWaitMs));
}

} // namespace
