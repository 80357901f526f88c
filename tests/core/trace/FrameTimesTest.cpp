// Times of sent and received frames on a real link: taken once per socket read and at the send,
// never going back, kept per row with the time since the previous frame of the same identifier
// and direction, and handed out in batches to whoever listens.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUdpSocket>
#include <map>

#include "../link/LinkFixture.h"

namespace {

using FrameTimesTest = LinkTest;

uint32_t IdOf(const CanFrame& f)
{
    return (uint32_t(f.byId[0]) << 24) | (uint32_t(f.byId[1]) << 16) | (uint32_t(f.byId[2]) << 8) | f.byId[3];
}

// Every row's time difference to the previous row of its direction and identifier, or none.
void ExpectDeltasPerIdentifier(const FrameRowStore& rows)
{
    std::map<std::pair<int, uint32_t>, int64_t> last;
    for (int r = 0; r < rows.Count(); ++r) {
        SCOPED_TRACE(r);
        const CanFrame f = rows.FrameAt(r);
        const auto key = std::make_pair(int(f.bSend), IdOf(f));
        const auto it = last.find(key);
        EXPECT_EQ(
            rows.DeltaUsAt(r), it == last.end() ? FrameRowStore::kNoDelta : rows.TimeUsAt(r) - it->second);
        last[key] = rows.TimeUsAt(r);
    }
}

TEST_F(FrameTimesTest, ReceivedAndSentFramesAreTimedWithinTheirReadOrWrite)
{
    Configure(kTcpServer, 0, 0);
    Initialise(QStringLiteral("00000001"), QStringLiteral("55"));
    QList<TimedFrame> handedOut;
    QObject::connect(conn.get(), &CConnection::framesTimed, conn.get(),
        [&](const QList<TimedFrame>& frames) { handedOut += frames; });
    conn->StartLink();
    ASSERT_NE(conn->BoundPort(), 0);
    auto client = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功"));

    struct Window {
        int firstRow, lastRow;
        int64_t beforeUs, afterUs;
        bool sent;
    };
    std::vector<Window> windows;
    for (int k = 0; k < 12; ++k) {
        const int first = conn->Rows().Count();
        const int64_t before = conn->Clock().NowUs();
        if (k % 4 == 3) {
            conn->SendOnce(); // identifier 00000001, like the received frames of k % 3 == 1
        } else {
            client->write(Record(uint8_t(k % 3), uint8_t(k)) + Record(uint8_t(k % 3 + 1), uint8_t(k))
                + Record(uint8_t(k % 3), uint8_t(k + 1)));
            ASSERT_TRUE(client->waitForBytesWritten(kWaitMs));
            ASSERT_TRUE(WaitFor([&] { return conn->Rows().Count() == first + 3; }, kWaitMs));
        }
        windows.push_back({ first, conn->Rows().Count() - 1, before, conn->Clock().NowUs(), k % 4 == 3 });
    }

    const FrameRowStore& rows = conn->Rows();
    ASSERT_EQ(rows.Count(), 9 * 3 + 3);
    for (const Window& w : windows) {
        SCOPED_TRACE(w.firstRow);
        for (int r = w.firstRow; r <= w.lastRow; ++r) {
            EXPECT_EQ(bool(rows.FrameAt(r).bSend), w.sent);
            EXPECT_GE(rows.TimeUsAt(r), w.beforeUs);
            EXPECT_LE(rows.TimeUsAt(r), w.afterUs);
            EXPECT_EQ(rows.WallUsAt(r), conn->Clock().ToWallUs(rows.TimeUsAt(r)));
        }
        // One write of three records arrives in one read: one time for all three.
        if (!w.sent) {
            EXPECT_EQ(rows.TimeUsAt(w.firstRow), rows.TimeUsAt(w.lastRow));
        }
    }
    for (int r = 1; r < rows.Count(); ++r)
        EXPECT_GE(rows.TimeUsAt(r), rows.TimeUsAt(r - 1)) << "row " << r;
    ExpectDeltasPerIdentifier(rows);

    // The listener got every frame once, in order, with the row's time.
    ASSERT_EQ(handedOut.size(), rows.Count());
    for (int r = 0; r < rows.Count(); ++r) {
        EXPECT_EQ(handedOut[r].frame.nIndex, rows.FrameAt(r).nIndex);
        EXPECT_EQ(handedOut[r].timeUs, rows.TimeUsAt(r));
    }
    // Both directions of identifier 1 are counted apart.
    const CanFrame sentOne = rows.FrameAt(windows[3].firstRow);
    CanFrame receivedOne = sentOne;
    receivedOne.bSend = 0;
    const IdStatistics& stats = conn->Statistics();
    ASSERT_GE(stats.Find(IdStatistics::KeyOf(sentOne)), 0);
    ASSERT_GE(stats.Find(IdStatistics::KeyOf(receivedOne)), 0);
    EXPECT_EQ(stats.At(stats.Find(IdStatistics::KeyOf(sentOne))).count, 3u);
    EXPECT_EQ(stats.SentFrames(), 3u);
    EXPECT_EQ(stats.ReceivedFrames(), 27u);
}

// Stop and start begin a new time base: earlier rows keep their times and wall-clock times, and
// the time since the previous frame of an identifier is the time that really passed.
TEST_F(FrameTimesTest, StartingAgainBeginsANewTimeBase)
{
    Configure(kUdp, 0, 0);
    Initialise();
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(Loopback(), 0));
    auto receiveOne = [&](int expectedRows) {
        peer.writeDatagram(Record(9, uint8_t(expectedRows)), Loopback(), conn->BoundPort());
        return WaitFor([&] { return conn->Rows().Count() == expectedRows; }, kWaitMs);
    };
    conn->StartLink();
    ASSERT_TRUE(receiveOne(1));
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(WaitFor([&] { return waited.elapsed() >= 300; }, kWaitMs));
    ASSERT_TRUE(receiveOne(2));
    const int64_t firstTime = conn->Rows().TimeUsAt(0);
    const int64_t firstWall = conn->Rows().WallUsAt(0);

    conn->StopLink();
    waited.restart();
    ASSERT_TRUE(WaitFor([&] { return waited.elapsed() >= 300; }, kWaitMs));
    conn->StartLink();
    ASSERT_NE(conn->BoundPort(), 0);
    ASSERT_TRUE(receiveOne(3));

    const FrameRowStore& rows = conn->Rows();
    EXPECT_EQ(rows.TimeUsAt(0), firstTime);
    EXPECT_EQ(rows.WallUsAt(0), firstWall);
    // The new row is early on the new clock, later than both before it on the wall clock.
    EXPECT_LT(rows.TimeUsAt(2), rows.TimeUsAt(1));
    EXPECT_GT(rows.WallUsAt(2), rows.WallUsAt(1) + 250000);
    // Its time since the previous frame of identifier 9 spans the stop; the wall clock and the
    // monotonic clock agree on it to well within a tenth of a second.
    EXPECT_GE(rows.DeltaUsAt(2), 300000);
    EXPECT_NEAR(double(rows.DeltaUsAt(2)), double(rows.WallUsAt(2) - rows.WallUsAt(1)), 100000.0);
}

TEST_F(FrameTimesTest, ClearingTheListStartsTheStatisticsAgain)
{
    Configure(kUdp, 0, 0);
    Initialise();
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(Loopback(), 0));
    conn->StartLink();
    peer.writeDatagram(Record(4, 1) + Record(4, 2), Loopback(), conn->BoundPort());
    ASSERT_TRUE(WaitFor([&] { return conn->Rows().Count() == 2; }, kWaitMs));
    EXPECT_EQ(conn->Statistics().Size(), 1);
    conn->ClearFrameList();
    EXPECT_EQ(conn->Statistics().Size(), 0);
    peer.writeDatagram(Record(4, 3), Loopback(), conn->BoundPort());
    ASSERT_TRUE(WaitFor([&] { return conn->Rows().Count() == 1; }, kWaitMs));
    EXPECT_EQ(conn->Rows().DeltaUsAt(0), FrameRowStore::kNoDelta);
}

} // namespace

// A listener that goes away while the link runs (a capture stopped) is disconnected at once, and
// those still connected, or connected later, go on receiving every frame.
TEST(FrameTimesListeners, DisconnectingOneListenerLeavesTheOthers)
{
    CConnection conn;
    CanFrame frame;
    frame.nLen = 1;
    int first = 0, second = 0;
    const QMetaObject::Connection one = QObject::connect(
        &conn, &CConnection::framesTimed, &conn, [&](const QList<TimedFrame>& f) { first += int(f.size()); });
    QObject::connect(
        &conn, &CConnection::framesTimed, &conn, [&](const QList<TimedFrame>& f) { second += int(f.size()); });
    conn.AppendFrameRow(frame);
    EXPECT_TRUE(QObject::disconnect(one));
    conn.AppendFrameRow(frame);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    // Without any listener nothing is gathered; a new listener gets only the frames after it.
    QObject::disconnect(&conn, &CConnection::framesTimed, nullptr, nullptr);
    conn.AppendFrameRow(frame);
    int third = 0;
    QObject::connect(
        &conn, &CConnection::framesTimed, &conn, [&](const QList<TimedFrame>& f) { third += int(f.size()); });
    conn.AppendFrameRow(frame);
    EXPECT_EQ(third, 1);
    EXPECT_EQ(second, 2);
}
