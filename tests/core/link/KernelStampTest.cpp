// Received frames keep the time they reached the kernel while the event loop is held busy (other
// windows working, a loaded machine): a stall of the program must not look like a slow converter.
#include <QElapsedTimer>
#include <QThread>
#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "LinkFixture.h"
#include "channel/CMySocket.h"

namespace {

constexpr int kStallMs = 200;

// Holds the event loop: nothing is read for ms milliseconds after `since` started.
void HoldEventLoop(const QElapsedTimer& since, int ms)
{
    const qint64 left = ms - since.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
}

// The times of every frame the connection lists, in order.
std::shared_ptr<std::vector<TimedFrame>> RecordTimes(CConnection& conn)
{
    auto times = std::make_shared<std::vector<TimedFrame>>();
    QObject::connect(&conn, &CConnection::framesTimed, &conn, [times](const QList<TimedFrame>& frames) {
        times->insert(times->end(), frames.begin(), frames.end());
    });
    return times;
}

class KernelStampTest : public LinkTest { };

TEST_F(KernelStampTest, UdpDatagramsKeepTheirSpacingThroughAStall)
{
    constexpr int kDatagrams = 10;
    constexpr int kSpacingMs = 10;
    Configure(kUdp, 0, 0);
    Initialise();
    const auto times = RecordTimes(*conn);
    conn->StartLink();
    const uint16_t port = conn->BoundPort();
    ASSERT_NE(port, 0);

    // A peer sends one record every 10 ms while the window's event loop does nothing.
    QElapsedTimer stall;
    stall.start();
    std::thread peer([port] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timespec next {};
        ::clock_gettime(CLOCK_MONOTONIC, &next);
        for (int i = 0; i < kDatagrams; ++i) {
            const QByteArray record = Record(uint8_t(i), uint8_t(i));
            ::sendto(fd, record.constData(), size_t(record.size()), 0, reinterpret_cast<sockaddr*>(&to),
                sizeof to);
            next.tv_nsec += kSpacingMs * 1'000'000;
            if (next.tv_nsec >= 1'000'000'000) {
                next.tv_nsec -= 1'000'000'000;
                ++next.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
        ::close(fd);
    });
    peer.join();
    HoldEventLoop(stall, kStallMs);

    ASSERT_TRUE(WaitFor([&] { return times->size() == size_t(kDatagrams); }, kWaitMs)) << times->size();
    // Read in one pass after the stall, the frames still lie about 10 ms apart (margins for a
    // loaded machine), not a few microseconds.
    for (size_t i = 1; i < times->size(); ++i) {
        const int64_t gapUs = (*times)[i].timeUs - (*times)[i - 1].timeUs;
        EXPECT_GE(gapUs, 5'000) << "frame " << i;
        EXPECT_LE(gapUs, 40'000) << "frame " << i;
    }
    EXPECT_EQ(conn->Diagnostics().readsWithoutKernelTime, 0u);
}

TEST_F(KernelStampTest, TcpSegmentHasItsArrivalTimeNotTheEndOfAStall)
{
    Configure(kTcpServer, 0, 0);
    Initialise();
    const auto times = RecordTimes(*conn);
    conn->StartLink();
    auto client = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功"));

    QElapsedTimer stall;
    stall.start();
    const int64_t beforeWriteUs = conn->Clock().NowUs();
    const QByteArray record = Record(0x42, 1);
    ASSERT_EQ(::send(int(client->socketDescriptor()), record.constData(), size_t(record.size()), 0), 13);
    const int64_t writtenUs = conn->Clock().NowUs();
    HoldEventLoop(stall, kStallMs);
    const int64_t stallEndUs = conn->Clock().NowUs();

    ASSERT_TRUE(WaitFor([&] { return !times->empty(); }, kWaitMs));
    const int64_t frameUs = times->front().timeUs;
    EXPECT_GE(frameUs, beforeWriteUs);
    // Much nearer the write than the end of the stall (which is at least 200 ms later).
    EXPECT_LT(frameUs, writtenUs + (stallEndUs - writtenUs) / 2)
        << "written at " << writtenUs << " us, stall ended at " << stallEndUs << " us";
    EXPECT_EQ(conn->Diagnostics().readsWithoutKernelTime, 0u);
}

} // namespace
