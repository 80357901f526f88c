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
#include "channel/KernelTime.h"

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
    // The kernel switches stamping on a while after it is asked (late on a loaded machine); what
    // is checked here is the connection's use of the stamps once they come.
    ASSERT_TRUE(KernelTime::StartStamping(10000)) << "the kernel gives no receive times";
    Configure(kUdp, 0, 0);
    Initialise();
    const auto times = RecordTimes(*conn);
    conn->StartLink();
    const uint16_t port = conn->BoundPort();
    ASSERT_NE(port, 0);

    // A peer sends one record every 10 ms while the window's event loop does nothing. On loopback
    // a datagram is queued (and stamped) inside sendto, so each stamp lies between the times the
    // peer took just before and just after its sendto, whatever a loaded machine does to the
    // peer's own pacing.
    struct Bracket {
        int64_t beforeUs = 0;
        int64_t afterUs = 0;
    };
    std::vector<Bracket> sends(kDatagrams);
    QElapsedTimer stall;
    stall.start();
    std::thread peer([port, &sends] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto nowUs = [] {
            timespec t {};
            ::clock_gettime(CLOCK_MONOTONIC, &t);
            return int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
        };
        timespec next {};
        ::clock_gettime(CLOCK_MONOTONIC, &next);
        for (int i = 0; i < kDatagrams; ++i) {
            const QByteArray record = Record(uint8_t(i), uint8_t(i));
            sends[size_t(i)].beforeUs = nowUs();
            ::sendto(fd, record.constData(), size_t(record.size()), 0, reinterpret_cast<sockaddr*>(&to),
                sizeof to);
            sends[size_t(i)].afterUs = nowUs();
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
    // Read in one pass after the stall, the frames still lie as far apart as they were sent
    // (about 10 ms), not a few microseconds. The kernel's clock is the wall clock, the peer's
    // the monotonic one: over 100 ms they agree to far better than the 1 ms allowed.
    constexpr int64_t kSlackUs = 1000;
    for (size_t i = 1; i < times->size(); ++i) {
        const int64_t gapUs = (*times)[i].timeUs - (*times)[i - 1].timeUs;
        EXPECT_GE(gapUs, sends[i].beforeUs - sends[i - 1].afterUs - kSlackUs) << "frame " << i;
        EXPECT_LE(gapUs, sends[i].afterUs - sends[i - 1].beforeUs + kSlackUs) << "frame " << i;
    }
    EXPECT_GE(sends.back().beforeUs - sends.front().afterUs, (kDatagrams - 1) * kSpacingMs * 1000 - kSlackUs)
        << "the peer spaced its datagrams";
    EXPECT_EQ(conn->Diagnostics().readsWithoutKernelTime, 0u);
}

TEST_F(KernelStampTest, TcpSegmentHasItsArrivalTimeNotTheEndOfAStall)
{
    // The kernel switches stamping on a while after it is asked (late on a loaded machine); what
    // is checked here is the connection's use of the stamps once they come.
    ASSERT_TRUE(KernelTime::StartStamping(10000)) << "the kernel gives no receive times";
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
