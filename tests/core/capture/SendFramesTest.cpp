// A connection sends given frames as they are: each listed and counted as sent, their records on
// the link in order, UDP datagrams no larger than the smallest peers accept; nothing while the link
// is down.
#include <gtest/gtest.h>

#include <QUdpSocket>

#include "CaptureTestSupport.h"
#include "WaitFor.h"
#include "channel/CConnection.h"
#include "channel/CanCodec.h"

namespace {

TEST(SendFrames, UdpLinkSendsListsAndCountsEveryFrame)
{
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
    CConnection conn;
    conn.SetName("Replay.show");
    conn.Initialise(QStringLiteral("1"), QString());
    std::vector<CanFrame> frames;
    for (const CapturedFrame& c : SampleFrames())
        frames.push_back(c.frame);
    EXPECT_FALSE(conn.SendFrames(frames)) << "the link is not up yet";
    EXPECT_EQ(conn.RowCount(), 0);

    CommuCtrlData& c = conn.m_SaveData.m_CommuCtrlData;
    c.NetWorkMode = kUdp;
    c.LocalPort = 0;
    c.RemoteIp[0] = 127;
    c.RemoteIp[3] = 1;
    c.RemotePort = peer.localPort();
    conn.StartLink();
    ASSERT_EQ(conn.LinkUp(), 1);

    std::vector<CanFrame> sent;
    for (int i = 0; i < 15; ++i) // 120 frames
        sent.insert(sent.end(), frames.begin(), frames.end());
    sent[0].bSend = 0; // replayed received frames go out as sent ones
    ASSERT_TRUE(conn.SendFrames(sent));
    EXPECT_EQ(conn.RowCount(), 120);
    EXPECT_EQ(conn.SendCount(), 120);
    EXPECT_EQ(conn.Rows().FrameAt(0).bSend, 1);

    std::vector<qint64> datagrams;
    std::vector<CanFrame> received;
    ASSERT_TRUE(WaitFor([&] {
        while (peer.hasPendingDatagrams()) {
            QByteArray d(int(peer.pendingDatagramSize()), '\0');
            peer.readDatagram(d.data(), d.size());
            datagrams.push_back(d.size());
            for (qsizetype at = 0; at + kRecordSize <= d.size(); at += kRecordSize)
                received.push_back(DecodeRecord(reinterpret_cast<const uint8_t*>(d.constData()) + at));
        }
        return received.size() >= sent.size();
    }));
    EXPECT_EQ(datagrams, (std::vector<qint64> { 53 * 13, 53 * 13, 14 * 13 }));
    ASSERT_EQ(received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        CapturedFrame a, b;
        a.frame = sent[i];
        b.frame = received[i];
        a.frame.bSend = b.frame.bSend = 0;
        EXPECT_EQ(Describe(b, false), Describe(a, false)) << "frame " << i;
    }
    conn.StopLink();
}

} // namespace
