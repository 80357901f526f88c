// A stream whose reads come without the kernel's receive time (stamping switched off on its
// socket): its frames have the time of the read, and every such read is counted.
#include <sys/socket.h>

#include "LinkFixture.h"
#include "channel/CMySocket.h"

namespace {

class KernelStampFallbackTest : public LinkTest { };

TEST_F(KernelStampFallbackTest, ReadsWithoutAStampAreTimedWhenReadAndCounted)
{
    constexpr int kRecords = 3;
    Configure(kTcpServer, 0, 0);
    Initialise();
    std::vector<int64_t> times;
    QObject::connect(conn.get(), &CConnection::framesTimed, conn.get(), [&](const QList<TimedFrame>& frames) {
        for (const TimedFrame& f : frames)
            times.push_back(f.timeUs);
    });
    conn->StartLink();
    auto client = ConnectedClient(conn->BoundPort());
    ASSERT_TRUE(WaitForState("连接成功"));
    const int off = 0;
    ASSERT_EQ(
        ::setsockopt(int(conn->Client().Descriptor()), SOL_SOCKET, SO_TIMESTAMPNS, &off, sizeof off), 0);

    // One record at a time, each read before the next is written.
    for (int i = 0; i < kRecords; ++i) {
        const int64_t writtenUs = conn->Clock().NowUs();
        client->write(Record(uint8_t(i), 0));
        ASSERT_TRUE(WaitFor([&] { return times.size() == size_t(i + 1); }, kWaitMs));
        EXPECT_GE(times.back(), writtenUs);
        EXPECT_LE(times.back(), conn->Clock().NowUs());
    }
    const FramingDiagnostics& d = conn->Diagnostics();
    EXPECT_EQ(d.readsWithoutKernelTime, d.reads);
    EXPECT_GE(d.reads, uint64_t(kRecords));
}

} // namespace
