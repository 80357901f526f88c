// A logged TCP stream whose peer closes while the log writer has no room for more lines: the rest
// of the stream is read from the event loop as the writer makes room, never by waiting inside the
// close event, and every frame is still counted, listed and logged before the close is reported.
#include <QDir>
#include <QTemporaryDir>
#include <chrono>

#include "LinkFixture.h"
#include "channel/CMySocket.h"
#include "channel/StreamSocket.h"
#include "log/CLoggerEntity.h"

namespace {

constexpr int kQueued = int(CLoggerEntity::kMaxQueuedItems);
constexpr int kFrames = 100;

// A logged TcpServer with its first client connected, whose log writer cannot write (a regular
// file stands where the log folder should be) and has a full queue.
class LoggedCloseTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("logs"));
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        writer = static_cast<CLoggerEntity*>(conn->Logger());
        writer->SetPassInterval(std::chrono::milliseconds(20));
        Configure(kTcpServer, 0, 0);
        Initialise();
        conn->StartLogging(folder.toStdString());
        conn->StartLink();
        client = ConnectedClient(conn->BoundPort());
        ASSERT_TRUE(WaitForState("连接成功"));
        for (int i = 0; i < kQueued; ++i)
            conn->Logger()->Log(2, 4, "%s", "queued before");
        ASSERT_EQ(writer->QueuedCount(), CLoggerEntity::kMaxQueuedItems);
    }

    // The disk takes writes again.
    void Unblock()
    {
        EXPECT_TRUE(QFile::remove(folder));
        EXPECT_TRUE(QDir().mkpath(folder));
    }

    // The client sends kFrames records and closes.
    void SendAndClose()
    {
        QByteArray bytes;
        for (int i = 0; i < kFrames; ++i)
            bytes += Record(uint8_t(i), uint8_t(i));
        client->write(bytes);
        client->disconnectFromHost();
    }

    QTemporaryDir dir;
    QString folder;
    CLoggerEntity* writer = nullptr;
    std::unique_ptr<QTcpSocket> client;
};

TEST_F(LoggedCloseTest, RestOfTheStreamIsReadWhenTheWriterHasRoom)
{
    // Right after the window has handled the peer's close, the disk takes writes again.
    int32_t readWhenClosed = -1;
    QObject::connect(conn->Client().TcpStream(), &StreamSocket::ended, conn.get(), [&] {
        readWhenClosed = conn->RecvCount();
        Unblock();
    });
    SendAndClose();

    ASSERT_TRUE(WaitFor([&] { return readWhenClosed >= 0; }, kWaitMs));
    // The close event did not wait for the writer: nothing was read then, and the close waits for
    // the frames.
    EXPECT_EQ(readWhenClosed, 0);
    EXPECT_EQ(reports->Count("等待客户端连接..."), 1u); // only the one of the start
    EXPECT_TRUE(conn->Client().IsDraining());

    ASSERT_TRUE(WaitForState("等待客户端连接...", 2));
    EXPECT_EQ(conn->RecvCount(), kFrames);
    EXPECT_EQ(reports->Last().strState, "等待客户端连接...");
    EXPECT_EQ(reports->Last().nRecvCount, kFrames); // every frame was counted before the close
    EXPECT_EQ(reports->States(),
        (std::vector<std::string> { "等待客户端连接...", "连接成功", "等待客户端连接..." }));
    conn->StopLogging();
    EXPECT_EQ(LogLineCount(folder), kQueued + kFrames);
}

TEST_F(LoggedCloseTest, NextClientIsTakenOnceTheLastOnesFramesAreRead)
{
    SendAndClose();
    ASSERT_TRUE(WaitFor([&] { return conn->Client().IsDraining(); }, kWaitMs));
    // A client that comes meanwhile is not turned away as a second one.
    auto next = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功", 2));
    EXPECT_EQ(conn->m_SaveData.m_CommuCtrlData.RemotePort, next->localPort());
    EXPECT_EQ(reports->States(),
        (std::vector<std::string> { "等待客户端连接...", "连接成功", "等待客户端连接...", "连接成功" }));
    EXPECT_EQ(reports->Last().nRecvCount, kFrames);
    next->write(Record(0x42, 1));
    EXPECT_TRUE(WaitFor([&] { return conn->RecvCount() == kFrames + 1; }, kWaitMs));
    EXPECT_EQ(next->state(), QAbstractSocket::ConnectedState);
}

} // namespace
