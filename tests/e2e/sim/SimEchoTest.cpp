// The simulator echoing to a peer that floods it and never reads: the echoes that wait to be
// written stay bounded, so the simulator stops reading and TCP holds the peer back; once the peer
// reads, every frame comes back.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ProcStatus.h"
#include "SimProcess.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // the sanitizer holds freed memory back, so RSS says little
#else
constexpr bool kSanitized = false;
#endif

namespace {

constexpr qint64 kFloodLimit = 256LL * 1024 * 1024; // what a peer that is never held back gets to send

TEST(SimEcho, PeerThatFloodsAndNeverReadsIsHeldBack)
{
    SimProcess sim(SimArgs({ "--listen", "0", "--bind", "127.0.0.1", "--echo", "--stats", "0" }));
    const auto port = sim.WaitForPort();
    ASSERT_TRUE(port) << sim.Transcript();

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(*port);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("CONNECTED "))) << sim.Transcript();
    const long long rssBefore = ProcStatusKb("VmRSS", sim.Pid());

    // Whole records, written until the simulator has taken nothing for a second (or the limit).
    const char record[13] = { 8, 0, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    QByteArray chunk;
    for (int i = 0; i < 5041; ++i)
        chunk.append(record, 13);
    qint64 written = 0;
    QElapsedTimer stalled;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (int i = 0; i < 64; ++i) {
                const qsizetype offset = qsizetype(written % chunk.size());
                const ssize_t n
                    = ::send(fd, chunk.constData() + offset, size_t(chunk.size() - offset), MSG_DONTWAIT);
                if (n <= 0) {
                    if (!stalled.isValid())
                        stalled.start();
                    break;
                }
                written += n;
                stalled.invalidate();
            }
            return written >= kFloodLimit || (stalled.isValid() && stalled.elapsed() >= 1000);
        },
        kSimWaitMs));
    EXPECT_LT(written, kFloodLimit) << "the simulator never stopped taking bytes";
    if (!kSanitized) {
        EXPECT_LT(ProcStatusKb("VmRSS", sim.Pid()) - rssBefore, 32 * 1024) << "kB the simulator grew";
    }

    // The peer reads now: every whole record comes back.
    const qint64 expected = written - written % 13;
    qint64 echoed = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            char buffer[65536];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
                echoed += n;
            return echoed >= expected;
        },
        kSimWaitMs))
        << echoed << " of " << expected;
    EXPECT_EQ(echoed, expected);
    ::close(fd);
    ASSERT_TRUE(sim.WaitForLines(QStringLiteral("DISCONNECTED "))) << sim.Transcript();
    sim.Terminate();
    ASSERT_TRUE(sim.WaitForExit()) << sim.Transcript();
    auto summary = sim.Summary();
    EXPECT_EQ(summary["received"], uint64_t(expected / 13)) << sim.Transcript();
    EXPECT_EQ(summary["sent"], uint64_t(expected / 13));
}

} // namespace
